// Windows.Storage: folders of the host's file system.

#include "async_completion.h"
#include "host_paths.h"
#include "sync_roots.h"
#include "winrt/Windows.Storage.h"

using namespace windows_standin;

namespace winrt::Windows::Storage {

hstring IStorageItem::Path() const {
  fail_point(L"IStorageItem.Path");
  return *path_;
}

hstring StorageFolder::Path() const {
  fail_point(L"StorageFolder.Path");
  return *path_;
}

Foundation::IAsyncOperation<StorageFolder> StorageFolder::GetFolderFromPathAsync(const hstring& path) {
  const std::wstring point = L"StorageFolder.GetFolderFromPathAsync";
  fail_point(point);
  // A path not beginning with a slash fails right away with E_INVALIDARG, before any queued
  // operation fault is taken.
  if (!path.starts_with(L'/')) throw_projection_error(E_INVALIDARG);
  std::optional<Fault> fault = take_operation_fault(point);
  // A queued operation fault takes precedence; otherwise a file, or a path that is neither file
  // nor directory, makes the operation fail with the matching Win32 code as an HRESULT.
  if (!fault) {
    const PathState state = path_state(path);
    if (state == PathState::file)
      fault = Fault{point, FaultKind::operation_error, hresult_from_win32(ERROR_DIRECTORY), {}, 1};
    else if (state != PathState::directory)
      fault = Fault{point, FaultKind::operation_error, hresult_from_win32(missing_path_error(state)), {}, 1};
  }
  auto folder_path = std::make_shared<const hstring>(path);
  return Foundation::IAsyncOperation<StorageFolder>(start_operation<StorageFolder>(
      point, fault, [&](const Fault*) { return StorageFolder(folder_path); }));
}

}  // namespace winrt::Windows::Storage
