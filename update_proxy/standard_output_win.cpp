#include "update_proxy/standard_output_win.h"

#include <windows.h>

#include <streambuf>
#include <string>

namespace vantile::update_proxy {
namespace {

// Collects wide text and writes it on sync(). Holding the text until a flush
// keeps a surrogate pair from being cut in two by a buffer boundary.
class StandardOutputBuffer : public std::wstreambuf {
 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) pending_ += traits_type::to_char_type(c);
    return traits_type::not_eof(c);
  }

  std::streamsize xsputn(const char_type* text, std::streamsize count) override {
    pending_.append(text, static_cast<std::size_t>(count));
    return count;
  }

  int sync() override {
    write_pending();
    pending_.clear();
    return 0;
  }

 private:
  void write_pending() const {
    const HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || pending_.empty()) return;

    std::wstring text;
    text.reserve(pending_.size());
    for (const wchar_t c : pending_) {
      if (c == L'\n') text += L'\r';
      text += c;
    }
    // A console shows UTF-16 as it is, whatever its code page.
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode)) {
      DWORD written = 0;
      ::WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
      return;
    }
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                          nullptr, nullptr);

    // A broken pipe ends the output; the exit code still tells the outcome.
    std::string_view rest = bytes;
    while (!rest.empty()) {
      DWORD written = 0;
      if (!::WriteFile(handle, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr) ||
          written == 0)
        return;
      rest.remove_prefix(written);
    }
  }

  std::wstring pending_;
};

}  // namespace

std::wostream& standard_output() {
  static StandardOutputBuffer buffer;
  static std::wostream stream(&buffer);
  return stream;
}

}  // namespace vantile::update_proxy
