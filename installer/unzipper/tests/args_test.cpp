// The command line: both options required, help and errors from the parser.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/unzipper/args.h"

namespace vantile::unzipper {
namespace {

// Covers short and long options in either order and the "=" form. Values with spaces or ".." must
// come back unchanged, neither trimmed nor resolved.
TEST(ParseArgs, TakesBothPathsAsWritten) {
  const struct {
    std::vector<std::string> command_line;
    std::string archive;
    std::string target;
  } cases[] = {
      {{"unzipper", "-a", "C:\\x\\a.zip", "-t", "C:\\x\\t"}, "C:\\x\\a.zip", "C:\\x\\t"},
      {{"unzipper", "--target", " t\\..\\u ", "--archive", "a b.zip"}, "a b.zip", " t\\..\\u "},
      {{"unzipper", "--archive=a.zip", "--target=t"}, "a.zip", "t"},
  };
  // ASSERT ends the case at the first failure and prints the parser's message.
  for (const auto& c : cases) {
    const auto args = parse_args(c.command_line);
    ASSERT_TRUE(args) << args.error().text;
    EXPECT_EQ(args->archive, c.archive);
    EXPECT_EQ(args->target, c.target);
  }
}

// Help arrives as an error value carrying exit code 0 and standard output, so the caller prints it
// like any other early stop.
TEST(ParseArgs, HelpGoesToStandardOutputWithExitCode0) {
  for (const char* help : {"-h", "--help"}) {
    const std::vector<std::string> command_line = {"unzipper", help};
    const auto args = parse_args(command_line);
    ASSERT_FALSE(args);
    EXPECT_EQ(args.error().exit_code, 0);
    EXPECT_EQ(args.error().stream, platform::StandardStream::output);
    const std::string& text = args.error().text;
    EXPECT_NE(text.find("Extract ZIP archives to a target directory"), std::string::npos) << text;
    EXPECT_NE(text.find("Usage: unzipper"), std::string::npos) << text;
    EXPECT_NE(text.find("-a,--archive ARCHIVE"), std::string::npos) << text;
    EXPECT_NE(text.find("Path to the ZIP archive file"), std::string::npos) << text;
    EXPECT_NE(text.find("-t,--target TARGET"), std::string::npos) << text;
    EXPECT_NE(text.find("Target directory to extract the archive to"), std::string::npos) << text;
    // The help text offers no version option.
    EXPECT_EQ(text.find("--version"), std::string::npos) << text;
  }
}

// Missing options, an empty command line without even the program name, an option without its
// value, an extra argument and an unknown option all yield exit code 2 on standard error. In each
// case the text names what went wrong.
TEST(ParseArgs, CommandLineErrorsGoToStandardErrorWithExitCode2) {
  const struct {
    std::vector<std::string> command_line;
    std::string mentions;
  } cases[] = {
      {{"unzipper"}, "--archive is required"},
      {{}, "--archive is required"},
      {{"unzipper", "-a", "a.zip"}, "--target is required"},
      {{"unzipper", "-t", "t"}, "--archive is required"},
      {{"unzipper", "-a", "a.zip", "-t"}, "--target"},
      {{"unzipper", "-a", "a.zip", "-t", "t", "extra"}, "extra"},
      {{"unzipper", "-a", "a.zip", "-t", "t", "--version"}, "--version"},
  };
  for (const auto& c : cases) {
    // Labels any failure with the text that the case expects.
    SCOPED_TRACE(c.mentions);
    const auto args = parse_args(c.command_line);
    ASSERT_FALSE(args);
    EXPECT_EQ(args.error().exit_code, 2);
    EXPECT_EQ(args.error().stream, platform::StandardStream::error);
    EXPECT_NE(args.error().text.find(c.mentions), std::string::npos) << args.error().text;
  }
}

}  // namespace
}  // namespace vantile::unzipper
