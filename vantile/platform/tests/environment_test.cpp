#include "vantile/platform/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>

#include "vantile/win/wide_string.h"
#endif

namespace vantile::platform {
namespace {

// Sets the variable in the environment the program reads (on Windows the
// system's own block, which also holds empty values).
void set_env(const char* name, const char* value) {
#ifdef _WIN32
  ::SetEnvironmentVariableW(win::to_wide(name).c_str(), win::to_wide(value).c_str());
#else
  ::setenv(name, value, 1);
#endif
}

TEST(EnvironmentVariable, DistinguishesAbsentFromEmpty) {
  EXPECT_EQ(environment_variable("VANTILE_TEST_SURELY_ABSENT"), std::nullopt);
  set_env("VANTILE_TEST_VALUE", "x\xc3\xa9");
  EXPECT_EQ(environment_variable("VANTILE_TEST_VALUE"), "x\xc3\xa9");
  set_env("VANTILE_TEST_EMPTY", "");
  EXPECT_EQ(environment_variable("VANTILE_TEST_EMPTY"), "");
}

TEST(EnvironmentVariable, ValueThatIsNotUnicodeCountsAsAbsent) {
#ifdef _WIN32
  const wchar_t lone_surrogate[] = {L'a', wchar_t(0xD800), 0};
  ::SetEnvironmentVariableW(L"VANTILE_TEST_BAD", lone_surrogate);
#else
  set_env("VANTILE_TEST_BAD", "a\xff");
#endif
  EXPECT_EQ(environment_variable("VANTILE_TEST_BAD"), std::nullopt);
}

}  // namespace
}  // namespace vantile::platform
