#pragma once

// Helpers of the Windows tests: the child program, names no other test run
// uses, registry keys removed after the test. Scratch folders and reading
// files come from testing/cpp.

#include <windows.h>

#include <filesystem>
#include <string>

#include "vantile/win/registry_key.h"
#include "vantile/win/wide_string.h"

namespace vantile::installer::testing {

inline std::filesystem::path own_directory() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::filesystem::path(path).parent_path();
}

inline std::filesystem::path test_child() {
  return own_directory() / "vantile_installer_test_child.exe";
}

// Unique within this machine's session: the process id and a counter.
inline std::string unique_name(std::string_view prefix) {
  static int counter = 0;
  return std::string(prefix) + "_" + std::to_string(::GetCurrentProcessId()) + "_" +
         std::to_string(++counter);
}

// Deletes "Software\<leaf>" with everything below it from both hives and
// both registry views when the test ends.
class ScopedSoftwareKey {
 public:
  explicit ScopedSoftwareKey(std::string leaf) : leaf_(std::move(leaf)) {}
  ~ScopedSoftwareKey() {
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        if (const auto software = win::RegistryKey(root).open("Software", KEY_ALL_ACCESS | view))
          ::RegDeleteTreeW(software->get(), win::to_wide(leaf_).c_str());
      }
    }
  }
  std::string path() const { return "Software\\" + leaf_; }
  const std::string& leaf() const { return leaf_; }

 private:
  std::string leaf_;
};

}  // namespace vantile::installer::testing
