// The extraction over an in-memory Windows-like file system: the checks
// before any entry, the entries, the records logged and how every failure
// passes up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_file_system.h"
#include "installer/unzipper/extract_archive.h"
#include "vantile/events/debug_text.h"
#include "vantile/events/log.h"
#include "vantile/events/testing/recording_drain.h"
#include "zip_builder.h"

namespace vantile::unzipper {
namespace {

using testing::EntryLayout;
using testing::FakeFileSystem;
using testing::build_zip;
using testing::win32_error;

constexpr const char* kArchive = "C:\\work\\a.zip";
constexpr const char* kTarget = "C:\\work\\t";

class ExtractArchive : public ::testing::Test {
 protected:
  // The working directory C:\work already exists from the FakeFileSystem constructor, so adding
  // the target here means every test starts with an empty C:\work\t present.
  ExtractArchive() { fs.add_directory(kTarget); }

  // Runs the extraction of `entries` (or of raw archive bytes) with its
  // records captured.
  std::expected<void, ExtractError> extract(const std::vector<EntryLayout>& entries) {
    // Only the entries are given, so the layout's other fields keep their defaults.
    return extract_bytes(build_zip({.entries = entries}));
  }
  // Each call stores `archive` at kArchive and replaces what an earlier call put there; the
  // default args point the extraction at kArchive and kTarget.
  std::expected<void, ExtractError> extract_bytes(std::string archive, Args args = {kArchive, kTarget}) {
    fs.add_file(kArchive, std::move(archive));
    auto drain = std::make_shared<events::testing::RecordingDrain>();
    events::LoggerHandle logger(drain);
    // The extraction runs inside the scope of `logger`, so the records it emits go into `drain`
    // and can be read back once it returns.
    auto result = events::LOGGER.scope(&itl::CopierRegistry::current_thread, logger,
                                       [&] { return extract_archive(args, fs); });
    // log holds only the latest run's records, because the tests that loop over cases call this
    // once per case.
    log.clear();
    for (const events::testing::RecordedEntry& entry : drain->entries()) {
      // Every record must be Info from the VantileUnzipper module; only its text is kept for
      // comparison.
      EXPECT_EQ(entry.level, events::LogLevel::Info);
      EXPECT_EQ(entry.module, "VantileUnzipper");
      log.push_back(entry.text);
    }
    return result;
  }

  static std::string extracted(const std::string& path) {
    // The exact text of one entry's record: the format string, then the debug text of the output
    // path, which is the target joined to the entry name as the archive spells it.
    return "Extracted: {:?}, outpath: " + events::to_debug_text(path);
  }
  static std::string finished(const char* archive = kArchive, const char* target = kTarget) {
    // The text of the record that closes a successful run, with the archive and the target in
    // debug text.
    return "Successfully extracted {:?} to {:?}, archive_path: " + events::to_debug_text(archive) +
           ", target_dir: " + events::to_debug_text(target);
  }

