/*
 * Defines the kinds of kernel object that handles refer to and the table that owns them. Each
 * object carries a fixed kind tag and a describe text. Callers insert an object to get a HANDLE,
 * look it up with find_as, which checks the kind before casting, and erase it on close.
 * describe_open turns whatever is left into text, so a test can spot a leak. The two
 * pseudo-handles are fixed values that are never inserted into the table.
 */
#pragma once

// Kernel objects behind HANDLE and HKEY values. A test can ask which handles
// are still open, so a leak on any path shows.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "registry_store.h"
#include "windows.h"

namespace windows_standin {

// The tag lets find_as check an object's type without RTTI. Each struct below passes its own kind
// to the base constructor.
enum class ObjectKind { event, process, thread, token, key, search };

struct KernelObject {
  explicit KernelObject(ObjectKind kind) : kind(kind) {}
  virtual ~KernelObject() = default;
  // Used by describe_open to name each leaked handle.
  virtual std::wstring describe() const = 0;
  const ObjectKind kind;
};

struct EventObject : KernelObject {
  EventObject(bool manual_reset, bool signaled)
      : KernelObject(ObjectKind::event), manual_reset(manual_reset), signaled(signaled) {}
  std::wstring describe() const override { return L"event"; }
  // Guards signaled. SetEvent and WaitForSingleObject both take it.
  std::mutex mutex;
  // Notified by SetEvent after signaled becomes true.
  std::condition_variable changed;
  // When false, a completed wait clears signaled again.
  const bool manual_reset;
  bool signaled;
};

struct ProcessObject : KernelObject {
  ProcessObject(DWORD pid, DWORD access) : KernelObject(ObjectKind::process), pid(pid), access(access) {}
  std::wstring describe() const override { return L"process " + std::to_wstring(pid); }
  // Opened with a right that lets its token, image name or package be read.
  bool can_query() const {
    // Either query right is enough. The result is the OR of the two masks tested against access.
    return access & (PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION);
  }
  const DWORD pid;
  // The rights requested at open time, stored unchecked and tested later.
  const DWORD access;
};

struct ThreadObject : KernelObject {
  ThreadObject(DWORD tid, DWORD pid) : KernelObject(ObjectKind::thread), tid(tid), pid(pid) {}
  std::wstring describe() const override { return L"thread of process " + std::to_wstring(pid); }
  const DWORD tid;
  const DWORD pid;
};

struct TokenObject : KernelObject {
  TokenObject(std::wstring user_sid, DWORD session, TOKEN_TYPE type, DWORD access)
      : KernelObject(ObjectKind::token),
        user_sid(std::move(user_sid)),
        session(session),
        type(type),
        access(access) {}
  std::wstring describe() const override {
    return (type == TokenPrimary ? L"primary token of " : L"impersonation token of ") + user_sid;
  }
  const std::wstring user_sid;
  const DWORD session;
  const TOKEN_TYPE type;
  // The rights this token handle was opened with.
  const DWORD access;
};

struct KeyObject : KernelObject {
  KeyObject(RegistryView view, std::wstring path, ACCESS_MASK access)
      : KernelObject(ObjectKind::key), view(view), path(std::move(path)), access(access) {}
  std::wstring describe() const override { return L"key HKLM\\" + path; }
  const RegistryView view;
  const std::wstring path;
  // The rights this key handle was opened with.
  const ACCESS_MASK access;
};

// A file search started by FindFirstFileW.
struct SearchObject : KernelObject {
  explicit SearchObject(std::wstring path) : KernelObject(ObjectKind::search), path(std::move(path)) {}
  std::wstring describe() const override { return L"search " + path; }
  const std::wstring path;
};

class HandleTable {
 public:
  HANDLE insert(std::shared_ptr<KernelObject> object);
  std::shared_ptr<KernelObject> find(HANDLE handle) const;
  template <class T>
  std::shared_ptr<T> find_as(HANDLE handle, ObjectKind kind) const {
    auto object = find(handle);
    if (!object || object->kind != kind) return nullptr;
    return std::static_pointer_cast<T>(object);
  }
  bool erase(HANDLE handle);
  void clear();
  std::vector<std::wstring> describe_open() const;

 private:
  // Mutable so the const lookups can lock it.
  mutable std::mutex mutex_;
  // Holds the only table-side owning reference, so erasing an entry lets the object die once
  // outside holders release it.
  std::map<std::uintptr_t, std::shared_ptr<KernelObject>> objects_;
  // Handle values start here and step by 4.
  std::uintptr_t next_value_ = 0x100;
};

HandleTable& handle_table();

// The pseudo-handles of the current process and of its token.
inline HANDLE current_process_pseudo_handle() {
  // CloseHandle accepts these values without looking them up in the table.
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
}
inline HANDLE current_process_token_pseudo_handle() {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-4));
}

}  // namespace windows_standin
