#include "installer/logging/uploader/expiry.h"

namespace vantile::logging {

bool is_expired(std::uint64_t now_ticks, std::uint64_t last_write_ticks,
                std::chrono::nanoseconds max_age) noexcept {
  if (now_ticks < last_write_ticks) return false;
  const std::uint64_t age_ticks = now_ticks - last_write_ticks;
  const std::uint64_t max_nanos = max_age.count() < 0 ? 0 : static_cast<std::uint64_t>(max_age.count());
  // age * 100ns > max  <=>  age > floor(max / 100ns), for whole ticks; this
  // way nothing is multiplied and nothing can overflow.
  return age_ticks > max_nanos / 100;
}

}  // namespace vantile::logging
