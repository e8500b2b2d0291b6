#include "vantile/win/known_folder.h"

#include <gtest/gtest.h>

#include <regex>

namespace vantile::win {
namespace {

std::filesystem::path folder_by_csidl(int csidl) {
  wchar_t path[MAX_PATH] = {};
  EXPECT_EQ(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
  return path;
}

TEST(KnownFolderPath, FindsTheFoldersTheInstallerUses) {
  const struct {
    const KNOWNFOLDERID* id;
    int csidl;
  } kCases[] = {
      {&FOLDERID_ProgramFilesX86, CSIDL_PROGRAM_FILESX86},
      {&FOLDERID_RoamingAppData, CSIDL_APPDATA},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.csidl);
    const auto path = known_folder_path(*c.id);
    ASSERT_TRUE(path.has_value()) << path.error();
    EXPECT_TRUE(path->is_absolute());
    EXPECT_EQ(*path, folder_by_csidl(c.csidl));
  }
}

TEST(KnownFolderPath, UnknownFolderIdIsAnErrorWithTheHresultText) {
  // No such folder is registered anywhere.
  const KNOWNFOLDERID kUnknown = {0x5d1c0f2a, 0x3b7e, 0x4c11, {0x9a, 0x01, 0x6e, 0x2f, 0x44, 0x0b, 0x7d, 0x93}};
  const auto path = known_folder_path(kUnknown);
  ASSERT_FALSE(path.has_value());
  // Windows answers E_INVALIDARG, Wine a file-not-found HRESULT: either way
  // the message and the HRESULT in upper-case hex follow the prefix.
  EXPECT_TRUE(std::regex_match(path.error(),
                               std::regex(R"(SHGetKnownFolderPath failed: \S.* \(0x8[0-9A-F]{7}\))")))
      << path.error();
}

}  // namespace
}  // namespace vantile::win