  FakeFileSystem fs;
  std::vector<std::string> log;
};

// 50,000 characters, long enough that each entry holding it is written in several pieces.
const std::string kText = testing::sample_text(50'000);

TEST_F(ExtractArchive, ExtractsEveryEntryInDirectoryOrder) {
  // An existing directory and a longer existing file, so the run must accept the one and truncate
  // the other.
  fs.add_directory("C:\\work\\t\\existing");
  fs.add_file("C:\\work\\t\\old.txt", "previous content that is longer");
  const auto result = extract({
      {.name = "d1/d2/f.txt", .data = kText},          // parents made on the way
      {.name = "empty/", .data = "", .method = 0},
      {.name = "existing/", .data = "", .method = 0},  // an existing directory is fine
      {.name = "old.txt", .data = "new", .method = 0},  // truncated and overwritten
      {.name = "win\\style.txt", .data = "w"},
  });
  ASSERT_TRUE(result) << result.error().text;
  EXPECT_EQ(fs.file("C:\\work\\t\\d1\\d2\\f.txt"), kText);
  EXPECT_TRUE(fs.is_directory("C:\\work\\t\\empty"));
  EXPECT_EQ(fs.file("C:\\work\\t\\old.txt"), "new");
  EXPECT_EQ(fs.file("C:\\work\\t\\win\\style.txt"), "w");
  // One record per entry in archive order, then the closing record; output paths keep the entry's
  // forward slashes, since the fake resolves either separator.
  EXPECT_EQ(log, (std::vector<std::string>{
                     extracted("C:\\work\\t\\d1/d2/f.txt"), extracted("C:\\work\\t\\empty/"),
                     extracted("C:\\work\\t\\existing/"), extracted("C:\\work\\t\\old.txt"),
                     extracted("C:\\work\\t\\win\\style.txt"), finished()}));
}

TEST_F(ExtractArchive, WritesInPiecesOfAtMost8KiB) {
  // One Deflate entry and one stored entry (method 0), so the writes of both are counted.
  ASSERT_TRUE(extract({{.name = "big.txt", .data = kText}, {.name = "raw.bin", .data = kText, .method = 0}}));
  std::size_t total = 0;
  for (const std::size_t size : fs.write_sizes) {
    EXPECT_LE(size, kPieceSize);
    EXPECT_GT(size, 0u);
    total += size;
  }
  // Both entries decode to the full text, so the pieces add up to twice its size.
  EXPECT_EQ(total, 2 * kText.size());
  // Per entry, at most the full pieces plus two: with 8,192-byte pieces, 50,000 / 8,192 is 6, so
  // at most 8 writes each and 16 in all.
  EXPECT_LE(fs.write_sizes.size(), 2 * (kText.size() / kPieceSize + 2));
}

TEST_F(ExtractArchive, EmptyArchiveLogsOnlyTheFinalRecord) {
  ASSERT_TRUE(extract({}));
  // The closing record is written even when there is no entry.
  EXPECT_EQ(log, std::vector<std::string>{finished()});
}

TEST_F(ExtractArchive, SkipsUnsafeNamesSilently) {
  // Each of the first five names either reaches outside the target (a leading .., a rooted path, a
  // drive path, a .. that climbs past the top) or holds a NUL; only the last stays inside once
  // resolved.
  const auto result = extract({
      {.name = "../x.txt", .data = "1"},
      {.name = "\\x.txt", .data = "2"},
      {.name = "C:\\x.txt", .data = "3"},
      {.name = "a/../../x.txt", .data = "4"},
      {.name = std::string("nul\0.txt", 8), .data = "5"},
      {.name = "a/../x.txt", .data = "inside"},
  });
  // Skipped names do not fail the run.
  ASSERT_TRUE(result) << result.error().text;
  // The archive and C:\work\t\x.txt are the only files, so no unsafe entry was written anywhere,
  // not even above the target.
  EXPECT_EQ(fs.files(), (std::map<std::string, std::string>{{"C:\\work\\a.zip", fs.file(kArchive).value()},
                                                            {"C:\\work\\t\\x.txt", "inside"}}));
  // Skipped entries leave no record; the one written entry is logged under its raw name, ..
  // included.
  EXPECT_EQ(log, (std::vector<std::string>{extracted("C:\\work\\t\\a/../x.txt"), finished()}));
}

TEST_F(ExtractArchive, ChecksArchiveAndTargetBeforeReading) {
  const struct {
    const char* what;
    Args args;
    ExtractErrorKind kind;
    std::string text;
  } cases[] = {
      {"missing archive", {"C:\\work\\missing.zip", kTarget}, ExtractErrorKind::NotFound,
       R"(Archive file not found: "C:\\work\\missing.zip")"},
      {"missing target", {kArchive, "C:\\work\\nothere"}, ExtractErrorKind::NotFound,
       R"(Target directory not found: "C:\\work\\nothere")"},
      {"target outside", {kArchive, "C:\\elsewhere"}, ExtractErrorKind::InvalidInput,
       R"(Target directory is not a child of the current directory: "C:\\elsewhere" is not a child of "C:\\work")"},
      {"relative target", {kArchive, "t"}, ExtractErrorKind::InvalidInput,
       R"(Target directory is not a child of the current directory: "t" is not a child of "C:\\work")"},
      {"archive is a directory", {kTarget, kTarget}, ExtractErrorKind::Other, "fake message 5 (os error 5)"},
  };
  // C:\elsewhere exists, so the outside target fails for where it is and not for being missing;
  // C:\work\t is already there from the fixture.
  fs.add_directory("C:\\elsewhere");
  fs.add_directory("C:\\work\\t");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the case whose archive path is the target directory makes opening fail with code 5; it
    // is the last case, so the earlier ones open normally even though the flag stays set.
    if (c.args.archive == std::string(kTarget)) fs.fail_open_for_reading = win32_error(5);
    // The archive bytes are stored at kArchive every time, so only the missing-archive case lacks
    // its file.
    const auto result = extract_bytes(build_zip({.entries = {{.name = "a", .data = "x"}}}), c.args);
    ASSERT_FALSE(result);
    // A missing path is NotFound; a target not under the working directory is InvalidInput, and so
    // is the relative "t", though it would resolve to the existing C:\work\t; an archive that
    // fails to open passes up as Other.
    EXPECT_EQ(result.error().kind, c.kind);
    EXPECT_EQ(result.error().text, c.text);
    // No case gets as far as writing the one entry.
    EXPECT_FALSE(fs.file("C:\\work\\t\\a"));
  }
}

TEST_F(ExtractArchive, TargetMayBeTheWorkingDirectoryWithAnyDriveCase) {
  // The target equals the working directory, with its drive letter in lower case, and is still
  // taken as inside it.
  ASSERT_TRUE(extract_bytes(build_zip({.entries = {{.name = "a", .data = "x"}}}), {kArchive, "c:\\work"}));
  EXPECT_EQ(fs.file("C:\\work\\a"), "x");
}

TEST_F(ExtractArchive, WorkingDirectoryFailureIsOther) {
  fs.fail_current_directory = win32_error(8);
  const auto result = extract({});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, ExtractErrorKind::Other);
  // The message puts a prefix before the system error's own text.
  EXPECT_EQ(result.error().text, "Failed to get current directory: fake message 8 (os error 8)");
}

TEST_F(ExtractArchive, ArchiveThatDoesNotOpenIsInvalidData) {
  // Bytes with no end of central directory record fail when the archive is opened, before any
  // record is logged.
  const auto result = extract_bytes("just some text, not an archive");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, ExtractErrorKind::InvalidData);
  EXPECT_EQ(result.error().text,
            "Failed to open ZIP archive: invalid Zip archive: end of central directory record not found");
  EXPECT_TRUE(log.empty());
}

