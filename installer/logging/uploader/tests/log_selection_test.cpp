/*
 * Tests the pure selection rules. These cover which directory entries count as files given their
 * attributes and reparse tag, how a name is matched against a family's pattern, and how a list is
 * sorted by name and cut to a cap.
 */
#include "installer/logging/uploader/log_selection.h"

#include <gtest/gtest.h>

namespace vantile::logging {
namespace {

constexpr const char* kInstallerLogs = R"(^\d+-[0-9a-f]{4}-[0-9a-f]{8}$)";
constexpr const char* kTraceLogs = R"(^vnt_trace_\d+-[0-9a-f]{4}-[0-9a-f]{8}$)";

// The cases leave an entry out when it has the directory attribute 0x10. They also leave it out
// when it has the reparse attribute 0x400 and its tag has the name-surrogate bit 0x20000000, as
// junctions and symbolic links do. Other tags, and any tag without 0x400, count as files.
TEST(ListedAsFile, LeavesOutDirectoriesAndLinks) {
  const struct {
    std::uint32_t attributes;
    std::uint32_t tag;
    bool file;
    const char* what;
  } kCases[] = {
      {0x20, 0, true, "archive file"},
      {0x80, 0, true, "normal file"},
      {0x10, 0, false, "directory"},
      {0x410, 0xA0000003, false, "junction"},
      {0x400, 0xA000000C, false, "file symbolic link"},
      {0x410, 0xA000000C, false, "directory symbolic link"},
      {0x420, 0x80000013, true, "deduplicated file (not a name surrogate)"},
      {0x420, 0x9000001A, true, "cloud file placeholder"},
      {0x20, 0xA000000C, true, "tag without the reparse attribute is stale"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(is_listed_as_file(c.attributes, c.tag), c.file);
  }
}

// The anchors come from the patterns themselves, so the ~ prefix, the .log suffix and the x prefix
// are rejected only because of ^ and $.
TEST(NameMatches, SelectsEachFamilyByItsFinalNames) {
  const std::regex installer(kInstallerLogs);
  const std::regex trace(kTraceLogs);
  const struct {
    std::string_view name;
    bool installer, trace;
  } kCases[] = {
      {"1-3fa2-6760c9b1", true, false},
      {"12-0000-ffffffff", true, false},
      {"vnt_trace_1-3fa2-6760c9b1", false, true},
      {"~1-3fa2-6760c9b1", false, false},             // still being written
      {"~vnt_trace_1-3fa2-6760c9b1", false, false},
      {"1-3FA2-6760c9b1", false, false},              // upper-case hex is not ours
      {"1-3fa2-6760c9b1.log", false, false},          // anchored at the end
      {"x1-3fa2-6760c9b1", false, false},             // anchored at the start
      {"", false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(name_matches(installer, c.name), c.installer);
    EXPECT_EQ(name_matches(trace, c.name), c.trace);
  }
  // Without anchors the pattern is searched anywhere in the name.
  EXPECT_TRUE(name_matches(std::regex("trace"), "my_trace_file"));
}

// Each path sits under a "logs" folder so the tests can see that a path moves with its name when
// the list is sorted.
std::vector<LogFile> files_named(std::initializer_list<const char*> names) {
  std::vector<LogFile> files;
  for (const char* name : names) files.push_back({std::filesystem::path("logs") / name, name});
  return files;
}

std::vector<std::string> names_of(const std::vector<LogFile>& files) {
  std::vector<std::string> names;
  for (const LogFile& file : files) names.push_back(file.name);
  return names;
}

TEST(KeepFirstByName, SortsByCharacterCodeAndCaps) {
  // The expected order compares names as unsigned bytes: the first byte 0xC3 is above every ASCII
  // code, so that name sorts last, and a cap of 5 drops it together with "b".
  auto files = files_named({"b", "2-x", "B", "10-x", "a", "\xc3\xa9", "1-x"});
  keep_first_by_name(files, 5);
  // Digits before upper case before lower case; "10" before "2"; a
  // non-ASCII name after all of them.
  EXPECT_EQ(names_of(files), (std::vector<std::string>{"1-x", "10-x", "2-x", "B", "a"}));
  // The path at index 1 is the one given for "10-x", so paths were carried along by the sort.
  EXPECT_EQ(files[1].path, std::filesystem::path("logs") / "10-x");
}

TEST(KeepFirstByName, KeepsAllWhenBelowTheCap) {
  auto files = files_named({"3", "1", "2"});
  keep_first_by_name(files, 10);
  EXPECT_EQ(names_of(files), (std::vector<std::string>{"1", "2", "3"}));
  // A cap of 0 empties the list.
  keep_first_by_name(files, 0);
  EXPECT_TRUE(files.empty());
}

}  // namespace
}  // namespace vantile::logging
