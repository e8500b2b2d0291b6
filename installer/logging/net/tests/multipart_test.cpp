/*
 * Checks the exact multipart body layout against a hand-written expectation, the size formula of
 * three boundaries plus the parts plus 171 across empty, binary and UTF-8 inputs, that the body is
 * built at exactly its computed size, and that texts are inserted without quoting.
 */
#include "installer/logging/net/multipart.h"

#include <gtest/gtest.h>

#include <string>

namespace vantile::logging::net {
namespace {

// This boundary is 65 bytes long and begins and ends with two hyphens, which produces the
// four-hyphen runs checked below.
constexpr std::string_view kBoundary =
    "--MultipartBoundary--0123456789abcdefghijklmnopqrstuvwxyzABCDEF--";

TEST(MultipartBody, LaysOutTheEightRowsExactly) {
  ASSERT_EQ(kBoundary.size(), 65u);
  const std::string expected = std::string("--") + std::string(kBoundary) + "\r\n" +
                               "Content-Disposition: form-data; name=\"updater_id\"\r\n\r\n" +
                               "12345\r\n" +
                               "--" + std::string(kBoundary) + "\r\n" +
                               "Content-Disposition: form-data; name=\"file\"; filename=\"a.log\"\r\n" +
                               "Content-Type: application/octet-stream\r\n\r\n" +
                               "abc\r\n" +
                               "--" + std::string(kBoundary) + "--\r\n";

  const std::string body = build_multipart_body("12345", "a.log", "abc", kBoundary);

  EXPECT_EQ(body, expected);
  // 379 is three 65-byte boundaries (195), plus the 13 bytes of "12345", "a.log" and "abc", plus
  // the fixed 171.
  EXPECT_EQ(body.size(), 379u);
  // Delimiter lines of a default boundary begin with four hyphens, and the
  // closing line ends with four before its line break.
  EXPECT_TRUE(body.starts_with("----MultipartBoundary--"));
  EXPECT_TRUE(body.ends_with("EF----\r\n"));
}

TEST(MultipartBody, IsAllocatedOnceAtItsExactSize) {
  const std::string content(100000, 'x');
  const std::string body = build_multipart_body("id", "big.log", content, kBoundary);
  EXPECT_EQ(body.size(), multipart_body_size("id", "big.log", content, kBoundary));
  // Equal size and capacity show that the one reserve was enough and no growth step left spare
  // room.
  EXPECT_EQ(body.capacity(), body.size());
}

TEST(MultipartBody, SizeIsThreeBoundariesPlusPartsPlus171) {
  const struct {
    std::string_view updater_id, name, content, boundary;
  } kCases[] = {
      {"12345", "a.log", "abc", kBoundary},
      {"", "", "", ""},                                   // every part empty
      {"unknown", "1-3fa2-6760c9b1", std::string_view("\0\r\n--", 5), "b"},  // binary content
      {"id", "\xc3\xa9t\xc3\xa9.log", "x", "xyz"},        // UTF-8 name, counted in bytes
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string body = build_multipart_body(c.updater_id, c.name, c.content, c.boundary);
    const std::size_t formula = 3 * c.boundary.size() + c.updater_id.size() + c.name.size() +
                                c.content.size() + 171;
    EXPECT_EQ(body.size(), formula);
    EXPECT_EQ(multipart_body_size(c.updater_id, c.name, c.content, c.boundary), formula);
  }
}

TEST(MultipartBody, EmptyFileLeavesOnlyTheLineBreakInItsRow) {
  const std::string body = build_multipart_body("1", "empty.log", "", "B");
  // With empty content, the blank line after Content-Type is followed directly by the content's CR
  // LF and then the closing delimiter.
  EXPECT_NE(body.find("application/octet-stream\r\n\r\n\r\n--B--\r\n"), std::string::npos);
}

TEST(MultipartBody, InsertsTextsWithoutQuotingOrEscaping) {
  // A double quote in the id or name and a backslash in the name appear as they are, with no
  // escaping.
  const std::string body = build_multipart_body("a\"b", "q\"uote\\d.log", "", "B");
  EXPECT_NE(body.find("\r\na\"b\r\n"), std::string::npos);
  EXPECT_NE(body.find("filename=\"q\"uote\\d.log\"\r\n"), std::string::npos);
}

}  // namespace
}  // namespace vantile::logging::net
