// The ZIP reader on hand-made archives: finding and walking the central
// directory, entry data, and the errors of damaged archives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/unzipper/zip/central_directory.h"
#include "installer/unzipper/zip/entry_reader.h"
#include "installer/unzipper/zip/memory_input.h"
#include "installer/unzipper/zip/zip_archive.h"
#include "zip_builder.h"

namespace vantile::unzipper::zip {
namespace {

using testing::ArchiveLayout;
using testing::EntryLayout;
using testing::as_bytes;
using testing::build_zip;

// An entry's name and the bytes read from it; the defaulted equality lets whole vectors be
// compared.
struct ReadEntry {
  std::string name;
  std::string data;
  bool operator==(const ReadEntry&) const = default;
};

// Entries read before the first error, including a partly read one, and that error with its stage
// in front.
struct ReadOutcome {
  std::vector<ReadEntry> entries;
  std::string error;  // empty when every entry was read
};

// Opens the archive and reads every entry with reads of `piece` bytes.
ReadOutcome read_archive(const std::string& bytes, std::size_t piece = 8192) {
  // The prefixes "open", "next", "start" and "read" tell which step failed, so a test can check
  // both what failed and how far reading got.
  ReadOutcome outcome;
  MemoryInput input(as_bytes(bytes));
  auto location = open_archive(input);
  if (!location) {
    outcome.error = "open: " + location.error().display_text();
    return outcome;
  }
  CentralDirectoryCursor cursor(input, *location);
  // The reader gets the location's archive_offset, which is 0 for an archive with no bytes in
  // front.
  EntryReader reader(input, location->archive_offset);
  // One CentralEntry is reused; each successful next overwrites it with the following record.
  CentralEntry entry;
  for (;;) {
    auto more = cursor.next(entry);
    if (!more) {
      outcome.error = "next: " + more.error().display_text();
      return outcome;
    }
    // A false value is the directory's normal end and leaves error empty.
    if (!*more) return outcome;
    if (auto started = reader.start(entry); !started) {
      outcome.error = "start: " + started.error().display_text();
      return outcome;
    }
    ReadEntry read{entry.name, {}};
    for (;;) {
      auto got = reader.next_piece(piece);
      if (!got) {
        // The partly read entry is kept, so tests can see what was delivered before a checksum or
        // Deflate error.
        outcome.entries.push_back(read);
        outcome.error = "read: " + std::string(got.error().text());
        return outcome;
      }
      // An empty piece marks the end of the entry's data.
      if (got->empty()) break;
      // A piece never exceeds the size asked for.
      EXPECT_LE(got->size(), piece);
      read.data.append(reinterpret_cast<const char*>(got->data()), got->size());
    }
    outcome.entries.push_back(read);
  }
}

// 100,000 bytes, so even 8192-byte reads need 13 pieces for one entry.
const std::string kText = testing::sample_text(100'000);

TEST(ZipReader, ReadsStoredAndDeflatedEntriesInDirectoryOrder) {
  const std::string archive = build_zip({.entries = {
                                             {.name = "d/", .data = "", .method = 0},
                                             {.name = "d/big.txt", .data = kText},
                                             {.name = "small.bin", .data = std::string("\0\1\2", 3), .method = 0},
                                             {.name = "empty", .data = ""},
                                             {.name = "again.txt", .data = kText.substr(7, 5000)},
                                         }});
  const std::vector<ReadEntry> expected = {
      {"d/", ""}, {"d/big.txt", kText}, {"small.bin", std::string("\0\1\2", 3)}, {"empty", ""},
      {"again.txt", kText.substr(7, 5000)}};
  // Piece sizes from 1 byte up to 1 MiB, larger than any entry here, test that reading gives the
  // same result however it is cut.
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{8192}, std::size_t{1 << 20}}) {
    SCOPED_TRACE(piece);
    const ReadOutcome outcome = read_archive(archive, piece);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.entries, expected);
  }
}

