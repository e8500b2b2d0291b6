#pragma once

// Steps that the C API modules' state and entry share: each module loads into
// one interpreter per process, once, keeps interned names, reads the
// optimisation level once and looks up module-level names as its body would.

#include <Python.h>

#include <cstdint>
#include <span>

namespace vantile::modules {

struct InternedName {
  PyObject** slot;
  const char* text;
};

// Interns every name whose slot is still empty (slots kept from an earlier,
// failed load are reused). -1 with an exception set.
int intern_names(std::span<const InternedName> names);

// False when the interpreter runs with -O or -OO (assertions are skipped);
// the level cannot change while the process runs. -1 with an exception set.
int read_assertions_enabled(bool* enabled);

// `name` as the module body sees it now: `module_dict` first, then the
// built-in names. New reference, or null with NameError set.
PyObject* load_module_global(PyObject* module_dict, PyObject* builtins, PyObject* name);

// The Py_mod_create step of a module that loads into one interpreter per
// process, once. The first interpreter to call it is remembered in
// *interpreter_id (-1 before); any other gets ImportError `refusal`. When the
// module already exists (`initialised`, say after it left sys.modules), it is
// returned again, so its body does not run twice. New reference, or null with
// an exception set.
PyObject* create_module_once(PyObject* module_origin, std::int64_t* interpreter_id,
                             PyObject* initialised, const char* refusal);

}  // namespace vantile::modules
