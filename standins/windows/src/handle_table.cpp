/*
 * Keeps every open kernel object in one mutex-guarded map, keyed by a handle value that only
 * grows. insert numbers an object, find and find_as look it up, and erase or clear drop it.
 * Objects are destroyed outside the lock, and describe_open lists whatever is still open.
 */
#include "handle_table.h"

namespace windows_standin {

HANDLE HandleTable::insert(std::shared_ptr<KernelObject> object) {
  std::lock_guard lock(mutex_);
  const std::uintptr_t value = next_value_;
  // Values go 0x100, 0x104, 0x108 and so on. The counter never goes back, so a closed handle's
  // value is not handed out again.
  next_value_ += 4;
  objects_.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> HandleTable::find(HANDLE handle) const {
  std::lock_guard lock(mutex_);
  auto it = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == objects_.end() ? nullptr : it->second;
}

bool HandleTable::erase(HANDLE handle) {
  // Because dropped is declared before the lock, the object's destructor runs after the mutex is
  // released. A destructor that used the table would otherwise deadlock.
  std::shared_ptr<KernelObject> dropped;  // destroyed after the lock is released
  std::lock_guard lock(mutex_);
  auto it = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == objects_.end()) return false;
  dropped = std::move(it->second);
  objects_.erase(it);
  return true;
}

void HandleTable::clear() {
  // The same trick as erase: the swapped-out objects are destroyed after the lock is released.
  std::map<std::uintptr_t, std::shared_ptr<KernelObject>> dropped;
  std::lock_guard lock(mutex_);
  dropped.swap(objects_);
}

std::vector<std::wstring> HandleTable::describe_open() const {
  std::lock_guard lock(mutex_);
  std::vector<std::wstring> lines;
  // Lines come in ascending handle order, since objects_ is an ordered map.
  for (const auto& [value, object] : objects_) lines.push_back(L"handle: " + object->describe());
  return lines;
}

HandleTable& handle_table() {
  static HandleTable table;
  return table;
}

}  // namespace windows_standin
