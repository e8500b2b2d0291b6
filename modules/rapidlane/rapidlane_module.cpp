// Module entry of `rapidlane`: the four types, their tables, the module
// functions and the objects cached for the life of the process.

#include "path_object.h"

#include <structmember.h>

#include <array>
#include <cstddef>

#include "path_constructor.h"
#include "path_interning.h"
#include "path_operations.h"
#include "path_pool.h"
#include "path_text.h"

namespace rapidlane {

// The four type objects start blank and are filled only at module init, by fill_base_type and
// make_path_type.
PyTypeObject RapidLane_Type = blank_type_object();
PyTypeObject ServerPath_Type = blank_type_object();
PyTypeObject PosixPath_Type = blank_type_object();
PyTypeObject WinPath_Type = blank_type_object();

// A statically allocated base-type object with no parent. Its component str is made in
// create_cached_objects; every other field is null or zero.
RapidLaneObject lowered_sentinel = {PyObject_HEAD_INIT(&RapidLane_Type) nullptr, nullptr, nullptr, 0, 0, 0, 0};

// Process-wide strs and callables. create_cached_objects and import_normalize fill them once, and
// nothing here releases them.
CachedObjects cached = {};

namespace {

// Method tables hold one function pointer type; the calling convention in
// the flags says which signature is really behind it.
template <class Function>
PyCFunction method(Function function) {
  // The cast through void(*)() keeps compilers from warning about an incompatible function type.
  // The METH_ flags in each table entry tell the interpreter the real signature.
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

PyObject* rapidlane_get_interned_objects(PyObject* /*module*/, PyObject* /*unused*/) {
  return interned_paths_as_set();
}

PyObject* rapidlane_get_leakcheck_objects(PyObject* /*module*/, PyObject* /*unused*/) {
  // PyTuple_Pack takes a new reference to each of the five static objects.
  return PyTuple_Pack(5, reinterpret_cast<PyObject*>(&RapidLane_Type), reinterpret_cast<PyObject*>(&ServerPath_Type),
                      reinterpret_cast<PyObject*>(&PosixPath_Type), reinterpret_cast<PyObject*>(&WinPath_Type),
                      as_object(&lowered_sentinel));
}

PyMethodDef rapidlane_functions[] = {
    {"_get_interned_objects", rapidlane_get_interned_objects, METH_NOARGS, "Set of every live path."},
    {"_get_leakcheck_objects", rapidlane_get_leakcheck_objects, METH_NOARGS, "The module's static objects."},
    {"vn_lower", rapidlane_vn_lower, METH_O, "Lower-cases a str or a path with the fixed case table."},
    {nullptr, nullptr, 0, nullptr},
};

// m_size of -1 marks a module whose state lives in these globals rather than in per-module state.
PyModuleDef rapidlane_module = {
    PyModuleDef_HEAD_INIT, "rapidlane", "Module for our custom ServerPath object", -1, rapidlane_functions,
    nullptr, nullptr, nullptr, nullptr,
};

// The base type's tables are shared by all four types through the struct copy in make_path_type.
// Only sq_length and nb_bool are filled, so len() and truth testing use the path functions.
PySequenceMethods path_as_sequence = {};
PyNumberMethods path_as_number = {};

// Entries with METH_CLASS receive the type rather than an instance as their first argument.
PyMethodDef serverpath_methods[] = {
    {"ns_rel", serverpath_ns_rel, METH_NOARGS, "(ns, relative path)"},
    {"vn_lower", path_vn_lower, METH_NOARGS, "the lower-cased path"},
    {"is_parent_of", path_is_parent_of, METH_VARARGS, "true if this path is a proper ancestor of the other"},
    {"__unicode__", path_to_unicode, METH_NOARGS, "the string form"},
    {"to_unicode", path_to_unicode, METH_NOARGS, "the string form"},
    {"join", method(path_join), METH_FASTCALL | METH_KEYWORDS, "the path with the parts as further components"},
    {"_parse_ns_rel", serverpath_parse_ns_rel, METH_VARARGS | METH_CLASS, "(ns, flags, texts) of a pair"},
    {"_parse_unicodeable", path_parse_unicodeable, METH_O | METH_CLASS, "(ns, flags, texts) of a string"},
    {"from_ns_rel", method(serverpath_from_ns_rel), METH_VARARGS | METH_KEYWORDS | METH_CLASS,
     "the path of a namespace and a relative path"},
    {"__reduce__", path_reduce, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// PosixPath and WinPath share this table. split, __conform__, _win32_parse_root and
// _join_nfc_components_mac exist only here.
PyMethodDef localpath_methods[] = {
    {"vn_lower", path_vn_lower, METH_NOARGS, "the lower-cased path"},
    {"is_parent_of", path_is_parent_of, METH_VARARGS, "true if this path is a proper ancestor of the other"},
    {"__unicode__", path_to_unicode, METH_NOARGS, "the string form"},
    {"to_unicode", path_to_unicode, METH_NOARGS, "the string form"},
    {"join", method(path_join), METH_FASTCALL | METH_KEYWORDS, "the path with the parts as further components"},
    {"_join_nfc_components_mac", method(path_join_nfc_components_mac), METH_VARARGS | METH_KEYWORDS,
     "join of the parts in canonical decomposition"},
    {"split", path_split, METH_NOARGS, "the string form split at the separator"},
    {"_parse_unicodeable", path_parse_unicodeable, METH_O | METH_CLASS, "(ns, flags, texts) of a string"},
    {"_win32_parse_root", path_win32_parse_root, METH_VARARGS | METH_CLASS, "(root end, length, flags)"},
    {"__conform__", path_conform, METH_VARARGS, "the string form"},
    {"__reduce__", path_reduce, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// The same fields on every path type; only the namespace is named apart
// ("ns" on ServerPath, "_internal_ns" on the local types).
constexpr std::array<PyMemberDef, 5> path_members(const char* ns_name) {
  // Every field is read-only. T_OBJECT reads a null pointer as None, so a root's _internal_dirname
  // is None.
  return {{
      {ns_name, T_ULONGLONG, offsetof(RapidLaneObject, ns), READONLY, nullptr},
      {"_internal_basename", T_OBJECT, offsetof(RapidLaneObject, component), READONLY, nullptr},
      {"_internal_dirname", T_OBJECT, offsetof(RapidLaneObject, parent), READONLY, nullptr},
      {"_internal_flags", T_UINT, offsetof(RapidLaneObject, flags), READONLY, nullptr},
      {nullptr, 0, 0, 0, nullptr},
  }};
}

// Built once during static initialization; their data() pointers go into the type tables, so these
// arrays must live as long as the types.
std::array<PyMemberDef, 5> serverpath_members = path_members("ns");
std::array<PyMemberDef, 5> localpath_members = path_members("_internal_ns");

// No getter has a setter, so all these attributes are read-only.
PyGetSetDef serverpath_getset[] = {
    {"is_root", path_get_is_root, nullptr, "true if this ServerPath is a namespace root", nullptr},
    {"dirname", path_get_dirname, nullptr, "parent path of current ServerPath, self if ServerPath is namespace root",
     nullptr},
    {"basename", path_get_basename, nullptr, "file name current ServerPath", nullptr},
    {"rel", serverpath_get_rel, nullptr, "relative path to namespace", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The same getters as ServerPath, but without rel.
PyGetSetDef localpath_getset[] = {
    {"is_root", path_get_is_root, nullptr, "true if this path is a root path", nullptr},
    {"dirname", path_get_dirname, nullptr, "parent path of current ServerPath, self if ServerPath is namespace root",
     nullptr},
    {"basename", path_get_basename, nullptr, "file name current ServerPath", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// This must run before make_path_type, or the copies would be blank.
void fill_base_type() {
  path_as_sequence.sq_length = path_length;
  path_as_number.nb_bool = path_bool;

  PyTypeObject& base = RapidLane_Type;
  base.tp_name = "rapidlane.RapidLane";
  base.tp_doc = "RapidLane base type";
  base.tp_basicsize = sizeof(RapidLaneObject);
  // Py_TPFLAGS_BASETYPE on the base is what lets the three path types name it as tp_base.
  base.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE;
  base.tp_dealloc = rapidlane_dealloc;
  base.tp_repr = path_repr;
  base.tp_str = path_str;
  base.tp_hash = path_hash;
  base.tp_richcompare = path_richcompare;
  base.tp_as_sequence = &path_as_sequence;
  base.tp_as_number = &path_as_number;
  base.tp_getattro = PyObject_GenericGetAttr;
  base.tp_setattro = PyObject_GenericSetAttr;
  // Every path object lives in the slab pool, so create_path_pool must succeed before any object
  // is allocated.
  base.tp_alloc = slab_pool_alloc;
  base.tp_free = slab_pool_free;
}

struct PathTypeDefinition {
  PyTypeObject* type;
  const char* name;
  const char* doc;
  bool subclassable;
  PyMethodDef* methods;
  PyMemberDef* members;
  PyGetSetDef* getset;
  newfunc constructor;
};

// Each path type starts as a copy of the base type, so that all four share
// its slots; then it gets its own name, tables and constructor.
void make_path_type(const PathTypeDefinition& definition) {
  // The assignment copies the whole struct, header included, from the still unreadied base. That
  // is why it happens before any PyType_Ready.
  PyTypeObject& type = *definition.type;
  type = RapidLane_Type;
  type.tp_name = definition.name;
  type.tp_doc = definition.doc;
  // ServerPath cannot be subclassed; PosixPath and WinPath can.
  type.tp_flags = Py_TPFLAGS_DEFAULT | (definition.subclassable ? Py_TPFLAGS_BASETYPE : 0);
  type.tp_methods = definition.methods;
  type.tp_members = definition.members;
  type.tp_getset = definition.getset;
  type.tp_new = definition.constructor;
  // Calls of the type object itself go through path_vectorcall.
  type.tp_vectorcall = path_vectorcall;
  type.tp_base = &RapidLane_Type;
}

bool ready_types() {
  // A repeated init reuses the readied types instead of refilling them.
  static bool ready = false;
  if (ready) return true;
  fill_base_type();
  make_path_type({&ServerPath_Type, "rapidlane.ServerPath", "ServerPath type", false, serverpath_methods,
                  serverpath_members.data(), serverpath_getset, serverpath_new});
  make_path_type({&PosixPath_Type, "rapidlane.PosixPath", "PosixPath type", true, localpath_methods,
                  localpath_members.data(), localpath_getset, posixpath_new});
  make_path_type({&WinPath_Type, "rapidlane.WinPath", "WinPath type", true, localpath_methods,
                  localpath_members.data(), localpath_getset, winpath_new});
  // Cleared after the copies were taken, so the base type keeps no tables or constructor of its
  // own.
  RapidLane_Type.tp_methods = nullptr;
  RapidLane_Type.tp_members = nullptr;
  RapidLane_Type.tp_getset = nullptr;
  RapidLane_Type.tp_new = nullptr;
  // The base is readied first, so each subtype finds a ready base.
  for (PyTypeObject* type : {&RapidLane_Type, &ServerPath_Type, &PosixPath_Type, &WinPath_Type}) {
    if (PyType_Ready(type) < 0) return false;
  }
  if (ready_probe_type() < 0) return false;
  ready = true;
  return true;
}

bool create_cached_objects() {
  // The slash doubles as the "already created" mark, so a second init reuses every cached object.
  if (cached.slash) return true;
  cached.slash = PyUnicode_FromString("/");
  cached.backslash = PyUnicode_FromString("\\");
  cached.empty = PyUnicode_FromString("");
  cached.lowered_name = PyUnicode_InternFromString("lowered");
  cached.ns_name = PyUnicode_InternFromString("ns");
  cached.rel_name = PyUnicode_InternFromString("rel");
  cached.vn_lower_name = PyUnicode_InternFromString("vn_lower");
  lowered_sentinel.component = PyUnicode_FromString("<LOWERED_SENTINEL>");
  // A null from any creation fails module init with its error set.
  return cached.slash && cached.backslash && cached.empty && cached.lowered_name && cached.ns_name &&
         cached.rel_name && cached.vn_lower_name && lowered_sentinel.component;
}

// A module without `_flags` is still usable, so a failure here is dropped.
void add_flags(PyObject* module) {
  // The flag values are exported to Python as the "_flags" dict.
  const struct {
    const char* name;
    std::uint32_t value;
  } kFlags[] = {
      {"RLFLAG_ROOT_HAS_SLASH", RLFLAG_ROOT_HAS_SLASH},
      {"RLFLAG_WIN32", RLFLAG_WIN32},
      {"RLFLAG_WIN32_DRIVE_LETTER", RLFLAG_WIN32_DRIVE_LETTER},
      {"RLFLAG_WIN32_UNC_PATH", RLFLAG_WIN32_UNC_PATH},
      {"RLFLAG_WIN32_NT_ESCAPED", RLFLAG_WIN32_NT_ESCAPED},
  };
  PyObject* flags = PyDict_New();
  bool ok = flags != nullptr;
  for (const auto& flag : kFlags) {
    if (!ok) break;
    PyObject* value = PyLong_FromUnsignedLong(flag.value);
    ok = value && PyDict_SetItemString(flags, flag.name, value) == 0;
    Py_XDECREF(value);
  }
  // PyModule_AddObjectRef does not steal its reference, so flags is released in every case. A
  // failure leaves the module without "_flags".
  if (!ok || PyModule_AddObjectRef(module, "_flags", flags) < 0) PyErr_Clear();
  Py_XDECREF(flags);
}

bool import_normalize() {
  if (cached.normalize) return true;
  // unicodedata.normalize and the interned "NFD" are kept for later calls in the NFD form.
  PyObject* unicodedata = PyImport_ImportModule("unicodedata");
  if (!unicodedata) return false;
  cached.normalize = PyObject_GetAttrString(unicodedata, "normalize");
  Py_DECREF(unicodedata);
  if (!cached.normalize) return false;
  cached.nfd = PyUnicode_InternFromString("NFD");
  return cached.nfd != nullptr;
}

PyObject* rapidlane_module_init() {
  // The pool comes first because tp_alloc takes from it. The types are readied before the module
  // hands them out.
  if (!create_path_pool()) return PyErr_NoMemory();
  if (!ready_types()) return nullptr;
  PyObject* module = PyModule_Create(&rapidlane_module);
  if (!module) return nullptr;
  // Each AddObjectRef takes a new reference to a static type.
  if (PyModule_AddObjectRef(module, "ServerPath", reinterpret_cast<PyObject*>(&ServerPath_Type)) < 0 ||
      PyModule_AddObjectRef(module, "PosixPath", reinterpret_cast<PyObject*>(&PosixPath_Type)) < 0 ||
      PyModule_AddObjectRef(module, "WinPath", reinterpret_cast<PyObject*>(&WinPath_Type)) < 0 || !create_cached_objects()) {
    Py_DECREF(module);
    return nullptr;
  }
  add_flags(module);
  // Unlike a missing "_flags", a missing normalize fails the import.
  if (!import_normalize()) {
    Py_DECREF(module);
    return nullptr;
  }
  return module;
}

}  // namespace
}  // namespace rapidlane

// The interpreter's entry point on import; it returns the module or nullptr with an error set.
PyMODINIT_FUNC PyInit_rapidlane(void) { return rapidlane::rapidlane_module_init(); }
