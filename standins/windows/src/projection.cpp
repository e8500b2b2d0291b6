// The projection's exception, Uri and COM object creation.

#include <cwctype>

#include "shobjidl.h"
#include "winrt/Windows.Foundation.h"
#include "world.h"

using namespace windows_standin;

namespace winrt {

// A default-constructed error carries E_FAIL.
hresult_error::hresult_error() noexcept : code_(E_FAIL) {}
hresult_error::hresult_error(HRESULT code) noexcept : code_(code) {}
hresult_error::hresult_error(HRESULT code, hstring message) : code_(code), message_(std::move(message)) {}
hresult_error::hresult_error(const hresult_error&) = default;
hresult_error& hresult_error::operator=(const hresult_error&) = default;
hresult_error::~hresult_error() = default;

}  // namespace winrt

namespace winrt::Windows::Foundation {

namespace {

// Matches a letter, a colon and a slash of either kind. "C:\x" matches, but "C:" is too short.
bool is_drive_path(const hstring& text) {
  return text.size() >= 3 && std::iswalpha(text[0]) && text[1] == L':' &&
         (text[2] == L'\\' || text[2] == L'/');
}

bool has_scheme(const hstring& text) {
  const auto colon = text.find(L':');
  // Needs at least two scheme characters before the colon and at least one character after it.
  // This keeps "C:\..." from being taken as a scheme, and also rejects "a:b" and "ms-settings:".
  if (colon == hstring::npos || colon < 2 || colon + 1 == text.size()) return false;
  if (!std::iswalpha(text[0])) return false;
  for (std::size_t i = 1; i < colon; ++i)
    if (!std::iswalnum(text[i]) && text[i] != L'+' && text[i] != L'-' && text[i] != L'.') return false;
  return true;
}

hstring with_forward_slashes(hstring text) {
  for (wchar_t& c : text)
    if (c == L'\\') c = L'/';
  return text;
}

}  // namespace

Uri::Uri(const hstring& text) : raw_(text) {
  // The "Uri" fail point runs before any parsing.
  fail_point(L"Uri");
  if (is_drive_path(text)) {
    absolute_ = L"file:///" + with_forward_slashes(text);
  } else if (text.starts_with(L"\\\\") && text.size() > 2) {
    absolute_ = L"file://" + with_forward_slashes(text.substr(2));
  } else if (has_scheme(text)) {
    absolute_ = text;
  } else {
    throw_projection_error(E_INVALIDARG);
  }
}

}  // namespace winrt::Windows::Foundation

namespace {

// The HRESULT returned when the app user model id is not among the world's applications.
constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80070490);

class ApplicationActivationManager final : public IApplicationActivationManager {
 public:
  HRESULT ActivateApplication(LPCWSTR app_user_model_id, LPCWSTR arguments, ACTIVATEOPTIONS options,
                              DWORD* process_id) override {
    const std::wstring shown_arguments =
        arguments ? L"\"" + std::wstring(arguments) + L"\"" : std::wstring(L"(none)");
    // The request is recorded before the fault and argument checks, so calls that fail are logged
    // too, with a null id shown as empty text.
    record_request(L"ActivateApplication " + std::wstring(app_user_model_id ? app_user_model_id : L"") +
                   L" arguments=" + shown_arguments + L" options=" +
                   std::to_wstring(static_cast<int>(options)));
    if (auto fault = take_call_fault(L"ActivateApplication")) return fault->code;
    if (!app_user_model_id || !process_id) return E_INVALIDARG;
    std::lock_guard lock(world_mutex());
    World& w = world();
    if (!w.applications.contains(app_user_model_id)) return kNotFound;
    // A successful activation takes a fresh pid from the world. It appends a process record built
    // from that pid, the caller's session, the caller's user SID and the app id, which fills two
    // of the record's fields, with 0 as the last field.
    const DWORD pid = w.take_process_id();
    w.processes.push_back({pid, w.caller.session, app_user_model_id, w.caller.user_sid,
                           app_user_model_id, 0});
    *process_id = pid;
    return S_OK;
  }
};

}  // namespace

namespace winrt::detail {

// Only CLSID_ApplicationActivationManager with CLSCTX_INPROC_SERVER in the context is known, and
// any other request throws REGDB_E_CLASSNOTREG. Once the class matches, any IID other than
// IApplicationActivationManager throws E_NOINTERFACE. The result is a shared_ptr<void> that holds
// the interface pointer.
std::shared_ptr<void> create_com_instance(const CLSID& clsid, const IID& iid, DWORD context) {
  fail_point(L"CoCreateInstance");
  if (!(clsid == CLSID_ApplicationActivationManager) || !(context & CLSCTX_INPROC_SERVER))
    throw_projection_error(REGDB_E_CLASSNOTREG);
  if (!(iid == IApplicationActivationManager::iid)) throw_projection_error(E_NOINTERFACE);
  std::shared_ptr<IApplicationActivationManager> manager =
      std::make_shared<ApplicationActivationManager>();
  return manager;
}

}  // namespace winrt::detail
