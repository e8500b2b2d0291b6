/*
 * Exercises parse_installer_args, which walks the native argument list in order and yields either
 * an InstallContext or the first ArgsError it meets. Once the walk succeeds, it asks an updater-id
 * reader for an id. FakeUidReader stands in for that reader, logging each build key and install
 * type requested and returning a settable answer. The parse helper fixes the build key "Vantile"
 * and the installer path, so each case only varies the arguments and the environment variable
 * value. The cases cover how the install type is resolved, which failure wins, when Unicode is
 * checked, how switch values are read, and the error texts.
 */
#include "installer/installer/installer_args.h"

#include <gtest/gtest.h>

#include <vector>

#include "installer/installer/tests/native_args.h"

namespace vantile::installer {
namespace {

using testing::native;
using testing::not_unicode;
using Type = InstallType;

// Converts plain UTF-8 literals into the platform's NativeString so the tables can be written as
// ordinary text.
std::vector<NativeString> natives(std::initializer_list<std::string_view> args) {
  std::vector<NativeString> result;
  for (const std::string_view arg : args) result.push_back(native(arg));
  return result;
}

// Records what parsing asked for and answers with a fixed id.
struct FakeUidReader {
  // Returned from every call; tests set it to nullopt to model an updater id that cannot be read.
  std::optional<std::string> answer = "uid-1";
  std::vector<std::pair<std::string, Type>> calls;

