/*
 * Drives parse_upload_url with tables of inputs. Accepted URLs must match the expected scheme,
 * host, port and path with query field for field, covering default ports, case folding, a dropped
 * fragment, IPv6 literals, stripped blanks and percent-encoding. Refused URLs must give exactly
 * the listed reason text.
 */
#include "installer/logging/net/upload_url.h"

#include <gtest/gtest.h>

namespace vantile::logging::net {
namespace {

TEST(UploadUrl, SplitsWhatTheClientNeeds) {
  const struct {
    std::string_view in;
    // The expected value lists scheme, host, port and path with query in that order.
    UploadUrl out;
  } kCases[] = {
      {"https://logs.example.com/installer/log", {"https", "logs.example.com", 443, "/installer/log"}},
      {"http://127.0.0.1:8080/up?x=1#frag", {"http", "127.0.0.1", 8080, "/up?x=1"}},  // fragment dropped
      {"HTTPS://Logs.Example.COM", {"https", "logs.example.com", 443, "/"}},      // case folded, root path
      {"http://h?q", {"http", "h", 80, "/?q"}},                                     // query without path
      {"http://h:/p", {"http", "h", 80, "/p"}},                                     // empty port: default
      {"http://[::1]:9/p", {"http", "[::1]", 9, "/p"}},                             // IPv6 literal
      {"  https://h/a\tb\n ", {"https", "h", 443, "/ab"}},                          // pasted blanks ignored
      {"https://h/a b\"<>", {"https", "h", 443, "/a%20b%22%3C%3E"}},                // unsafe bytes encoded
      {"https://h/\xc3\xa9", {"https", "h", 443, "/%C3%A9"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.in);
    const auto url = parse_upload_url(c.in);
    // On an unexpected refusal the reason text is printed with the failure.
    ASSERT_TRUE(url.has_value()) << url.error();
    EXPECT_EQ(*url, c.out);
  }
}

TEST(UploadUrl, GivesTheReasonItRefusesAUrl) {
  const struct {
    std::string_view in;
    std::string_view reason;
  } kCases[] = {
      {"", "relative URL without a base"},
      {"/installer/log", "relative URL without a base"},
      {"1http://h/", "relative URL without a base"},
      {"https:/h/", "empty host"},
      {"https:///p", "empty host"},
      {"https://:80/", "empty host"},
      {"https://h:99999/", "invalid port number"},
      {"https://h:8x/", "invalid port number"},
      {"https://h:-1/", "invalid port number"},
      {"https://exa mple.com/", "invalid domain character"},
      {"https://[::1/", "invalid IPv6 address"},
      {"https://[zz]/", "invalid IPv6 address"},
      {"https://user:secret@h/", "credentials in the URL are not supported"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.in);
    const auto url = parse_upload_url(c.in);
    ASSERT_FALSE(url.has_value());
    EXPECT_EQ(url.error(), c.reason);
  }
}

}  // namespace
}  // namespace vantile::logging::net
