/*
 * Tests read_updater_uid against the registry. It reads the string value "uid" from the Update key
 * below "Software\<build key>Update", in the hive chosen by the install type, using the 32-bit
 * view for the machine hive. It gives nullopt when the key or value is missing, empty or not a
 * string. The last test passes it as the lookup that parse_installer_args calls.
 */
#include "installer/installer/win/updater_uid.h"

#include <gtest/gtest.h>

#include "installer/installer/installer_args.h"
#include "installer/installer/tests/win/test_support.h"
#include "installer/installer/win/registry_values.h"
#include "vantile/win/registry_key.h"

namespace vantile::installer {
namespace {

using testing::ScopedSoftwareKey;
using testing::unique_name;

// Each test uses its own build key, so its updater key is its own too.
class ReadUpdaterUidTest : public ::testing::Test {
 protected:
  // Declared first because key_ and update_key_ are built from it in declaration order.
  // update_key_ comes out as "Software\<build>Update\Update".
  std::string build_key_ = unique_name("VantileUidTest");
  ScopedSoftwareKey key_{build_key_ + "Update"};
  std::string update_key_ = key_.path() + "\\Update";

  void store_uid(HKEY root, std::string_view uid) {
    ASSERT_TRUE(write_registry_string(root, update_key_, "uid", uid).has_value());
  }
};

TEST_F(ReadUpdaterUidTest, ReadsTheHiveOfTheInstallType) {
  store_uid(HKEY_CURRENT_USER, "user-uid");
  store_uid(HKEY_LOCAL_MACHINE, "machine-uid");
  EXPECT_EQ(read_updater_uid(build_key_, InstallType::USER), "user-uid");
  EXPECT_EQ(read_updater_uid(build_key_, InstallType::MACHINE), "machine-uid");
}

TEST_F(ReadUpdaterUidTest, MissingEmptyOrWrongTypeGivesNothing) {
  EXPECT_EQ(read_updater_uid(build_key_, InstallType::USER), std::nullopt);  // no key
  store_uid(HKEY_CURRENT_USER, "");
  EXPECT_EQ(read_updater_uid(build_key_, InstallType::USER), std::nullopt);
  ASSERT_TRUE(write_registry_dword(HKEY_CURRENT_USER, update_key_, "uid", 5).has_value());
  EXPECT_EQ(read_updater_uid(build_key_, InstallType::USER), std::nullopt);
}

TEST_F(ReadUpdaterUidTest, MachineUidOnlyInThe64BitViewIsNotSeen) {
  const auto key = win::RegistryKey(HKEY_LOCAL_MACHINE).create(update_key_, KEY_WRITE | KEY_WOW64_64KEY);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->set_text("uid", "64-bit-uid"));
  // The value exists only in the 64-bit view, so a reader confined to the 32-bit view finds
  // nothing.
  EXPECT_EQ(read_updater_uid(build_key_, InstallType::MACHINE), std::nullopt);
}

TEST_F(ReadUpdaterUidTest, ParsingReadsTheUidOfTheResolvedType) {
  store_uid(HKEY_LOCAL_MACHINE, "machine-uid");
  const std::vector<NativeString> args = {L"/InstallType:MACHINE"};
  const auto context =
      parse_installer_args(build_key_, args, L"C:\\x\\VantileInstaller.exe", std::nullopt, read_updater_uid);
  ASSERT_TRUE(context.has_value());
  EXPECT_EQ(context->updater_id, "machine-uid");
}

}  // namespace
}  // namespace vantile::installer
