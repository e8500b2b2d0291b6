/*
 * Builds the multipart/form-data body of a log upload from one fixed list of 19 pieces, some
 * constant and some views of the arguments. multipart_body_size adds up the piece lengths;
 * build_multipart_body reserves that sum and then appends the same pieces in order, so the
 * predicted size and the real body come from the same layout. The constant pieces add up to 171
 * bytes and the boundary appears three times, so the length is three boundary lengths plus the
 * three texts plus 171.
 */
#include "installer/logging/net/multipart.h"

#include <array>

namespace vantile::logging::net {
namespace {

constexpr std::string_view kCrlf = "\r\n";
constexpr std::string_view kDashes = "--";
// Ends with the blank line that separates a part's headers from its value, so updater_id follows
// directly.
constexpr std::string_view kUpdaterIdDisposition =
    "Content-Disposition: form-data; name=\"updater_id\"\r\n\r\n";
constexpr std::string_view kFileDispositionStart =
    "Content-Disposition: form-data; name=\"file\"; filename=\"";
constexpr std::string_view kFileDispositionEnd = "\"\r\n";
constexpr std::string_view kFileContentType = "Content-Type: application/octet-stream\r\n\r\n";

// The body as a list of pieces; size and bytes both come from this one list,
// so they cannot drift apart.
std::array<std::string_view, 19> body_pieces(std::string_view updater_id,
                                              std::string_view file_name,
                                              std::string_view content,
                                              std::string_view boundary) noexcept {
  // The returned views point into the arguments, so the array must be used while those strings
  // still live, as both callers do within a single expression.
  return {
      kDashes, boundary, kCrlf,                                    // opening delimiter
      kUpdaterIdDisposition, updater_id, kCrlf,                    // updater_id field
      kDashes, boundary, kCrlf,                                    // delimiter
      kFileDispositionStart, file_name, kFileDispositionEnd,       // file field header
      kFileContentType, content, kCrlf,                            // file content
      kDashes, boundary, kDashes, kCrlf,                           // closing delimiter
  };
}

}  // namespace

std::size_t multipart_body_size(std::string_view updater_id, std::string_view file_name,
                                std::string_view content, std::string_view boundary) noexcept {
  std::size_t size = 0;
  for (std::string_view piece : body_pieces(updater_id, file_name, content, boundary))
    size += piece.size();
  return size;
}

std::string build_multipart_body(std::string_view updater_id, std::string_view file_name,
                                 std::string_view content, std::string_view boundary) {
  std::string body;
  // Reserving the exact size first lets the appends below fill the string without growing it
  // again.
  body.reserve(multipart_body_size(updater_id, file_name, content, boundary));
  for (std::string_view piece : body_pieces(updater_id, file_name, content, boundary))
    body.append(piece);
  return body;
}

}  // namespace vantile::logging::net
