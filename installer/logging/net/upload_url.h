#pragma once

// The upload endpoint, split into what an HTTP client connects to and what it
// puts on the request line. Absolute URLs with an authority only
// ("scheme://host[:port][/path][?query][#fragment]").

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace vantile::logging::net {

struct UploadUrl {
  std::string scheme;          // lower case, for example "https"
  std::string host;            // lower-case ASCII letters; an IPv6 literal keeps its brackets
  std::uint16_t port = 0;      // the scheme's default when the URL names none
  std::string path_and_query;  // "/" at least; never a fragment; unsafe bytes percent-encoded

  bool operator==(const UploadUrl&) const = default;
};

// Parses an absolute URL. On failure returns the reason ("relative URL without
// a base", "empty host", "invalid port number", ...).
std::expected<UploadUrl, std::string> parse_upload_url(std::string_view text);

}  // namespace vantile::logging::net
