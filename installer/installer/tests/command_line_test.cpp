/*
 * Tests windows_command_line, which joins a program and its arguments into one command line, and
 * the Command builder. The cases show arguments quoted when empty or when they hold whitespace or
 * a quote, and backslashes doubled only where a quote follows them. They also show nullopt for any
 * argument or program holding a NUL, or a program holding a quote.
 */
#include <gtest/gtest.h>

#include "installer/installer/command.h"

namespace vantile::installer {
namespace {

TEST(WindowsCommandLine, QuotesArgumentsOnlyWhereTheyNeedIt) {
  const struct {
    std::string arg;
    std::string_view quoted;
  } kCases[] = {
      {"/install", "/install"},
      {"/InstallDir:C:\\Program Files (x86)\\Vantile\\Client",
       R"("/InstallDir:C:\Program Files (x86)\Vantile\Client")"},
      {"", R"("")"},
      {"a\tb", "\"a\tb\""},
      {R"(C:\dir\)", R"(C:\dir\)"},                  // trailing backslash, no quoting: literal
      {R"(C:\my dir\)", R"("C:\my dir\\")"},          // doubled before the closing quote
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(a\"b)", R"("a\\\"b")"},                    // backslash before a quote: doubled, quote escaped
      {R"(a\\b c)", R"("a\\b c")"},                   // backslashes not before a quote: literal
      {"/InstallerData:{\"k\":\"v\"}", R"("/InstallerData:{\"k\":\"v\"}")"},
      {"gr\xc3\xbc\xc3\x9f" "e", "gr\xc3\xbc\xc3\x9f" "e"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.arg);
    const std::string args[] = {c.arg};
    // The program comes first, always quoted and followed by one space, so each expected line is
    // the quoted program plus the argument's expected form.
    EXPECT_EQ(windows_command_line("C:\\a\\x.exe", args), "\"C:\\a\\x.exe\" " + std::string(c.quoted));
  }
}

TEST(WindowsCommandLine, ProgramIsAlwaysQuoted) {
  EXPECT_EQ(windows_command_line("C:\\Program Files\\x.exe", {}), "\"C:\\Program Files\\x.exe\"");
  const std::string args[] = {"--archive", "a.zip"};
  EXPECT_EQ(windows_command_line("x.exe", args), "\"x.exe\" --archive a.zip");
}

TEST(WindowsCommandLine, RefusesWhatCannotBeCarried) {
  // std::string(ptr, 3) keeps the embedded NUL, which a plain literal would end at.
  const std::string with_nul[] = {std::string("a\0b", 3)};
  EXPECT_EQ(windows_command_line("x.exe", with_nul), std::nullopt);
  // A quote inside the program name cannot be carried, because the program is itself wrapped in
  // quotes.
  EXPECT_EQ(windows_command_line("x\".exe", {}), std::nullopt);
  EXPECT_EQ(windows_command_line(std::string_view("x\0.exe", 6), {}), std::nullopt);
}

TEST(Command, CollectsArgumentsInOrder) {
  Command command("C:\\x.exe");
  // arg and current_dir each return the builder, so the calls chain and the arguments stay in call
  // order.
  command.arg("--archive").arg("a.zip").current_dir("C:\\t");
  EXPECT_EQ(command.args(), (std::vector<std::string>{"--archive", "a.zip"}));
  EXPECT_EQ(command.working_directory(), std::filesystem::path("C:\\t"));
}

}  // namespace
}  // namespace vantile::installer
