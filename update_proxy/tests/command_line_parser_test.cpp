/*
 * Tests the argument parsing in two layers. RecordingParser drives the base class alone and counts
 * validate() calls, so kStoreCases pins what parse() stores in values() and what it writes for
 * ignored arguments. kCheckCases then runs CheckForUpdateCommandParser through its required names
 * and its install type rule. Each row gets a fresh parser and a fresh wostringstream, so no notes
 * or errors carry over from one row to the next. The usage text and updater_program_id are
 * compared word for word.
 */
#include "update_proxy/check_for_update_command_parser.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace vantile::update_proxy {
namespace {

using Arguments = std::vector<std::wstring>;

// Brackets each argument so that empty ones and ones with spaces stay visible in the failure
// trace; {"", "a b"} gives "[][a b]".
std::wstring joined(const Arguments& arguments) {
  std::wstring joined;
  for (const auto& a : arguments) joined += L"[" + a + L"]";
  return joined;
}

// A parser of the base class alone, to see what parse() stores.
class RecordingParser : public CommandLineParserBase {
 public:
  using CommandLineParserBase::CommandLineParserBase;
  std::wstring usage() const override { return L"usage\n"; }
  // Counting lets the tests show that parse() calls validate() exactly once, even for an empty
  // list.
  bool validate() override {
    ++validate_calls;
    return validate_result;
  }
  int validate_calls = 0;
  bool validate_result = true;
};

// One row: the input arguments and the map that parse() must leave in values().
struct StoreCase {
  Arguments arguments;
  std::unordered_map<std::wstring, std::wstring> values;
  std::wstring skipped;  // what parse() writes about arguments it ignores
};

// In every row validate() returns true, so parse() succeeds and only what it stores and notes is
// compared. The notes hold one line per ignored argument, in input order.
const StoreCase kStoreCases[] = {
    {{}, {}, L""},
    {{L"/appid:{A}"}, {{L"appid", L"{A}"}}, L""},
    // the first occurrence of a name wins
    {{L"/appid:first", L"/appid:second"}, {{L"appid", L"first"}}, L""},
    // names keep their case and are distinct from other spellings
    {{L"/AppId:x", L"/appid:y"}, {{L"AppId", L"x"}, {L"appid", L"y"}}, L""},
    // no colon: empty value; a bare colon: empty value too
    {{L"/vantiledata", L"/other:"}, {{L"vantiledata", L""}, {L"other", L""}}, L""},
    // everything after the first colon is the value
    {{L"/vantiledata:a:b::c"}, {{L"vantiledata", L"a:b::c"}}, L""},
    {{L"/x1:with spaces / and \"quotes\""}, {{L"x1", L"with spaces / and \"quotes\""}}, L""},
    // non-ASCII values pass as they are
    {{L"/vantiledata:daten \u00e9\u4e2d"}, {{L"vantiledata", L"daten \u00e9\u4e2d"}}, L""},
    // not named arguments: no slash, a dash, a dash in the name, no name,
    // a non-ASCII name, a line break in the value (the match is over the
    // whole argument)
    {{L"appid:x", L"-appid:x", L"/app-id:x", L"/:x", L"/\u00e9:x", L"/appid:a\nb", L"/a\rb", L""},
     {},
     L"Skipping argument parsing for appid:x\n"
     L"Skipping argument parsing for -appid:x\n"
     L"Skipping argument parsing for /app-id:x\n"
     L"Skipping argument parsing for /:x\n"
     L"Skipping argument parsing for /\u00e9:x\n"
     L"Skipping argument parsing for /appid:a\nb\n"
     L"Skipping argument parsing for /a\rb\n"
     L"Skipping argument parsing for \n"},
    // a skipped argument does not hide a later one of the same name
    {{L"/appid:a\nb", L"/appid:c"},
     {{L"appid", L"c"}},
     L"Skipping argument parsing for /appid:a\nb\n"},
};

// Also checks that arguments() keeps the whole input as given, ignored arguments included.
TEST(CommandLineParserBase, StoresNamedArgumentsAndNotesTheRest) {
  for (const auto& c : kStoreCases) {
    SCOPED_TRACE(::testing::PrintToString(joined(c.arguments)));
    std::wostringstream out;
    RecordingParser parser(out);
    EXPECT_TRUE(parser.parse(c.arguments));
    EXPECT_EQ(parser.values(), c.values);
    EXPECT_EQ(parser.arguments(), c.arguments);
    EXPECT_EQ(out.str(), c.skipped);
    EXPECT_EQ(parser.validate_calls, 1);
  }
}

// parse() has no verdict of its own: even an empty list fails when validate() says false.
TEST(CommandLineParserBase, ParseReturnsWhatValidateSays) {
  std::wostringstream out;
  RecordingParser parser(out);
  parser.validate_result = false;
  EXPECT_FALSE(parser.parse({}));
  EXPECT_EQ(parser.validate_calls, 1);
}

// A 40000-character value is longer than any real command line, so no length limit inside parse()
// may cut it.
TEST(CommandLineParserBase, ValueOfTensOfThousandsOfCharactersIsRead) {
  // A command line holds up to 32767 characters.
  const std::wstring value(40000, L'v');
  std::wostringstream out;
  RecordingParser parser(out);
  parser.parse({L"/vantiledata:" + value});
  EXPECT_EQ(parser.values().at(L"vantiledata"), value);
}

// require() matches names case-sensitively. It appends one error per missing name in call order,
// and a name that is found adds nothing.
TEST(CommandLineParserBase, RequireListsEachMissingNameInOrder) {
  std::wostringstream out;
  RecordingParser parser(out);
  parser.parse({L"/present"});
  EXPECT_TRUE(parser.require(L"present"));
  EXPECT_FALSE(parser.require(L"first"));
  EXPECT_FALSE(parser.require(L"Present"));
  EXPECT_EQ(parser.errors(),
            (Arguments{L"Missing required argument 'first'", L"Missing required argument 'Present'"}));
}

// Before parse() the request holds empty strings. install_type is not checked here because it
// defaults to User.
TEST(CommandLineParserBase, NewParserIsEmpty) {
  std::wostringstream out;
  CheckForUpdateCommandParser parser(out);
  EXPECT_TRUE(parser.arguments().empty());
  EXPECT_TRUE(parser.values().empty());
  EXPECT_TRUE(parser.errors().empty());
  EXPECT_TRUE(parser.request().app_id.empty());
  EXPECT_TRUE(parser.request().vantile_data.empty());
}

// One validation row. `errors` must match exactly and in order; `request` is compared field by
// field only when `valid`.
struct CheckCase {
  const char* what;
  Arguments arguments;
  bool valid;
  UpdateCheckRequest request;  // when valid
  Arguments errors;
};

// Used where a realistic application id reads better; other rows show that any text passes as
// appid.
const std::wstring kAppId = L"{6F1A9D42-7B3E-4C85-A2D0-9E5B31C7F864}";

// Names are checked in the order appid, vantiledata, installtype, and checking stops at the first
// missing one, so each failing row has exactly one error. installtype must be exactly 'user' or
// 'machine' in lowercase, and an empty value fails the same way.
const CheckCase kCheckCases[] = {
    {"user install",
     {L"/appid:" + kAppId, L"/vantiledata:abc", L"/installtype:user"},
     true,
     {kAppId, L"abc", UpdaterInstallType::User},
     {}},
    {"machine install, any order, extra names ignored",
     {L"/installtype:machine", L"/extra:1", L"/vantiledata:x:y", L"/appid:any text"},
     true,
     {L"any text", L"x:y", UpdaterInstallType::Machine},
     {}},
    {"product data without a colon is empty",
     {L"/appid:a", L"/vantiledata", L"/installtype:user"},
     true,
     {L"a", L"", UpdaterInstallType::User},
     {}},
    {"first application id wins",
     {L"/appid:first", L"/appid:second", L"/vantiledata:", L"/installtype:user"},
     true,
     {L"first", L"", UpdaterInstallType::User},
     {}},
    {"empty list", {}, false, {}, {L"Missing required argument 'appid'"}},
    {"only product data", {L"/vantiledata:x"}, false, {}, {L"Missing required argument 'appid'"}},
    {"capitalised name is another name",
     {L"/AppId:a", L"/vantiledata:", L"/installtype:user"},
     false,
     {},
     {L"Missing required argument 'appid'"}},
    {"stops at the first missing name",
     {L"/appid:a"},
     false,
     {},
     {L"Missing required argument 'vantiledata'"}},
    {"install type missing",
     {L"/appid:a", L"/vantiledata:"},
     false,
     {},
     {L"Missing required argument 'installtype'"}},
    {"install type with a capital",
     {L"/appid:a", L"/vantiledata:", L"/installtype:Machine"},
     false,
     {},
     {L"installtype must be either 'user' or 'machine'"}},
    {"install type empty",
     {L"/appid:a", L"/vantiledata:", L"/installtype"},
     false,
     {},
     {L"installtype must be either 'user' or 'machine'"}},
};

// The request is compared only for valid rows; nothing is expected of it after a failed parse.
TEST(CheckForUpdateCommandParser, ValidatesTheThreeArguments) {
  for (const auto& c : kCheckCases) {
    SCOPED_TRACE(c.what);
    std::wostringstream out;
    CheckForUpdateCommandParser parser(out);
    EXPECT_EQ(parser.parse(c.arguments), c.valid);
    EXPECT_EQ(parser.errors(), c.errors);
    if (c.valid) {
      EXPECT_EQ(parser.request().app_id, c.request.app_id);
      EXPECT_EQ(parser.request().vantile_data, c.request.vantile_data);
      EXPECT_EQ(parser.request().install_type, c.request.install_type);
    }
  }
}

// Compares the full text, so any edit to the usage, blank lines and the final newline included,
// must be repeated here.
TEST(CheckForUpdateCommandParser, UsageTextLineForLine) {
  std::wostringstream out;
  const CheckForUpdateCommandParser parser(out);
  EXPECT_EQ(
      parser.usage(),
      L"Usage: VantileUpdateProxy32.exe check /appid:<app_id> /vantiledata:<vantile_data> /installtype:<install_type>\n"
      L"\n"
      L"Trigger Omaha to check for an update for the given application id.\n"
      L"A clean exit indicates Omaha performed the check but does not indicate the result\n"
      L"\n"
      L"<app_id>: The GUID of the application which we want to have an update check performed for\n"
      L"<vantile_data>: Any additional vantile specific data which should be sent with the update check\n"
      L"<install_type>: The way which Omaha is installed. Must be either 'user' or 'machine'\n"
      L"\n"
      L"Example: VantileUpdateProxy32.exe check /appid:{6F1A9D42-7B3E-4C85-A2D0-9E5B31C7F864} /vantiledata: /installtype:machine\n");
}

// These are the program ids the fake updater server registers, so the client and that server look
// up the same names.
TEST(UpdaterProgramId, NamesTheClassOfTheInstallType) {
  EXPECT_EQ(updater_program_id(UpdaterInstallType::User), L"VantileUpdate.Update3WebUser");
  EXPECT_EQ(updater_program_id(UpdaterInstallType::Machine), L"VantileUpdate.Update3WebMachine");
}

}  // namespace
}  // namespace vantile::update_proxy
