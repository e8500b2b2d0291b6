// The real default event logger: environment read once, stream chosen,
// level applied. Runs as its own program so that the environment set here is
// the one the logger sees on its first use.

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>

#include "vantile/events/default_event_logger.h"
#include "vantile/events/log.h"
#include "vantile/platform/environment.h"

namespace vantile::events {
namespace {

constexpr std::string_view kModule = "events::tests";

TEST(DefaultEventLogger, ReadsStreamAndLevelFromTheEnvironmentOnce) {
  platform::set_environment_variable(kStderrVariable, "");  // present and empty still selects stderr
  platform::set_environment_variable(kLevelVariable, "W");

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  VANTILE_LOG(Error, kModule, "bad", kv("code", 5));
  VANTILE_LOG(Warning, kModule, "careful");
  VANTILE_LOG(Info, kModule, "dropped");
  platform::set_environment_variable(kLevelVariable, "trace");  // no effect any more
  VANTILE_LOG(Debug, kModule, "dropped too");
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();

  EXPECT_EQ(out, "");
  const auto first_line_end = err.find('\n');
  ASSERT_NE(first_line_end, std::string::npos);
  const std::string first = err.substr(0, first_line_end + 1);
  // 09:05:03.042 ERRO main          [file:line] bad, code: 5
  ASSERT_GT(first.size(), 13u);
  EXPECT_EQ(first[2], ':');
  EXPECT_EQ(first[8], '.');
  EXPECT_EQ(first.substr(12, 20), " ERRO main          ");
  EXPECT_NE(first.find("[vantile/events/tests/default_event_logger_test.cpp:"), std::string::npos);
  EXPECT_TRUE(first.ends_with("] bad, code: 5\n"));
  EXPECT_NE(err.find(" WARN main "), std::string::npos);
  EXPECT_EQ(err.find("dropped"), std::string::npos);
}

TEST(EventTimestamp, HasClockLayout) {
  TextBuffer out;
  event_timestamp(out);
  const std::string text = fmt::to_string(out);
  ASSERT_EQ(text.size(), 12u);
  EXPECT_EQ(text[2], ':');
  EXPECT_EQ(text[5], ':');
  EXPECT_EQ(text[8], '.');
}

}  // namespace
}  // namespace vantile::events