TEST_F(ExtractArchive, OverlappingEntriesAreRefusedBeforeAnyIsWritten) {
  // b.txt shares a.txt's data, so the entries claim more bytes than lie before the central
  // directory; the check runs while opening, so first.txt is not written either.
  const auto result = extract({{.name = "first.txt", .data = "first"},
                               {.name = "a.txt", .data = kText},
                               {.name = "b.txt", .shares_data_of = 1}});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, ExtractErrorKind::InvalidData);
  EXPECT_EQ(result.error().text,
            "Failed to open ZIP archive: invalid Zip archive: entries overlap: their data takes more room than lies "
            "before the central directory");
  EXPECT_EQ(fs.files().size(), 1u);  // the archive alone
  EXPECT_TRUE(log.empty());
}

TEST_F(ExtractArchive, EntryFailuresStopTheRunAndKeepEarlierEntries) {
  std::string corrupt = testing::deflate_raw(kText);
  // Damages the first byte of the raw Deflate data.
  corrupt[0] = static_cast<char>(0xFF);
  // written shows how far each failure got: nullopt means the file was never created, an empty
  // string means it was created but nothing decoded, and the text or its first 10,000 bytes means
  // the data was written before the checksum was compared.
  const struct {
    const char* what;
    EntryLayout entry;
    ExtractErrorKind kind;
    std::string text;
    std::optional<std::string> written;  // what the failing entry's file holds
  } cases[] = {
      {"encrypted", {.name = "bad", .data = "x", .flags = 1}, ExtractErrorKind::InvalidData,
       "Failed to read file from archive: unsupported Zip archive: Password required to decrypt file", std::nullopt},
      {"unsupported method", {.name = "bad", .data = "x", .method = 14, .stored_bytes = "lzma"},
       ExtractErrorKind::InvalidData,
       "Failed to read file from archive: unsupported Zip archive: Compression method not supported", std::nullopt},
      {"damaged local header", {.name = "bad", .data = "x", .bad_local_signature = true}, ExtractErrorKind::InvalidData,
       "Failed to read file from archive: invalid Zip archive: invalid local file header", std::nullopt},
      {"damaged Deflate data", {.name = "bad", .data = kText, .stored_bytes = corrupt}, ExtractErrorKind::InvalidInput,
       "corrupt deflate stream", ""},
      {"CRC mismatch", {.name = "bad", .data = kText, .declared_crc = 99}, ExtractErrorKind::Other, "Invalid checksum",
       kText},
      {"more data than declared", {.name = "bad", .data = kText, .declared_size = 10000}, ExtractErrorKind::Other,
       "Invalid checksum", kText.substr(0, 10000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh file system per case, so files left by one case cannot satisfy the next one's
    // checks.
    FakeFileSystem fresh;
    fresh.add_directory(kTarget);
    fs = std::move(fresh);
    // The failing entry sits between two good ones, so the test shows the run keeps what came
    // before it and stops before what comes after it.
    const auto result = extract({{.name = "good.txt", .data = "fine"}, c.entry, {.name = "after.txt", .data = "z"}});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, c.kind);
    EXPECT_EQ(result.error().text, c.text);
    EXPECT_EQ(fs.file("C:\\work\\t\\good.txt"), "fine");
    EXPECT_EQ(fs.file("C:\\work\\t\\bad"), c.written);
    EXPECT_FALSE(fs.file("C:\\work\\t\\after.txt"));
    // Only the entry before the failure is logged; a failed run has no closing record.
    EXPECT_EQ(log, std::vector<std::string>{extracted("C:\\work\\t\\good.txt")});
  }
}

TEST_F(ExtractArchive, SystemErrorsPassUpWithTheirKind) {
  const struct {
    const char* what;
    // Sets up the file system state or the injected failure that the entry runs into.
    std::function<void(FakeFileSystem&)> arrange;
    EntryLayout entry;
    ExtractErrorKind kind;
    std::uint32_t code;
  } cases[] = {
      {"read-only output file", [](FakeFileSystem& f) { f.add_file("C:\\work\\t\\ro.txt", "keep", true); },
       {.name = "ro.txt", .data = "x"}, ExtractErrorKind::Other, 5},
      {"directory in the file's place", [](FakeFileSystem& f) { f.add_directory("C:\\work\\t\\d"); },
       {.name = "d", .data = "x"}, ExtractErrorKind::Other, 5},
      {"file in a parent's place", [](FakeFileSystem& f) { f.add_file("C:\\work\\t\\f", "x"); },
       {.name = "f/inner.txt", .data = "x"}, ExtractErrorKind::NotFound, 3},
      {"file where a directory entry goes", [](FakeFileSystem& f) { f.add_file("C:\\work\\t\\f", "x"); },
       {.name = "f/", .data = "", .method = 0}, ExtractErrorKind::Other, 183},
      {"disk full", [](FakeFileSystem& f) { f.fail_writes = win32_error(112); }, {.name = "w.txt", .data = "x"},
       ExtractErrorKind::Other, 112},
      {"bad parameter", [](FakeFileSystem& f) { f.fail_create_directory = win32_error(87); },
       {.name = "new/", .data = "", .method = 0}, ExtractErrorKind::InvalidInput, 87},
  };
  // Kinds follow the Win32 code: 3 is NotFound, 87 is InvalidInput, and 5, 112 and 183 are Other;
  // an existing directory is accepted elsewhere, but an existing file where a directory entry goes
  // is not.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileSystem fresh;
    fresh.add_directory(kTarget);
    fs = std::move(fresh);
    c.arrange(fs);
    const auto result = extract({c.entry});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, c.kind);
    // The error text is the system error's own, with no prefix added.
    EXPECT_EQ(result.error().text, win32_error(c.code).text);
  }
}

TEST(ExitCode, FollowsTheKind) {
  // Each kind has its own exit code, 1 to 4.
  EXPECT_EQ(exit_code(ExtractErrorKind::NotFound), 1);
  EXPECT_EQ(exit_code(ExtractErrorKind::InvalidData), 2);
  EXPECT_EQ(exit_code(ExtractErrorKind::InvalidInput), 3);
  EXPECT_EQ(exit_code(ExtractErrorKind::Other), 4);
}

}  // namespace
}  // namespace vantile::unzipper
