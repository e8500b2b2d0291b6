/*
 * Checks that the split command line is available, is not empty and starts with this test binary's
 * name, with or without the .exe suffix.
 */
#include "vantile/win/command_line.h"

#include <gtest/gtest.h>

namespace vantile::win {
namespace {

TEST(CommandLineArguments, StartWithTheProgramName) {
  const auto arguments = command_line_arguments();
  ASSERT_TRUE(arguments);
  ASSERT_FALSE(arguments->empty());
  EXPECT_TRUE(arguments->front().ends_with(L"vantile_win_test.exe") ||
              arguments->front().ends_with(L"vantile_win_test"));
}

}  // namespace
}  // namespace vantile::win
