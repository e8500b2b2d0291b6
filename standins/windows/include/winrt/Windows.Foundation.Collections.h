/*
 * Read-only sequences that share one immutable vector through a shared_ptr. Copying an
 * IVectorView, or converting it to IIterable, copies the pointer and not the items. A
 * default-constructed sequence holds null and tests false. begin, end, Size and GetAt dereference
 * the pointer, so a caller checks the bool conversion first.
 */
#pragma once

// Stand-in for Windows.Foundation.Collections: read-only sequences.

#include <cstdint>
#include <memory>
#include <vector>

#include "winrt/base.h"

namespace winrt::Windows::Foundation::Collections {

template <class T>
class IIterable {
 public:
  IIterable(std::nullptr_t = nullptr) noexcept {}
  explicit IIterable(std::shared_ptr<const std::vector<T>> items) : items_(std::move(items)) {}

  explicit operator bool() const noexcept { return items_ != nullptr; }

  auto begin() const {
    // The fail point runs before an iterator is handed out, so a test can make the start of an
    // iteration fail. end has no fail point.
    windows_standin::fail_point(L"IIterable.First");
    return items_->begin();
  }
  auto end() const { return items_->end(); }

 private:
  std::shared_ptr<const std::vector<T>> items_;
};

template <class T>
class IVectorView {
 public:
  IVectorView(std::nullptr_t = nullptr) noexcept {}
  explicit IVectorView(std::shared_ptr<const std::vector<T>> items) : items_(std::move(items)) {}

  explicit operator bool() const noexcept { return items_ != nullptr; }
  operator IIterable<T>() const { return IIterable<T>(items_); }

  std::uint32_t Size() const {
    windows_standin::fail_point(L"IVectorView.Size");
    return static_cast<std::uint32_t>(items_->size());
  }
  // at() makes an index past the end throw std::out_of_range.
  T GetAt(std::uint32_t index) const { return items_->at(index); }
  auto begin() const { return items_->begin(); }
  auto end() const { return items_->end(); }

 private:
  std::shared_ptr<const std::vector<T>> items_;
};

}  // namespace winrt::Windows::Foundation::Collections