// The end record has to be found by searching back from the end past comments, including one
// holding a false signature and one of the longest length 0xFFFF; leading bytes shift every real
// position away from the stored offsets.
TEST(ZipReader, FindsTheDirectoryWhateverSurroundsTheArchive) {
  const std::vector<EntryLayout> entries = {{.name = "a.txt", .data = "alpha"}, {.name = "b.txt", .data = kText}};
  const std::vector<ReadEntry> expected = {{"a.txt", "alpha"}, {"b.txt", kText}};
  const struct {
    const char* what;
    ArchiveLayout layout;
  } cases[] = {
      {"plain", {.entries = entries}},
      {"comment", {.entries = entries, .comment = "made by hand"}},
      {"comment holding an end record signature",
       {.entries = entries, .comment = std::string("PK\5\6") + std::string(30, 'x')}},
      {"longest comment", {.entries = entries, .comment = std::string(0xFFFF, 'c')}},
      {"bytes in front (self-extractor stub)", {.entries = entries, .leading = std::string(5000, 'M')}},
      {"ZIP64 end records", {.entries = entries, .zip64_end = true}},
      {"ZIP64 end records after a stub", {.entries = entries, .leading = "stub", .zip64_end = true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ReadOutcome outcome = read_archive(build_zip(c.layout));
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.entries, expected);
  }
}

// Both entries hold all ones in their classic fields, so the true sizes and offsets come only from
// the ZIP64 fields; the second also carries extra bytes after its ZIP64 field.
TEST(ZipReader, TakesSizesAndOffsetsFromZip64ExtraFields) {
  const std::string archive =
      build_zip({.entries = {{.name = "one", .data = kText, .zip64_extra = true},
                             {.name = "two", .data = "stored", .method = 0, .zip64_extra = true,
                              .central_extra = std::string("\x99\x99\x02\x00zz", 6)}},
                 .zip64_end = true});
  const ReadOutcome outcome = read_archive(archive);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.entries, (std::vector<ReadEntry>{{"one", kText}, {"two", "stored"}}));
}

// Flag 0x0800 selects UTF-8, and without it bytes decode as code page 437. Each invalid UTF-8 byte
// becomes U+FFFD, and a NUL stays part of the name.
TEST(ZipReader, DecodesNamesByTheirFlag) {
  const struct {
    std::string raw;
    std::uint16_t flags;
    std::string name;
  } cases[] = {
      {"plain.txt", 0, "plain.txt"},
      {"\x81\xE1\xFF.txt", 0, "\u00FC\u00DF\u00A0.txt"},          // code page 437
      {"\xC3\xBC.txt", 0x0800, "\u00FC.txt"},                      // UTF-8
      {"bad\xC3(\xFF.txt", 0x0800, "bad\uFFFD(\uFFFD.txt"},        // invalid UTF-8 is replaced
      {"\xED\xA0\x80.txt", 0x0800, "\uFFFD\uFFFD\uFFFD.txt"},      // a surrogate is not UTF-8
      {std::string("nul\0.txt", 8), 0, std::string("nul\0.txt", 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadOutcome outcome = read_archive(build_zip({.entries = {{.name = c.raw, .data = "x", .flags = c.flags}}}));
    ASSERT_EQ(outcome.entries.size(), 1u);
    EXPECT_EQ(outcome.entries[0].name, c.name);
  }
}

// Local and central extra fields differ in length, so the data's start has to come from the local
// header's own lengths.
TEST(ZipReader, LocalHeaderExtraFieldMovesTheDataAlong) {
  const ReadOutcome outcome =
      read_archive(build_zip({.entries = {{.name = "a", .data = kText, .local_extra = std::string(300, '\0')},
                                          {.name = "b", .data = "bee", .method = 0, .local_extra = "\1\0\0\0"}}}));
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.entries, (std::vector<ReadEntry>{{"a", kText}, {"b", "bee"}}));
}

// Every case fails in open_archive, before any entry is read.
TEST(ZipReader, RefusesArchivesItCannotRead) {
  const std::vector<EntryLayout> one = {{.name = "a.txt", .data = "alpha"}};
  std::string bad_directory_signature = build_zip({.entries = one});
  // Changes one byte of the first central record's signature, so the directory is found but its
  // record is not.
  bad_directory_signature[bad_directory_signature.find("PK\1\2") + 3] = 9;

  const struct {
    const char* what;
    std::string archive;
    std::string error;
  } cases[] = {
      {"not an archive", kText, "open: invalid Zip archive: end of central directory record not found"},
      {"empty file", "", "open: invalid Zip archive: file is too small to be an archive"},
      {"directory past its end record", build_zip({.entries = one, .declared_directory_offset = 1000}),
       "open: invalid Zip archive: central directory lies outside the archive"},
      {"more entries than the directory holds", build_zip({.entries = one, .declared_entry_count = 2}),
       "open: invalid Zip archive: central directory is too small for its entry count"},
      {"bad record signature", bad_directory_signature,
       "open: invalid Zip archive: invalid central directory header signature"},
      {"split archive", build_zip({.entries = one, .disk_number = 1}),
       "open: unsupported Zip archive: multi-disk archives are not supported"},
      {"ZIP64 extra field too short",
       [] {
         std::string a = build_zip({.entries = {{.name = "a", .data = "x", .zip64_extra = true}}});
         a[a.find("PK\1\2") + 46 + 1 + 2] = 8;  // the field's size: only one of three values left
         return a;
       }(),
       "open: invalid Zip archive: ZIP64 extra field is too short"},
      {"extra field overruns its record",
       build_zip({.entries = {{.name = "a", .data = "x", .central_extra = std::string("\x55\x55\x40\x00xx", 6)}}}),
       "open: invalid Zip archive: extra field overruns its record"},
      // Entries whose data overlaps: refused before any entry is read.
      {"overlap bomb: many entries on one Deflate stream",
       [] {
         // 50 entries point at one 1 MiB Deflate stream; the reader sums the room each entry takes
         // and refuses once that exceeds the bytes before the directory.
         ArchiveLayout bomb{.entries = {{.name = "e00", .data = std::string(1 << 20, '\0')}}};
         for (std::size_t i = 1; i < 50; ++i)
           bomb.entries.push_back({.name = "e" + std::to_string(100 + i).substr(1), .shares_data_of = 0});
         return build_zip(bomb);
       }(),
       "open: invalid Zip archive: entries overlap: their data takes more room than lies before the central "
       "directory"},
      {"two entries sharing data",
       build_zip({.entries = {{.name = "a.txt", .data = kText}, {.name = "b.txt", .shares_data_of = 0}}}),
       "open: invalid Zip archive: entries overlap: their data takes more room than lies before the central "
       "directory"},
      {"two entries sharing data in a ZIP64 archive after a stub",
       build_zip({.entries = {{.name = "a.txt", .data = kText, .zip64_extra = true},
                              {.name = "b.txt", .zip64_extra = true, .shares_data_of = 0}},
                  .leading = std::string(300, 'M'),
                  .zip64_end = true}),
       "open: invalid Zip archive: entries overlap: their data takes more room than lies before the central "
       "directory"},
      {"data running into the central directory",
       build_zip({.entries = {{.name = "a.txt", .data = "alpha"}, {.name = "b.txt", .data = "beta", .method = 0,
                                                                   .declared_compressed_size = 5}}}),
       "open: invalid Zip archive: entry data overlaps the central directory"},
      // 30 + 5 + this size is 2^64: summed unchecked, the sharing entry
      // would take no room at all, and its Deflate stream ends by itself.
      {"ZIP64 compressed size that wraps the room around to nothing",
       build_zip({.entries = {{.name = "a.txt", .data = kText, .zip64_extra = true},
                              {.name = "b.txt",
                               .zip64_extra = true,
                               .declared_compressed_size = std::uint64_t{0} - 35,
                               .shares_data_of = 0}}}),
       "open: invalid Zip archive: entry data overlaps the central directory"},
      {"local header offset past the central directory",
       [] {
         std::string a = build_zip({.entries = {{.name = "a", .data = "x"}}});
         a[a.find("PK\1\2") + 42] = 40;  // a local header offset inside the directory
         return a;
       }(),
       "open: invalid Zip archive: entry data overlaps the central directory"},
      {"ZIP64 locator pointing nowhere",
       [] {
         std::string a = build_zip({.entries = {{.name = "a", .data = "x"}}, .zip64_end = true});
         // Breaks the ZIP64 end record's signature, so the locator still points there but finds no
         // record.
         a[a.find("PK\6\6")] = 'Q';
         return a;
       }(),
       "open: invalid Zip archive: ZIP64 end of central directory record not found"},
  };
  // Entries must stay empty for every case, since each archive has to be refused before any entry
  // is read.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ReadOutcome outcome = read_archive(c.archive);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_TRUE(outcome.entries.empty());
  }
}

