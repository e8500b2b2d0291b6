#include "installer/logging/uploader/duration_text.h"

#include <gtest/gtest.h>

namespace vantile::logging {
namespace {

using namespace std::chrono_literals;

TEST(ShortDurationText, PicksTheLargestUnitBelowTheDuration) {
  const struct {
    std::chrono::nanoseconds in;
    std::string_view out;
  } kCases[] = {
      {60s, "60s"},
      {1500ms, "1.5s"},
      {250ms, "250ms"},
      {1s + 1ns, "1.000000001s"},   // every digit of the fraction, none trailing
      {604800s, "604800s"},
      {1500us, "1.5ms"},
      {20us, "20\xC2\xB5s"},         // micro sign
      {1234ns, "1.234\xC2\xB5s"},
      {999ns, "999ns"},
      {0ns, "0ns"},
      {-5s, "0ns"},                 // cannot be configured, shown as nothing
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.out);
    EXPECT_EQ(short_duration_text(c.in), c.out);
  }
}

}  // namespace
}  // namespace vantile::logging
