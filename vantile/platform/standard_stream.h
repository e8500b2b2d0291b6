#pragma once

// Writing to the process's standard output and error. The programs run
// without a console window, so a parent may hand them no usable handles: a
// write to an absent or broken stream is skipped silently.

#include <string_view>

namespace vantile::platform {

enum class StandardStream { output, error };

// Writes the bytes (UTF-8) unbuffered. On a Windows console they are shown as
// UTF-16 text. Returns false when nothing could be written.
bool write_standard_stream(StandardStream stream, std::string_view utf8) noexcept;

}  // namespace vantile::platform
