#include "vantile/platform/local_time.h"

namespace vantile::platform {

std::string_view month_abbreviation(int month) noexcept {
  static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return month >= 1 && month <= 12 ? kMonths[month - 1] : std::string_view("???");
}

}  // namespace vantile::platform
