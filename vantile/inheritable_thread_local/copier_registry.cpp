/*
 * Keeps one copier registry per thread, created lazily and stored behind a system thread-storage
 * key. current_thread allocates it on first call and schedules destroy for thread exit. After
 * destroy, the key holds a marker, and current_thread returns nullptr instead of allocating again.
 * insert, remove and contains do linear searches of a vector that holds each pair at most once.
 */
#include "vantile/inheritable_thread_local/copier_registry.h"

#include <algorithm>
#include <cstdint>

#include "vantile/platform/thread_storage.h"

namespace vantile::itl {

namespace {

// A marker distinct from nullptr, so "destroyed" can be told apart from "not created yet".
void* const kDestroyedRegistry = reinterpret_cast<void*>(std::uintptr_t{1});

// The key is a function-local static, created on first call and shared by all threads.
const platform::ThreadStorageKey& registry_key() noexcept {
  static const platform::ThreadStorageKey key;
  return key;
}

}  // namespace

// The first call on a thread allocates the registry and schedules its deletion at that thread's
// exit.
CopierRegistry* CopierRegistry::current_thread() noexcept {
  void* raw = registry_key().get();
  if (raw == kDestroyedRegistry) return nullptr;
  if (raw == nullptr) {
    raw = new CopierRegistry();
    registry_key().set(raw);
    platform::run_at_thread_exit(&CopierRegistry::destroy, raw);
  }
  return static_cast<CopierRegistry*>(raw);
}

// The marker is stored before the delete, so a cleanup that runs later gets nullptr rather than a
// new registry.
void CopierRegistry::destroy(void* registry) noexcept {
  registry_key().set(kDestroyedRegistry);
  delete static_cast<CopierRegistry*>(registry);
}

// A pair already present is not added twice, which tells a nested scope not to remove it.
bool CopierRegistry::insert(const CopierPair& pair) {
  if (contains(pair)) return false;
  pairs_.push_back(pair);
  return true;
}

bool CopierRegistry::remove(const CopierPair& pair) {
  const auto found = std::find(pairs_.begin(), pairs_.end(), pair);
  if (found == pairs_.end()) return false;
  pairs_.erase(found);
  return true;
}

bool CopierRegistry::contains(const CopierPair& pair) const {
  return std::find(pairs_.begin(), pairs_.end(), pair) != pairs_.end();
}

}  // namespace vantile::itl
