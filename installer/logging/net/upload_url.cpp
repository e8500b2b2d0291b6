/*
 * Parses an upload endpoint into a lowercase scheme, a lowercase host, a port and the path with
 * query to send on the request line, or returns a short reason for refusing it. The input is first
 * trimmed of blanks and controls and cleared of inner tabs and line breaks. After that, the scheme
 * up to the first colon, a required "//", and an authority running to the first '/', '?' or '#'
 * are read in that order. The authority is refused if it holds credentials, split into host and
 * port with bracketed IPv6 literals handled apart, and the port defaults from the scheme. The
 * fragment is dropped and unsafe path bytes are percent-encoded.
 */
#include "installer/logging/net/upload_url.h"

#include <charconv>

namespace vantile::logging::net {
namespace {

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
char to_lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// Any byte from 0x00 through 0x20 counts, so the space is included.
bool is_c0_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Leading and trailing controls and blanks are dropped, and tabs and line
// breaks inside are ignored, as browsers do with pasted URLs.
std::string strip_url_whitespace(std::string_view text) {
  while (!text.empty() && is_c0_or_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_c0_or_space(text.back())) text.remove_suffix(1);
  std::string out;
  out.reserve(text.size());
  for (const char c : text)
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  return out;
}

std::uint16_t default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  // Any other scheme gets 0, which stays the port unless the URL names one.
  return 0;
}

bool is_forbidden_host_byte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte <= 0x20 || byte == 0x7f) return true;
  // Besides controls, space and DEL, these bytes would end or split an authority, so none may
  // appear in a plain host.
  constexpr std::string_view kForbidden = "#%/:<>?@[\\]^|";
  return kForbidden.find(c) != std::string_view::npos;
}

// Accepts any nonempty mix of hex digits, ':' and '.' that holds at least one ':'; "::1" passes,
// while "zz" fails on its first 'z'.
bool is_valid_ipv6_literal(std::string_view inside) {
  if (inside.empty()) return false;
  for (const char c : inside) {
    const bool hex = is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != ':' && c != '.') return false;
  }
  return inside.find(':') != std::string_view::npos;
}

// Bytes that may not stand bare on a request line are sent percent-encoded.
void append_path_byte(std::string& out, char c) {
  const auto byte = static_cast<unsigned char>(c);
  constexpr std::string_view kEncoded = " \"<>`{}";
  // Uses uppercase hex: a space becomes "%20" and the byte 0xC3 becomes "%C3"; '%' is not in the
  // list, so escapes already present pass through as they are.
  if (byte < 0x20 || byte >= 0x7f || kEncoded.find(c) != std::string_view::npos) {
    constexpr char kHex[] = "0123456789ABCDEF";
    out.push_back('%');
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0xF]);
  } else {
    out.push_back(c);
  }
}

}  // namespace

std::expected<UploadUrl, std::string> parse_upload_url(std::string_view input) {
  // text owns the cleaned copy; rest and every view taken from it below point into text.
  const std::string text = strip_url_whitespace(input);
  std::string_view rest = text;

  // scheme ":" — a scheme starts with a letter and holds letters, digits, + - .
  std::size_t colon = 0;
  // Scans up to the first colon; a bad scheme byte before it, such as the leading '/' of
  // "/installer/log" or the '1' of "1http:", is refused at once.
  while (colon < rest.size() && rest[colon] != ':') {
    const char c = rest[colon];
    const bool ok = colon == 0 ? is_ascii_alpha(c)
                               : (is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.');
    if (!ok) return std::unexpected("relative URL without a base");
    ++colon;
  }
  // colon == 0 covers empty input and input that starts with ':'; colon == size means no colon was
  // found at all.
  if (colon == 0 || colon == rest.size()) return std::unexpected("relative URL without a base");
  UploadUrl url;
  for (const char c : rest.substr(0, colon)) url.scheme.push_back(to_lower_ascii(c));
  rest.remove_prefix(colon + 1);

  if (!rest.starts_with("//")) return std::unexpected("empty host");
  rest.remove_prefix(2);

  // The delimiter stays at the front of rest, so the path keeps its '/', and a query with no path
  // keeps its '?'.
  const std::size_t authority_end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authority_end);
  rest = authority_end == std::string_view::npos ? std::string_view{} : rest.substr(authority_end);

  // Credentials in the URL would have to be sent to the server; the uploader
  // sends none, so such an endpoint is refused rather than silently changed.
  if (authority.find('@') != std::string_view::npos)
    return std::unexpected("credentials in the URL are not supported");

  std::string_view host = authority;
  std::string_view port;
  // A bracketed host is split at ']', so the colons inside the literal are never mistaken for a
  // port separator.
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos || !is_valid_ipv6_literal(authority.substr(1, close - 1)))
      return std::unexpected("invalid IPv6 address");
    host = authority.substr(0, close + 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      // Anything after ']' other than a ':' and a port is refused with the IPv6 reason.
      if (after.front() != ':') return std::unexpected("invalid IPv6 address");
      port = after.substr(1);
    }
  } else if (const std::size_t port_colon = authority.rfind(':'); port_colon != std::string_view::npos) {
    host = authority.substr(0, port_colon);
    port = authority.substr(port_colon + 1);
  }
  if (host.empty()) return std::unexpected("empty host");
  // Bracketed hosts skip the byte check, since the literal was already checked above.
  if (!host.starts_with('[')) {
    for (const char c : host)
      if (is_forbidden_host_byte(c)) return std::unexpected("invalid domain character");
  }
  for (const char c : host) url.host.push_back(to_lower_ascii(c));

  url.port = default_port(url.scheme);
  if (!port.empty()) {
    unsigned value = 0;
    // Parsing stops at the first non-digit, so "8x" leaves end short of the port's end and "-1"
    // fails outright; 99999 parses but is above 65535.
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (error != std::errc{} || end != port.data() + port.size() || value > 65535)
      return std::unexpected("invalid port number");
    url.port = static_cast<std::uint16_t>(value);
  }

  // Everything from '#' on is dropped, so "/up?x=1#frag" sends "/up?x=1".
  const std::string_view path_and_query = rest.substr(0, rest.find('#'));
  if (!path_and_query.starts_with('/')) url.path_and_query.push_back('/');
  for (const char c : path_and_query) append_path_byte(url.path_and_query, c);
  return url;
}

}  // namespace vantile::logging::net
