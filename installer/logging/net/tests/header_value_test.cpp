/*
 * Tries each of the 256 byte values as the last byte of a content-type value, expecting only 0 to
 * 8, 10 to 31 and 127 to be refused, and expects the empty value to be accepted.
 */
#include "installer/logging/net/header_value.h"

#include <gtest/gtest.h>

#include <string>

namespace vantile::logging::net {
namespace {

TEST(HeaderValue, RefusesControlBytesButTab) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const std::string value = "multipart/form-data; boundary=a" + std::string(1, static_cast<char>(byte));
    const bool refused = (byte <= 8) || (byte >= 10 && byte <= 31) || byte == 127;
    EXPECT_EQ(is_valid_header_value(value), !refused);
  }
}

TEST(HeaderValue, AcceptsTheEmptyValue) { EXPECT_TRUE(is_valid_header_value("")); }

}  // namespace
}  // namespace vantile::logging::net
