/*
 * Module functions that take a single account_id argument and, once it parses, raise
 * NotImplementedError; make_create_sync_engine_client_from_factory and
 * make_teardown_sync_engine_from_factory build the module's function objects from the two
 * PyMethodDef records below.
 */
#include "unavailable_factory.h"

#include "arguments.h"
#include "class_methods.h"

namespace wirl {
namespace {

PyObject* refuse(const char* function, PyObject* args, PyObject* kwargs) {
  // The argument is checked first, so a bad call gets the usual argument error and only a
  // well-formed call reaches NotImplementedError; either way the result is null.
  if (single_argument(function, "account_id", args, kwargs) == nullptr) return nullptr;
  PyErr_Format(PyExc_NotImplementedError,
               "%s() is not available on this platform (the transport library's factory "
               "interface is currently available on macOS only)",
               function);
  return nullptr;
}

PyObject* create_sync_engine_client_from_factory(PyObject*, PyObject* args, PyObject* kwargs) {
  return refuse("create_sync_engine_client_from_factory", args, kwargs);
}

PyObject* teardown_sync_engine_from_factory(PyObject*, PyObject* args, PyObject* kwargs) {
  return refuse("teardown_sync_engine_from_factory", args, kwargs);
}

// Kept at namespace scope so the address handed to make_module_function stays valid for the whole
// process.
PyMethodDef create_def = {
    "create_sync_engine_client_from_factory", as_method(create_sync_engine_client_from_factory),
    METH_VARARGS | METH_KEYWORDS,
    "Not available on this platform.\n\n"
    "The transport library's factory interface cannot yet be linked into the transport "
    "library on Windows; calling this raises NotImplementedError."};

PyMethodDef teardown_def = {
    "teardown_sync_engine_from_factory", as_method(teardown_sync_engine_from_factory),
    METH_VARARGS | METH_KEYWORDS,
    "Not available on this platform; see create_sync_engine_client_from_factory for the "
    "reason."};

}  // namespace

PyObject* make_create_sync_engine_client_from_factory(PyObject* module) {
  return make_module_function(module, &create_def);
}

PyObject* make_teardown_sync_engine_from_factory(PyObject* module) {
  return make_module_function(module, &teardown_def);
}

}  // namespace wirl
