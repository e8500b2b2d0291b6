/*
 * Maps each of the module's six C++ exception types to its own interpreter exception type on this
 * module. Each translation stays local to this module, and what() becomes the raised exception's
 * message.
 */
#include "modules/quirr/quirr_errors.h"

namespace quirr {

void register_quirr_errors(pybind11::module_& module) {
  namespace py = pybind11;
  py::register_local_exception<AdditionalRegisteredPackagesError>(module, "additional_registered_packages_error");
  py::register_local_exception<MultipleRegisteredPackagesError>(module, "multiple_registered_packages_error");
  py::register_local_exception<BadCommandLineArgumentError>(module, "bad_command_line_argument_error");
  py::register_local_exception<ExplorerProcessPIDError>(module, "explorer_process_pid_error");
  py::register_local_exception<TokenDuplicationError>(module, "token_duplication_error");
  py::register_local_exception<CreateProcessAsUserError>(module, "create_process_as_user_error");
}

}  // namespace quirr
