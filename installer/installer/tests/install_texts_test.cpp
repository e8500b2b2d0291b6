// The texts and numbers a failed install shows: error lines, exit codes,
// the updater's result values and the argument list of a log record.

#include <gtest/gtest.h>

#include "installer/i18n/lib.h"
#include "installer/installer/argument_list_text.h"
#include "installer/installer/exit_code.h"
#include "installer/installer/install_result.h"
#include "installer/installer/install_run_error.h"

namespace vantile::installer {
namespace {

using E = InstallRunError;
using i18n::InstallMessage;

TEST(InstallRunError, DisplayTextsAndExitCodes) {
  const struct {
    InstallRunError error;
    const char* text;
    std::uint32_t exit_code;
  } kCases[] = {
      {{E::InvalidArguments{{ArgsError::MissingInstallType{}}}},
       "failed to parse arguments: must provide install type through /InstallType argument or "
       "VantileUpdateIsMachine environment variable",
       1},
      {{E::Io{"failed to get current executable path", "Access is denied. (os error 5)"}},
       "failed to get current executable path: Access is denied. (os error 5)", 1},
      {{E::MutexAcquire{"invalid mutex name: bad"}}, "failed to acquire installer mutex: invalid mutex name: bad", 1},
      {{E::InvalidContext{"installer path has no parent directory: x.exe"}},
       "invalid install context: installer path has no parent directory: x.exe", 1},
      {{E::InsufficientDiskSpace{1048575999, 1048576000, "C:\\Program Files (x86)"}},
       "insufficient disk space at C:\\Program Files (x86): 1048575999 bytes available, 1048576000 required", 1003},
      {{E::InstallerRunning{false}}, "another installer is already running (omaha4=false)", 1005},
      {{E::InstallerRunning{true}}, "another installer is already running (omaha4=true)", 1618},
      {{E::ExtractionFailed{2, "C:\\dl\\VantileUnzipper.exe"}},
       "failed to extract application archive: C:\\dl\\VantileUnzipper.exe exited with exit code: 2", 1006},
      {{E::ClientInstallFailed{1602, "C:\\dl\\app\\Vantile.exe"}},
       "Vantile install failed: C:\\dl\\app\\Vantile.exe exited with exit code: 1602", 1602},
      // The client's own code becomes the exit code, even 0 and NTSTATUS values.
      {{E::ClientInstallFailed{0, "a.exe"}}, "Vantile install failed: a.exe exited with exit code: 0", 0},
      {{E::ClientInstallFailed{0xC0000005, "a.exe"}}, "Vantile install failed: a.exe exited with 0xc0000005",
       0xC0000005},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.error.display_text(), c.text);
    EXPECT_EQ(process_exit_code(c.error), c.exit_code);
  }
}

// exit_status_text prints a status in decimal while its top bit is clear, and in lower-case hex
// from 0x80000000 up. So 0x7FFFFFFF reads as 2147483647, but 0x80000000 reads as "0x80000000".
// This is why the ClientInstallFailed text above shows 0xc0000005 but "exit code: 1602".
TEST(ExitStatusText, HighBitSwitchesToHex) {
  const struct {
    std::uint32_t status;
    const char* text;
  } kCases[] = {
      {0, "exit code: 0"},
      {3, "exit code: 3"},
      {0x7FFFFFFF, "exit code: 2147483647"},
      {0x80000000, "0x80000000"},
      {0x8007000E, "0x8007000e"},
      {0xFFFFFFFF, "0xffffffff"},
  };
  // Only text is compared here; the exit code for these statuses is checked through
  // process_exit_code in the test above.
  for (const auto& c : kCases) EXPECT_EQ(exit_status_text(c.status), c.text);
}

// Disk full, an already running installer and failed extraction get their own localized messages.
// A client failure gets the long-form message built from its own code, so 0xC0000005 passes
// through unchanged. Io, InvalidContext and MutexAcquire all collapse to code 1 and the same
// long-form text for 1.
TEST(InstallResultValues, CodeAndMessagePerFailure) {
  // Built once because three rows share the message for the catch-all code 1.
  const std::string unknown_1 = long_form_message("en_US", 1);
  const struct {
    InstallRunError error;
    std::uint32_t code;
    std::string message;
  } kCases[] = {
      {{E::InsufficientDiskSpace{1, 2, "C:\\"}}, 1003, std::string(i18n::localized_message("en_US", InstallMessage::DiskFull))},
      {{E::InstallerRunning{false}}, 1005, std::string(i18n::localized_message("en_US", InstallMessage::AlreadyRunning))},
      {{E::ExtractionFailed{2, "u.exe"}}, 1006, std::string(i18n::localized_message("en_US", InstallMessage::ExtractFailed))},
      {{E::ClientInstallFailed{1602, "c.exe"}}, 1602, long_form_message("en_US", 1602)},
      {{E::ClientInstallFailed{0xC0000005, "c.exe"}}, 0xC0000005, long_form_message("en_US", 0xC0000005)},
      {{E::Io{"failed to create install directory", "x"}}, 1, unknown_1},
      {{E::InvalidContext{"x"}}, 1, unknown_1},
      {{E::MutexAcquire{"x"}}, 1, unknown_1},
  };
  for (const auto& c : kCases) {
    // display_text is used as the trace because this table has no text column of its own.
    SCOPED_TRACE(c.error.display_text());
    const InstallResultValues values = install_result_values(c.error, "en_US");
    EXPECT_EQ(values.error_code, c.code);
    EXPECT_EQ(values.message, c.message);
  }
}

// long_form_message joins UnknownError, " (", ErrorCode, ": ", the decimal code, "). " and
// ReinstallHint. It prints 3221225477 in decimal even though that is the 0xC0000005 that
// exit_status_text shows in hex. The German case is built from the same localized pieces, so it
// checks the assembly without fixing the German wording.
TEST(InstallResultValues, LongFormReadsAsOneSentenceWithTheCode) {
  EXPECT_EQ(long_form_message("en_US", 1),
            "Installation failed with an unknown error (Error code: 1). See the link below for instructions to "
            "perform an advanced reinstall.");
  EXPECT_EQ(long_form_message("en_US", 3221225477),
            "Installation failed with an unknown error (Error code: 3221225477). See the link below for "
            "instructions to perform an advanced reinstall.");
  EXPECT_EQ(long_form_message("de", 1602),
            std::string(i18n::localized_message("de", InstallMessage::UnknownError)) + " (" +
                std::string(i18n::localized_message("de", InstallMessage::ErrorCode)) + ": 1602). " +
                std::string(i18n::localized_message("de", InstallMessage::ReinstallHint)));
}

// Of the three cases checked, only InstallerRunning with omaha4 set reports that no install result
// is left. A non-omaha4 running installer and a client failure both leave one. result_key_path
// appends a fixed ClientState subkey to the VantileUpdate path.
TEST(InstallResultValues, OnlyAnOmaha4UpdaterGetsNoResult) {
  EXPECT_FALSE(leaves_install_result({E::InstallerRunning{true}}));
  EXPECT_TRUE(leaves_install_result({E::InstallerRunning{false}}));
  EXPECT_TRUE(leaves_install_result({E::ClientInstallFailed{5, "c"}}));
  EXPECT_EQ(result_key_path("Vantile"),
            "Software\\VantileUpdate\\Update\\ClientState\\{6F1A9D42-7B3E-4C85-A2D0-9E5B31C7F864}");
}

// Each argument is wrapped in double quotes, with every backslash and double quote inside it
// escaped by a backslash. The arguments are joined with ", " inside brackets. For example, the
// input {"a":"b\"c"} becomes {\"a\":\"b\\\"c\"}. An empty list gives "[]" and an empty argument
// still appears as "".
TEST(ArgumentListText, QuotesAndEscapesEachArgument) {
  const struct {
    std::vector<std::string> args;
    const char* text;
  } kCases[] = {
      {{}, "[]"},
      {{"/install"}, R"(["/install"])"},
      {{"/install", "/KillEveryone:YES"}, R"(["/install", "/KillEveryone:YES"])"},
      {{"/InstallDir:C:\\Program Files (x86)\\Vantile\\Client"},
       R"(["/InstallDir:C:\\Program Files (x86)\\Vantile\\Client"])"},
      {{"/InstallerData:{\"a\":\"b\\\"c\"}"}, R"(["/InstallerData:{\"a\":\"b\\\"c\"}"])"},
      {{"/ChannelId:", ""}, R"(["/ChannelId:", ""])"},
  };
  for (const auto& c : kCases) EXPECT_EQ(argument_list_text(c.args), c.text);
}

}  // namespace
}  // namespace vantile::installer
