/*
 * Builds the three path types from interpreter arguments. Every entry point ends in construct_path
 * or in one of the splitters. The first argument is reused when it already has the exact requested
 * type; otherwise it is parsed by the kind's splitter into a ParsedPath. Each further argument
 * adds one component, and intern_path_chain turns the collected views into the path object. The
 * _parse helpers return the parsed form as a tuple and build no path.
 */
#include "path_constructor.h"

#include "path_interning.h"
#include "path_operations.h"
#include "path_parsing.h"

namespace rapidlane {
namespace {

// A server path also comes from any object with `ns` and `rel`, or from an
// (ns, rel) pair; failures of those forms give way to the string form.
bool parse_server_argument(PyObject* first, ParsedPath& out) {
  // An exact str skips the attribute and pair forms and goes straight to the string form.
  if (!PyUnicode_CheckExact(first)) {
    PyObject* ns = PyObject_GetAttr(first, cached.ns_name);
    // rel is looked up only when ns was found; a missing attribute leaves an error set, which is
    // cleared below.
    PyObject* rel = ns ? PyObject_GetAttr(first, cached.rel_name) : nullptr;
    const bool ok = rel && split_ns_rel_pair(ns, rel, out);
    Py_XDECREF(ns);
    Py_XDECREF(rel);
    if (ok) return true;
    // out.clear() drops whatever a failed split left behind, so the next form starts from an empty
    // record.
    PyErr_Clear();
    out.clear();

    if (PyObject* items = PyObject_GetIter(first)) {
      PyObject* a = PyIter_Next(items);
      PyObject* b = a ? PyIter_Next(items) : nullptr;
      // A third item is fetched only to prove there is none: a three-item iterable is not a pair
      // and falls back to the string form.
      PyObject* extra = b ? PyIter_Next(items) : nullptr;
      // PyIter_Next returns null both at the end and on error, so PyErr_Occurred tells an
      // exhausted two-item iterator from a failing one.
      const bool pair = b && !extra && !PyErr_Occurred();
      const bool pair_ok = pair && split_ns_rel_pair(a, b, out);
      Py_XDECREF(a);
      Py_XDECREF(b);
      Py_XDECREF(extra);
      Py_DECREF(items);
      if (pair_ok) return true;
    }
    PyErr_Clear();
    out.clear();
  }
  // Reached for an exact str and for any object that both other forms rejected.
  return split_path_string(PathKind::server, first, out);
}

bool parse_argument(PathKind kind, PyObject* first, ParsedPath& out) {
  switch (kind) {
    case PathKind::server: return parse_server_argument(first, out);
    case PathKind::posix: return split_path_string(PathKind::posix, first, out);
    case PathKind::win32: return split_win32_path(first, out);
  }
  return false;
}

PyObject* construct_path(PathKind kind, PyTypeObject* type, PyObject* const* args, Py_ssize_t nargs, bool lowered) {
  if (nargs < 1) {
    PyErr_Format(PyExc_TypeError, "constructor takes at least 1 argument (%ld given)", static_cast<long>(nargs));
    return nullptr;
  }
  PyObject* first = args[0];
  if (first == Py_None) {
    PyErr_SetString(PyExc_ValueError, "ns_rel cannot be None");
    return nullptr;
  }
  ParsedPath parsed;
  RapidLaneObject* base = nullptr;
  // Only an exact type match is reused; a subclass instance is parsed like any other argument.
  // base lends its ns and flags, and intern_path_chain extends it with the new components.
  if (Py_TYPE(first) == type) {
    base = as_path(first);
    parsed.ns = base->ns;
    parsed.flags = base->flags;
  } else if (!parse_argument(kind, first, parsed)) {
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_ValueError, "invalid path, just bad for some reason");
    return nullptr;
  }

  // Further arguments are one component each. A bad one ends the path there;
  // its error is raised once the components before it are interned, unless
  // they fail first.
  Py_ssize_t good = 1;
  for (; good < nargs; ++good) {
    PyObject* argument = args[good];
    if (argument == Py_None) {
      PyErr_SetString(PyExc_ValueError, "Path component cannot be None");
      break;
    }
    // keep hands the new str to parsed.owned, so each view stays valid as long as parsed lives; a
    // non-str that cannot convert stops the loop with its error set.
    PyObject* text = parsed.owned.keep(PyUnicode_FromObject(argument));
    if (!text || !parsed.views.push_back(view_of(text))) break;
  }
  PyObject *error_type = nullptr, *error_value = nullptr, *error_traceback = nullptr;
  // The component error is lifted off before interning so intern_path_chain runs with none
  // pending. Example: Path('a', 'b', None, 'c') interns a/b, then drops it and raises the None
  // error.
  if (good < nargs) PyErr_Fetch(&error_type, &error_value, &error_traceback);

