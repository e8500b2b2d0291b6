/*
 * Tests check_executable_path and checked_command against FakeFileSystem, a map from path to
 * FileAttributeTag that records every query it answers. A path with a '..' component is refused
 * before any query is made. Each prefix of the path is queried from the root down. A component is
 * refused as a symlink traversal when it has the reparse-point attribute together with the
 * junction or symbolic-link tag, but not with the cloud or dedup tags, and not for a tag without
 * that attribute. Entries that cannot be queried are passed over.
 */
#include "installer/installer/executable_path.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "installer/installer/command.h"

namespace vantile::installer {
namespace {

namespace fs = std::filesystem;
using Kind = ExecutablePathError::Kind;

// Attribute bits and reparse tags for FakeFileSystem entries; each FileAttributeTag below is
// written as {attributes, tag}.
constexpr std::uint32_t kDirectory = 0x10;
constexpr std::uint32_t kReparsePoint = 0x400;
constexpr std::uint32_t kMountPointTag = 0xA0000003;    // junction
constexpr std::uint32_t kSymlinkTag = 0xA000000C;
constexpr std::uint32_t kCloudFilesTag = 0x9000001A;    // no name-surrogate bit
constexpr std::uint32_t kDedupTag = 0x80000013;

// A file system of a few entries; every query is recorded. Symbolic links
// and junctions cannot be made under Wine, so their handling is shown here.
struct FakeFileSystem {
  std::map<fs::path, FileAttributeTag> entries;
  std::vector<fs::path> queried;

  // The query captures this, so the FakeFileSystem must outlive every call made through it. A path
  // absent from entries answers nullopt, the same as an entry that cannot be queried.
  FileAttributeQuery query() {
    return [this](const fs::path& path) -> std::optional<FileAttributeTag> {
      queried.push_back(path);
      const auto found = entries.find(path);
      if (found == entries.end()) return std::nullopt;
      return found->second;
    };
  }
};

// The root of the current drive, so the test paths are absolute on whatever platform runs them.
const fs::path kRoot = fs::current_path().root_path();

TEST(CheckExecutablePath, RejectsParentReferencesWithoutTouchingTheFileSystem) {
  // A trailing '..' and a relative path that starts with '..' are refused as well; only a
  // component that is exactly '..' counts.
  for (const fs::path& path : {kRoot / "a" / ".." / "b.exe", kRoot / ".." / "b.exe",
                               kRoot / "a" / "b" / "..", fs::path("..") / "b.exe"}) {
    SCOPED_TRACE(path.string());
    FakeFileSystem files;
    const auto checked = check_executable_path(path, files.query());
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error(), (ExecutablePathError{Kind::ParentDirectoryReference, path}));
    EXPECT_TRUE(files.queried.empty());
  }
}

TEST(CheckExecutablePath, DotsThatAreNamesPass) {
  // 'a..b', '...', '..exe' and a '.' component are ordinary components and pass.
  for (const fs::path& path : {kRoot / "a..b" / "c.exe", kRoot / "..." / "c.exe",
                               kRoot / "a" / "." / "c.exe", kRoot / "..exe"}) {
    SCOPED_TRACE(path.string());
    FakeFileSystem files;
    EXPECT_TRUE(check_executable_path(path, files.query()).has_value());
  }
}

TEST(CheckExecutablePath, QueriesEveryPrefixOfThePathInOrder) {
  FakeFileSystem files;
  const fs::path exe = kRoot / "dl" / "app" / "Vantile.exe";
  ASSERT_TRUE(check_executable_path(exe, files.query()).has_value());
  std::vector<fs::path> expected;
  fs::path built;
  // Iterating a path yields its root name, root directory and each name in turn; appending them
  // one by one gives the prefixes that must be queried, ending with exe itself.
  for (const fs::path& part : exe) expected.push_back(built /= part);
  EXPECT_EQ(files.queried, expected);
  EXPECT_EQ(files.queried.back(), exe);
}

TEST(CheckExecutablePath, RejectsNameSurrogatesOnAnyComponent) {
  const fs::path exe = kRoot / "dl" / "app" / "Vantile.exe";
  const struct {
    const char* name;
    fs::path entry;
    FileAttributeTag info;
    bool rejected;
  } kCases[] = {
      {"junction folder", kRoot / "dl", {kDirectory | kReparsePoint, kMountPointTag}, true},
      {"symlinked folder", kRoot / "dl" / "app", {kDirectory | kReparsePoint, kSymlinkTag}, true},
      {"symlinked program", exe, {kReparsePoint, kSymlinkTag}, true},
      {"cloud placeholder", kRoot / "dl", {kDirectory | kReparsePoint, kCloudFilesTag}, false},
      {"deduplicated file", exe, {kReparsePoint, kDedupTag}, false},
      {"tag without reparse attribute", kRoot / "dl", {kDirectory, kSymlinkTag}, false},
      {"plain folder", kRoot / "dl", {kDirectory, 0}, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeFileSystem files;
    // Only this one entry exists; every other prefix answers nothing and is passed over.
    files.entries[c.entry] = c.info;
    const auto checked = check_executable_path(exe, files.query());
    if (c.rejected) {
      ASSERT_FALSE(checked.has_value());
      // The error carries the whole program path, not the component that was the link.
      EXPECT_EQ(checked.error(), (ExecutablePathError{Kind::SymlinkTraversal, exe}));
    } else {
      EXPECT_TRUE(checked.has_value());
    }
  }
}

TEST(CheckExecutablePath, EntriesThatCannotBeQueriedArePassedOver) {
  FakeFileSystem files;  // nothing exists
  // A missing answer counts as no link, so a path that does not exist yet still passes.
  EXPECT_TRUE(check_executable_path(kRoot / "missing" / "x.exe", files.query()).has_value());
}

TEST(CheckedCommand, StartsWithNoArgumentsAndNoWorkingDirectory) {
  FakeFileSystem files;
  const fs::path exe = kRoot / "dl" / "VantileUnzipper.exe";
  // checked_command runs the same check and, on success, returns a Command with only the program
  // set.
  const auto command = checked_command(exe, files.query());
  ASSERT_TRUE(command.has_value());
  EXPECT_EQ(command->program(), exe);
  EXPECT_TRUE(command->args().empty());
  EXPECT_FALSE(command->working_directory().has_value());

  // A junction on a parent folder makes the same executable fail.
  files.entries[kRoot / "dl"] = {kDirectory | kReparsePoint, kMountPointTag};
  EXPECT_EQ(checked_command(exe, files.query()).error().kind, Kind::SymlinkTraversal);
}

TEST(ExecutablePathError, DisplayTexts) {
  const fs::path path = kRoot / "a" / ".." / "b.exe";
  const std::string shown = path.string();
  // The display text is a fixed prefix for the kind, then path.string().
  EXPECT_EQ((ExecutablePathError{Kind::ParentDirectoryReference, path}.display_text()),
            "executable path contains parent directory reference: " + shown);
  EXPECT_EQ((ExecutablePathError{Kind::SymlinkTraversal, path}.display_text()),
            "executable path traverses a symlink: " + shown);
}

}  // namespace
}  // namespace vantile::installer
