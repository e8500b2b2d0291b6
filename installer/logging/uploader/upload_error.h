#pragma once

// What can go wrong in log pruning and upload, and what one file's upload
// came to. ReadDir, Url, Runtime, Header, Boundary and Aborted end a whole
// upload call; ReadFile, Transport, Timeout and HttpStatus are the outcome of
// one file; Regex is made by the caller whose file-name pattern does not
// compile. Variants keep this order; append new ones at the end.

#include <chrono>
#include <concepts>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <type_traits>
#include <variant>

#include "installer/logging/uploader/system_error.h"

namespace vantile::logging {

namespace upload_errors {

struct ReadDir {
  std::filesystem::path path;
  SystemError error;
};
struct ReadFile {
  std::filesystem::path path;
  SystemError error;
};
struct Regex {
  std::string reason;  // the pattern compiler's message
};
struct Url {
  std::string reason;  // why the URL does not parse
};
struct Runtime {
  SystemError error;
};
struct Transport {
  std::string reason;  // the HTTP client's message
};
struct Timeout {
  std::chrono::nanoseconds after;  // the configured request time-out
};
struct HttpStatus {
  std::uint16_t status;
};
struct Header {
  std::string reason;
};
// The uploader could not make its multipart boundary: the system's random
// source failed, or memory ran out.
struct Boundary {
  SystemError error;
};
// The call failed as a whole for a reason none of the above names (memory
// that ran out before any file was sent, for example).
struct Aborted {
  SystemError error;
};

}  // namespace upload_errors

class UploadError {
 public:
  using Variant = std::variant<upload_errors::ReadDir, upload_errors::ReadFile, upload_errors::Regex,
                               upload_errors::Url, upload_errors::Runtime, upload_errors::Transport,
                               upload_errors::Timeout, upload_errors::HttpStatus, upload_errors::Header,
                               upload_errors::Boundary, upload_errors::Aborted>;

  template <class Kind>
    requires(!std::same_as<std::remove_cvref_t<Kind>, UploadError> && std::constructible_from<Variant, Kind &&>)
  UploadError(Kind&& kind) : value_(std::forward<Kind>(kind)) {}  // NOLINT: implicit by design

  const Variant& value() const noexcept { return value_; }
  template <class Kind>
  const Kind* get_if() const noexcept {
    return std::get_if<Kind>(&value_);
  }

  std::string display_text() const;

 private:
  Variant value_;
};

// One file's upload: the HTTP status (200 to 299) on success, or why not.
using UploadOutcome = std::expected<std::uint16_t, UploadError>;

}  // namespace vantile::logging
