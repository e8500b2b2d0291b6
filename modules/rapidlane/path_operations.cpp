#include "path_operations.h"

#include "frozen_lower.h"
#include "path_interning.h"
#include "path_text.h"
#include "text_view.h"

namespace rapidlane {
namespace {

PyObject* compare_result_to_bool(int c, int op) {
  bool result = false;
  switch (op) {
    case Py_LT: result = c < 0; break;
    case Py_LE: result = c <= 0; break;
    case Py_EQ: result = c == 0; break;
    case Py_NE: result = c != 0; break;
    case Py_GT: result = c > 0; break;
    case Py_GE: result = c >= 0; break;
  }
  return PyBool_FromLong(result);
}

int compare_ns(std::uint64_t a, std::uint64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// The components of a path from the root down (borrowed).
bool components_from_root(RapidLaneObject* path, SmallList<PyObject*, 24>& out) {
  for (; path; path = path->parent ? as_path(path->parent) : nullptr) {
    if (!out.push_back(path->component)) return false;
  }
  for (std::size_t i = 0, j = out.size() - 1; i < j; ++i, --j) std::swap(out[i], out[j]);
  return true;
}

// Orders two paths of one type: by namespace, then by their component
// sequences from the root down. Returns -2 with an exception set on failure.
int compare_same_type(RapidLaneObject* a, RapidLaneObject* b) {
  if (a == b) return 0;
  if (a->ns != b->ns) return compare_ns(a->ns, b->ns);
  SmallList<PyObject*, 24> left, right;
  if (!components_from_root(a, left) || !components_from_root(b, right)) return -2;
  const std::size_t common = std::min(left.size(), right.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (left[i] == right[i]) continue;
    const int c = PyUnicode_Compare(left[i], right[i]);
    if (c == -1 && PyErr_Occurred()) return -2;
    if (c != 0) return c;
  }
  return left.size() < right.size() ? -1 : (left.size() > right.size() ? 1 : 0);
}

// Compares with any object that has `ns` and `rel`, as server paths are
// described elsewhere. NotImplemented when `other` has no such pair.
PyObject* compare_with_ns_rel(RapidLaneObject* path, PyObject* other, int op) {
  PyObject* ns_attribute = PyObject_GetAttr(other, cached.ns_name);
  PyObject* ns = ns_attribute ? PyNumber_Long(ns_attribute) : nullptr;
  Py_XDECREF(ns_attribute);
  PyObject* rel = ns ? PyObject_GetAttr(other, cached.rel_name) : nullptr;
  if (!rel) {
    Py_XDECREF(ns);
    PyErr_Clear();
    Py_RETURN_NOTIMPLEMENTED;
  }
  // A namespace outside 0 to 2**64 - 1 is reported as the conversion error.
  const unsigned long long other_ns = PyLong_AsUnsignedLongLong(ns);
  Py_DECREF(ns);
  if (other_ns == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
    Py_DECREF(rel);
    return nullptr;
  }
  int c = compare_ns(path->ns, other_ns);
  if (c == 0) {
    PyObject* mine = path_to_string(path, true);
    if (!mine) {
      Py_DECREF(rel);
      return nullptr;
    }
    c = PyUnicode_Compare(mine, rel);
    Py_DECREF(mine);
    if (c == -1 && PyErr_Occurred()) {
      Py_DECREF(rel);
      return nullptr;
    }
  }
  Py_DECREF(rel);
  return compare_result_to_bool(c, op);
}

PyObject* raise_join_error(PyObject* part, PyObject* const* parts, Py_ssize_t count) {
  if (!PyUnicode_Check(part)) {
    PyErr_SetString(PyExc_TypeError, "non-string passed to join()");
    return nullptr;
  }
  PyObject* all = PyTuple_New(count);
  if (!all) return nullptr;
  for (Py_ssize_t i = 0; i < count; ++i) PyTuple_SET_ITEM(all, i, Py_NewRef(parts[i]));
  PyErr_Format(PyExc_ValueError, "cannot have an empty child! %R", all);
  Py_DECREF(all);
  return nullptr;
}

PyObject* join_parts(PyObject* self, PyObject* const* parts, Py_ssize_t count, bool lowered) {
  if (count == 0) return Py_NewRef(self);
  RapidLaneObject* path = as_path(self);
  const bool server = is_server_type(Py_TYPE(self));

  // Parts are joined in order and the first failure wins. The checks on the
  // part itself are made up front, and their error raised only after the
  // parts before it have been interned without an error of their own.
  Py_ssize_t good = 0;
  ViewList views;
  for (; good < count; ++good) {
    PyObject* part = parts[good];
    if (!PyUnicode_Check(part) || (!server && PyUnicode_GET_LENGTH(part) == 0)) break;
    if (!views.push_back(view_of(part))) return nullptr;
  }
  PyObject* joined = intern_path_chain(Py_TYPE(self), path, views.data(), views.size(), path->ns, path->flags,
                                       lowered, good == count);
  if (!joined || good == count) return joined;
  Py_DECREF(joined);
  return raise_join_error(parts[good], parts, count);
}

}  // namespace

bool tests_true(PyObject* value) {
  const int truth = PyObject_IsTrue(value);
  if (truth < 0) {
    PyErr_Clear();
    return true;
  }
  return truth != 0;
}

bool lowered_keyword_in_dict(PyObject* kwds) {
  if (!kwds) return false;
  PyObject* value = PyDict_GetItemWithError(kwds, cached.lowered_name);
  if (!value) {
    PyErr_Clear();
    return false;
  }
  return tests_true(value);
}

bool lowered_keyword_in_names(PyObject* const* values, PyObject* kwnames) {
  if (!kwnames) return false;
  for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(kwnames); ++i) {
    PyObject* name = PyTuple_GET_ITEM(kwnames, i);
    if (name == cached.lowered_name || str_equal(name, cached.lowered_name)) return tests_true(values[i]);
  }
  return false;
}

Py_hash_t path_hash(PyObject* self) { return static_cast<Py_hash_t>(as_path(self)->hash); }

Py_ssize_t path_length(PyObject* self) { return as_path(self)->length; }

int path_bool(PyObject* /*self*/) { return 1; }

PyObject* path_richcompare(PyObject* self, PyObject* other, int op) {
  RapidLaneObject* path = as_path(self);
  const int probe_match = match_probe(path, other);
  if (probe_match >= 0) return PyBool_FromLong(op == Py_NE ? !probe_match : probe_match);

  if (Py_TYPE(self) == Py_TYPE(other)) {
    if (op == Py_EQ || op == Py_NE) {
      const bool equal = path_equal(path, as_path(other));
      return PyBool_FromLong(op == Py_EQ ? equal : !equal);
    }
    const int c = compare_same_type(path, as_path(other));
    return c == -2 ? nullptr : compare_result_to_bool(c, op);
  }
  if (!is_server_type(Py_TYPE(self)) && is_path(other)) {
    if (op == Py_EQ) Py_RETURN_FALSE;
    if (op == Py_NE) Py_RETURN_TRUE;
  }
  return compare_with_ns_rel(path, other, op);
}

PyObject* path_get_is_root(PyObject* self, void* /*closure*/) { return PyBool_FromLong(!as_path(self)->parent); }

PyObject* path_get_dirname(PyObject* self, void* /*closure*/) {
  PyObject* parent = as_path(self)->parent;
  return Py_NewRef(parent ? parent : self);
}

PyObject* path_get_basename(PyObject* self, void* /*closure*/) {
  RapidLaneObject* path = as_path(self);
  return Py_NewRef(path->parent ? path->component : cached.empty);
}

PyObject* serverpath_get_rel(PyObject* self, void* /*closure*/) { return path_to_string(as_path(self), true); }

PyObject* path_to_unicode(PyObject* self, PyObject* /*unused*/) { return path_to_string(as_path(self), false); }

PyObject* path_conform(PyObject* self, PyObject* /*args*/) { return path_to_string(as_path(self), false); }

PyObject* serverpath_ns_rel(PyObject* self, PyObject* /*unused*/) {
  PyObject* rel = path_to_string(as_path(self), true);
  if (!rel) return nullptr;
  return Py_BuildValue("(KN)", static_cast<unsigned long long>(as_path(self)->ns), rel);
}

PyObject* path_is_parent_of(PyObject* self, PyObject* args) {
  PyObject* other;
  if (!PyArg_ParseTuple(args, "O!:is_parent_of", &RapidLane_Type, &other)) return nullptr;
  if (Py_TYPE(self) != Py_TYPE(other)) {
    PyErr_Format(PyExc_TypeError, "must be %R, not %R", Py_TYPE(self), Py_TYPE(other));
    return nullptr;
  }
  RapidLaneObject* path = as_path(self);
  for (RapidLaneObject* node = as_path(other); path->length < node->length;) {
    if (!node->parent) Py_RETURN_FALSE;
    RapidLaneObject* parent = as_path(node->parent);
    if (parent == path) Py_RETURN_TRUE;
    if (Py_TYPE(parent) == Py_TYPE(path) && parent->hash == path->hash && parent->ns == path->ns &&
        parent->length == path->length && path_equal(parent, path)) {
      Py_RETURN_TRUE;
    }
    node = parent;
  }
  Py_RETURN_FALSE;
}

PyObject* path_join(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return join_parts(self, args, nargs, lowered_keyword_in_names(args + nargs, kwnames));
}

PyObject* path_join_nfc_components_mac(PyObject* self, PyObject* args, PyObject* kwds) {
  if (!PyTuple_Check(args)) {
    PyErr_SetString(PyExc_TypeError, "args must be a tuple");
    return nullptr;
  }
  const Py_ssize_t count = PyTuple_GET_SIZE(args);
  PyObject* normalized = PyTuple_New(count);
  if (!normalized) return nullptr;
  for (Py_ssize_t i = 0; i < count; ++i) {
    PyObject* part = PyObject_CallFunctionObjArgs(cached.normalize, cached.nfd, PyTuple_GET_ITEM(args, i), nullptr);
    if (!part) {
      Py_DECREF(normalized);
      return nullptr;
    }
    PyTuple_SET_ITEM(normalized, i, part);
  }
  PyObject* joined = join_parts(self, &PyTuple_GET_ITEM(normalized, 0), count, lowered_keyword_in_dict(kwds));
  Py_DECREF(normalized);
  return joined;
}

PyObject* path_reduce(PyObject* self, PyObject* /*unused*/) {
  PyObject* text = path_to_string(as_path(self), false);
  if (!text) return nullptr;
  return Py_BuildValue("(O(N))", Py_TYPE(self), text);
}

namespace {

// A new reference to the lowered form of a node whose cache is filled.
PyObject* cached_lowered(RapidLaneObject* path) {
  return Py_NewRef(path->lowered == as_object(&lowered_sentinel) ? as_object(path) : path->lowered);
}

// Fills the cache of a node whose parent's lowered form is known (a
// reference that this takes over; nullptr at a root).
bool fill_lowered(RapidLaneObject* path, PyObject* lowered_parent) {
  PyObject* component = frozen_lower_str(path->component);
  if (!component) {
    Py_XDECREF(lowered_parent);
    return false;
  }
  PyObject* lowered =
      intern_path_node(Py_TYPE(path), lowered_parent, component, path->ns, path->flags, nullptr, true);
  if (!lowered) return false;
  if (path->lowered) {
    // Filled meanwhile by a comparison that ran the client's code.
    Py_DECREF(lowered);
  } else if (path_equal(as_path(lowered), path)) {
    Py_DECREF(lowered);
    path->lowered = Py_NewRef(as_object(&lowered_sentinel));
  } else {
    path->lowered = lowered;  // a counted reference: the lowered path lives as long as this one
  }
  return true;
}

}  // namespace

PyObject* path_vn_lower(PyObject* self, PyObject* /*unused*/) {
  RapidLaneObject* path = as_path(self);
  if (path->lowered) return cached_lowered(path);

  // The ancestors are lowered first, from the highest one without a cache
  // down, which fills their caches for every other path below them. A loop
  // rather than recursion, so that the depth of a path does not matter.
  SmallList<RapidLaneObject*, 24> uncached;
  RapidLaneObject* node = path;
  for (; node && !node->lowered; node = node->parent ? as_path(node->parent) : nullptr) {
    if (!uncached.push_back(node)) return nullptr;
  }
  // Every node on the list keeps the one above it alive, and `path` keeps them all.
  PyObject* lowered_parent = node ? cached_lowered(node) : nullptr;
  for (std::size_t i = uncached.size(); i-- > 0;) {
    if (!fill_lowered(uncached[i], lowered_parent)) return nullptr;
    lowered_parent = cached_lowered(uncached[i]);
  }
  return lowered_parent;
}

PyObject* rapidlane_vn_lower(PyObject* /*module*/, PyObject* x) {
  if (x == Py_None || PyUnicode_Check(x)) return frozen_lower_str(x);
  PyTypeObject* type = Py_TYPE(x);
  if (is_module_type(type)) return path_vn_lower(x, nullptr);
  if (is_path(x)) return PyObject_CallMethodNoArgs(x, cached.vn_lower_name);
  PyErr_Format(PyExc_TypeError, "expected unicode or LocalPath/ServerPath, but got %s", type->tp_name);
  return nullptr;
}

}  // namespace rapidlane
