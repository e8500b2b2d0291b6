#include "installer/logging/uploader/uploader.h"

#include "installer/logging/uploader/boundary.h"

#ifndef VANTILE_LOG_UPLOAD_HOST
#error "VANTILE_LOG_UPLOAD_HOST comes from the build setting log_upload_host"
#endif

namespace vantile::logging {

Uploader::Uploader(UploaderConfig config)
    : url_(config.url ? std::move(*config.url) : default_upload_url()),
      updater_id_(std::move(config.updater_id)),
      boundary_(config.boundary ? std::move(*config.boundary) : make_multipart_boundary()),
      request_timeout_(config.request_timeout),
      filename_regex_(std::move(config.filename_regex)),
      max_files_(config.max_files),
      on_result_(std::move(config.on_result)) {}

std::string default_upload_url() { return "https://" VANTILE_LOG_UPLOAD_HOST "/installer/log"; }

std::expected<std::regex, UploadError> compile_filename_regex(std::string_view pattern) {
  try {
    return std::regex(pattern.begin(), pattern.end());
  } catch (const std::regex_error& error) {
    return std::unexpected(upload_errors::Regex{error.what()});
  }
}

}  // namespace vantile::logging
