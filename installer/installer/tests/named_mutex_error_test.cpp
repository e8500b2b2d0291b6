/*
 * Checks three pieces of the named-mutex support. timeout_milliseconds turns a
 * seconds-plus-nanoseconds MutexTimeout into a 32-bit millisecond count, or nullopt when it does
 * not fit. Each NamedMutexError kind has its own display text. A NamedMutexGuard releases what it
 * holds when it is destroyed; release is observed through CountingMutex, whose destructor counts
 * as the release.
 */
#include "installer/installer/named_mutex_error.h"

#include <gtest/gtest.h>

#include "installer/installer/install_context.h"
#include "installer/installer/named_mutex_guard.h"

namespace vantile::installer {
namespace {

// Worked: {1, 999'999'999} is 1000 ms plus 999 ms with the sub-millisecond rest dropped, giving
// 1999. 4'294'967 s plus 295 ms is exactly 0xFFFFFFFF, and one more millisecond gives nullopt.
TEST(TimeoutMilliseconds, ConvertsWithoutOverflow) {
  const struct {
    MutexTimeout timeout;
    std::optional<std::uint32_t> milliseconds;
  } kCases[] = {
      {{0, 0}, 0u},
      {{0, 999'999}, 0u},                          // truncated
      {{0, 1'000'000}, 1u},
      {{1, 999'999'999}, 1999u},
      {{4'294'967, 295'000'000}, 0xFFFFFFFFu},     // the largest that fits
      {{4'294'967, 295'999'999}, 0xFFFFFFFFu},
      {{4'294'967, 296'000'000}, std::nullopt},
      {{4'294'968, 0}, std::nullopt},
      {{18'446'744'073'709'552, 0}, std::nullopt},  // * 1000 would wrap to 384
      {{UINT64_MAX, UINT32_MAX}, std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.timeout.seconds << " s " << c.timeout.nanoseconds << " ns");
    EXPECT_EQ(timeout_milliseconds(c.timeout), c.milliseconds);
  }
}

TEST(NamedMutexError, DisplayTexts) {
  const struct {
    NamedMutexError error;
    std::string_view text;
  } kCases[] = {
      {{NamedMutexError::CreateFailed{"CreateMutexW failed: x"}},
       "failed to create mutex: CreateMutexW failed: x"},
      {{NamedMutexError::TimedOut{"NSIS_INSTALL_MUTEX_Vantile"}},
       "timed out waiting for named mutex NSIS_INSTALL_MUTEX_Vantile"},
      {{NamedMutexError::AlreadyExists{"NSIS_INSTALL_MUTEX_Vantile"}},
       "named mutex already exists: NSIS_INSTALL_MUTEX_Vantile"},
      {{NamedMutexError::InvalidName{"mutex name contains invalid UTF-16 characters"}},
       "invalid mutex name: mutex name contains invalid UTF-16 characters"},
      {{NamedMutexError::InvalidTimeout{"Provided Timeout could not be converted into u32"}},
       "invalid timeout duration: Provided Timeout could not be converted into u32"},
  };
  for (const auto& c : kCases) EXPECT_EQ(c.error.display_text(), c.text);
}

// Counts how often the mutex it stands for was released.
class CountingMutex final : public HeldMutex {
 public:
  // Holds a reference, so the counter must outlive the object.
  explicit CountingMutex(int& releases) : releases_(releases) {}
  ~CountingMutex() override { ++releases_; }

 private:
  int& releases_;
};

TEST(NamedMutexGuard, ReleasesOnceWhenTheContextHoldingItIsDropped) {
  int releases = 0;
  {
    InstallContext context;
    context.mutex_guard.emplace("m", std::make_unique<CountingMutex>(releases));
    // A single release after the scope ends shows the moved-from context released nothing of its
    // own.
    InstallContext moved = std::move(context);  // the run takes the context by move
    EXPECT_EQ(releases, 0);
    ASSERT_TRUE(moved.mutex_guard.has_value());
    EXPECT_EQ(moved.mutex_guard->name(), "m");
  }
  EXPECT_EQ(releases, 1);
}

TEST(NamedMutexGuard, ReplacingAGuardReleasesTheOldOne) {
  int first = 0;
  int second = 0;
  std::optional<NamedMutexGuard> slot;
  slot.emplace("a", std::make_unique<CountingMutex>(first));
  // Assigning a new guard destroys the old held mutex at once; the new one stays held until reset.
  slot = NamedMutexGuard("b", std::make_unique<CountingMutex>(second));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  slot.reset();
  EXPECT_EQ(second, 1);
}

}  // namespace
}  // namespace vantile::installer
