/*
 * Checks the registry value helpers against the real registry, under a per-test Software key that
 * ScopedSoftwareKey deletes from both hives and both views afterwards. Writes must create the
 * missing keys on the way and read back the same bytes. Under HKEY_LOCAL_MACHINE they must land in
 * the 32-bit view. Failures must be reported with the key path or the value name in the message.
 */
#include "installer/installer/win/registry_values.h"

#include <gtest/gtest.h>

#include "installer/installer/tests/win/test_support.h"
#include "vantile/win/os_error.h"
#include "vantile/win/registry_key.h"

namespace vantile::installer {
namespace {

using testing::ScopedSoftwareKey;
using testing::unique_name;
using win::os_error_text;

class RegistryValuesTest : public ::testing::Test {
 protected:
  // Declared before result_key_, so its path is ready when result_key_ is built from it.
  ScopedSoftwareKey key_{unique_name("VantileRegistryValuesTest")};
  // Below a key that does not exist yet, as the updater's ClientState key.
  std::string result_key_ = key_.path() + "\\Update\\ClientState\\{6F1A9D42-7B3E-4C85-A2D0-9E5B31C7F864}";
};

TEST_F(RegistryValuesTest, WritesCreateTheKeyAndReadBack) {
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    ASSERT_TRUE(write_registry_dword(root, result_key_, "InstallerResult", 1).has_value());
    ASSERT_TRUE(write_registry_dword(root, result_key_, "InstallerError", 1602).has_value());
    ASSERT_TRUE(write_registry_string(root, result_key_, "InstallerResultUIString",
                                      "Installation \xc3\xa9" "chou\xc3\xa9" "e (1602).")
                    .has_value());
    EXPECT_EQ(read_registry_string(root, result_key_, "InstallerResultUIString"),
              "Installation \xc3\xa9" "chou\xc3\xa9" "e (1602).");
    const auto code = win::RegistryKey(root).open(result_key_, kRegistryReadAccess)->read_value("InstallerError");
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(code->type, static_cast<DWORD>(REG_DWORD));
    // A REG_DWORD is stored little-endian: 1602 is 0x0642, so the bytes are 0x42, 0x06, 0, 0.
    EXPECT_EQ(code->data, (std::vector<std::uint8_t>{0x42, 0x06, 0, 0}));
  }
}

TEST_F(RegistryValuesTest, MachineValuesLandInThe32BitViewOnly) {
  ASSERT_TRUE(write_registry_string(HKEY_LOCAL_MACHINE, result_key_, "v", "x").has_value());
  const win::RegistryKey machine(HKEY_LOCAL_MACHINE);
  // A write to HKEY_LOCAL_MACHINE\Software in the 32-bit view is redirected, so the key is absent
  // from the 64-bit view but present there under Software\Wow6432Node. The substr drops the
  // leading "Software\" to build that path: "Software\A\B" becomes "Software\Wow6432Node\A\B".
  EXPECT_EQ(machine.open(result_key_, KEY_QUERY_VALUE | KEY_WOW64_64KEY),
            std::unexpected(DWORD{ERROR_FILE_NOT_FOUND}));
  const std::string node = "Software\\Wow6432Node\\" + result_key_.substr(std::string("Software\\").size());
  ASSERT_TRUE(machine.open(node, KEY_QUERY_VALUE | KEY_WOW64_64KEY));
}

TEST_F(RegistryValuesTest, ReadFailuresNameTheKeyOrValue) {
  // The key does not exist yet, so the failure happens on opening and the message names the key.
  EXPECT_EQ(read_registry_string(HKEY_CURRENT_USER, result_key_, "InstallerResultUIString").error(),
            "failed to open registry key " + result_key_ + ": " + os_error_text(ERROR_FILE_NOT_FOUND));

  // A DWORD stored under the string's name makes the type check fail with ERROR_BAD_FILE_TYPE.
  ASSERT_TRUE(write_registry_dword(HKEY_CURRENT_USER, result_key_, "InstallerResultUIString", 7).has_value());
  EXPECT_EQ(read_registry_string(HKEY_CURRENT_USER, result_key_, "InstallerResultUIString").error(),
            "failed to read registry value InstallerResultUIString: " + os_error_text(ERROR_BAD_FILE_TYPE));
  EXPECT_EQ(read_registry_string(HKEY_CURRENT_USER, result_key_, "Absent").error(),
            "failed to read registry value Absent: " + os_error_text(ERROR_FILE_NOT_FOUND));
}

TEST_F(RegistryValuesTest, WriteFailuresNameTheKeyOrValue) {
  // A value name longer than the registry allows (16,383 characters).
  const std::string too_long(20000, 'n');
  const auto written = write_registry_string(HKEY_CURRENT_USER, result_key_, too_long, "x");
  ASSERT_FALSE(written.has_value());
  // Only the prefix is pinned, because the system error text for this name is not fixed here. The
  // failure message drops the first 20,000 characters so the log is not flooded with the name.
  EXPECT_TRUE(written.error().starts_with("failed to write registry value " + too_long + ": "))
      << written.error().substr(too_long.size());

  // A subkey name longer than 255 characters cannot be created.
  const std::string bad_key = key_.path() + "\\" + std::string(300, 'k');
  const auto opened = write_registry_dword(HKEY_CURRENT_USER, bad_key, "InstallerResult", 1);
  ASSERT_FALSE(opened.has_value());
  EXPECT_TRUE(opened.error().starts_with("failed to open registry key " + bad_key + ": "))
      << opened.error();
}

}  // namespace
}  // namespace vantile::installer
