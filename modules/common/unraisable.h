#pragma once

// Reporting an exception that no caller can receive (one raised in a
// callback that an outside library made) through sys.unraisablehook.

#include <Python.h>

namespace vantile::modules {

// Reports the pending exception through sys.unraisablehook with `where` (a
// str such as "wirl._unary_done") as the object, and clears it.
void write_unraisable(const char* where);

// Shows the pending exception with its traceback on standard error first,
// then reports it as write_unraisable does. Unlike PyErr_Print this never
// ends the process on SystemExit.
void display_and_write_unraisable(const char* where);

}  // namespace vantile::modules
