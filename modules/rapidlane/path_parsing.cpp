/*
 * Turns the argument forms of a path into a ParsedPath: a namespace, root flags and a list of text
 * views whose first entry is the root text. Each entry point splits its text at the separator with
 * push_split, checks the shape of the first pieces, then puts the root text in place of piece 0: a
 * formatted "N:/" kept in root_text, the cached slash, or a slice of the win32 root. Views point
 * either into the caller's str or into strs held by the ParsedPath's owned list, so they are
 * usable only while both are alive. parsed_path_as_tuple turns the result into Python objects.
 */
#include "path_parsing.h"

#include <cstdio>
#include <cstring>

#include "byte_split.h"

namespace rapidlane {
namespace {

// The view of s[start:end]. Slices of a one-byte str are used in place: any
// slice of it is in its narrowest form already. Wider strs are cut into new
// strs, which the interpreter narrows where the slice allows.
bool push_slice(PyObject* s, Py_ssize_t start, Py_ssize_t end, ParsedPath& out) {
  // A one-byte slice points straight into s's buffer and takes the ASCII flag of the whole str, so
  // s must outlive the view.
  if (PyUnicode_KIND(s) == PyUnicode_1BYTE_KIND) {
    const auto* data = static_cast<const Py_UCS1*>(PyUnicode_DATA(s));
    return out.views.push_back({data + start, end - start, PyUnicode_1BYTE_KIND, PyUnicode_IS_ASCII(s) != 0, nullptr});
  }
  // The new substring's reference is held by out.owned, which the view points into; a failed
  // substring gives nullptr and false with its error set.
  PyObject* piece = out.owned.keep(PyUnicode_Substring(s, start, end));
  return piece && out.views.push_back(view_of(piece));
}

// Appends the pieces of s[start:end] between the separators, as str.split
// would give them.
bool push_split(PyObject* s, Py_UCS4 separator, Py_ssize_t start, Py_ssize_t end, ParsedPath& out) {
  if (PyUnicode_KIND(s) == PyUnicode_1BYTE_KIND) {
    const auto* const data = static_cast<const Py_UCS1*>(PyUnicode_DATA(s));
    const bool ascii = PyUnicode_IS_ASCII(s) != 0;
    return split_bytes(data, start, end, static_cast<Py_UCS1>(separator),
                       [&](std::ptrdiff_t piece, std::ptrdiff_t piece_end) {
                         return out.views.push_back(
                             {data + piece, piece_end - piece, PyUnicode_1BYTE_KIND, ascii, nullptr});
                       });
  }
  // Each round finds the next separator in [piece, end). -1 means none is left, so the last piece
  // runs to end; -2 is the error return. Like str.split, "/a/" gives "", "a", "".
  for (Py_ssize_t piece = start;;) {
    const Py_ssize_t found = PyUnicode_FindChar(s, separator, piece, end, 1);
    if (found == -2) return false;
    const Py_ssize_t piece_end = found < 0 ? end : found;
    if (!push_slice(s, piece, piece_end, out)) return false;
    if (found < 0) return true;
    piece = found + 1;
  }
}

bool raise_split_type_error(PyObject* text) {
  // The same error str.split's argument check gives.
  PyErr_Format(PyExc_TypeError, "must be str, not %.100s", Py_TYPE(text)->tp_name);
  return false;
}

bool fail(const char* message) {
  PyErr_SetString(PyExc_ValueError, message);
  return false;
}

TextView namespace_root(std::uint64_t ns, ParsedPath& out) {
  // At most 22 characters for 2**64 - 1, so the text fits in root_text. The view points into out,
  // so it is valid only as long as out.
  const int size = std::snprintf(out.root_text, sizeof out.root_text, "%llu:/", static_cast<unsigned long long>(ns));
  return {out.root_text, size, PyUnicode_1BYTE_KIND, true, nullptr};
}

// The namespace of "N:": plain decimal digits are read directly; any other
// text goes through int() like every namespace does.
bool parse_namespace_text(const TextView& digits, std::uint64_t* ns) {
  // Nineteen digits top out at 9999999999999999999, below 2**64, so the loop cannot overflow. A
  // sign, a space, an underscore, a non-ASCII digit or a longer text falls through to int(), which
  // also gives the range errors. "007" gives 7 here; "+7" goes through int().
  constexpr Py_ssize_t kSafeDigits = 19;  // 10**19 - 1 fits in 64 bits
  if (digits.length <= kSafeDigits) {
    std::uint64_t value = 0;
    Py_ssize_t i = 0;
    for (; i < digits.length; ++i) {
      const Py_UCS4 c = digits.at(i);
      if (c < '0' || c > '9') break;
      value = value * 10 + (c - '0');
    }
    if (i == digits.length) {
      *ns = value;
      return true;
    }
  }
  PyObject* text = PyUnicode_FromKindAndData(digits.kind, digits.data, digits.length);
  if (!text) return false;
  const bool ok = parse_namespace(text, ns);
  Py_DECREF(text);
  return ok;
}

}  // namespace

bool parse_namespace(PyObject* x, std::uint64_t* ns) {
  // A failed int() keeps its own error. For negatives and values of 2**64 or more,
  // PyLong_AsUnsignedLongLong raises OverflowError. Its -1 result is ambiguous, so PyErr_Occurred
  // decides. That error becomes a ValueError chosen by sign: -1 gives "namespace < 0", 2**64 gives
  // "too large".
  PyObject* value = PyNumber_Long(x);
  if (!value) return false;
  const unsigned long long converted = PyLong_AsUnsignedLongLong(value);
  if (converted == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
    PyErr_Clear();
    const bool negative = _PyLong_Sign(value) < 0;
    Py_DECREF(value);
    return fail(negative ? "invalid path - namespace < 0" : "invalid path - namespace too large");
  }
  Py_DECREF(value);
  *ns = converted;
  return true;
}

bool split_ns_rel_pair(PyObject* ns, PyObject* rel, ParsedPath& out) {
  // Example (7, "/a/b"): pieces "", "a", "b" become "7:/", "a", "b". "" gives one piece and fails
  // with "missing slash"; "a/b" fails with "missing leading slash".
  if (!parse_namespace(ns, &out.ns)) return false;
  if (!PyUnicode_Check(rel)) return raise_split_type_error(rel);
  if (!push_split(rel, '/', 0, PyUnicode_GET_LENGTH(rel), out)) return false;
  if (out.views.size() < 2) return fail("invalid path - missing slash");
  if (out.views[0].length != 0) return fail("invalid path - missing leading slash");
  // Only the lone empty piece of "/" is dropped, so the path is the root itself. "/a/" keeps its
  // empty last piece for interning to judge.
  if (out.views.size() == 2 && out.views[1].length == 0) out.views.pop_back();
  out.flags = 0;
  out.views[0] = namespace_root(out.ns, out);
  return true;
}

bool split_path_string(PathKind kind, PyObject* text, ParsedPath& out) {
  if (!PyUnicode_Check(text)) return raise_split_type_error(text);
  if (!push_split(text, '/', 0, PyUnicode_GET_LENGTH(text), out)) return false;
  if (out.views.size() < 2) return fail("invalid path - missing slash");
  if (out.views.size() == 2 && out.views[1].length == 0) out.views.pop_back();

  // Server text: the first piece is the digits plus a trailing ':'. For "12:/x" the first piece is
  // "12:", the digits are "12", ns is 12, and the views are "12:/", "x".
  if (kind == PathKind::server) {
    const TextView first = out.views[0];
    if (first.length < 2) return fail("invalid path - no namespace");
    if (first.at(first.length - 1) != ':') return fail("invalid path - missing colon");
    TextView digits = first;
    --digits.length;
    digits.object = nullptr;
    if (!parse_namespace_text(digits, &out.ns)) return false;
    out.flags = 0;
    out.views[0] = namespace_root(out.ns, out);
    return true;
  }
  // POSIX text must start with "/". Its root is the cached "/" with RLFLAG_ROOT_HAS_SLASH and
  // namespace 0.
  if (out.views[0].length != 0) return fail("invalid path - missing leading slash");
  out.ns = 0;
  out.flags = RLFLAG_ROOT_HAS_SLASH;
  out.views[0] = view_of(cached.slash);
  return true;
}

bool scan_win32_root(PyObject* text, Win32Root* root) {
  // Only an exact str is accepted. split_win32_path passes the result of PyUnicode_FromObject,
  // which is an exact str for any str argument.
  if (!PyUnicode_CheckExact(text)) {
    PyErr_Format(PyExc_TypeError, "expected unicode string, but got %s", Py_TYPE(text)->tp_name);
    return false;
  }
  const int kind = PyUnicode_KIND(text);
  const void* data = PyUnicode_DATA(text);
  // The scanner reads characters through a callback, so it works on every str kind. When it finds
  // no root, the ValueError shows the text's repr.
  const auto found = scan_win32_root([=](std::size_t i) { return static_cast<char32_t>(PyUnicode_READ(kind, data, i)); },
                                     static_cast<std::size_t>(PyUnicode_GET_LENGTH(text)));
  if (!found) {
    PyErr_Format(PyExc_ValueError, "Not a valid win32 absolute path: %R", text);
    return false;
  }
  *root = *found;
  return true;
}

bool split_win32_path(PyObject* x, ParsedPath& out) {
  PyObject* text = out.owned.keep(PyUnicode_FromObject(x));
  if (!text) return false;
  Win32Root root;
  if (!scan_win32_root(text, &root)) return false;
  out.ns = 0;
  out.flags = root.flags;
  const auto length = PyUnicode_GET_LENGTH(text);
  const auto root_end = static_cast<Py_ssize_t>(root.end);
  // The text is only its root, for example "C:\": the whole str is the single view, with no
  // components.
  if (root_end == length) return out.views.push_back(view_of(text));

  if (!push_slice(text, 0, root_end, out)) return false;
  // The rest starts at a backslash: the drive root's own one, or the one
  // after the share name. Its first piece is therefore empty and gives way
  // to the root.
  const Py_ssize_t rest = root_end - (root.flags & RLFLAG_ROOT_HAS_SLASH ? 1 : 0);
  if (!push_split(text, '\\', rest, length, out)) return false;
  out.views.erase(1);
  // "C:\\a": a second backslash after a drive root is not an empty component.
  if ((root.flags & RLFLAG_WIN32_DRIVE_LETTER) && out.views.size() > 1 && out.views[1].length == 0) {
    // For "C:\\a" the split from 2 gives "", "", "a". The first erase leaves one empty piece after
    // the root, and this removes it.
    out.views.erase(1);
  }
  return true;
}

PyObject* parsed_path_as_tuple(const ParsedPath& parsed) {
  // Every item is a new str from view_to_str. On failure the list, with its unfilled slots still
  // null, is released. "N" passes the list's reference into the tuple.
  PyObject* list = PyList_New(static_cast<Py_ssize_t>(parsed.views.size()));
  if (!list) return nullptr;
  for (std::size_t i = 0; i < parsed.views.size(); ++i) {
    PyObject* text = view_to_str(parsed.views[i]);
    if (!text) {
      Py_DECREF(list);
      return nullptr;
    }
    PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), text);
  }
  return Py_BuildValue("(KkN)", static_cast<unsigned long long>(parsed.ns),
                       static_cast<unsigned long>(parsed.flags), list);
}

}  // namespace rapidlane
