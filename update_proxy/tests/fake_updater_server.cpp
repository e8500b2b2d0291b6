// update_proxy_fake_updater.exe: a COM local server that stands in for the
// updater's web-update classes in tests.
//
//   register <state-dir>      registers both classes and their program ids
//                             under HKEY_CLASSES_ROOT, served from <state-dir>
//   unregister                removes that registration
//   serve <state-dir> ...     what COM runs (it appends "-Embedding")
//
// <state-dir>\behaviour.txt, read on every call, holds "key=value" lines:
// create_hresult, names_hresult, invoke_hresult (what those calls return,
// 0 when absent), scode and wcode (put into the exception record when
// invoke fails). Every call is appended to <state-dir>\calls.txt as UTF-8
// "key=value" lines; a value's backslashes, CRs and LFs are escaped.

#include <windows.h>
#include <oleauto.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <string>
#include <string_view>

#include "vantile/win/registry_key.h"
#include "vantile/win/wide_string.h"

namespace {

using vantile::win::RegistryKey;
using vantile::win::to_utf8_lossy;

// The client never uses these ids directly; it finds them through the program ids that
// register_server() maps to them.
constexpr CLSID kUserClass = {0xb7c2a1e4, 0x5d3f, 0x4a8b, {0x9c, 0x1e, 0x2f, 0x6d, 0x7a, 0x8b, 0x9c, 0x01}};
constexpr CLSID kMachineClass = {0xb7c2a1e4, 0x5d3f, 0x4a8b, {0x9c, 0x1e, 0x2f, 0x6d, 0x7a, 0x8b, 0x9c, 0x02}};
// The id that GetIDsOfNames hands back for requestUpdateCheck. Invoke records whatever id it
// receives, so a test can see the client passed this one back.
constexpr DISPID kRequestUpdateCheck = 7;

struct ClassEntry {
  const CLSID& id;
  const wchar_t* program_id;
  const wchar_t* label;
};
// The order matters: serve() pairs kClasses[i] with factories[i] and stores the cookie in
// g_registrations[i]. Index 0 is the user class and index 1 the machine class.
const ClassEntry kClasses[] = {
    {kUserClass, L"VantileUpdate.Update3WebUser", L"User"},
    {kMachineClass, L"VantileUpdate.Update3WebMachine", L"Machine"},
};

std::wstring g_state_dir;
HANDLE g_conversation_over = nullptr;
// Cookies from CoRegisterClassObject; zero means not registered, so end_conversation() revokes
// each at most once.
DWORD g_registrations[2] = {};

std::wstring guid_text(const GUID& id) {
  wchar_t text[40] = {};
  ::StringFromGUID2(id, text, 40);
  return text;
}

// Each UTF-8 byte is mapped once. A literal backslash followed by n becomes two backslashes and n,
// while a line feed becomes one backslash and n, so a value never breaks the one-line-per-field
// layout of calls.txt.
std::string escaped(std::wstring_view text) {
  std::string out;
  for (const char c : to_utf8_lossy(text)) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

// Appends "key=value" lines to calls.txt.
void record(const std::map<std::string, std::string>& fields, const char* call) {
  const std::wstring path = g_state_dir + L"\\calls.txt";
  // Opened for each call in binary append mode: every record goes at the end, and the LF line ends
  // get no CR added.
  FILE* file = _wfopen(path.c_str(), L"ab");
  // Without a state directory the call goes unrecorded but still proceeds.
  if (!file) return;
  std::fprintf(file, "call=%s\n", call);
  for (const auto& [key, value] : fields) std::fprintf(file, "%s=%s\n", key.c_str(), value.c_str());
  std::fclose(file);
}

// The integer value of `key` in behaviour.txt (decimal, or hexadecimal after
// "0x"), 0 when absent.
long behaviour(const char* key) {
  const std::wstring path = g_state_dir + L"\\behaviour.txt";
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (!file) return 0;
  char line[256];
  long value = 0;
  const std::size_t key_length = std::strlen(key);
  // The whole file is read on every call, so a test can change the behaviour between calls. When a
  // key appears more than once the last line wins, and the '=' check keeps a key from matching a
  // longer key that starts with it.
  while (std::fgets(line, sizeof line, file)) {
    if (std::strncmp(line, key, key_length) == 0 && line[key_length] == '=')
      value = static_cast<long>(std::strtoul(line + key_length + 1, nullptr, 0));
  }
  std::fclose(file);
  return value;
}

// Ends this server after the call that finishes a client's conversation: no
// new client reaches it, and the process goes once the reply is out.
void end_conversation() {
  // After revoking, COM hands no further activations to this process. Each cookie is then zeroed,
  // so a later call revokes nothing twice.
  for (DWORD& cookie : g_registrations) {
    if (cookie) ::CoRevokeClassObject(cookie);
    cookie = 0;
  }
  ::SetEvent(g_conversation_over);
}

// The object a client creates. It answers only to requestUpdateCheck, records every names and
// invoke call, and ends the server after any Invoke or after a failing GetIDsOfNames.
class Updater final : public IDispatch {
 public:
  explicit Updater(const wchar_t* label) : label_(label) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    record({{"class", to_utf8_lossy(label_)},
            {"lcid", std::to_string(locale)},
            {"count", std::to_string(count)},
            {"name", count > 0 ? escaped(names[0]) : ""}},
           "names");
    // A failing names_hresult ends the conversation here, because the client stops after this
    // error and never reaches Invoke.
    const HRESULT result = behaviour("names_hresult");
    if (FAILED(result)) {
      end_conversation();
      return result;
    }
    // Every name other than requestUpdateCheck gets DISPID_UNKNOWN; the result depends on the
    // first name alone.
    for (UINT i = 0; i < count; ++i)
      ids[i] = std::wstring_view(names[i]) == L"requestUpdateCheck" ? kRequestUpdateCheck : DISPID_UNKNOWN;
    return ids[0] == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
  }

  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID locale, WORD flags, DISPPARAMS* parameters,
                                   VARIANT*, EXCEPINFO* exception, UINT*) override {
    // flags and lcid are recorded so tests can check how the client calls. Arguments are recorded
    // by position in the order the client laid them out, so arg0 is the last argument.
    std::map<std::string, std::string> fields{
        {"class", to_utf8_lossy(label_)},
        {"dispid", std::to_string(member)},
        {"lcid", std::to_string(locale)},
        {"flags", std::to_string(flags)},
        {"args", std::to_string(parameters->cArgs)},
        {"named", std::to_string(parameters->cNamedArgs)},
    };
    for (UINT i = 0; i < parameters->cArgs; ++i) {
      const VARIANT& argument = parameters->rgvarg[i];
      const std::string key = "arg" + std::to_string(i);
      fields[key + ".vt"] = std::to_string(argument.vt);
      if (argument.vt == VT_BSTR)
        fields[key] = escaped(std::wstring_view(argument.bstrVal, ::SysStringLen(argument.bstrVal)));
    }
    record(fields, "invoke");

    const HRESULT result = behaviour("invoke_hresult");
    // The exception record is filled only on failure and only when the client passed one; its
    // string fields stay empty.
    if (FAILED(result) && exception) {
      exception->scode = behaviour("scode");
      exception->wCode = static_cast<WORD>(behaviour("wcode"));
    }
    // Every Invoke ends the conversation, whether it succeeds or fails, because the proxy makes
    // one call per run.
    end_conversation();
    return result;
  }

