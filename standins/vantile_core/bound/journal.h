// The call journal: one line per call, "name(arg, arg, ...)", that tests read
// to see every argument as the library received it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bound/render.h"

namespace vantile_core::bound {

class CallLine {
 public:
  explicit CallLine(std::string_view function) : text_(function) { text_ += '('; }

  CallLine& pointer(const void* value) { return item(render_pointer(value)); }
  template <typename Result, typename... Parameters>
  CallLine& function(Result (*value)(Parameters...)) {
    return item(render_pointer(reinterpret_cast<const void*>(value)));
  }
  CallLine& text(const char* value) { return item(render_text(value)); }
  CallLine& bytes(const unsigned char* data, std::uintptr_t length) {
    return item(render_bytes(data, length));
  }
  CallLine& boolean(bool value) { return item(render_boolean(value)); }
  template <std::integral Integer>
  CallLine& integer(Integer value) {
    return item(render_integer(value));
  }
  CallLine& real(double value) { return item(render_real(value)); }
  // An in-out integer: the value it holds on entry.
  CallLine& in_out(const unsigned int* value);
  CallLine& out(const void* value) { return item(value == nullptr ? "NULL" : "&"); }
  CallLine& tags(std::uintptr_t count, const char* const* names, const char* const* values) {
    return item(render_tags(count, names, values));
  }
  CallLine& item(std::string_view rendered);

  // Appends the finished line to the journal.
  void write();

 private:
  std::string text_;
  bool first_ = true;
};

void clear_journal();

}  // namespace vantile_core::bound
