/*
 * Keeps the open server streams by id, a first-in-first-out list of stream ids no test has taken
 * yet, and weak references to clients, all under one mutex. add_stream marks a stream open and
 * untaken, take_stream hands out the oldest untaken one on a path, and stream_closed removes it
 * from both. Every change notifies the single condition variable that take_stream and wait_closed
 * share, so each waiter rechecks its own predicate after any change, not only the ones it cares
 * about.
 */
#include "stream_registry.h"

#include <algorithm>

namespace vantile_wirl {

// The pointer is leaked on purpose so no exit-time destructor can run while other threads still
// call in.
StreamRegistry& StreamRegistry::instance() {
  // Never destroyed: library threads may still use it while the process exits.
  static auto* registry = new StreamRegistry();
  return *registry;
}

void StreamRegistry::add_stream(const std::shared_ptr<Call>& call) {
  std::lock_guard lock(mutex_);
  open_.emplace(call->id, call);
  untaken_.push_back(call->id);
  // Wakes take_stream waiters, which may be waiting for exactly this path.
  changed_.notify_all();
}

uint64_t StreamRegistry::take_stream(std::string_view path, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  uint64_t taken = 0;
  // Scans oldest first, so two untaken streams on one path are handed out in arrival order; ids
  // with no open entry are dropped as they are met.
  auto find = [&] {
    for (auto it = untaken_.begin(); it != untaken_.end();) {
      auto open = open_.find(*it);
      if (open == open_.end()) {  // ended before anyone took it
        it = untaken_.erase(it);
      } else if (open->second->path == path) {
        taken = *it;
        untaken_.erase(it);
        return true;
      } else {
        ++it;
      }
    }
    return false;
  };
  // The predicate runs before any wait, so a stream already present is taken at once; a zero
  // timeout means one check only. When time runs out, taken stays 0.
  changed_.wait_for(lock, timeout, find);
  return taken;
}

std::shared_ptr<Call> StreamRegistry::find_stream(uint64_t id) {
  std::lock_guard lock(mutex_);
  auto it = open_.find(id);
  return it == open_.end() ? nullptr : it->second;
}

void StreamRegistry::stream_closed(uint64_t id) {
  // Declared before the lock, so it is destroyed after the lock is released, and the Call's last
  // reference goes without the mutex held.
  std::shared_ptr<Call> closed;  // dropped outside the lock
  std::lock_guard lock(mutex_);
  if (auto it = open_.find(id); it != open_.end()) {
    closed = std::move(it->second);
    open_.erase(it);
  }
  std::erase(untaken_, id);  // a stream nobody took
  changed_.notify_all();
}

bool StreamRegistry::wait_closed(uint64_t id, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return !open_.contains(id); });
}

void StreamRegistry::add_client(const std::shared_ptr<ClientEnd>& client) {
  std::lock_guard lock(mutex_);
  // Expired entries are pruned on each add, so the list does not grow with clients that are gone.
  std::erase_if(clients_, [](const auto& weak) { return weak.expired(); });
  clients_.push_back(client);
}

std::vector<std::shared_ptr<ClientEnd>> StreamRegistry::live_clients() {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<ClientEnd>> live;
  for (const auto& weak : clients_) {
    // Only clients still alive are promoted; callers get strong references they can use after the
    // mutex is released.
    if (auto client = weak.lock()) live.push_back(std::move(client));
  }
  return live;
}

}  // namespace vantile_wirl
