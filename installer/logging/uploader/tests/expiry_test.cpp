/*
 * Checks is_expired at its edges: a file expires only when now minus its last write is strictly
 * more than the maximum age, with both times in FILETIME ticks.
 */
#include "installer/logging/uploader/expiry.h"

#include <gtest/gtest.h>

namespace vantile::logging {
namespace {

using namespace std::chrono_literals;

// FILETIME counts 100 ns ticks, so one second is ten million ticks.
constexpr std::uint64_t kTicksPerSecond = 10'000'000;
constexpr std::uint64_t kNow = 133'000'000'000'000'000;  // some day in 2022

TEST(IsExpired, DeletesOnlyFilesOlderThanTheMaximum) {
  const struct {
    // last_write and now are in ticks while max_age is in nanoseconds, so 150ns lies between one
    // tick and two: an age of 2 ticks expires and an age of 1 tick does not.
    std::uint64_t last_write;
    std::chrono::nanoseconds max_age;
    bool expired;
    const char* what;
  } kCases[] = {
      {kNow - 604800 * kTicksPerSecond, 604800s, false, "exactly the maximum age stays"},
      {kNow - 604801 * kTicksPerSecond, 604800s, true, "one second older goes"},
      {kNow - 604800 * kTicksPerSecond - 1, 604800s, true, "100ns older goes"},
      {kNow - 604799 * kTicksPerSecond, 604800s, false, "younger stays"},
      {kNow + kTicksPerSecond, 604800s, false, "a future time stays"},
      {kNow + kTicksPerSecond, 0s, false, "a future time stays even at age 0"},
      {kNow, 0s, false, "written just now is not older than 0"},
      {kNow - 1, 0s, true, "100ns is older than 0"},
      {kNow - 2, 150ns, true, "200ns is more than 150ns"},
      {kNow - 1, 150ns, false, "100ns is not"},
      {0, 604800s, true, "the oldest time there is"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(is_expired(kNow, c.last_write, c.max_age), c.expired);
  }
}

}  // namespace
}  // namespace vantile::logging
