#pragma once

// An owned copy of a WirlErrorInfo that hands the texts on NUL-terminated
// and with their lengths as given, so the receiver applies the length rule
// (a negative length counts back from the terminator) to the same bytes.

#include <cstdint>
#include <string>

#include "vantile_wirl.h"

namespace vantile_wirl {

class ErrorCopy {
 public:
  ErrorCopy() = default;
  ErrorCopy(const char* domain, int64_t domain_len, int64_t code, const char* desc,
            int64_t desc_len);
  explicit ErrorCopy(const WirlErrorInfo& info)
      : ErrorCopy(info.domain, info.domain_len, info.code, info.desc, info.desc_len) {}

  // Valid while this copy lives.
  WirlErrorInfo view() const;

 private:
  std::string domain_;
  int64_t domain_len_ = 0;
  int64_t code_ = 0;
  std::string desc_;
  int64_t desc_len_ = 0;
};

}  // namespace vantile_wirl
