#include "error_copy.h"

#include <cstring>

namespace vantile_wirl {
namespace {

// A negative length refers to the whole NUL-terminated text, so all of it is
// kept; a missing text is kept as an empty one.
void copy_text(const char* text, int64_t len, std::string& out, int64_t& out_len) {
  if (text == nullptr) {
    out.clear();
    out_len = 0;
  } else if (len < 0) {
    out.assign(text, std::strlen(text));
    out_len = len;
  } else {
    out.assign(text, text + len);
    out_len = len;
  }
}

}  // namespace

ErrorCopy::ErrorCopy(const char* domain, int64_t domain_len, int64_t code, const char* desc,
                     int64_t desc_len)
    : code_(code) {
  copy_text(domain, domain_len, domain_, domain_len_);
  copy_text(desc, desc_len, desc_, desc_len_);
}

WirlErrorInfo ErrorCopy::view() const {
  return WirlErrorInfo{domain_.c_str(), domain_len_, code_, desc_.c_str(), desc_len_};
}

}  // namespace vantile_wirl
