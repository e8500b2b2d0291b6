#include "update_proxy/standard_output_win.h"

#include <streambuf>
#include <string>

#include "vantile/platform/standard_stream.h"
#include "vantile/win/wide_string.h"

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
  // Pipes and files get UTF-8 with CRLF line ends; a console shows the text
  // as UTF-16 whatever its code page. A broken pipe ends the output; the
  // exit code still tells the outcome.
  void write_pending() const {
    std::wstring text;
    text.reserve(pending_.size());
    for (const wchar_t c : pending_) {
      if (c == L'\n') text += L'\r';
      text += c;
    }
    platform::write_standard_stream(platform::StandardStream::output, win::to_utf8_lossy(text));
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
