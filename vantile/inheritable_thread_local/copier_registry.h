#pragma once

// The per-thread set of inheritable values that a scope() call on this thread
// has registered: for each, how to capture a copy of the current value
// (save_copy) and how to empty the slot (reset). A thread start that wants its
// parent's values would walk this set; no thread start in the system does.

#include <memory>
#include <vector>

#include "vantile/inheritable_thread_local/borrow_state.h"

namespace vantile::itl {

// A captured value, ready to be put into another thread's slot. Calling it
// installs a copy; calling it as an rvalue installs the value and lets it go.
class SavedCopy {
 public:
  virtual ~SavedCopy() = default;
  virtual void operator()() const& = 0;
  virtual void operator()() && = 0;
};

struct CopierPair {
  const void* descriptor = nullptr;
  std::unique_ptr<SavedCopy> (*save_copy)(const void* descriptor) = nullptr;
  void (*reset)(const void* descriptor) = nullptr;

  bool operator==(const CopierPair&) const = default;
};

class CopierRegistry {
 public:
  // The calling thread's registry, created on first use; nullptr once it was
  // destroyed at thread exit (absent).
  static CopierRegistry* current_thread() noexcept;

  BorrowState& borrow_state() noexcept { return borrow_; }

  // Both require an exclusive borrow held by the caller.
  bool insert(const CopierPair& pair);  // false when the pair was there already
  bool remove(const CopierPair& pair);  // false when the pair was not found
  bool contains(const CopierPair& pair) const;
  std::size_t size() const noexcept { return pairs_.size(); }

 private:
  static void destroy(void* registry) noexcept;

  BorrowState borrow_;
  std::vector<CopierPair> pairs_;
};

}  // namespace vantile::itl