  PyObject* path = intern_path_chain(type, base, parsed.views.data(), parsed.views.size(), parsed.ns, parsed.flags,
                                     lowered, good == nargs);
  if (good == nargs) return path;
  // When interning succeeded, the partial path is discarded and the saved component error raised.
  // When interning failed, its own error stands and the saved one is released.
  if (path) {
    Py_DECREF(path);
    PyErr_Restore(error_type, error_value, error_traceback);
  } else {
    Py_XDECREF(error_type);
    Py_XDECREF(error_value);
    Py_XDECREF(error_traceback);
  }
  return nullptr;
}

PyObject* path_type_new(PathKind kind, PyTypeObject* type, PyObject* args, PyObject* kwds) {
  // The tuple's item array is passed as the argument array, so tp_new and vectorcall share
  // construct_path.
  return construct_path(kind, type, &PyTuple_GET_ITEM(args, 0), PyTuple_GET_SIZE(args),
                        lowered_keyword_in_dict(kwds));
}

}  // namespace

PyObject* serverpath_new(PyTypeObject* type, PyObject* args, PyObject* kwds) {
  return path_type_new(PathKind::server, type, args, kwds);
}

PyObject* posixpath_new(PyTypeObject* type, PyObject* args, PyObject* kwds) {
  return path_type_new(PathKind::posix, type, args, kwds);
}

PyObject* winpath_new(PyTypeObject* type, PyObject* args, PyObject* kwds) {
  return path_type_new(PathKind::win32, type, args, kwds);
}

PyObject* path_vectorcall(PyObject* callable, PyObject* const* args, std::size_t nargsf, PyObject* kwnames) {
  auto* type = reinterpret_cast<PyTypeObject*>(callable);
  // Any type other than the server and posix types is treated as a Windows path.
  const PathKind kind = type == &ServerPath_Type  ? PathKind::server
                        : type == &PosixPath_Type ? PathKind::posix
                                                  : PathKind::win32;
  const Py_ssize_t nargs = PyVectorcall_NARGS(nargsf);
  // Keyword values follow the positional ones in args, so lowered is looked for from args + nargs.
  return construct_path(kind, type, args, nargs, lowered_keyword_in_names(args + nargs, kwnames));
}

PyObject* serverpath_parse_ns_rel(PyObject* /*cls*/, PyObject* args) {
  PyObject *ns, *rel;
  if (!PyArg_ParseTuple(args, "OO:_parse_ns_rel", &ns, &rel)) return nullptr;
  ParsedPath parsed;
  if (!split_ns_rel_pair(ns, rel, parsed)) {
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_ValueError, "_parse_ns_rel failed with no other exception set");
    return nullptr;
  }
  return parsed_path_as_tuple(parsed);
}

PyObject* path_parse_unicodeable(PyObject* cls, PyObject* text) {
  auto* type = reinterpret_cast<PyTypeObject*>(cls);
  ParsedPath parsed;
  // WinPath and its subclasses use the Windows splitter; other types choose the server or posix
  // splitter by is_server_type.
  if (PyType_IsSubtype(type, &WinPath_Type)) {
    if (!split_win32_path(text, parsed)) {
      if (!PyErr_Occurred()) {
        PyErr_SetString(PyExc_ValueError, "_parse_unicodeable_win32 failed with no other exception set");
      }
      return nullptr;
    }
  } else if (!split_path_string(is_server_type(type) ? PathKind::server : PathKind::posix, text, parsed)) {
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_ValueError, "_parse_unicodeable failed with no other exception set");
    return nullptr;
  }
  return parsed_path_as_tuple(parsed);
}

PyObject* path_win32_parse_root(PyObject* /*cls*/, PyObject* args) {
  PyObject* text;
  if (!PyArg_ParseTuple(args, "U:_win32_parse_root", &text)) return nullptr;
  Win32Root root;
  if (!scan_win32_root(text, &root)) return nullptr;
  // The tuple is (end of the root, length of the whole text, root flags).
  return Py_BuildValue("(nnk)", static_cast<Py_ssize_t>(root.end), PyUnicode_GET_LENGTH(text),
                       static_cast<unsigned long>(root.flags));
}

PyObject* serverpath_from_ns_rel(PyObject* cls, PyObject* args, PyObject* kwds) {
  static const char* keywords[] = {"ns", "rel", "lowered", nullptr};
  PyObject *ns, *rel, *lowered = nullptr;
  // The U code requires rel to be a str; ns may be any object, and lowered is optional.
  if (!PyArg_ParseTupleAndKeywords(args, kwds, "OU|O:from_ns_rel", const_cast<char**>(keywords), &ns, &rel,
                                   &lowered)) {
    return nullptr;
  }
  ParsedPath parsed;
  if (!split_ns_rel_pair(ns, rel, parsed)) return nullptr;
  // lowered counts only when it is passed and tests_true finds it true.
  const bool mark_lowered = lowered && tests_true(lowered);
  return intern_path_chain(reinterpret_cast<PyTypeObject*>(cls), nullptr, parsed.views.data(), parsed.views.size(),
                           parsed.ns, parsed.flags, mark_lowered, true);
}

}  // namespace rapidlane
