#include "path_interning.h"

#include <utility>

namespace rapidlane {
namespace {

// Every live node, as key and value. The dict's references are not counted
// in the nodes' reference counts. Made by the first interning, released when
// its last node goes.
PyObject* interned_paths = nullptr;

// Live nodes of classes that the client derived from the path types. Their
// comparison may be Python code, which must never meet a lookup probe (it
// lives on the stack), so lookups by probe pause while any of them exist.
Py_ssize_t derived_nodes = 0;

std::uint32_t child_hash(std::uint32_t component_hash, std::uint32_t parent_hash) {
  constexpr std::uint32_t kMultiplier = 1000003;
  const std::uint32_t hash = component_hash ^ (parent_hash * kMultiplier);
  return hash == 0xFFFFFFFFu ? 0xFFFFFFFEu : hash;
}

Py_ssize_t child_length(PyTypeObject* type, std::uint32_t flags, RapidLaneObject* parent,
                        Py_ssize_t component_length) {
  const bool no_separator = !parent->parent && root_ends_in_separator(type, flags);
  return parent->length + component_length + (no_separator ? 0 : 1);
}

bool is_dot_or_dot_dot(const TextView& text) {
  if (text.length < 1 || text.length > 2) return false;
  return text.at(0) == '.' && (text.length == 1 || text.at(1) == '.');
}

enum class Verdict { accept, use_parent, reject };

Verdict validate_component(PyTypeObject* type, std::uint32_t flags, const TextView& component, bool last) {
  if (is_dot_or_dot_dot(component)) {
    PyErr_SetString(PyExc_ValueError, "invalid path, includes '.' or '..'");
    return Verdict::reject;
  }
  if (component.length == 0) {
    if (is_server_type(type)) return Verdict::accept;
    if (last) return Verdict::use_parent;  // a trailing separator
    PyErr_SetString(PyExc_ValueError, "invalid path, includes ''");
    return Verdict::reject;
  }
  if (view_contains(component, '/')) {
    PyErr_SetString(PyExc_ValueError, "invalid path, path component contains '/'");
    return Verdict::reject;
  }
  if ((flags & RLFLAG_WIN32) && view_contains(component, '\\')) {
    PyErr_SetString(PyExc_ValueError, "invalid path, path component contains '\\'");
    return Verdict::reject;
  }
  return Verdict::accept;
}

// Puts a fully built node into the intern table, or discards it in favour
// of an equal node already there. Returns a new reference or nullptr.
PyObject* intern_built_node(PyObject* node) {
  if (!interned_paths) {
    interned_paths = PyDict_New();
    if (!interned_paths) {
      discard_path_node(node);
      return nullptr;
    }
  }
  PyObject* present = PyDict_SetDefault(interned_paths, node, node);
  if (!present) {
    discard_path_node(node);
    if (PyDict_GET_SIZE(interned_paths) == 0) Py_CLEAR(interned_paths);
    return nullptr;
  }
  if (present != node) {
    discard_path_node(node);
    return Py_NewRef(present);
  }
  // The dict took two references; they are not to keep the node alive.
  Py_SET_REFCNT(node, Py_REFCNT(node) - 2);
  if (!is_module_type(Py_TYPE(node))) ++derived_nodes;
  return node;
}

// A stand-in key for looking up the node that a chain of views names,
// without building it. Only ever lives on the stack of intern_path_chain.
struct PathProbe {
  PyObject_HEAD
  PyTypeObject* type;
  std::uint64_t ns;
  std::uint32_t flags;
  std::uint32_t hash;
  Py_ssize_t length;
  RapidLaneObject* base;  // nullptr: views[0] is the root text
  const TextView* views;
  std::size_t count;
};

Py_hash_t path_probe_hash(PyObject* self) {
  return static_cast<Py_hash_t>(reinterpret_cast<PathProbe*>(self)->hash);
}

PyTypeObject PathProbe_Type = blank_type_object();

}  // namespace

bool str_equal(PyObject* a, PyObject* b) { return a == b || view_equals(a, view_of(b)); }

namespace {

// Builds a node whose component has passed validation and whose hash and
// length are known, and interns it. Takes over the references to parent,
// component and lowered. Returns a new reference or nullptr.
PyObject* build_node(PyTypeObject* type, PyObject* parent, PyObject* component, std::uint32_t hash,
                     Py_ssize_t length, std::uint64_t ns, std::uint32_t flags, PyObject* lowered) {
  PyObject* node = type->tp_alloc(type, 0);
  if (!node) {
    Py_XDECREF(parent);
    Py_DECREF(component);
    Py_XDECREF(lowered);
    return nullptr;
  }
  RapidLaneObject* path = as_path(node);
  path->parent = parent;
  path->component = component;
  path->lowered = lowered;
  path->ns = ns;
  path->flags = flags;
  path->hash = hash;
  path->length = length;
  return intern_built_node(node);
}

// What node building will compute for the node at one view of a chain.
struct Step {
  std::uint32_t hash;        // of the node
  Py_hash_t component_hash;  // of the view's text
  Py_ssize_t length;
};

// The deepest node of a chain that exists already, found by probing the
// intern table: a borrowed reference, and in *depth the number of views it
// covers (0 when none does). A node's parent lives as long as the node, so
// the views whose node exists form a prefix of the chain; the probes try the
// whole chain, then all but its last view (the usual case: a new name in a
// known folder), then halve the rest. False with an exception set on failure.
bool find_deepest_node(PathProbe& probe, const Step* steps, std::size_t count, PyObject** found,
                       std::size_t* depth) {
  *found = nullptr;
  *depth = 0;
  auto probe_depth = [&](std::size_t covered) -> int {
    probe.hash = steps[covered - 1].hash;
    probe.length = steps[covered - 1].length;
    probe.count = covered;
    PyObject* node = PyDict_GetItemWithError(interned_paths, reinterpret_cast<PyObject*>(&probe));
    if (!node) return PyErr_Occurred() ? -1 : 0;
    *found = node;
    *depth = covered;
    return 1;
  };
  int hit = probe_depth(count);
  if (hit != 0 || count == 1) return hit >= 0;
  hit = probe_depth(count - 1);
  if (hit != 0) return hit > 0;
  // Neither: the deepest existing node covers fewer than count - 1 views.
  std::size_t low = 1, high = count - 2;
  while (low <= high) {
    const std::size_t middle = low + (high - low) / 2;
    hit = probe_depth(middle);
    if (hit < 0) return false;
    if (hit > 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return true;
}

}  // namespace

PyObject* intern_path_node(PyTypeObject* type, PyObject* parent, PyObject* component, std::uint64_t ns,
                           std::uint32_t flags, PyObject* lowered, bool last) {
  if (parent) {
    const Verdict verdict = validate_component(type, flags, view_of(component), last);
    if (verdict != Verdict::accept) {
      Py_DECREF(component);
      Py_XDECREF(lowered);
      if (verdict == Verdict::use_parent) return parent;
      Py_DECREF(parent);
      return nullptr;
    }
  }
  const Py_hash_t component_hash = PyObject_Hash(component);
  if (component_hash == -1 && PyErr_Occurred()) {
    Py_XDECREF(parent);
    Py_DECREF(component);
    Py_XDECREF(lowered);
    return nullptr;
  }
  std::uint32_t hash = static_cast<std::uint32_t>(component_hash);
  Py_ssize_t length = PyUnicode_GET_LENGTH(component);
  if (parent) {
    hash = child_hash(hash, as_path(parent)->hash);
    length = child_length(type, flags, as_path(parent), length);
  }
  return build_node(type, parent, component, hash, length, ns, flags, lowered);
}

PyObject* intern_path_chain(PyTypeObject* type, RapidLaneObject* base, const TextView* views, std::size_t count,
                            std::uint64_t ns, std::uint32_t flags, bool mark_lowered, bool last) {
  const std::size_t first_component = base ? 0 : 1;
  // Interning an empty last component of a local path gives its parent.
  if (last && count > first_component && views[count - 1].length == 0 && !is_server_type(type)) {
    --count;
    last = false;
  }
  if (count == 0) return Py_NewRef(as_object(base));

  // Hash and length of the node at every view, as node building would
  // compute them. Each text is hashed once: a str made for a new node
  // starts with its hash cached.
  SmallList<Step, 24> steps;
  std::uint32_t hash = base ? base->hash : 0;
  Py_ssize_t length = base ? base->length : 0;
  bool parent_is_root = base && !base->parent;
  for (std::size_t i = 0; i < count; ++i) {
    const Py_hash_t component_hash = view_hash(views[i]);
    if (component_hash == -1 && PyErr_Occurred()) return nullptr;
    if (!base && i == 0) {
      hash = static_cast<std::uint32_t>(component_hash);
      length = views[0].length;
      parent_is_root = true;
    } else {
      hash = child_hash(static_cast<std::uint32_t>(component_hash), hash);
      length += views[i].length + (parent_is_root && root_ends_in_separator(type, flags) ? 0 : 1);
      parent_is_root = false;
    }
    if (!steps.push_back({hash, component_hash, length})) return nullptr;
  }

  // Only the nodes below the deepest existing one need building.
  PyObject* found = nullptr;
  std::size_t start = 0;
  if (interned_paths && derived_nodes == 0) {
    PathProbe probe{};
    Py_SET_REFCNT(reinterpret_cast<PyObject*>(&probe), 1);
    Py_SET_TYPE(reinterpret_cast<PyObject*>(&probe), &PathProbe_Type);
    probe.type = type;
    probe.ns = ns;
    probe.flags = flags;
    probe.base = base;
    probe.views = views;
    if (!find_deepest_node(probe, steps.data(), count, &found, &start)) return nullptr;
  }

  // Each view is checked before a str is made for it (the root text is not
  // checked). The empty last view that gives the parent is gone already.
  PyObject* node = found ? Py_NewRef(found) : (base ? Py_NewRef(as_object(base)) : nullptr);
  for (std::size_t i = start; i < count; ++i) {
    const bool valid = i < first_component ||
                       validate_component(type, flags, views[i], last && i + 1 == count) == Verdict::accept;
    PyObject* component = valid ? view_to_str(views[i], steps[i].component_hash) : nullptr;
    if (!component) {
      Py_XDECREF(node);
      return nullptr;
    }
    PyObject* lowered = mark_lowered ? Py_NewRef(as_object(&lowered_sentinel)) : nullptr;
    node = build_node(type, node, component, steps[i].hash, steps[i].length, ns, flags, lowered);
    if (!node) return nullptr;
  }
  return node;
}

int match_probe(RapidLaneObject* node, PyObject* other) {
  if (Py_TYPE(other) != &PathProbe_Type) return -1;
  const auto* probe = reinterpret_cast<const PathProbe*>(other);
  if (Py_TYPE(node) != probe->type || node->hash != probe->hash || node->ns != probe->ns ||
      node->length != probe->length || node->flags != probe->flags) {
    return 0;
  }
  const std::size_t first_component = probe->base ? 0 : 1;
  for (std::size_t i = probe->count; i > first_component; --i) {
    if (!node->parent || !view_equals(node->component, probe->views[i - 1])) return 0;
    node = as_path(node->parent);
  }
  if (probe->base) return node == probe->base;
  return !node->parent && view_equals(node->component, probe->views[0]);
}

bool path_equal(RapidLaneObject* a, RapidLaneObject* b) {
  if (a == b) return true;
  if (Py_TYPE(a) != Py_TYPE(b) || a->hash != b->hash || a->ns != b->ns || a->length != b->length) return false;
  while (a->parent) {
    if (!b->parent || a->hash != b->hash || !str_equal(a->component, b->component)) return false;
    a = as_path(a->parent);
    b = as_path(b->parent);
    if (a == b) return true;  // one shared ancestor: the rest is one chain
  }
  // Root texts are compared too, so that two roots whose hashes collide in
  // their low 32 bits stay distinct paths.
  return !b->parent && a->hash == b->hash && str_equal(a->component, b->component);
}

void discard_path_node(PyObject* node) {
  RapidLaneObject* path = as_path(node);
  Py_CLEAR(path->parent);
  Py_CLEAR(path->component);
  Py_CLEAR(path->lowered);
  PyTypeObject* type = Py_TYPE(node);
  type->tp_free(node);
  // A derived class's objects come from the interpreter's allocator, which
  // counted a reference to their type; the pool's release drops its own.
  if (type->tp_flags & Py_TPFLAGS_HEAPTYPE) Py_DECREF(type);
}

namespace {

// Destroys a node whose last counted reference is gone, except for its
// parent; returns the reference to the parent (or nullptr at a root).
PyObject* destroy_node_but_parent(PyObject* self) {
  RapidLaneObject* path = as_path(self);
  // The dict's two references were never counted: keep the count above zero
  // while the dict lets go of them.
  Py_SET_REFCNT(self, 3);
  if (PyDict_DelItem(interned_paths, self) < 0) Py_FatalError("deletion of interned ServerPath failed");
  if (!is_module_type(Py_TYPE(self))) --derived_nodes;
  if (PyDict_GET_SIZE(interned_paths) == 0) Py_CLEAR(interned_paths);
  PyObject* parent = std::exchange(path->parent, nullptr);
  Py_CLEAR(path->component);
  Py_CLEAR(path->lowered);
  Py_TYPE(self)->tp_free(self);
  return parent;
}

}  // namespace

void rapidlane_dealloc(PyObject* self) {
  // A path may die while an exception is being raised; the removal must
  // neither see nor lose it.
  PyObject *error_type = nullptr, *error_value = nullptr, *error_traceback = nullptr;
  const bool raising = PyErr_Occurred() != nullptr;
  if (raising) PyErr_Fetch(&error_type, &error_value, &error_traceback);

  // Ancestors whose last reference was the child's go in this loop rather
  // than by recursion, so that a path of any depth dies on a small stack.
  // (Nodes of derived classes die through their own type's destructor.)
  PyObject* parent = destroy_node_but_parent(self);
  while (parent && Py_REFCNT(parent) == 1 && is_module_type(Py_TYPE(parent))) {
    parent = destroy_node_but_parent(parent);
  }
  Py_XDECREF(parent);

  if (raising) PyErr_Restore(error_type, error_value, error_traceback);
}

PyObject* interned_paths_as_set() { return PySet_New(interned_paths); }

int ready_probe_type() {
  PathProbe_Type.tp_name = "rapidlane._PathProbe";
  PathProbe_Type.tp_basicsize = sizeof(PathProbe);
  PathProbe_Type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION;
  PathProbe_Type.tp_hash = path_probe_hash;
  PathProbe_Type.tp_doc = "Lookup key of the path intern table";
  return PyType_Ready(&PathProbe_Type);
}

}  // namespace rapidlane
