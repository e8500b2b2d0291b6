// How arguments read in the call journal (the rules are in culmo_core.h), so
// that a test can write the line it expects from the values it passed.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantile_core::bound {

std::string render_pointer(const void* pointer);
std::string render_text(const char* text);
std::string render_bytes(const unsigned char* data, std::uintptr_t length);
std::string render_boolean(bool value);
std::string render_real(double value);
std::string render_texts(std::uintptr_t count, const char* const* texts);
std::string render_tags(std::uintptr_t count, const char* const* names,
                        const char* const* values);

template <std::integral Integer>
std::string render_integer(Integer value) {
  return std::to_string(value);
}

// A record: "{name=value, ...}" in the order the fields are added.
class Fields {
 public:
  Fields& add(std::string_view name, std::string_view rendered);
  std::string str() const { return text_ + "}"; }

 private:
  std::string text_ = "{";
};

}  // namespace vantile_core::bound
