#pragma once

// The module's own failures. Each carries its message as what() returns it;
// quirr_errors.cpp registers each as an interpreter exception type.

#include <pybind11/pybind11.h>

#include <exception>
#include <string>

namespace quirr {

class MessageError : public std::exception {
 public:
  explicit MessageError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

class AdditionalRegisteredPackagesError final : public MessageError {
 public:
  AdditionalRegisteredPackagesError()
      : MessageError("Additional Vantile packages found with sparse package") {}
};

class MultipleRegisteredPackagesError final : public MessageError {
  using MessageError::MessageError;
};

class BadCommandLineArgumentError final : public MessageError {
  using MessageError::MessageError;
};

class ExplorerProcessPIDError final : public MessageError {
  using MessageError::MessageError;
};

class TokenDuplicationError final : public MessageError {
  using MessageError::MessageError;
};

class CreateProcessAsUserError final : public MessageError {
  using MessageError::MessageError;
};

// The six types, as "_quirr.<name>" subclasses of Exception, in this order;
// each one's translator turns the C++ exception into it.
void register_quirr_errors(pybind11::module_& module);

}  // namespace quirr
