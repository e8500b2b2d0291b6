#pragma once

// Re-entrance guard of a per-thread value: any number of shared borrows or one
// exclusive borrow. A conflict is a fatal error; it can only come from code on
// the same thread that reaches the value again while using it.

#include <cstdint>

#include "vantile/inheritable_thread_local/fatal_error.h"

namespace vantile::itl {

class BorrowState {
 public:
  void borrow_shared() noexcept {
    if (count_ < 0) fatal_error("already mutably borrowed");
    ++count_;
  }
  void release_shared() noexcept { --count_; }

  void borrow_exclusive() noexcept {
    if (count_ != 0) fatal_error("already borrowed");
    count_ = -1;
  }
  void release_exclusive() noexcept { count_ = 0; }

  bool free() const noexcept { return count_ == 0; }

 private:
  std::int32_t count_ = 0;  // > 0: shared borrows; -1: exclusive
};

class SharedBorrow {
 public:
  explicit SharedBorrow(BorrowState& state) noexcept : state_(state) { state_.borrow_shared(); }
  ~SharedBorrow() { state_.release_shared(); }
  SharedBorrow(const SharedBorrow&) = delete;
  SharedBorrow& operator=(const SharedBorrow&) = delete;

 private:
  BorrowState& state_;
};

class ExclusiveBorrow {
 public:
  explicit ExclusiveBorrow(BorrowState& state) noexcept : state_(state) {
    state_.borrow_exclusive();
  }
  ~ExclusiveBorrow() { state_.release_exclusive(); }
  ExclusiveBorrow(const ExclusiveBorrow&) = delete;
  ExclusiveBorrow& operator=(const ExclusiveBorrow&) = delete;

 private:
  BorrowState& state_;
};

}  // namespace vantile::itl
