#pragma once

// Multipart boundaries: "--MultipartBoundary--", 42 random letters and
// digits, "--" (65 characters). Random, so no log content can contain the
// boundary by accident or by design.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace vantile::logging {

inline constexpr std::size_t kMultipartBoundaryLength = 65;

std::string make_multipart_boundary();

// `count` characters, each drawn independently and uniformly from a-z, A-Z
// and 0-9, using the system's cryptographically strong generator.
std::string random_alphanumeric(std::size_t count);

namespace detail {
// random_alphanumeric with the byte source as a parameter.
using RandomBytes = std::function<void(std::span<std::uint8_t>)>;
std::string random_alphanumeric(std::size_t count, const RandomBytes& fill);
std::string make_multipart_boundary(const RandomBytes& fill);
}  // namespace detail

}  // namespace vantile::logging
