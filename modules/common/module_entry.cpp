/*
 * Runs the steps shared by every PyInit: it checks the version, creates the module, runs init and
 * turns any failure in init into ImportError.
 */
#include "modules/common/module_entry.h"

#include <string>
#include <string_view>

namespace vantile::modules {

namespace {

// Made from the compile-time major and minor numbers only, such as "3.11", with no patch part.
constexpr std::string_view kCompiledVersion = PYBIND11_TOSTRING(PY_MAJOR_VERSION) "." PYBIND11_TOSTRING(PY_MINOR_VERSION);

bool is_compatible_version(std::string_view runtime) {
  // For "3.11", "3.11.4 (...)" passes because a dot follows the prefix, "3.12.0" fails the prefix
  // test, and "3.110" fails on its fourth digit.
  if (!runtime.starts_with(kCompiledVersion)) return false;
  // "3.110" is not a 3.11 interpreter.
  return runtime.size() == kCompiledVersion.size() ||
         !(runtime[kCompiledVersion.size()] >= '0' && runtime[kCompiledVersion.size()] <= '9');
}

}  // namespace

PyObject* run_module_entry(PyModuleDef& definition, const char* name, ModuleInit init,
                           const char* runtime_version) {
  if (!is_compatible_version(runtime_version)) {
    PyErr_Format(PyExc_ImportError,
                 "Python version mismatch: module was compiled for Python %s, but the "
                 "interpreter version is incompatible: %s.",
                 std::string(kCompiledVersion).c_str(), runtime_version);
    return nullptr;
  }
  pybind11::detail::get_internals();
  // The definition is written into storage the caller owns because the module keeps a pointer to
  // it, so it must live as long as the module.
  definition = PyModuleDef{PyModuleDef_HEAD_INIT, name, nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr};
  PyObject* created = PyModule_Create(&definition);
  if (!created) return nullptr;
  // The module object now owns the new reference, so an exception thrown by init drops it while
  // the stack unwinds.
  auto module = pybind11::reinterpret_steal<pybind11::module_>(created);
  try {
    init(module);
    // release hands the reference to the importer, so the module object no longer drops it.
    return module.release().ptr();
  } catch (pybind11::error_already_set& error) {
    pybind11::raise_from(error, PyExc_ImportError, "initialization failed");
  } catch (const std::exception& error) {
    PyErr_SetString(PyExc_ImportError, error.what());
  }
  return nullptr;
}

}  // namespace vantile::modules
