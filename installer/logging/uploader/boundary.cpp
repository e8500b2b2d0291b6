#include "installer/logging/uploader/boundary.h"

#include <array>
#include <string_view>

#include "vantile/platform/secure_random.h"

namespace vantile::logging {
namespace {

constexpr std::string_view kAlphanumeric =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Bytes from this value up are dropped: 248 is the largest multiple of 62
// that fits in a byte, so every character keeps exactly the same chance.
constexpr unsigned kAcceptedBelow = 256 - 256 % kAlphanumeric.size();

}  // namespace

std::string detail::random_alphanumeric(std::size_t count, const RandomBytes& fill) {
  std::string out;
  out.reserve(count);
  std::array<std::uint8_t, 64> bytes{};
  while (out.size() < count) {
    fill(bytes);
    for (const std::uint8_t byte : bytes) {
      if (out.size() == count) break;
      if (byte < kAcceptedBelow) out.push_back(kAlphanumeric[byte % kAlphanumeric.size()]);
    }
  }
  return out;
}

std::string random_alphanumeric(std::size_t count) {
  return detail::random_alphanumeric(count, platform::fill_secure_random);
}

std::string detail::make_multipart_boundary(const RandomBytes& fill) {
  return "--MultipartBoundary--" + detail::random_alphanumeric(42, fill) + "--";
}

std::string make_multipart_boundary() { return detail::make_multipart_boundary(platform::fill_secure_random); }

}  // namespace vantile::logging
