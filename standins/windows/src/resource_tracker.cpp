/*
 * Records each address handed out by an allocating call with its kind, a description and a release
 * callback, in one mutex-guarded map reached through the single instance from resource_tracker().
 * Freeing calls remove an entry only when the kind matches, and tests list what is left or drop
 * everything with clear. Callbacks always run after the lock is released, so a callback may call
 * back into the tracker without deadlocking.
 */
#include "resource_tracker.h"

namespace windows_standin {

void ResourceTracker::add(const void* address, ResourceKind kind, std::wstring description,
                          std::function<void()> release) {
  std::lock_guard lock(mutex_);
  // Adding an address again replaces its old entry without running the old release callback.
  entries_[address] = Entry{kind, std::move(description), std::move(release)};
}

bool ResourceTracker::contains(const void* address, ResourceKind kind) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(address);
  return it != entries_.end() && it->second.kind == kind;
}

std::wstring ResourceTracker::description(const void* address) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(address);
  return it == entries_.end() ? std::wstring() : it->second.description;
}

bool ResourceTracker::release(const void* address, ResourceKind kind) {
  std::function<void()> release;
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(address);
    if (it == entries_.end() || it->second.kind != kind) return false;
    release = std::move(it->second.release);
    entries_.erase(it);
  }
  if (release) release();
  return true;
}

void ResourceTracker::clear() {
  std::map<const void*, Entry> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(entries_);
  }
  for (auto& [address, entry] : dropped)
    if (entry.release) entry.release();
}

std::vector<std::wstring> ResourceTracker::describe_outstanding() const {
  // Indexed by the enum value, so these names must stay in ResourceKind's order.
  static constexpr const wchar_t* kKindNames[] = {L"local memory", L"environment block",
                                                   L"session memory"};
  std::lock_guard lock(mutex_);
  std::vector<std::wstring> lines;
  for (const auto& [address, entry] : entries_)
    lines.push_back(std::wstring(kKindNames[static_cast<int>(entry.kind)]) + L": " +
                    entry.description);
  return lines;
}

ResourceTracker& resource_tracker() {
  static ResourceTracker tracker;
  return tracker;
}

}  // namespace windows_standin
