#include "installer/logging/drain/log_channel.h"

#include <cstring>
#include <thread>

namespace vantile::logging {

namespace {

inline void cpu_relax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// About 20 to 50 microseconds of checking before the receiver sleeps: long
// enough to bridge the gaps of a busy logging thread, so its sends need no
// wake-up call.
constexpr int kSpinsBeforeSleep = 4000;

}  // namespace

void LogChannel::Cell::assign(std::string_view text) {
  size = static_cast<std::uint32_t>(text.size());
  if (text.size() <= kInlineText)
    std::memcpy(inline_text, text.data(), text.size());
  else
    long_text.assign(text);
}

LogChannel::LogChannel() : cells_(new Cell[kCapacity]) {
  for (std::uint64_t i = 0; i < kCapacity; ++i) cells_[i].sequence.store(i, std::memory_order_relaxed);
}

LogChannel::~LogChannel() = default;

// A cell is free for the sender at position p when its sequence is p, and
// holds a message for the receiver at p when its sequence is p + 1. Freeing
// it sets p + capacity, the position of its next use.
LogChannel::Cell* LogChannel::claim(std::uint64_t& position) noexcept {
  position = send_position_.load(std::memory_order_relaxed);
  for (;;) {
    Cell& cell = cells_[position & kMask];
    const std::uint64_t sequence = cell.sequence.load(std::memory_order_acquire);
    const auto lag = static_cast<std::int64_t>(sequence - position);
    if (lag == 0) {
      if (send_position_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) return &cell;
    } else if (lag < 0) {
      return nullptr;  // the receiver has not freed this cell yet
    } else {
      position = send_position_.load(std::memory_order_relaxed);
    }
  }
}

void LogChannel::publish(Cell& cell, std::uint64_t position) noexcept {
  // Sequentially consistent with the receiver's "going to sleep" flag: either
  // the sender sees that flag, or the receiver sees this message.
  cell.sequence.store(position + 1, std::memory_order_seq_cst);
  if (receiver_sleeping_.load(std::memory_order_seq_cst)) wake_receiver();
}

void LogChannel::wake_receiver() noexcept {
  // Taking the lock orders this wake-up after the receiver's last check.
  { const std::lock_guard lock(sleep_mutex_); }
  wake_up_.notify_one();
}

LogChannel::SendResult LogChannel::try_send_finish() {
  if (closed_.load(std::memory_order_acquire)) return SendResult::closed;
  std::uint64_t position = 0;
  Cell* cell = claim(position);
  if (cell == nullptr) return SendResult::full;
  cell->kind = MessageKind::finish;
  publish(*cell, position);
  return SendResult::sent;
}

std::size_t LogChannel::queued() const noexcept {
  const std::uint64_t received = receive_position_.load(std::memory_order_relaxed);
  const std::uint64_t sent = send_position_.load(std::memory_order_relaxed);
  return sent > received ? static_cast<std::size_t>(sent - received) : 0;
}

bool LogChannel::front_ready(std::memory_order order) const noexcept {
  const std::uint64_t position = receive_position_.load(std::memory_order_relaxed);
  return cells_[position & kMask].sequence.load(order) == position + 1;
}

void LogChannel::wait_for_front() {
  if (front_ready(std::memory_order_acquire)) return;
  for (int spin = 0; spin < kSpinsBeforeSleep; ++spin) {
    cpu_relax();
    if (front_ready(std::memory_order_acquire)) return;
  }
  std::unique_lock lock(sleep_mutex_);
  receiver_sleeping_.store(true, std::memory_order_seq_cst);
  while (!front_ready(std::memory_order_seq_cst)) wake_up_.wait(lock);
  receiver_sleeping_.store(false, std::memory_order_relaxed);
}

void LogChannel::receive(Received& message) {
  wait_for_front();
  const std::uint64_t position = receive_position_.load(std::memory_order_relaxed);
  Cell& cell = cells_[position & kMask];
  message.kind = cell.kind;
  message.level = cell.level;
  message.location = cell.location;
  message.text.assign(cell.text());
  cell.sequence.store(position + kCapacity, std::memory_order_release);
  receive_position_.store(position + 1, std::memory_order_relaxed);
}

void LogChannel::close() noexcept { closed_.store(true, std::memory_order_release); }

}  // namespace vantile::logging