  // The lambda captures this, so the FakeUidReader must outlive every parse call that holds the
  // reader.
  UpdaterUidReader reader() {
    return [this](std::string_view build_key, Type type) {
      calls.emplace_back(std::string(build_key), type);
      return answer;
    };
  }
};

// The fake reader is local here, so its call log is discarded; tests that inspect calls build
// their own FakeUidReader.
std::expected<InstallContext, ArgsError> parse(const std::vector<NativeString>& args,
                                               std::optional<std::string> variable = std::nullopt) {
  FakeUidReader uid;
  return parse_installer_args("Vantile", args, "C:\\dl\\VantileInstaller.exe", variable,
                              uid.reader());
}

// The type comes from the last valid /InstallType switch, otherwise from the variable. Only
// exactly "1" (MACHINE) or "0" (USER) counts as a variable value. Values such as "true" or "01"
// are treated as absent, so they neither supply a type nor conflict with a switch. For example,
// MACHINE then USER with "0" resolves to USER and agrees with the variable.
TEST(ParseInstallerArgs, ResolvesTheInstallType) {
  const struct {
    std::vector<NativeString> args;
    std::optional<std::string> variable;
    Type type;
  } kCases[] = {
      {natives({"/InstallType:MACHINE"}), std::nullopt, Type::MACHINE},
      {natives({"/InstallType:USER"}), std::nullopt, Type::USER},
      {{}, "1", Type::MACHINE},
      {{}, "0", Type::USER},
      {natives({"/InstallType:MACHINE"}), "1", Type::MACHINE},      // agreeing sources
      {natives({"/InstallType:USER"}), "0", Type::USER},
      {natives({"/InstallType:USER"}), "true", Type::USER},         // variable not counted
      {natives({"/InstallType:MACHINE"}), "01", Type::MACHINE},
      {natives({"/InstallType:USER", "/InstallType:MACHINE"}), std::nullopt, Type::MACHINE},  // later wins
      {natives({"/InstallType:MACHINE", "/InstallType:USER"}), "0", Type::USER},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.variable.value_or("(no variable)"));
    const auto context = parse(c.args, c.variable);
    ASSERT_TRUE(context.has_value()) << context.error().display_text();
    EXPECT_EQ(context->install_type, c.type);
  }
}

// Switch names and values match exactly and case-sensitively. "machine", an empty value or a
// trailing space give BadInstallType, while "/installtype:USER" is not seen as the switch at all
// and ends as MissingInstallType. A bad value stops the walk, so a later valid switch cannot
// rescue it. A conflict needs both a switch type and a counted variable value, and lists the
// switch's type first.
TEST(ParseInstallerArgs, ReportsTheFirstFailure) {
  const struct {
    const char* name;
    std::vector<NativeString> args;
    std::optional<std::string> variable;
    ArgsError error;
  } kCases[] = {
      {"lower case value", natives({"/InstallType:machine"}), std::nullopt,
       {ArgsError::BadInstallType{"machine"}}},
      {"empty value", natives({"/InstallType:"}), std::nullopt, {ArgsError::BadInstallType{""}}},
      {"value with suffix", natives({"/InstallType:USER "}), "0",
       {ArgsError::BadInstallType{"USER "}}},
      {"bad value ends the walk", natives({"/InstallType:x", "/InstallType:USER"}), std::nullopt,
       {ArgsError::BadInstallType{"x"}}},
      {"auto update", natives({"/InstallType:USER", "/IsAutoUpdate:yes"}), std::nullopt,
       {ArgsError::BadIsAutoUpdate{"yes"}}},
      {"auto update empty", natives({"/IsAutoUpdate:"}), "1", {ArgsError::BadIsAutoUpdate{""}}},
      {"conflict", natives({"/InstallType:USER"}), "1",
       {ArgsError::InstallTypeConflict{Type::USER, Type::MACHINE}}},
      {"conflict the other way", natives({"/InstallType:MACHINE"}), "0",
       {ArgsError::InstallTypeConflict{Type::MACHINE, Type::USER}}},
      {"nothing given", {}, std::nullopt, {ArgsError::MissingInstallType{}}},
      {"variable true", {}, "true", {ArgsError::MissingInstallType{}}},
      {"variable 01", {}, "01", {ArgsError::MissingInstallType{}}},
      {"variable 2", {}, "2", {ArgsError::MissingInstallType{}}},
      {"variable empty", {}, "", {ArgsError::MissingInstallType{}}},
      {"switch in other case", natives({"/installtype:USER"}), std::nullopt,
       {ArgsError::MissingInstallType{}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto context = parse(c.args, c.variable);
    ASSERT_FALSE(context.has_value());
    EXPECT_EQ(context.error(), c.error) << context.error().display_text();
  }
}

// Unicode is checked one argument at a time as the walk reaches it, not for the whole list up
// front. A bad argument ahead of a bad switch reports NotUnicode, but one after it is never
// reached. The variable "1" supplies the type, so the "after a good switch" case fails only
// because of the bad argument.
TEST(ParseInstallerArgs, ChecksUnicodeAsTheWalkReachesEachArgument) {
  const struct {
    const char* name;
    std::vector<NativeString> args;
    ArgsError error;
  } kCases[] = {
      {"alone", {not_unicode()}, {ArgsError::NotUnicode{}}},
      {"after a good switch", {native("/InstallType:USER"), not_unicode()}, {ArgsError::NotUnicode{}}},
      {"before a bad switch", {not_unicode(), native("/InstallType:x")}, {ArgsError::NotUnicode{}}},
      {"after a bad switch", {native("/InstallType:x"), not_unicode()},
       {ArgsError::BadInstallType{"x"}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto context = parse(c.args, "1");
    ASSERT_FALSE(context.has_value());
    EXPECT_EQ(context.error(), c.error);
  }
}

// The empty build key is rejected before any argument, even a non-Unicode one, is examined, and
// before the updater id is requested.
TEST(ParseInstallerArgs, EmptyBuildKeyFailsBeforeAnythingElse) {
  FakeUidReader uid;
  const std::vector<NativeString> args = {not_unicode()};
  const auto context = parse_installer_args("", args, "x.exe", std::nullopt, uid.reader());
  ASSERT_FALSE(context.has_value());
  EXPECT_EQ(context.error(), ArgsError{ArgsError::EmptyBuildKey{}});
  EXPECT_TRUE(uid.calls.empty());
}

// --installerdata drops every leading and trailing double quote but keeps inner ones, so ""x"y""
// gives x"y and a run of quotes gives an empty string. --channel-id keeps its quotes. Later
// occurrences of a switch overwrite earlier ones, including /IsAutoUpdate NO after YES. /Omaha4 is
// recognised only in that exact form. Unrecognised arguments, including "--installerdata" without
// "=" and single-dash forms, are skipped without error.
TEST(ParseInstallerArgs, ReadsTheSwitchValues) {
  const struct {
    const char* name;
    std::vector<NativeString> args;
    std::optional<std::string> installer_data;
    std::optional<std::string> channel_id;
    bool is_auto_update;
    bool omaha4;
  } kCases[] = {
      {"none", {}, std::nullopt, std::nullopt, false, false},
      {"quoted data", natives({"--installerdata=\"{\"a\":1}\""}), "{\"a\":1}", std::nullopt,
       false, false},
      {"every outer quote", natives({"--installerdata=\"\"x\"y\"\""}), "x\"y", std::nullopt,
       false, false},
      {"plain data", natives({"--installerdata=a\"b"}), "a\"b", std::nullopt, false, false},
      {"empty data", natives({"--installerdata="}), "", std::nullopt, false, false},
      {"only quotes", natives({"--installerdata=\"\"\""}), "", std::nullopt, false, false},
      {"later data wins", natives({"--installerdata=a", "--installerdata=b"}), "b", std::nullopt,
       false, false},
      {"channel", natives({"--channel-id=beta"}), std::nullopt, "beta", false, false},
      {"empty channel", natives({"--channel-id="}), std::nullopt, "", false, false},
      {"quoted channel kept", natives({"--channel-id=\"x\""}), std::nullopt, "\"x\"", false, false},
      {"auto update", natives({"/IsAutoUpdate:YES"}), std::nullopt, std::nullopt, true, false},
      {"auto update cleared", natives({"/IsAutoUpdate:YES", "/IsAutoUpdate:NO"}), std::nullopt,
       std::nullopt, false, false},
      {"omaha4", natives({"/Omaha4"}), std::nullopt, std::nullopt, false, true},
      {"omaha4 lookalikes ignored",
       natives({"/omaha4", "/Omaha4x", "/Omaha4 ", "/Omaha", "--Omaha4", "/Omaha4:YES"}),
       std::nullopt, std::nullopt, false, false},
      {"unknown arguments ignored",
       natives({"--installerdata", "/InstallDir:C:\\x", "-channel-id=x", "", "extra"}),
       std::nullopt, std::nullopt, false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The variable "1" supplies the install type, so every row parses successfully and only the
    // switch values differ.
    const auto context = parse(c.args, "1");
    ASSERT_TRUE(context.has_value()) << context.error().display_text();
    EXPECT_EQ(context->installer_data, c.installer_data);
    EXPECT_EQ(context->channel_id, c.channel_id);
    EXPECT_EQ(context->is_auto_update, c.is_auto_update);
    EXPECT_EQ(context->omaha4, c.omaha4);
  }
}

// The updater id is requested exactly once, with the caller's build key and the type that was
// resolved. Parsing leaves mutex_guard empty.
TEST(ParseInstallerArgs, BuildsTheContextAndReadsTheUpdaterIdForTheResolvedType) {
  FakeUidReader uid;
  const auto args = natives({"--channel-id=c", "/InstallType:MACHINE", "/Omaha4"});
  auto context = parse_installer_args("Brand", args, "D:\\in\\setup.exe", "1", uid.reader());
  ASSERT_TRUE(context.has_value());
  EXPECT_EQ(context->build_key, "Brand");
  EXPECT_EQ(context->installer_path, std::filesystem::path("D:\\in\\setup.exe"));
  EXPECT_EQ(context->updater_id, "uid-1");
  EXPECT_FALSE(context->mutex_guard.has_value());
  ASSERT_EQ(uid.calls.size(), 1u);
  EXPECT_EQ(uid.calls[0], std::make_pair(std::string("Brand"), Type::MACHINE));

  // With the variable "0" the id is requested for USER, and the reader's nullopt yields a context
  // without updater_id rather than an error.
  uid.answer = std::nullopt;
  context = parse_installer_args("Brand", {}, "x", "0", uid.reader());
  ASSERT_TRUE(context.has_value());
  EXPECT_EQ(context->updater_id, std::nullopt);
  EXPECT_EQ(uid.calls.back().second, Type::USER);
}

// InstallTypeConflict prints the switch's type and then the variable's type, each through
// display_text for InstallType.
TEST(ArgsError, DisplayTexts) {
  const struct {
    ArgsError error;
    std::string_view text;
  } kCases[] = {
      {{ArgsError::NotUnicode{}}, "argument is not valid Unicode"},
      {{ArgsError::BadInstallType{"machine"}}, "/InstallType must be USER or MACHINE, got: machine"},
      {{ArgsError::BadInstallType{""}}, "/InstallType must be USER or MACHINE, got: "},
      {{ArgsError::BadIsAutoUpdate{"1"}}, "/IsAutoUpdate must be YES or NO, got: 1"},
      {{ArgsError::EmptyBuildKey{}}, "build key cannot be empty"},
      {{ArgsError::InstallTypeConflict{Type::USER, Type::MACHINE}},
       "/InstallType:USER conflicts with VantileUpdateIsMachine=MACHINE"},
      {{ArgsError::MissingInstallType{}},
       "must provide install type through /InstallType argument or VantileUpdateIsMachine "
       "environment variable"},
  };
  for (const auto& c : kCases) EXPECT_EQ(c.error.display_text(), c.text);
  EXPECT_EQ(display_text(Type::USER), "USER");
  EXPECT_EQ(display_text(Type::MACHINE), "MACHINE");
}

}  // namespace
}  // namespace vantile::installer
