#pragma once

// The module body's from-imports of the client's names.

#include <Python.h>

namespace corvane {

// `from <package> import <name>` as the interpreter runs it: a missing name is
// an ImportError (naming the package and its file), not an AttributeError,
// and a submodule of that name in sys.modules counts; anything the import
// itself raises passes unchanged. The value is bound in `module`'s
// namespace. -1 with an exception set.
int import_from(PyObject* module, const char* package, const char* name);

}  // namespace corvane
