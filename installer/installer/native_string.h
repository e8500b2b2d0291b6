#pragma once

// Command-line arguments as the platform hands them over: UTF-16 on Windows,
// bytes elsewhere.

#include <filesystem>
#include <optional>
#include <string>

namespace vantile::installer {

using NativeString = std::filesystem::path::string_type;

// The argument as UTF-8; nullopt when it is not valid Unicode (an unpaired
// surrogate on Windows, malformed UTF-8 elsewhere).
std::optional<std::string> native_to_utf8(const NativeString& text);

// A path as plain text for messages; on Windows an unpaired surrogate shows
// as U+FFFD.
std::string path_text(const std::filesystem::path& path);

}  // namespace vantile::installer
