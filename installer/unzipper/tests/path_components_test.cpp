// Windows path rules read as text: containment of the target, safe entry
// names, joining and parents.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/unzipper/path_components.h"

namespace vantile::unzipper {
namespace {

// Components written compactly: P(text) for a prefix, / for a root, . and
// .. and names as themselves.
std::vector<std::string> describe(std::string_view path) {
  // Only Prefix and Normal components keep their text here; the others are drawn by kind, so a "\"
  // root and a "/" root both show as "/".
  std::vector<std::string> parts;
  for (const PathComponent& c : path_components(path)) {
    switch (c.kind) {
      case ComponentKind::Prefix: parts.push_back("P(" + std::string(c.text) + ")"); break;
      case ComponentKind::RootDir: parts.push_back("/"); break;
      case ComponentKind::CurDir: parts.push_back("."); break;
      case ComponentKind::ParentDir: parts.push_back(".."); break;
      case ComponentKind::Normal: parts.push_back(std::string(c.text)); break;
    }
  }
  return parts;
}

// The cases fix the splitting rules: "\" and "/" both separate except after a verbatim prefix,
// where "a/b" stays one name; repeated and trailing separators and any later "." vanish; a
// drive-relative path has a prefix but no root; and a UNC prefix needs both server and share, or
// the leading separators make only a root.
TEST(PathComponents, SplitsWindowsPaths) {
  const struct {
    const char* path;
    std::vector<std::string> parts;
  } cases[] = {
      {"", {}},
      {"C:\\work\\t", {"P(C:)", "/", "work", "t"}},
      {"c:/work//t/", {"P(c:)", "/", "work", "t"}},         // repeated and trailing separators
      {"C:work", {"P(C:)", "work"}},                       // drive-relative: no root
      {"\\work", {"/", "work"}},
      {"./a/./b/..", {".", "a", "b", ".."}},               // "." only at the very start
      {"a/.", {"a"}},
      {".hidden", {".hidden"}},
      {"\\\\server\\share\\d", {"P(\\\\server\\share)", "/", "d"}},
      {"\\\\server\\share", {"P(\\\\server\\share)", "/"}},  // a share implies its root
      {"//server/share/d", {"P(//server/share)", "/", "d"}},
      {"\\\\server", {"/", "server"}},                     // no share: no prefix, just a root
      {"\\\\?\\C:\\a/b", {"P(\\\\?\\C:)", "/", "a/b"}},       // verbatim: only "\" separates
      {"\\\\?\\UNC\\srv\\sh\\x", {"P(\\\\?\\UNC\\srv\\sh)", "/", "x"}},
      {"\\\\.\\COM1", {"P(\\\\.\\COM1)", "/"}},
  };
  for (const auto& c : cases) {
    // Every case shares one EXPECT_EQ, so the trace names the failing path.
    SCOPED_TRACE(c.path);
    EXPECT_EQ(describe(c.path), c.parts);
  }
}

// Containment works on components, not text, so "C:\workshop" is outside "C:\work". Drive letters
// ignore case, while names and UNC server names do not. The target needs the same prefix and a
// root, so relative, drive-relative, driveless and verbatim targets all fail. ".." is compared as
// a plain name, so "C:\work\..\elsewhere" counts as inside.
TEST(PathStartsWith, ComparesComponentByComponent) {
  const struct {
    const char* target;
    const char* working_directory;
    bool inside;
  } cases[] = {
      {"C:\\work\\t", "C:\\work", true},
      {"C:\\work", "C:\\work", true},                  // the working directory itself
      {"C:\\work\\", "C:\\work", true},
      {"c:\\work\\t", "C:\\work", true},               // drive letters compare without case
      {"C:/work/t", "C:\\work", true},                 // either separator
      {"C:\\Work\\t", "C:\\work", false},              // names compare exactly
      {"C:\\workshop", "C:\\work", false},             // whole components, not text
      {"C:\\other", "C:\\work", false},
      {"D:\\work\\t", "C:\\work", false},
      {"t", "C:\\work", false},                        // relative targets never pass
      {".", "C:\\work", false},
      {"\\work\\t", "C:\\work", false},                // rooted but without a drive
      {"C:work\\t", "C:\\work", false},
      {"C:\\work\\..\\elsewhere", "C:\\work", true},   // ".." is not interpreted
      {"\\\\server\\share\\d", "\\\\server\\share", true},
      {"\\\\SERVER\\share\\d", "\\\\server\\share", false},
      {"\\\\?\\C:\\work\\t", "C:\\work", false},       // a verbatim prefix is another prefix
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " in " + c.working_directory);
    EXPECT_EQ(path_starts_with(c.target, c.working_directory), c.inside);
  }
}

// A name is refused for a root or prefix, a NUL, any colon, or a ".." that climbs above the start:
// "a/../../x.txt" ends one level up, while "a/.." ends at the start and passes. A component is
// also refused when its text before the first dot, without trailing spaces and dots, is a device
// name in any letter case. A leading space, digit 0 or 10, or the device word after a dot leaves
// an ordinary file.
TEST(SafeEntryName, KeepsNamesBelowTheirStart) {
  const struct {
    std::string name;
    bool safe;
  } cases[] = {
      {"a.txt", true},
      {"d1/d2/f.txt", true},
      {"d/", true},
      {"a/../x.txt", true},
      {"./a", true},
      {"a\\b.txt", true},
      {"../x.txt", false},
      {"..\\x.txt", false},
      {"a/../../x.txt", false},
      {"\\x.txt", false},
      {"/x.txt", false},
      {"C:\\x.txt", false},
      {"C:x.txt", false},
      {"\\\\server\\share\\x.txt", false},
      {std::string("a\0b.txt", 7), false},
      {"a/..", true},
      // Names Windows opens as devices, wherever they stand, and streams.
      {"CON", false},
      {"con.txt", false},
      {"Nul.tar.gz", false},
      {"d/aux", false},
      {"d/PRN.log/f.txt", false},
      {"COM1", false},
      {"com9.txt", false},
      {"d/e/lpt1", false},
      {"LpT9.", false},
      {"nul.", false},
      {"CON. .", false},
      {"con .txt", false},
      {"aux.txt ", false},
      {"AUX/", false},
      {"a:b.txt", false},
      {"d/f.txt:hidden", false},
      {"d/f.txt::$DATA", false},
      {"d/C:x.txt", false},
      {"COM\xC2\xB9", false},
      {"lpt\xC2\xB3.txt", false},
      {"d/Com\xC2\xB2/x", false},
      // Look-alikes that are ordinary files.
      {"CONSOLE.txt", true},
      {"nul_file", true},
      {"COM10", true},
      {"COM0", true},
      {"LPT", true},
      {"a.con", true},
      {"d/aux1.txt", true},
      {" nul", true},
      {"x.NUL/prn1", true},
      {"COM\xC2\xB4", true},
      {"LPT\xE2\x81\xB4", true},
      {"COM1\xC2\xB9", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_safe_entry_name(c.name), c.safe);
  }
}

// A separator is added only when the base is nonempty and ends in neither "\" nor "/" nor a drive
// colon, so "C:" and "a" stay drive-relative as "C:a"; the entry's own separators are kept as
// written.
TEST(JoinPath, AddsOneSeparatorWhereNeeded) {
  EXPECT_EQ(join_path("C:\\t", "a/b.txt", '\\'), "C:\\t\\a/b.txt");
  EXPECT_EQ(join_path("C:\\t\\", "a", '\\'), "C:\\t\\a");
  EXPECT_EQ(join_path("C:\\t/", "a", '\\'), "C:\\t/a");
  EXPECT_EQ(join_path("C:", "a", '\\'), "C:a");
  EXPECT_EQ(join_path("", "a", '\\'), "a");
  EXPECT_EQ(join_path("/tmp/t", "a", '/'), "/tmp/t/a");
}

// The parent is the text before the last Normal component with trailing separators dropped, but
// the root separator stays: "C:\t" gives "C:\". A path holding only prefix and root, or an empty
// one, has no parent. A lone relative name gives "", and ".." is kept as text.
TEST(ParentPath, DropsTheLastComponent) {
  const struct {
    const char* path;
    std::optional<std::string> parent;
  } cases[] = {
      {"C:\\t\\a\\b.txt", "C:\\t\\a"},
      {"C:\\t\\a/b.txt", "C:\\t\\a"},
      {"C:\\t\\a\\\\", "C:\\t"},
      {"C:\\t", "C:\\"},
      {"C:\\", std::nullopt},
      {"C:", std::nullopt},
      {"a", ""},
      {"C:\\t\\a/../x.txt", "C:\\t\\a/.."},
      {"\\\\server\\share\\d", "\\\\server\\share\\"},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto parent = parent_path(c.path);
    // Rebuilding an optional string keeps "no parent" apart from the empty parent "" in the
    // comparison.
    EXPECT_EQ(parent ? std::optional<std::string>(*parent) : std::nullopt, c.parent);
  }
}

}  // namespace
}  // namespace vantile::unzipper
