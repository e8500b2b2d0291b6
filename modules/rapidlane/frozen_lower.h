#pragma once

#include "path_object.h"

namespace rapidlane {

// Returns a new reference: `text` lower-cased one code point at a time by
// the module's fixed case table, so the result has the same length. Fails
// for None (ValueError) and for anything that is not a str (TypeError).
PyObject* frozen_lower_str(PyObject* text);

}  // namespace rapidlane
