/*
 * Splits Windows paths, read as text, into components and builds the entry-name check, prefix
 * comparison, joining and parent lookup on that one split. parse_prefix recognises a drive, UNC,
 * device or verbatim prefix and decides whether "/" still separates. path_components then adds a
 * root, a leading ".", ".." and names. Every component text is a view into the caller's string, so
 * results live only as long as it, and parent_path measures offsets through those views.
 */
#include "installer/unzipper/path_components.h"

#include <algorithm>

namespace vantile::unzipper {
namespace {

PathComponent plain(ComponentKind kind, std::string_view text) {
  PathComponent component{};
  component.kind = kind;
  component.text = text;
  return component;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char to_ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// After a verbatim prefix only "\" separates, so "/" stays part of a name there.
struct Separators {
  bool verbatim;
  bool operator()(char c) const { return verbatim ? c == '\\' : is_separator(c); }
};

// The text up to the next separator, and what follows that separator.
std::pair<std::string_view, std::string_view> next_part(std::string_view text, Separators separator) {
  // "a\b\c" gives "a" and "b\c"; with no separator the rest is empty, and "a\" also gives "a" and
  // "".
  const auto end = std::find_if(text.begin(), text.end(), separator);
  const auto length = static_cast<std::size_t>(end - text.begin());
  return {text.substr(0, length), text.substr(std::min(length + 1, text.size()))};
}

struct Prefix {
  PathComponent component;
  bool verbatim;
};

// Returns the prefix component, whose text is exactly the prefix characters, together with whether
// it is verbatim.
std::optional<Prefix> parse_prefix(std::string_view path) {
  const auto make = [&](PrefixKind kind, std::size_t length, std::string_view first = {},
                        std::string_view second = {}, char drive = 0) {
    PathComponent c{ComponentKind::Prefix, path.substr(0, length), kind, first, second, drive};
    const bool verbatim =
        kind == PrefixKind::Verbatim || kind == PrefixKind::VerbatimUnc || kind == PrefixKind::VerbatimDisk;
    return Prefix{c, verbatim};
  };

  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
    const std::string_view rest = path.substr(2);
    if (path.starts_with("\\\\?\\")) {
      const Separators verbatim{true};
      std::string_view body = path.substr(4);
      if (body.starts_with("UNC\\")) {
        auto [server, after_server] = next_part(body.substr(4), verbatim);
        auto [share, after_share] = next_part(after_server, verbatim);
        // For "\\?\UNC\srv\sh\x" this is 8 for "\\?\UNC\", 3 for "srv" and 1 + 2 for "\sh", so the
        // prefix is 14 characters long.
        const std::size_t length = 8 + server.size() + (share.empty() ? 0 : 1 + share.size());
        return make(PrefixKind::VerbatimUnc, length, server, share);
      }
      // A drive counts only when followed by the end or "\"; "\\?\C:x" is instead a verbatim name
      // "C:x".
      if (body.size() >= 2 && is_ascii_alpha(body[0]) && body[1] == ':' &&
          (body.size() == 2 || body[2] == '\\'))
        return make(PrefixKind::VerbatimDisk, 6, {}, {}, to_ascii_upper(body[0]));
      auto [name, after] = next_part(body, verbatim);
      return make(PrefixKind::Verbatim, 4 + name.size(), name);
    }
    if (rest.size() >= 2 && rest[0] == '.' && is_separator(rest[1])) {
      auto [device, after] = next_part(rest.substr(2), Separators{false});
      return make(PrefixKind::DeviceNamespace, 4 + device.size(), device);
    }
    auto [server, after_server] = next_part(rest, Separators{false});
    auto [share, after_share] = next_part(after_server, Separators{false});
    // Server and share must both be non-empty; "\\srv" alone has no prefix and is later read as a
    // root followed by "srv".
    if (!server.empty() && !share.empty())
      return make(PrefixKind::Unc, 2 + server.size() + 1 + share.size(), server, share);
    return std::nullopt;
  }
  if (path.size() >= 2 && is_ascii_alpha(path[0]) && path[1] == ':')
    return make(PrefixKind::Disk, 2, {}, {}, to_ascii_upper(path[0]));
  return std::nullopt;
}

// `upper` must already be upper case; only `text` is folded, and only its ASCII letters.
bool equal_ignoring_ascii_case(std::string_view text, std::string_view upper) {
  return text.size() == upper.size() &&
         std::equal(text.begin(), text.end(), upper.begin(), [](char c, char u) { return to_ascii_upper(c) == u; });
}

// "CON. " with ". " gives "CON"; a text made only of these characters becomes empty.
std::string_view without_trailing(std::string_view text, std::string_view characters) {
  const std::size_t last = text.find_last_not_of(characters);
  return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

// Prefixes compare by their parsed parts, not their text, so "c:" matches "C:" while server and
// share names stay case-sensitive. Root, "." and ".." match by kind alone.
bool same_component(const PathComponent& a, const PathComponent& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == ComponentKind::Normal) return a.text == b.text;
  if (a.kind != ComponentKind::Prefix) return true;
  return a.prefix_kind == b.prefix_kind && a.first == b.first && a.second == b.second && a.drive == b.drive;
}

}  // namespace

std::vector<PathComponent> path_components(std::string_view path) {
  std::vector<PathComponent> components;
  const std::optional<Prefix> prefix = parse_prefix(path);
  const Separators separator{prefix && prefix->verbatim};
  std::string_view body = path;

  if (prefix) {
    components.push_back(prefix->component);
    body.remove_prefix(prefix->component.text.size());
  }
  // "C:\a\.\b\" gives prefix "C:", root "\", then "a" and "b"; the inner "." and the trailing
  // separator add nothing.
  if (!body.empty() && separator(body[0])) {
    components.push_back(plain(ComponentKind::RootDir, body.substr(0, 1)));
    body.remove_prefix(1);
  } else if (prefix) {
    // A share or device prefix implies the root; a drive does not ("C:a" is
    // relative to that drive's current directory), nor does a verbatim one.
    const PrefixKind kind = prefix->component.prefix_kind;
    if (kind == PrefixKind::Unc || kind == PrefixKind::DeviceNamespace)
      components.push_back(plain(ComponentKind::RootDir, body.substr(0, 0)));
  } else if (body.starts_with('.') && (body.size() == 1 || separator(body[1]))) {
    components.push_back(plain(ComponentKind::CurDir, body.substr(0, 1)));
    body.remove_prefix(1);
  }

  while (!body.empty()) {
    auto [part, rest] = next_part(body, separator);
    // Under a verbatim prefix "." stays as a component; elsewhere empty parts and "." are dropped.
    if (part == "..")
      components.push_back(plain(ComponentKind::ParentDir, part));
    else if (part == "." && separator.verbatim)
      components.push_back(plain(ComponentKind::CurDir, part));
    else if (!part.empty() && part != ".")
      components.push_back(plain(ComponentKind::Normal, part));
    body = rest;
  }
  return components;
}

// The comparison goes by components, so "C:\x\tt" does not start with "C:\x\t" although its text
// does, while "c:\x\t\a" does.
bool path_starts_with(std::string_view path, std::string_view base) {
  const auto path_parts = path_components(path);
  const auto base_parts = path_components(base);
  if (base_parts.size() > path_parts.size()) return false;
  return std::equal(base_parts.begin(), base_parts.end(), path_parts.begin(), same_component);
}

bool is_device_name(std::string_view component) {
  // Windows drops trailing dots and blanks from the name, then looks at the
  // part before the first dot without its trailing blanks.
  const std::string_view name = without_trailing(component, ". ");
  // "con .log" keeps its text through the first step; then "con " before the dot loses its blank
  // and matches CON.
  const std::string_view base = without_trailing(name.substr(0, name.find('.')), " ");
  for (const std::string_view device : {"CON", "PRN", "AUX", "NUL"})
    if (equal_ignoring_ascii_case(base, device)) return true;
  // COM and LPT need something after the three letters, and the port check below refuses "COM0"
  // and "COM10".
  if (base.size() < 4 || !(equal_ignoring_ascii_case(base.substr(0, 3), "COM") ||
                            equal_ignoring_ascii_case(base.substr(0, 3), "LPT")))
    return false;
  // Port numbers 1 to 9, and the superscript digits one to three (in UTF-8),
  // which Windows takes for the same ports.
  const std::string_view port = base.substr(3);
  return (port.size() == 1 && port[0] >= '1' && port[0] <= '9') || port == "\xC2\xB9" ||
         port == "\xC2\xB2" || port == "\xC2\xB3";
}

bool is_safe_entry_name(std::string_view name) {
  // The explicit length puts the NUL into the set; a plain literal would end before it.
  if (name.find_first_of(std::string_view("\0:", 2)) != std::string_view::npos) return false;
  // Depth counts the names below the start, and ".." may only undo one already counted: "a/../b"
  // passes, but "a/../../b" fails at the second "..". An empty name has no components and passes.
  std::size_t depth = 0;
  for (const PathComponent& component : path_components(name)) {
    switch (component.kind) {
      case ComponentKind::Prefix:
      case ComponentKind::RootDir:
        return false;
      case ComponentKind::ParentDir:
        if (depth == 0) return false;
        --depth;
        break;
      case ComponentKind::Normal:
        if (is_device_name(component.text)) return false;
        ++depth;
        break;
      case ComponentKind::CurDir:
        break;
    }
  }
  return true;
}

// "C:\x" and "a" give "C:\x\a", "dir/" and "a" give "dir/a", "C:" and "a" give "C:a", and "" and
// "a" give "a".
std::string join_path(std::string_view directory, std::string_view name, char separator) {
  std::string joined;
  joined.reserve(directory.size() + 1 + name.size());
  joined.append(directory);
  const bool bare_drive = directory.size() == 2 && is_ascii_alpha(directory[0]) && directory[1] == ':';
  if (!directory.empty() && !is_separator(directory.back()) && !bare_drive) joined.push_back(separator);
  joined.append(name);
  return joined;
}

std::optional<std::string_view> parent_path(std::string_view path) {
  const auto components = path_components(path);
  if (components.empty()) return std::nullopt;
  const PathComponent& last = components.back();
  // A path that ends in its prefix or root, such as "C:\" or "\\srv\sh", has no parent.
  if (last.kind == ComponentKind::Prefix || last.kind == ComponentKind::RootDir) return std::nullopt;

  // Trailing separators go, but never the prefix or the root separator.
  std::size_t keep = 0;
  // keep ends just past the last prefix or root before the final component, found by pointer
  // difference because every text views `path`.
  for (auto it = components.begin(); it + 1 != components.end(); ++it)
    if (it->kind == ComponentKind::Prefix || it->kind == ComponentKind::RootDir)
      keep = static_cast<std::size_t>(it->text.data() - path.data()) + it->text.size();
  // For "C:\a\b\", keep is 3 and "b" starts at 5, so the separator at 4 goes and the result is
  // "C:\a". "C:\a" gives "C:\" because the root is kept, and "C:a" gives "C:".
  std::size_t end = static_cast<std::size_t>(last.text.data() - path.data());
  while (end > keep && is_separator(path[end - 1])) --end;
  return path.substr(0, end);
}

}  // namespace vantile::unzipper
