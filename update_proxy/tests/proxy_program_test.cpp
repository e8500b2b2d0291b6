/*
 * Runs run_proxy_program end to end with a recording lambda in place of the update check. Each
 * test compares the exact exit code, the full output text and the requests the check received. The
 * lambda writes <check> into the same stream, so the output also shows when the check ran relative
 * to the program's own lines.
 */
#include "update_proxy/proxy_program.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "update_proxy/check_for_update_command_parser.h"

namespace vantile::update_proxy {
namespace {

using Arguments = std::vector<std::wstring>;

// Runs the program with an update check that records its request and
// returns `check_result`.
struct ProgramRun {
  // The lambda returns check_result unchanged, so exit_code shows whether run_proxy_program passes
  // the check's result through.
  explicit ProgramRun(Arguments arguments, std::int32_t check_result = 0) {
    exit_code = run_proxy_program(std::move(arguments), out, [&](UpdateCheckRequest request) {
      requests.push_back(std::move(request));
      out << L"<check>\n";
      return check_result;
    });
  }
  std::wostringstream out;
  std::vector<UpdateCheckRequest> requests;
  int exit_code = -1;
};

const std::wstring kActionUsage =
    L"Usage: VantileUpdateProxy32.exe <action>\n"
    L"<action> is one of [check]\n";

// Taken from the parser itself, so these tests follow any change to the usage text.
std::wstring check_usage() {
  std::wostringstream out;
  return CheckForUpdateCommandParser(out).usage();
}

TEST(ProxyProgram, NoArgumentsAsksForTheAction) {
  ProgramRun run({});
  // 102 is kMissingAction; the literal also pins the number that callers see.
  EXPECT_EQ(run.exit_code, 102);
  EXPECT_EQ(run.out.str(), L"Missing required <action>\n" + kActionUsage);
  EXPECT_TRUE(run.requests.empty());
}

TEST(ProxyProgram, ActionWordIsCaseSensitive) {
  // An empty word still counts as an action because the list is not empty, so it fails as unknown
  // rather than as missing.
  for (const std::wstring word : {L"Check", L"CHECK", L"update", L""}) {
    SCOPED_TRACE(::testing::PrintToString(word));
    ProgramRun run({word, L"/appid:a", L"/vantiledata:", L"/installtype:user"});
    EXPECT_EQ(run.exit_code, 104);
    EXPECT_EQ(run.out.str(), L"No matching action handler was found for '" + word + L"'\n" + kActionUsage);
    EXPECT_TRUE(run.requests.empty());
  }
}

TEST(ProxyProgram, InvalidCheckArgumentsListTheErrorAndTheUsage) {
  struct Case {
    Arguments arguments;
    std::wstring printed_first;  // what the parser notes while reading
    std::wstring error;
  } const cases[] = {
      {{L"check"}, L"", L"Missing required argument 'appid'"},
      {{L"check", L"-appid:a", L"/vantiledata:", L"/installtype:user"},
       L"Skipping argument parsing for -appid:a\n",
       L"Missing required argument 'appid'"},
      {{L"check", L"/appid:a", L"/vantiledata:", L"/installtype:USER"},
       L"",
       L"installtype must be either 'user' or 'machine'"},
  };
  // The parser's notes come before the error block, and each error line is followed by a blank
  // line.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    ProgramRun run(c.arguments);
    EXPECT_EQ(run.exit_code, 103);
    EXPECT_EQ(run.out.str(), c.printed_first + L"Invalid arguments for 'check' action.\nErrors:\n- " + c.error +
                                 L"\n\n" + check_usage() + L"\n");
    EXPECT_TRUE(run.requests.empty());
  }
}

TEST(ProxyProgram, CheckRunsTheUpdateCheckAndExitsWithItsResult) {
  // Failing HRESULTs pass through as the exit code too, and the Done line is still printed after
  // the check.
  for (const std::int32_t result : {0, -2147221005, -2147352567}) {
    SCOPED_TRACE(result);
    ProgramRun run({L"check", L"/installtype:machine", L"/appid:{A}", L"/vantiledata:d\u00e9"}, result);
    EXPECT_EQ(run.exit_code, result);
    EXPECT_EQ(run.out.str(), L"Running check for update command\n<check>\nDone running check for update. Succeeded = " +
                                 std::to_wstring(result) + L"\n");
    ASSERT_EQ(run.requests.size(), 1u);
    EXPECT_EQ(run.requests[0].app_id, L"{A}");
    EXPECT_EQ(run.requests[0].vantile_data, L"d\u00e9");
    EXPECT_EQ(run.requests[0].install_type, UpdaterInstallType::Machine);
  }
}

TEST(ProxyProgram, ActionWordIsTakenOffBeforeParsing) {
  // "check" itself would be noted as skipped if the parser saw it.
  ProgramRun run({L"check", L"/appid:a", L"/vantiledata:", L"/installtype:user", L"check"});
  EXPECT_EQ(run.exit_code, 0);
  // The only note is for the trailing check, which shows that the leading word was removed before
  // parsing.
  EXPECT_EQ(run.out.str().find(L"Skipping argument parsing for check\n"), 0u);
  EXPECT_EQ(run.out.str().find(L"Skipping", 1), std::wstring::npos);
}

}  // namespace
}  // namespace vantile::update_proxy
