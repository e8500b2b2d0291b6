/*
 * Asks the updater's COM server for an update check through late binding. It maps the install type
 * to a program id and resolves that to a class, creates the class out of process, looks up
 * requestUpdateCheck by name and invokes it with the application id and product data. Each step
 * logs to out and returns on its first failing HRESULT, so the caller's exit code carries that
 * step's error.
 */
#include "update_proxy/update_check_win.h"

#include <windows.h>
#include <oleauto.h>

#include <string>

namespace vantile::update_proxy {
namespace {

// A VT_BSTR argument that owns its string until the call has returned.
class StringArgument {
 public:
  // A failed SysAllocStringLen leaves bstrVal null, which allocated() reports; the destructor's
  // VariantClear then has nothing to free.
  explicit StringArgument(const std::wstring& text) {
    ::VariantInit(&variant_);
    variant_.vt = VT_BSTR;
    variant_.bstrVal = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  }
  ~StringArgument() { ::VariantClear(&variant_); }
  StringArgument(const StringArgument&) = delete;
  StringArgument& operator=(const StringArgument&) = delete;

  bool allocated() const { return variant_.bstrVal != nullptr; }
  const VARIANT& get() const { return variant_; }

 private:
  VARIANT variant_;
};

// The strings an object may hand back in an exception record are ours to free.
struct ExceptionRecord {
  EXCEPINFO info{};
  // SysFreeString ignores null, so fields the server left unset need no check.
  ~ExceptionRecord() {
    ::SysFreeString(info.bstrSource);
    ::SysFreeString(info.bstrDescription);
    ::SysFreeString(info.bstrHelpFile);
  }
};

constexpr wchar_t kMethodName[] = L"requestUpdateCheck";

}  // namespace

std::int32_t run_update_check(UpdateCheckRequest request, std::wostream& out) {
  out << L"Invoking update check for appid = '" << request.app_id << L"' vantiledata = '"
      << request.vantile_data << L"'" << std::endl;

  HRESULT hr = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (FAILED(hr)) {
    out << L"Unable to initialize COM. HRESULT = " << hr << std::endl;
    return hr;
  }

  const std::wstring program_id = updater_program_id(request.install_type);
  out << L"Using programId  = " << program_id << std::endl;

  CLSID class_id{};
  // An unregistered program id fails here, before any server is started.
  hr = ::CLSIDFromProgID(program_id.c_str(), &class_id);
  if (FAILED(hr)) {
    out << L"Unable to get class id from program id. HRESULT = " << hr << std::endl;
    return hr;
  }

  // Never released: the process exits right after this call, and COM
  // releases what a finished client held.
  IDispatch* updater = nullptr;
  hr = ::CoCreateInstance(class_id, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                          reinterpret_cast<void**>(&updater));
  if (FAILED(hr)) {
    out << L"Failed to create instance with class id. HRESULT = " << hr << std::endl;
    return hr;
  }

  LPOLESTR names[] = {const_cast<LPOLESTR>(kMethodName)};
  DISPID method = DISPID_UNKNOWN;
  // The DISPID is looked up rather than fixed, so whatever id the server assigns is the one passed
  // to Invoke.
  hr = updater->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &method);
  if (FAILED(hr)) {
    out << L"Could not find id of function to call. HRESULT = " << hr << std::endl;
    return hr;
  }

  const StringArgument app_id(request.app_id);
  const StringArgument vantile_data(request.vantile_data);
  if (!app_id.allocated() || !vantile_data.allocated()) {
    // A null BSTR would reach the updater as an empty string.
    out << L"Unable to allocate the arguments of " << kMethodName << L". HRESULT = " << E_OUTOFMEMORY
        << std::endl;
    return E_OUTOFMEMORY;
  }
  // Automation passes arguments last first.
  VARIANTARG arguments[] = {vantile_data.get(), app_id.get()};
  // Two positional arguments and no named ones. The copied variants still point at the strings
  // owned by app_id and vantile_data, which stay alive until after Invoke returns.
  DISPPARAMS parameters{arguments, nullptr, 2, 0};
  // Declared after the arguments so it is destroyed first, freeing any strings the server put into
  // the record.
  ExceptionRecord exception;
  hr = updater->Invoke(method, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &parameters, nullptr,
                       &exception.info, nullptr);
  // Only scode and wCode are printed; the record's strings are freed unread.
  if (FAILED(hr)) {
    out << L"Error occurred while invoking requestUpdateCheck. hr = " << hr << std::endl;
    out << L"Error scode: " << exception.info.scode << std::endl;
    out << L"Error wcode: " << static_cast<unsigned>(exception.info.wCode) << std::endl;
    return hr;
  }
  return S_OK;
}

}  // namespace vantile::update_proxy
