#include "fp_dfc.h"

#include <cstdint>

#include "arguments.h"
#include "library_buffer.h"
#include "modules/common/class_methods.h"
#include "modules/common/py_ref.h"
#include "vantile_core/engine.h"

namespace corvane {
namespace {

using vantile::modules::PyRef;

PyObject* fp_dfc_poll(PyObject*, PyObject* args, PyObject* kwargs) {
  const char* keywords[] = {"args", nullptr};
  PyObject* request;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O:poll_fp_dfc", const_cast<char**>(keywords),
                                   &request)) {
    return nullptr;
  }
  PyRef buf(serialize_exactly_bytes(request));
  if (!buf) return nullptr;
  const auto* data = reinterpret_cast<const std::uint8_t*>(PyBytes_AS_STRING(buf.get()));
  const auto length = static_cast<std::uint64_t>(PyBytes_GET_SIZE(buf.get()));
  // Given back even when the library left no response.
  LibraryBuffer response(free_dfc_response, true);
  Py_BEGIN_ALLOW_THREADS
  // A failure is not the binding's to report: the caller sees what response
  // the library left.
  (void)poll_fp_dfc(data, length, &response.data, &response.length, &response.capacity);
  Py_END_ALLOW_THREADS
  return response.to_bytes();
}

PyMethodDef fp_dfc_methods[] = {
    {"poll_fp_dfc", vantile::modules::as_method(fp_dfc_poll), METH_VARARGS | METH_KEYWORDS | METH_STATIC,
     "Passes one serialized file-provider request to the core library and returns the "
     "serialized response."},
    {nullptr, nullptr, 0, nullptr},
};

// No Py_tp_new: the type inherits object's, so FpDfc() takes no arguments and
// every pickle protocol can rebuild an instance.
PyType_Slot fp_dfc_slots[] = {
    {0, nullptr},
};

PyType_Spec fp_dfc_type_definition = {
    "corvane_python.FpDfc",
    sizeof(PyObject),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE,
    fp_dfc_slots,
};

}  // namespace

PyObject* make_fp_dfc_type(PyObject* module) {
  return PyType_FromModuleAndSpec(module, &fp_dfc_type_definition, nullptr);
}

int add_fp_dfc_methods(PyObject* type) {
  return vantile::modules::add_class_methods(type, fp_dfc_methods);
}

}  // namespace corvane
