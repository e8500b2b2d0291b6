#include "engine/sync_engine.h"

#include <future>
#include <utility>

#include "engine/probe_counters.h"

namespace vantile_core::engine {
namespace {

constexpr std::string_view kHoldPrefix = "hold:";
constexpr auto kHoldLimit = std::chrono::seconds(5);

}  // namespace

Engine::Engine(Handover handover) : handover_(std::move(handover)), thread_([this] { run(); }) {
  // Counted here rather than by the thread, so the count is right on return;
  // the thread cannot end before the destructor asks it to.
  running_engine_threads.fetch_add(1);
}

Engine::~Engine() {
  {
    std::lock_guard lock(work_mutex_);
    ending_ = true;
  }
  work_posted_.notify_all();
  if (thread_.joinable()) thread_.join();  // not when the thread deleted its engine
}

void Engine::destroy(Engine* engine) {
  if (std::this_thread::get_id() != engine->thread_.get_id()) {
    delete engine;
    return;
  }
  // A callback let go of its own engine: the thread cannot wait for itself,
  // so it ends the engine once the callback has returned.
  std::lock_guard lock(engine->work_mutex_);
  engine->ending_ = true;
  engine->deletes_itself_ = true;
}

std::int32_t Engine::send(std::string_view message) {
  if (stopped_.load()) return VANTILE_CORE_EENGINESTOPPED;
  if (message.empty()) return VANTILE_CORE_ESUCCESS;
  if (message.front() == '\0') return VANTILE_CORE_EBADARGUMENT;
  if (message.starts_with(kHoldPrefix)) {
    std::uint64_t seen;
    {
      std::lock_guard lock(receive_calls_mutex_);
      seen = receive_calls_;
    }
    if (!wait_for_receive_call(seen)) return VANTILE_CORE_ESENDFAILED;
  }
  std::lock_guard lock(queue_mutex_);
  queue_.emplace_back(message);
  queued_.store(queue_.size());
  return VANTILE_CORE_ESUCCESS;
}

bool Engine::wait_for_receive_call(std::uint64_t seen) {
  std::unique_lock lock(receive_calls_mutex_);
  return receive_called_.wait_for(lock, kHoldLimit, [&] { return receive_calls_ != seen; });
}

std::int32_t Engine::receive(std::optional<LibraryBuffer>& event) {
  {
    std::lock_guard lock(receive_calls_mutex_);
    ++receive_calls_;
  }
  receive_called_.notify_all();
  std::string message;
  {
    std::lock_guard lock(queue_mutex_);
    if (queue_.empty()) return stopped_.load() ? VANTILE_CORE_EENGINESTOPPED : VANTILE_CORE_ESUCCESS;
    message = std::move(queue_.front());
    queue_.pop_front();
    queued_.store(queue_.size());
  }
  event = hand_out(kEventBuffer, message);
  return VANTILE_CORE_ESUCCESS;
}

bool Engine::post(std::function<void()> work) {
  {
    std::lock_guard lock(work_mutex_);
    if (ending_) return false;
    work_.push_back(std::move(work));
  }
  work_posted_.notify_all();
  return true;
}

bool Engine::emit_and_wait(LogBatch batch) {
  if (!has_event_logger()) return false;
  std::promise<bool> delivered;
  std::future<bool> outcome = delivered.get_future();
  if (!post([&] { delivered.set_value(deliver(batch)); })) return false;
  return outcome.get();
}

bool Engine::start_chatter(std::string event, std::chrono::microseconds interval) {
  if (!has_event_logger()) return false;
  std::lock_guard lock(work_mutex_);
  if (ending_) return false;
  chatter_ = std::move(event);
  chatter_interval_ = interval;
  work_posted_.notify_all();
  return true;
}

void Engine::run() {
  for (;;) {
    std::function<void()> work;
    std::optional<LogBatch> chatter;
    {
      std::unique_lock lock(work_mutex_);
      auto has_work = [&] { return ending_ || !work_.empty(); };
      if (chatter_) {
        work_posted_.wait_for(lock, chatter_interval_, has_work);
      } else {
        // Chatter that starts while the thread sleeps wakes it too.
        work_posted_.wait(lock, [&] { return has_work() || chatter_.has_value(); });
      }
      if (!work_.empty()) {
        work = std::move(work_.front());
        work_.pop_front();
      } else if (ending_) {
        break;
      } else if (chatter_) {
        chatter = LogBatch{{LoggedEvent{*chatter_}}, {nullptr}};
      }
    }
    // Outside every lock: the logger takes the caller's own locks.
    if (work) work();
    if (chatter) deliver(*chatter);
  }
  handover_.give_back();
  running_engine_threads.fetch_sub(1);
  bool deletes_itself;
  {
    std::lock_guard lock(work_mutex_);
    deletes_itself = deletes_itself_;
  }
  if (deletes_itself) {
    thread_.detach();
    delete this;
  }
}

}  // namespace vantile_core::engine
