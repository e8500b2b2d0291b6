/*
 * Turns an UploadError into one line of text by visiting its variant with DisplayText, which has
 * one overload for each alternative. Nested SystemError texts, paths and durations are rendered by
 * their own helpers.
 */
#include "installer/logging/uploader/upload_error.h"

#include <fmt/format.h>

#include "installer/logging/uploader/duration_text.h"
#include "installer/logging/uploader/path_text.h"

namespace vantile::logging {
namespace {

// There must be an overload for every alternative in UploadError::Variant, or the std::visit call
// below does not compile.
struct DisplayText {
  std::string operator()(const upload_errors::ReadDir& e) const {
    return fmt::format("failed to read directory {}: {}", path_text(e.path), e.error.display_text());
  }
  std::string operator()(const upload_errors::ReadFile& e) const {
    return fmt::format("failed to read log file {}: {}", path_text(e.path), e.error.display_text());
  }
  std::string operator()(const upload_errors::Regex& e) const {
    return fmt::format("invalid filename regex: {}", e.reason);
  }
  std::string operator()(const upload_errors::Url& e) const {
    return fmt::format("invalid upload url: {}", e.reason);
  }
  std::string operator()(const upload_errors::Runtime& e) const {
    return fmt::format("failed to build async runtime: {}", e.error.display_text());
  }
  std::string operator()(const upload_errors::Transport& e) const {
    return fmt::format("http transport error: {}", e.reason);
  }
  std::string operator()(const upload_errors::Timeout& e) const {
    // This reports the configured timeout stored in the error, not a measured time.
    return fmt::format("upload request timed out after {}", short_duration_text(e.after));
  }
  std::string operator()(const upload_errors::HttpStatus& e) const {
    // Only the number is shown, so HttpStatus{503} reads "http status 503".
    return fmt::format("http status {}", e.status);
  }
  std::string operator()(const upload_errors::Header& e) const {
    return fmt::format("invalid header value: {}", e.reason);
  }
  std::string operator()(const upload_errors::Boundary& e) const {
    return fmt::format("failed to make multipart boundary: {}", e.error.display_text());
  }
  std::string operator()(const upload_errors::Aborted& e) const {
    return fmt::format("upload aborted: {}", e.error.display_text());
  }
};

}  // namespace

// std::visit calls the overload that matches the active alternative. A Regex error with reason R,
// for example, gives "invalid filename regex: R".
std::string UploadError::display_text() const { return std::visit(DisplayText{}, value_); }

}  // namespace vantile::logging