TEST(ZipReader, TruncatedDirectoryIsInvalid) {
  // Entries claim more directory bytes than the archive has before its end
  // record: cut the last record short and keep the end record.
  std::string archive = build_zip({.entries = {{.name = "a.txt", .data = "alpha"}, {.name = "b.txt", .data = "b"}}});
  const std::size_t end_record = archive.find("PK\5\6");
  // Removing 10 bytes moves the end record 10 bytes earlier while its stored directory offset and
  // size still span the old length, so the directory would reach past the end record.
  archive.erase(end_record - 10, 10);
  const ReadOutcome outcome = read_archive(archive);
  EXPECT_EQ(outcome.error, "open: invalid Zip archive: central directory lies outside the archive");
}

// These fail only when the bad entry is started, after the good first entry has been read in full.
TEST(ZipReader, RefusesEntriesItCannotRead) {
  const struct {
    const char* what;
    EntryLayout entry;
    std::string error;
  } cases[] = {
      {"encrypted", {.name = "e", .data = "x", .flags = 1},
       "start: unsupported Zip archive: Password required to decrypt file"},
      {"bzip2", {.name = "b", .data = "x", .method = 12, .stored_bytes = "BZh9"},
       "start: unsupported Zip archive: Compression method not supported"},
      {"bad local header", {.name = "l", .data = "x", .bad_local_signature = true},
       "start: invalid Zip archive: invalid local file header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ReadOutcome outcome = read_archive(build_zip({.entries = {{.name = "good", .data = "fine"}, c.entry}}));
    EXPECT_EQ(outcome.entries, (std::vector<ReadEntry>{{"good", "fine"}}));
    EXPECT_EQ(outcome.error, c.error);
  }
}

// Errors here appear only while or after the data is read, never at open or start.
TEST(ZipReader, ChecksDataWhenItEnds) {
  const std::string deflated = testing::deflate_raw(kText);
  std::string corrupt = deflated;
  corrupt[0] = static_cast<char>(0xFF);  // block type 3 does not exist

  const struct {
    const char* what;
    EntryLayout entry;
    std::string data;   // what the reader yields
    std::string error;  // and how it ends
  } cases[] = {
      {"CRC mismatch after the full data", {.name = "c", .data = kText, .declared_crc = 1234}, kText,
       "read: Invalid checksum"},
      {"stored CRC mismatch", {.name = "c", .data = "stored", .method = 0, .declared_crc = 1}, "stored",
       "read: Invalid checksum"},
      {"damaged Deflate data", {.name = "d", .data = kText, .stored_bytes = corrupt}, "", "read: corrupt deflate stream"},
      {"more data than declared stops at the declared size",
       {.name = "o", .data = kText, .declared_size = 1000}, kText.substr(0, 1000), "read: Invalid checksum"},
      {"more stored data than declared",
       {.name = "o", .data = kText, .method = 0, .declared_size = 10}, kText.substr(0, 10), "read: Invalid checksum"},
      {"the CRC-32 decides: a declared prefix with its own CRC passes",
       {.name = "p", .data = kText, .stored_bytes = deflated, .declared_crc = testing::crc32_of(kText.substr(0, 5)),
        .declared_size = 5},
       kText.substr(0, 5), ""},
      {"compressed data cut short", {.name = "t", .data = kText, .stored_bytes = deflated.substr(0, 100)}, "",
       "read: Invalid checksum"},
      {"Deflate stream ending before the declared size",
       {.name = "s", .data = "short", .declared_crc = testing::crc32_of("short"), .declared_size = 100}, "short", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ReadOutcome outcome = read_archive(build_zip({.entries = {c.entry}}));
    EXPECT_EQ(outcome.error, c.error);
    ASSERT_EQ(outcome.entries.size(), 1u);
    // How much a cut Deflate stream yields before failing is not fixed, so this case checks only
    // that the output is a true prefix of the text.
    if (c.what == std::string_view("compressed data cut short")) {
      EXPECT_LT(outcome.entries[0].data.size(), kText.size());
      EXPECT_EQ(outcome.entries[0].data, kText.substr(0, outcome.entries[0].data.size()));
    } else {
      EXPECT_EQ(outcome.entries[0].data, c.data);
    }
  }
}

// After the checksum fails, each later read keeps returning InvalidChecksum instead of reporting a
// clean end.
TEST(ZipReader, ChecksumFailureIsReportedByEveryLaterRead) {
  const std::string archive = build_zip({.entries = {{.name = "c", .data = "abc", .declared_crc = 7}}});
  MemoryInput input(as_bytes(archive));
  auto location = open_archive(input);
  ASSERT_TRUE(location);
  CentralDirectoryCursor cursor(input, *location);
  // 0 because nothing stands in front of this archive.
  EntryReader reader(input, 0);
  CentralEntry entry;
  ASSERT_TRUE(cursor.next(entry).value_or(false));
  ASSERT_TRUE(reader.start(entry));
  // The first read returns all 3 bytes; value_or turns a failure into an empty span, so it shows
  // up as size 0.
  EXPECT_EQ(reader.next_piece(16).value_or(std::span<const std::byte>{}).size(), 3u);
  for (int i = 0; i < 2; ++i) {
    auto got = reader.next_piece(16);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind, EntryReadErrorKind::InvalidChecksum);
  }
}

// Each kind prints its own fixed prefix or message, and the i/o kind carries the system error's
// text after "i/o error: ".
TEST(ZipError, DisplayTexts) {
  const struct {
    ZipError error;
    const char* text;
  } cases[] = {
      {ZipError::invalid("bad"), "invalid Zip archive: bad"},
      {ZipError::unsupported("odd"), "unsupported Zip archive: odd"},
      {ZipError::io(SystemError{SystemErrorKind::Other, 5, "Access denied. (os error 5)"}),
       "i/o error: Access denied. (os error 5)"},
      {{ZipErrorKind::FileNotFound, ""}, "specified file not found in archive"},
      {{ZipErrorKind::InvalidPassword, ""}, "The password provided is incorrect"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.display_text(), c.text);
}

}  // namespace
}  // namespace vantile::unzipper::zip
