#pragma once

// The argument forms a path can be built from, turned into a namespace, the
// root's flags and a list of texts (the root text first, then the
// components). Components are not validated here; interning does that.

#include "path_object.h"
#include "text_view.h"
#include "win32_root.h"

namespace rapidlane {

struct ParsedPath {
  std::uint64_t ns = 0;
  std::uint32_t flags = 0;
  ViewList views;     // views[0] is the root text
  OwnedRefs owned;    // strs that views point into
  char root_text[24];  // the root text of a namespace, "18446744073709551615:/" at the longest

  ParsedPath() = default;
  ParsedPath(const ParsedPath&) = delete;
  ParsedPath& operator=(const ParsedPath&) = delete;

  void clear() {
    views.clear();
    owned.clear();
    ns = 0;
    flags = 0;
  }
};

// int(x) as a namespace id: 0 to 2**64 - 1.
bool parse_namespace(PyObject* x, std::uint64_t* ns);

// (ns, "/a/b") -> N:/, a, b
bool split_ns_rel_pair(PyObject* ns, PyObject* rel, ParsedPath& out);

// "N:/a/b" for the server kind, "/a/b" for the POSIX kind.
bool split_path_string(PathKind kind, PyObject* text, ParsedPath& out);

// "C:\a\b", "\\srv\share\a" and their "\\?\" forms.
bool split_win32_path(PyObject* x, ParsedPath& out);

// The root of an exact str: sets *root, or fails with the interpreter's
// exception.
bool scan_win32_root(PyObject* text, Win32Root* root);

// Returns a new reference: (ns, flags, [root text, components...]).
PyObject* parsed_path_as_tuple(const ParsedPath& parsed);

}  // namespace rapidlane
