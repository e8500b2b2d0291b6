#pragma once

// Windows paths read as text: split into components, compared, joined.
// Nothing is resolved against the file system: "..", links and relative
// parts stay as written. Both "\" and "/" separate components, except after
// a verbatim prefix ("\\?\"), where only "\" does.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantile::unzipper {

enum class PrefixKind {
  Verbatim,         // \\?\name
  VerbatimUnc,      // \\?\UNC\server\share
  VerbatimDisk,     // \\?\C:
  DeviceNamespace,  // \\.\device
  Unc,              // \\server\share
  Disk,             // C:
};

enum class ComponentKind { Prefix, RootDir, CurDir, ParentDir, Normal };

struct PathComponent {
  ComponentKind kind;
  std::string_view text;  // as written; empty for a root implied by a prefix
  // Set for a prefix: its kind and parts (the server and share, the device
  // or verbatim name; the upper-cased drive letter).
  PrefixKind prefix_kind = PrefixKind::Disk;
  std::string_view first;
  std::string_view second;
  char drive = 0;
};

// The components of `path`: a prefix, the root separator, a "." only at the
// very start of a relative path, ".." and names. Repeated and trailing
// separators and inner "." yield nothing.
std::vector<PathComponent> path_components(std::string_view path);

// Whether the components of `base` form the leading part of those of `path`:
// a drive letter compares without regard to case, everything else exactly.
bool path_starts_with(std::string_view path, std::string_view base);

// An entry name that stays below the directory it is extracted to and names
// a plain file there: no NUL, no prefix, no root, no ".." that climbs above
// its start, no ":" (an alternate data stream, or a drive-relative form),
// and no component that Windows opens as a device (is_device_name).
bool is_safe_entry_name(std::string_view name);

// Whether Windows opens a file of this name as a device instead: CON, PRN,
// AUX, NUL, COM1 to COM9 and LPT1 to LPT9, in any case, also with an
// extension ("nul.txt") and with trailing dots or blanks, which Windows
// strips ("CON. ", "con .log").
bool is_device_name(std::string_view component);

// `name` appended to `directory`, with `separator` between them unless
// `directory` is empty, ends with a separator or is a bare drive ("C:").
std::string join_path(std::string_view directory, std::string_view name, char separator);

// `path` without its last component and the separators before it; nullopt
// when it ends in a prefix or root or has no components. "a" gives "".
std::optional<std::string_view> parent_path(std::string_view path);

}  // namespace vantile::unzipper
