#pragma once

// Which directory entries belong to a family of log files, and which of them
// one upload call takes. Decisions only; the directory is read elsewhere.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace vantile::logging {

struct LogFile {
  std::filesystem::path path;  // the directory joined with the name
  std::string name;            // the final component as UTF-8, U+FFFD for what is not Unicode
};

// Attribute and reparse-tag bits as the Windows file system reports them.
inline constexpr std::uint32_t kAttributeDirectory = 0x10;
inline constexpr std::uint32_t kAttributeReparsePoint = 0x400;
inline constexpr std::uint32_t kReparseTagNameSurrogate = 0x20000000;

// Directories and links (reparse points that stand for another name, such as
// symbolic links and junctions) are never log files; other reparse points
// (deduplicated or cloud files, for example) are ordinary files.
bool is_listed_as_file(std::uint32_t attributes, std::uint32_t reparse_tag) noexcept;

// The pattern is searched anywhere in the name; it anchors itself if needed.
bool name_matches(const std::regex& pattern, std::string_view name);

// Sorts by name, comparing character codes (so "10-..." before "2-...",
// digits before upper case before lower case), and keeps the first
// `max_files`.
void keep_first_by_name(std::vector<LogFile>& files, std::size_t max_files);

}  // namespace vantile::logging