 private:
  const wchar_t* label_;
  std::atomic<ULONG> references_{1};
};

// Registered once per class and kept for the life of the process; each CreateInstance makes a new
// Updater carrying the factory's label.
class UpdaterFactory final : public IClassFactory {
 public:
  explicit UpdaterFactory(const wchar_t* label) : label_(label) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Lives as long as the process.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    *out = nullptr;
    record({{"class", to_utf8_lossy(label_)}}, "create");
    if (outer) return CLASS_E_NOAGGREGATION;
    const HRESULT result = behaviour("create_hresult");
    if (FAILED(result)) {
      end_conversation();
      return result;
    }
    // The Updater starts with one reference. QueryInterface adds the caller's and Release drops
    // the creator's, so for an unsupported iid the count reaches zero and the object is deleted.
    Updater* updater = new Updater(label_);
    const HRESULT found = updater->QueryInterface(iid, out);
    updater->Release();
    return found;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  const wchar_t* label_;
};

bool set_default_value(const std::wstring& key_path, const std::wstring& value) {
  const auto key = RegistryKey(HKEY_CLASSES_ROOT).create(to_utf8_lossy(key_path), KEY_SET_VALUE);
  return key && key->set_text("", to_utf8_lossy(value));
}

int register_server(const std::wstring& state_dir) {
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  // The LocalServer32 command is the quoted executable, serve and the quoted state directory. COM
  // appends -Embedding, which wmain never reads because it looks only at argv[1] and argv[2].
  const std::wstring command = L"\"" + std::wstring(self) + L"\" serve \"" + state_dir + L"\"";
  for (const ClassEntry& entry : kClasses) {
    const std::wstring clsid = guid_text(entry.id);
    if (!set_default_value(std::wstring(entry.program_id) + L"\\CLSID", clsid) ||
        !set_default_value(L"CLSID\\" + clsid + L"\\LocalServer32", command)) {
      std::fputs("registering failed\n", stderr);
      return 1;
    }
  }
  return 0;
}

int unregister_server() {
  for (const ClassEntry& entry : kClasses) {
    ::RegDeleteTreeW(HKEY_CLASSES_ROOT, entry.program_id);
    ::RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + guid_text(entry.id)).c_str());
  }
  return 0;
}

int serve() {
  // A multithreaded apartment lets calls arrive on RPC threads while the main thread only waits on
  // the event.
  if (FAILED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 1;
  g_conversation_over = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  static UpdaterFactory user_factory(L"User");
  static UpdaterFactory machine_factory(L"Machine");
  IClassFactory* factories[] = {&user_factory, &machine_factory};
  for (int i = 0; i < 2; ++i) {
    if (FAILED(::CoRegisterClassObject(kClasses[i].id, factories[i], CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                                       &g_registrations[i])))
      return 1;
  }
  // A server nobody calls goes after a minute.
  if (::WaitForSingleObject(g_conversation_over, 60'000) == WAIT_TIMEOUT) end_conversation();
  ::Sleep(1000);
  // By now the class objects are revoked; the one-second sleep just before gave the last reply
  // time to reach the client.
  return 0;
}

}  // namespace

// Dispatches on argv[1]. register and serve also need a state directory in argv[2]; anything else
// prints the usage and returns 2.
int wmain(int argc, wchar_t** argv) {
  const std::wstring_view command = argc > 1 ? argv[1] : L"";
  if (command == L"register" && argc > 2) return register_server(argv[2]);
  if (command == L"unregister") return unregister_server();
  if (command == L"serve" && argc > 2) {
    g_state_dir = argv[2];
    return serve();
  }
  std::fputs("usage: update_proxy_fake_updater register <state-dir> | unregister | serve <state-dir>\n", stderr);
  return 2;
}
