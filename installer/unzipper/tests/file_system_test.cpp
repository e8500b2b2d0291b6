// The operating system's file system as the extraction uses it: error kinds
// of the common failures, truncation, and positioned reads.

#include <gtest/gtest.h>

#include <string>

#include "installer/unzipper/os/file_system.h"
#include "testing/cpp/scratch_folder.h"

namespace vantile::unzipper {
namespace {

class NativeFileSystem : public ::testing::Test {
 protected:
  // Joins the name to the scratch folder; names may use forward slashes, as "no/such/dir" does.
  std::string path(const std::string& name) const { return (scratch_.path() / name).string(); }

  FileSystem& fs = native_file_system();
  vantile::testing::ScratchFolder scratch_;
};

TEST_F(NativeFileSystem, ReportsMissingPathsAsNotFound) {
  // A missing leaf and a missing intermediate directory must both read as NotFound.
  for (const std::string& missing : {path("nothing"), path("no/such/dir")}) {
    SCOPED_TRACE(missing);
    const auto attributes = fs.attributes(missing);
    ASSERT_FALSE(attributes);
    EXPECT_EQ(attributes.error().kind, SystemErrorKind::NotFound);
    // The text must hold "(os error N)" with the error's own code.
    EXPECT_NE(attributes.error().text.find("(os error " + std::to_string(attributes.error().code) + ")"),
              std::string::npos);
  }
  // Creating a file or a directory under a missing directory is NotFound as well.
  const auto created = fs.create_file(path("no/such/file.txt"));
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error().kind, SystemErrorKind::NotFound);
  const auto made = fs.create_directory(path("no/such"));
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().kind, SystemErrorKind::NotFound);
}

TEST_F(NativeFileSystem, CreatesDirectoriesOnceAndTellsThemApart) {
  ASSERT_TRUE(fs.create_directory(path("d")));
  const auto again = fs.create_directory(path("d"));
  ASSERT_FALSE(again);
  // A second create of the same directory fails as Other, not as NotFound.
  EXPECT_EQ(again.error().kind, SystemErrorKind::Other);
  EXPECT_TRUE(fs.attributes(path("d")).value().directory);
  ASSERT_TRUE(fs.create_file(path("f")));
  EXPECT_FALSE(fs.attributes(path("f")).value().directory);
}

TEST_F(NativeFileSystem, CreateFileTruncatesAndReadsComeBackAtTheirOffsets) {
  scratch_.write("f", "a much longer previous content");
  {
    // The file is closed when the block ends, before it is reopened for reading.
    auto file = fs.create_file(path("f"));
    ASSERT_TRUE(file);
    const std::string text = "0123456789";
    ASSERT_TRUE((*file)->write(std::as_bytes(std::span(text.data(), text.size()))));
  }
  auto input = fs.open_for_reading(path("f"));
  ASSERT_TRUE(input);
  // Ten bytes remain, so the longer previous content was truncated.
  EXPECT_EQ((*input)->size(), 10u);
  std::byte buffer[4];
  // Reading 4 bytes at offset 3 of "0123456789" gives "3456".
  EXPECT_EQ((*input)->read_at(3, buffer).value(), 4u);
  EXPECT_EQ(static_cast<char>(buffer[0]), '3');
  // At offset 8 only 2 bytes remain, so the read is short and not an error.
  EXPECT_EQ((*input)->read_at(8, buffer).value(), 2u);
  // At or past the end, a read returns 0 bytes rather than failing.
  EXPECT_EQ((*input)->read_at(10, buffer).value(), 0u);
  EXPECT_EQ((*input)->read_at(1000, buffer).value(), 0u);
}

TEST_F(NativeFileSystem, WorkingDirectoryIsAbsolute) {
  const auto directory = fs.current_directory();
  ASSERT_TRUE(directory);
  EXPECT_TRUE(std::filesystem::path(*directory).is_absolute()) << *directory;
}

}  // namespace
}  // namespace vantile::unzipper
