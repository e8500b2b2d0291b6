#pragma once

// The path object shared by every type of the module, its flag bits, the
// types themselves and the interpreter objects cached at module entry.
// Everything here runs with the interpreter's global lock held.

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

#include "path_flags.h"

namespace rapidlane {

// One node of a path: the path up to and including `component`. Nodes are
// interned, so equal paths are one object and share their ancestors.
struct RapidLaneObject {
  PyObject_HEAD
  PyObject* parent;     // strong; nullptr at a root
  PyObject* component;  // strong str; a root holds the whole root text
  PyObject* lowered;    // strong; nullptr until vn_lower, or &lowered_sentinel
  std::uint32_t flags;  // RLFLAG_ bits of the root, equal on every node
  std::uint64_t ns;     // namespace of a server path, 0 for local paths
  Py_ssize_t length;    // code points of the string form
  std::uint32_t hash;
};

// A pool slot holds the object and the pool's owner word.
constexpr std::size_t kPathSlotSize = sizeof(RapidLaneObject) + sizeof(void*);
static_assert(sizeof(void*) != 8 || kPathSlotSize == 80);

enum class PathKind { server, posix, win32 };

// A type object with every slot empty, to be filled at module entry.
inline PyTypeObject blank_type_object() {
  PyTypeObject type{};
  Py_SET_REFCNT(reinterpret_cast<PyObject*>(&type), 1);
  return type;
}

extern PyTypeObject RapidLane_Type;
extern PyTypeObject ServerPath_Type;
extern PyTypeObject PosixPath_Type;
extern PyTypeObject WinPath_Type;

// Marks a path as its own lowered form. Never interned, never freed.
extern RapidLaneObject lowered_sentinel;

struct CachedObjects {
  PyObject* slash;
  PyObject* backslash;
  PyObject* empty;
  PyObject* lowered_name;  // interned "lowered"
  PyObject* ns_name;       // interned "ns"
  PyObject* rel_name;      // interned "rel"
  PyObject* vn_lower_name;
  PyObject* normalize;     // unicodedata.normalize
  PyObject* nfd;           // "NFD"
};
extern CachedObjects cached;

inline RapidLaneObject* as_path(PyObject* object) {
  return reinterpret_cast<RapidLaneObject*>(object);
}
inline PyObject* as_object(RapidLaneObject* path) { return reinterpret_cast<PyObject*>(path); }

inline bool is_path(PyObject* object) { return PyObject_TypeCheck(object, &RapidLane_Type); }

// ServerPath cannot be subclassed, so the exact type test is the whole test.
inline bool is_server_type(PyTypeObject* type) { return type == &ServerPath_Type; }

// One of the three path types themselves, not a class the client derived
// from them.
inline bool is_module_type(PyTypeObject* type) {
  return type == &ServerPath_Type || type == &PosixPath_Type || type == &WinPath_Type;
}

// A child of a root adds no separator when the root text already ends in one.
inline bool root_ends_in_separator(PyTypeObject* type, std::uint32_t flags) {
  return is_server_type(type) || (flags & RLFLAG_ROOT_HAS_SLASH);
}

// True when both are the same text; both must be str.
bool str_equal(PyObject* a, PyObject* b);

}  // namespace rapidlane
