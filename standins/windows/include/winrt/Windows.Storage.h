#pragma once

// Stand-in for Windows.Storage: folders of the host's file system, reached by
// absolute host paths.

#include <memory>
#include <type_traits>

#include "winrt/Windows.Foundation.h"
#include "winrt/base.h"

namespace winrt::Windows::Storage {

// The storage-item interface of a folder: its path.
class STANDIN_API IStorageItem {
 public:
  IStorageItem(std::nullptr_t = nullptr) noexcept {}
  explicit IStorageItem(std::shared_ptr<const hstring> path) : path_(std::move(path)) {}
  hstring Path() const;
  // The path without the call's fault point, for the stand-in's own use.
  const hstring& standin_path() const { return *path_; }

 private:
  std::shared_ptr<const hstring> path_;
};

class STANDIN_API IStorageFolder {
 public:
  IStorageFolder(std::nullptr_t = nullptr) noexcept {}
  explicit IStorageFolder(std::shared_ptr<const hstring> path) : path_(std::move(path)) {}
  explicit operator bool() const noexcept { return path_ != nullptr; }

  // The folder's other interfaces; only IStorageItem here.
  template <class Interface>
  Interface as() const {
    static_assert(std::is_same_v<Interface, IStorageItem>);
    return IStorageItem(path_);
  }

 private:
  std::shared_ptr<const hstring> path_;
};

class STANDIN_API StorageFolder {
 public:
  StorageFolder(std::nullptr_t = nullptr) noexcept {}
  explicit StorageFolder(std::shared_ptr<const hstring> path) : path_(std::move(path)) {}
  explicit operator bool() const noexcept { return path_ != nullptr; }
  operator IStorageFolder() const { return IStorageFolder(path_); }

  // A relative or empty path is refused at once (E_INVALIDARG); a missing
  // path or a file fails the operation (0x80070002, 0x80070003 when its
  // parent is missing too, 0x8007010B for a file).
  static Foundation::IAsyncOperation<StorageFolder> GetFolderFromPathAsync(const hstring& path);
  hstring Path() const;

 private:
  std::shared_ptr<const hstring> path_;
};

}  // namespace winrt::Windows::Storage
