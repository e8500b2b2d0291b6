/*
 * Builds library handler bindings that each own one reference to their Python context.
 */
#include "callback_gil.h"

namespace wirl {

WirlHandlerBinding binding_for(PyObject* context) {
  WirlHandlerBinding binding{};
  binding.context = Py_NewRef(context);
  binding.release = decref_with_gil;
  return binding;
}

}  // namespace wirl
