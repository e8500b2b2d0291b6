#pragma once

// The failures of one install, and of the two checks the entry routine makes
// before it. Each variant keeps what its display text shows; paths are kept
// as plain text. Variants keep this order; append new ones at the end.

#include <cstdint>
#include <string>
#include <variant>

#include "installer/installer/args_error.h"

namespace vantile::installer {

struct InstallRunError {
  struct InvalidArguments {
    ArgsError error;
  };
  // context is one of the fixed texts ("failed to run unzipper", ...);
  // error the system error's display text.
  struct Io {
    std::string context;
    std::string error;
  };
  struct MutexAcquire {
    std::string text;  // the NamedMutexError's display text
  };
  struct InvalidContext {
    std::string text;
  };
  struct InsufficientDiskSpace {
    std::uint64_t available = 0;
    std::uint64_t required = 0;
    std::string path;  // the base folder
  };
  struct InstallerRunning {
    bool omaha4 = false;
  };
  struct ExtractionFailed {
    std::uint32_t status = 0;
    std::string unzipper;
  };
  struct ClientInstallFailed {
    std::uint32_t status = 0;
    std::string installer;
  };

  std::variant<InvalidArguments, Io, MutexAcquire, InvalidContext, InsufficientDiskSpace,
               InstallerRunning, ExtractionFailed, ClientInstallFailed>
      variant;

  std::string display_text() const;

  template <class Kind>
  const Kind* get_if() const noexcept {
    return std::get_if<Kind>(&variant);
  }
};

// A child's exit status: "exit code: N", or "0x" and lower-case hex when the
// highest bit is set (an NTSTATUS or HRESULT rather than a count).
std::string exit_status_text(std::uint32_t status);

}  // namespace vantile::installer
