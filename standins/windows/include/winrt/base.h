#pragma once

// Stand-in for the Windows Runtime projection's base: its string type, its
// exception, COM object creation, and the asynchronous operations whose
// Completed handler fires on a thread of the stand-in's choosing.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "windows_standin/api.h"
#include "windows_standin/win_types.h"

namespace winrt {

using hstring = std::wstring;

// The projection's exception: an HRESULT and an optional message.
class STANDIN_API hresult_error {
 public:
  hresult_error() noexcept;
  explicit hresult_error(HRESULT code) noexcept;
  hresult_error(HRESULT code, hstring message);
  hresult_error(const hresult_error&);
  hresult_error& operator=(const hresult_error&);
  virtual ~hresult_error();

  HRESULT code() const noexcept { return code_; }
  hstring message() const { return message_; }

 private:
  HRESULT code_;
  hstring message_;
};

template <class Interface>
using com_ptr = std::shared_ptr<Interface>;

namespace detail {
STANDIN_API std::shared_ptr<void> create_com_instance(const CLSID& clsid, const IID& iid,
                                                      DWORD context);
}  // namespace detail

// Throws hresult_error (std::bad_alloc for E_OUTOFMEMORY) when the class is
// unknown or does not offer the interface.
template <class Interface>
com_ptr<Interface> create_instance(const CLSID& clsid, DWORD context = CLSCTX_ALL) {
  return std::static_pointer_cast<Interface>(
      detail::create_com_instance(clsid, Interface::iid, context));
}

}  // namespace winrt

namespace winrt::Windows::Foundation {

enum class AsyncStatus : std::int32_t {
  Started = 0,
  Completed = 1,
  Canceled = 2,
  Error = 3,
};

}  // namespace winrt::Windows::Foundation

namespace windows_standin {

// Throws the projection's error when a test made the named call fail.
STANDIN_API void fail_point(std::wstring_view point);

// The properties set on an option or record object, in the order they were
// set; the request record shows them so.
class STANDIN_API OptionSettings {
 public:
  void set(std::wstring name, std::wstring value);
  std::wstring describe() const;

 private:
  std::vector<std::pair<std::wstring, std::wstring>> settings_;
};

// The state of one asynchronous operation, shared by the operation objects,
// the stand-in thread that completes it and the Completed handler.
class STANDIN_API AsyncState {
 public:
  using Status = winrt::Windows::Foundation::AsyncStatus;

  explicit AsyncState(std::wstring name);
  virtual ~AsyncState();
  AsyncState(const AsyncState&) = delete;
  AsyncState& operator=(const AsyncState&) = delete;

  const std::wstring& name() const { return name_; }
  Status status() const;
  // The handler runs once: at once on this thread when the operation has
  // completed already, otherwise on the thread that completes it. A second
  // handler is refused as the runtime refuses it.
  void set_completed_handler(std::function<void(Status)> handler);
  // Throws the operation's error when it failed or was canceled, and
  // E_ILLEGAL_METHOD_CALL while it is still running.
  void check_results() const;
  void complete(Status status, HRESULT error);

 private:
  const std::wstring name_;
  mutable std::mutex mutex_;
  Status status_ = Status::Started;
  HRESULT error_ = 0;
  bool handler_set_ = false;
  std::function<void(Status)> handler_;
};

template <class TResult>
class AsyncResultState : public AsyncState {
 public:
  using AsyncState::AsyncState;
  TResult result{nullptr};
};

// What the operation classes share; Self is the projected operation type the
// handler receives.
template <class Self, class TResult>
class AsyncOperationBase {
 public:
  using Handler = std::function<void(const Self&, winrt::Windows::Foundation::AsyncStatus)>;

  AsyncOperationBase(std::nullptr_t = nullptr) noexcept {}
  explicit AsyncOperationBase(std::shared_ptr<AsyncResultState<TResult>> state)
      : state_(std::move(state)) {}

  explicit operator bool() const noexcept { return state_ != nullptr; }

  winrt::Windows::Foundation::AsyncStatus Status() const {
    fail_point(L"IAsyncInfo.Status");
    return state_->status();
  }

  void Completed(const Handler& handler) const {
    fail_point(L"IAsyncOperation.Completed");
    // The handler holds the operation weakly: the completing thread keeps it
    // alive while the handler runs, and no cycle outlives the operation.
    std::weak_ptr<AsyncResultState<TResult>> weak = state_;
    state_->set_completed_handler([weak, handler](winrt::Windows::Foundation::AsyncStatus status) {
      if (auto state = weak.lock()) handler(Self(state), status);
    });
  }

  TResult GetResults() const {
    state_->check_results();
    return state_->result;
  }

 private:
  std::shared_ptr<AsyncResultState<TResult>> state_;
};

}  // namespace windows_standin
