/*
 * Builds an Uploader from its config, filling in the default URL and a random multipart boundary
 * when none is given. It also compiles a family's file-name pattern, returning a bad pattern as a
 * Regex error value instead of an exception.
 */
#include "installer/logging/uploader/uploader.h"

#include "installer/logging/uploader/boundary.h"
#include "vantile/platform/secure_random.h"

#ifndef VANTILE_LOG_UPLOAD_HOST
#error "VANTILE_LOG_UPLOAD_HOST comes from the build setting log_upload_host"
#endif

namespace vantile::logging {

Uploader::Uploader(UploaderConfig config) : Uploader(std::move(config), platform::fill_secure_random) {}

// If the boundary cannot be made, the exception is kept in boundary_failure_ and boundary_ stays
// empty, so construction does not throw for it.
Uploader::Uploader(UploaderConfig config, const detail::RandomBytes& random_bytes)
    : url_(config.url ? std::move(*config.url) : default_upload_url()),
      updater_id_(std::move(config.updater_id)),
      request_timeout_(config.request_timeout),
      filename_regex_(std::move(config.filename_regex)),
      max_files_(config.max_files),
      on_result_(std::move(config.on_result)) {
  // A configured boundary is used as it is, and no random bytes are drawn.
  if (config.boundary) {
    boundary_ = std::move(*config.boundary);
    return;
  }
  try {
    boundary_ = detail::make_multipart_boundary(random_bytes);
  } catch (...) {
    boundary_failure_ = std::current_exception();
  }
}

// The host is joined to the other literals at compile time; the #error above stops a build that
// does not define it.
std::string default_upload_url() { return "https://" VANTILE_LOG_UPLOAD_HOST "/installer/log"; }

std::expected<std::regex, UploadError> compile_filename_regex(std::string_view pattern) {
  try {
    return std::regex(pattern.begin(), pattern.end());
  } catch (const std::regex_error& error) {
    return std::unexpected(upload_errors::Regex{error.what()});
  }
}

}  // namespace vantile::logging
