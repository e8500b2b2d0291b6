/*
 * Tests environment_variable and set_environment_variable: an unset name reads as nullopt, an
 * empty value reads as an empty string, UTF-8 round-trips, and a value that is not valid Unicode
 * reads as absent.
 */
#include "vantile/platform/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif


namespace vantile::platform {
namespace {

TEST(EnvironmentVariable, DistinguishesAbsentFromEmpty) {
  EXPECT_EQ(environment_variable("VANTILE_TEST_SURELY_ABSENT"), std::nullopt);
  set_environment_variable("VANTILE_TEST_VALUE", "x\xc3\xa9");
  EXPECT_EQ(environment_variable("VANTILE_TEST_VALUE"), "x\xc3\xa9");
  set_environment_variable("VANTILE_TEST_EMPTY", "");
  EXPECT_EQ(environment_variable("VANTILE_TEST_EMPTY"), "");
}

TEST(EnvironmentVariable, ValueThatIsNotUnicodeCountsAsAbsent) {
#ifdef _WIN32
  // UTF-8 cannot carry a lone surrogate, so it is set through the wide call.
  const wchar_t lone_surrogate[] = {L'a', wchar_t(0xD800), 0};
  ::SetEnvironmentVariableW(L"VANTILE_TEST_BAD", lone_surrogate);
#else
  // 0xFF never appears in UTF-8, so this value is invalid text on POSIX.
  set_environment_variable("VANTILE_TEST_BAD", "a\xff");
#endif
  EXPECT_EQ(environment_variable("VANTILE_TEST_BAD"), std::nullopt);
}

}  // namespace
}  // namespace vantile::platform
