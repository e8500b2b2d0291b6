#pragma once

// Texts from the interpreter that go on to Windows as NUL-terminated wide
// strings. A str may hold a NUL, which would end such a string early and
// make the call act on another text (another entry, the parent folder), so
// these texts are refused with ValueError, as the interpreter's own os
// functions refuse them, before the function makes any call.

#include <pybind11/pybind11.h>

#include <string>
#include <string_view>
#include <utility>

namespace vantile::modules {

// Raises ValueError with the interpreter's own text for it.
inline void refuse_embedded_nul(std::wstring_view text) {
  if (text.find(L'\0') != std::wstring_view::npos)
    throw pybind11::value_error("embedded null character");
}

namespace detail {

inline void check_text_argument(const std::wstring& text) { refuse_embedded_nul(text); }

template <class Other>
void check_text_argument(const Other&) {}

}  // namespace detail

// The function as a module function whose every std::wstring argument is
// checked, all of them before the function runs. Bind with it the functions
// that hand their texts to Windows; texts that are only compared need no
// check.
template <class Result, class... Args>
auto refusing_embedded_nul(Result (*function)(Args...)) {
  return [function](Args... args) -> Result {
    (detail::check_text_argument(args), ...);
    return function(std::forward<Args>(args)...);
  };
}

}  // namespace vantile::modules
