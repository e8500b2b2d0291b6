/*
 * Tests hresult_from_win32 and the text helpers system_message, module_message, hresult_text and
 * os_error_text. For an HRESULT, the text is the system message followed by the code in upper-case
 * hex in parentheses. For a Win32 code, it is the message followed by " (os error N)" in decimal.
 * When the system has no message, only the code is shown.
 */
#include "vantile/win/os_error.h"

#include <gtest/gtest.h>

namespace vantile::win {
namespace {

TEST(HresultFromWin32, WrapsPositiveCodesAndKeepsTheRest) {
  const struct {
    std::int32_t code;
    std::uint32_t hresult;
  } kCases[] = {
      {5, 0x80070005u},
      {1618, 0x80070652u},
      {0x12345, 0x80072345u},                                // only the low 16 bits are kept
      {0, 0},                                                // not positive: unchanged
      {static_cast<std::int32_t>(0x80004005u), 0x80004005u},  // already an HRESULT
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.code);
    // Positive codes keep their low 16 bits under the 0x8007 prefix. Example: 1618 is 0x652, which
    // gives 0x80070652. Zero and negative values pass through unchanged.
    EXPECT_EQ(static_cast<std::uint32_t>(hresult_from_win32(c.code)), c.hresult);
  }
}

TEST(HresultText, ShowsTheMessageThenTheCodeInUpperCaseHex) {
  const std::string message = system_message(0x80070005u);
  ASSERT_FALSE(message.empty());
  // The message must be a single line, because it is joined into one-line text.
  EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos);
  // ERROR_ACCESS_DENIED wraps to 0x80070005, the same code whose message was read above.
  EXPECT_EQ(hresult_text(hresult_from_win32(ERROR_ACCESS_DENIED)), message + " (0x80070005)");
}

TEST(HresultText, CodeWithoutMessageShowsTheHexFormAlone) {
  // 0xE0ABCDEF has no system message, so only its hex form remains, without parentheses.
  EXPECT_EQ(hresult_text(static_cast<std::int32_t>(0xE0ABCDEFu)), "0xE0ABCDEF");
}

TEST(OsErrorText, ShowsTheMessageThenTheDecimalCode) {
  const std::string message = system_message(ERROR_FILE_NOT_FOUND);
  ASSERT_FALSE(message.empty());
  EXPECT_EQ(os_error_text(ERROR_FILE_NOT_FOUND), message + " (os error 2)");
}

TEST(ModuleMessage, ReadsTheTableOfTheNamedLoadedModuleOnly) {
  // kernelbase.dll carries the system's message table; the others have none
  // or are not loaded into this program.
  const std::string message = module_message(L"kernelbase.dll", ERROR_FILE_NOT_FOUND);
  ASSERT_FALSE(message.empty());
  // The kernelbase.dll table yields the same text as the system lookup.
  EXPECT_EQ(message, system_message(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(module_message(L"vantile_win_test.exe", ERROR_FILE_NOT_FOUND), "");
  EXPECT_EQ(module_message(L"vantile_not_loaded.dll", ERROR_FILE_NOT_FOUND), "");
}

TEST(OsErrorText, CodeWithoutMessageShowsTheCodeAlone) {
  ASSERT_TRUE(system_message(0xDEAD).empty());
  // 0xDEAD is 57005 in decimal.
  EXPECT_EQ(os_error_text(0xDEAD), "os error 57005");
}

}  // namespace
}  // namespace vantile::win
