#pragma once

// Stand-in for Windows.Foundation: asynchronous operations and Uri.

#include "winrt/base.h"

namespace winrt::Windows::Foundation {

template <class TResult>
class IAsyncOperation : public windows_standin::AsyncOperationBase<IAsyncOperation<TResult>, TResult> {
 public:
  using windows_standin::AsyncOperationBase<IAsyncOperation<TResult>, TResult>::AsyncOperationBase;
};

template <class TResult, class TProgress>
class IAsyncOperationWithProgress
    : public windows_standin::AsyncOperationBase<IAsyncOperationWithProgress<TResult, TProgress>,
                                                 TResult> {
 public:
  using windows_standin::AsyncOperationBase<IAsyncOperationWithProgress<TResult, TProgress>,
                                            TResult>::AsyncOperationBase;
};

// An absolute URI. Accepts "scheme:rest", drive paths ("C:\dir\file", which
// become file:///C:/dir/file) and UNC paths; anything else is refused with
// E_INVALIDARG as the runtime refuses it.
class STANDIN_API Uri {
 public:
  explicit Uri(const hstring& text);
  hstring AbsoluteUri() const { return absolute_; }
  hstring RawUri() const { return raw_; }

 private:
  hstring raw_;
  hstring absolute_;
};

}  // namespace winrt::Windows::Foundation
