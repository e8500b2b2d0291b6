/*
 * Tests run_install against ScriptedInstallSystem. That system's fields preset files, exit codes,
 * registry values and failures, and its events, commands and writes record what the run did. SetUp
 * gives each test an archive and two child programs that succeed. run() passes a context to
 * run_install and captures the log lines and their modules. The tests then check the order of
 * events, the child command lines, the log, the process exit code, and the three registry values a
 * failure writes, in the hive of the install type.
 */
#include "installer/installer/install_run.h"

#include <gtest/gtest.h>

#include "installer/i18n/lib.h"
#include "installer/installer/argument_list_text.h"
#include "installer/installer/exit_code.h"
#include "installer/installer/install_result.h"
#include "installer/installer/tests/recording_logger.h"
#include "installer/installer/tests/scripted_install_system.h"

namespace vantile::installer {
namespace {

namespace fs = std::filesystem;
using i18n::InstallMessage;
using testing::record_log_lines;
using testing::ScriptedInstallSystem;
using Data = ScriptedInstallSystem::RegistryData;
using Write = std::pair<ScriptedInstallSystem::RegistryName, Data>;

// The reparse-point attribute and the symbolic-link tag, used to put a link on one path through
// attribute_tags.
constexpr std::uint32_t kReparsePoint = 0x400;
constexpr std::uint32_t kSymlinkTag = 0xA000000C;

// The en_US text of a message, to compare with what a failure writes as InstallerResultUIString.
std::string english(InstallMessage message) { return std::string(i18n::localized_message("en_US", message)); }

// The three values a failure leaves, in the order they are written.
std::vector<Write> result_writes(InstallType hive, std::uint32_t code, const std::string& message) {
  // The writes are InstallerResult set to 1, InstallerError set to the exit code, then the message
  // text, all under the result key for build key Vantile.
  const std::string key = result_key_path("Vantile");
  return {{{hive, key, "InstallerResult"}, Data(std::uint32_t{1})},
          {{hive, key, "InstallerError"}, Data(code)},
          {{hive, key, "InstallerResultUIString"}, Data(message)}};
}

// The line logged after the three writes; it follows even when every write fails (see
// RegistryFailuresAreLoggedAndChangeNothing).
std::string wrote_line(std::uint32_t code) {
  return "INFO wrote install error to registry, key: " + result_key_path("Vantile") + ", code: " +
         std::to_string(code);
}

class InstallRunTest : public ::testing::Test {
 protected:
  ScriptedInstallSystem system;
  // downloads is also the installer's folder (see context()); the archive, the unzipper and the
  // unpacked client are expected beside it.
  const fs::path downloads = system.root / "Downloads";
  // These are the names product_names.h gives with the default build settings.
  const fs::path archive = downloads / "Vantile_app_311.2.7804.x64.zip";
  const fs::path unzipper = downloads / "VantileUnzipper_311.2.7804.x64.exe";
  const fs::path client = downloads / "app" / "Vantile.exe";
  const fs::path program_files = system.root / "Program Files (x86)";

  void SetUp() override {
    // Only the archive exists. The unzipper exits with 0 and the client with
    // kClientInstallSuccess, which the expected lines below write as status 3.
    system.files = {archive};
    system.exit_codes = {{unzipper, 0}, {client, kClientInstallSuccess}};
  }

  // A minimal context: build key Vantile, the installer in downloads and no optional switches.
  // Tests change its fields before passing it to run().
  InstallContext context(InstallType type = InstallType::MACHINE) const {
    InstallContext c;
    c.build_key = "Vantile";
    c.installer_path = downloads / "VantileInstaller.exe";
    c.install_type = type;
    return c;
  }

  std::expected<void, InstallRunError> run(InstallContext c) {
    // record_log_lines runs the callback, returns the lines it logged and fills modules with each
    // line's module. The result goes through a local because the callback returns nothing.
    std::expected<void, InstallRunError> result;
    log = record_log_lines([&] { result = run_install(std::move(c), system); }, &modules);
    return result;
  }

  // The expected lines are built with path_text and exit_status_text, so they match whatever form
  // those give.
  std::string extracting_line() const {
    return "INFO extracting application archive, unzipper: " + path_text(unzipper) +
           ", archive: " + path_text(archive) + ", target: " + path_text(downloads);
  }
  std::string finished_line(std::uint32_t code) const {
    return "INFO Vantile install command finished, path: " + path_text(client) + ", status: " +
           exit_status_text(code);
  }
  std::string failed_line(std::uint32_t code) const {
    return "ERRO Vantile install failed, path: " + path_text(client) + ", status: " + exit_status_text(code);
  }
  // The client's switches for a machine install without auto update, in the order the command must
  // carry them.
  static std::vector<std::string> machine_client_args(const fs::path& install_dir) {
    return {"/install", "/InstallType:MACHINE", "/InstallDir:" + path_text(install_dir), "/KillEveryone:YES",
            "/IsAutoUpdate:NO"};
  }

  std::vector<std::string> log;
  std::vector<std::string> modules;
};

TEST_F(InstallRunTest, SuccessRunsEveryStepInOrderAndLeavesNothingInTheRegistry) {
  const auto result = run(context());

  ASSERT_TRUE(result.has_value()) << result.error().display_text();
  const fs::path install_dir = program_files / "Vantile" / "Client";
  // The trace capture starts first, then the free-space check and the mutex. On the way out the
  // trace stops before the mutex is released.
  EXPECT_EQ(system.events, (std::vector<std::string>{
                               "trace started in " + path_text(system.root / "Temp" / "Vantile"),
                               "free space of " + path_text(program_files),
                               "mutex taken: NSIS_INSTALL_MUTEX_Vantile",
                               "run " + path_text(unzipper),
                               "create " + path_text(install_dir),
                               "run " + path_text(client),
                               "trace stopped",
                               "mutex released",
                           }));
  // A successful run writes no registry value at all.
  EXPECT_TRUE(system.writes.empty());

  ASSERT_EQ(system.commands.size(), 2u);
  const Command& extract = system.commands[0];
  EXPECT_EQ(extract.args(), (std::vector<std::string>{"--archive", path_text(archive), "--target",
                                                      path_text(downloads)}));
  EXPECT_EQ(extract.working_directory(), downloads);  // the extractor writes only below it
  const Command& install = system.commands[1];
  const std::vector<std::string> args = machine_client_args(install_dir);
  EXPECT_EQ(install.args(), args);
  // The client runs with no working directory set, unlike the extractor.
  EXPECT_EQ(install.working_directory(), std::nullopt);

  EXPECT_EQ(log, (std::vector<std::string>{
                     extracting_line(),
                     "INFO extraction completed successfully",
                     "INFO running Vantile install, path: " + path_text(client) + ", args: " +
                         argument_list_text(args),
                     finished_line(3),
                 }));
  // Every line of the run is logged under the installer::windows module.
  EXPECT_EQ(modules, std::vector<std::string>(log.size(), "installer::windows"));
}

TEST_F(InstallRunTest, ClientCommandLineFollowsTheContext) {
  const fs::path user_dir = system.root / "Roaming" / "Vantile" / "bin";
  const fs::path machine_dir = program_files / "Vantile" / "Client";
  struct Case {
    const char* name;
    InstallType type;
    bool auto_update;
    bool omaha4;
    std::optional<std::string> installer_data;
    std::optional<std::string> channel_id;
    std::vector<std::string> args;
  };
  // /Omaha4, /InstallerData and /ChannelId follow /IsAutoUpdate in that order. An empty value
  // still gives its switch with nothing after the colon. User installs go to Roaming\Vantile\bin
  // and machine installs to Program Files (x86)\Vantile\Client.
  const Case kCases[] = {
      {"user install goes to Roaming AppData", InstallType::USER, false, false, std::nullopt, std::nullopt,
       {"/install", "/InstallType:USER", "/InstallDir:" + path_text(user_dir), "/KillEveryone:YES",
        "/IsAutoUpdate:NO"}},
      {"every optional switch, in order", InstallType::MACHINE, true, true, "{\"a\":1}", "beta",
       {"/install", "/InstallType:MACHINE", "/InstallDir:" + path_text(machine_dir), "/KillEveryone:YES",
        "/IsAutoUpdate:YES", "/Omaha4", "/InstallerData:{\"a\":1}", "/ChannelId:beta"}},
      {"empty values are still passed on", InstallType::USER, false, false, "", "",
       {"/install", "/InstallType:USER", "/InstallDir:" + path_text(user_dir), "/KillEveryone:YES",
        "/IsAutoUpdate:NO", "/InstallerData:", "/ChannelId:"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The system is shared across rounds, so only commands is cleared, and index 1 is this round's
    // client.
    system.commands.clear();
    InstallContext ctx = context(c.type);
    ctx.is_auto_update = c.auto_update;
    ctx.omaha4 = c.omaha4;
    ctx.installer_data = c.installer_data;
    ctx.channel_id = c.channel_id;
    ASSERT_TRUE(run(std::move(ctx)).has_value());
    ASSERT_EQ(system.commands.size(), 2u);
    EXPECT_EQ(system.commands[1].program(), client);
    EXPECT_EQ(system.commands[1].args(), c.args);
  }
}

TEST_F(InstallRunTest, MissingArchiveSkipsExtractionWithoutARecord) {
  // With no archive file the unzipper never runs and no extract line is logged; the client still
  // runs.
  system.files.clear();

  ASSERT_TRUE(run(context()).has_value());

  ASSERT_EQ(system.commands.size(), 1u);
  EXPECT_EQ(system.commands[0].program(), client);
  // Only the running line and the finished line remain.
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(log.back(), finished_line(3));
  for (const std::string& line : log) EXPECT_EQ(line.find("extract"), std::string::npos) << line;
}

TEST_F(InstallRunTest, FreeSpaceBelowTheRequiredAmountStopsBeforeTheMutex) {
  const struct {
    std::optional<std::uint64_t> available;
    bool passes;
  } kCases[] = {
      {kRequiredFreeBytes, true},
      {kRequiredFreeBytes - 1, false},
      {0, false},
      {std::nullopt, true},  // the volume could not be measured
  };
  // The boundary: exactly kRequiredFreeBytes passes and one byte less fails. A volume that could
  // not be measured does not stop the run.
  for (const auto& c : kCases) {
    // ~0ull labels the nullopt round in the trace output.
    SCOPED_TRACE(c.available.value_or(~0ull));
    system.events.clear();
    system.commands.clear();
    system.writes.clear();
    system.free_bytes = c.available;

    const auto result = run(context());

    EXPECT_EQ(result.has_value(), c.passes);
    if (c.passes) continue;
    // The message shows the required amount, kRequiredFreeBytes, as 1048576000.
    EXPECT_EQ(result.error().display_text(),
              "insufficient disk space at " + path_text(program_files) + ": " + std::to_string(*c.available) +
                  " bytes available, 1048576000 required");
    // A disk-space failure exits with 1003 and writes the DiskFull message.
    EXPECT_EQ(process_exit_code(result.error()), 1003u);
    EXPECT_EQ(system.writes, result_writes(InstallType::MACHINE, 1003, english(InstallMessage::DiskFull)));
    // The trace was started and is stopped, and no mutex release follows, because the mutex was
    // never taken.
    EXPECT_EQ(system.events.back(), "trace stopped");
    EXPECT_TRUE(system.commands.empty());
  }
}

TEST_F(InstallRunTest, AnExistingMutexMeansAnotherInstallerIsRunning) {
  const struct {
    NamedMutexError error;
    bool omaha4;
  } kCases[] = {
      {{NamedMutexError::AlreadyExists{"NSIS_INSTALL_MUTEX_Vantile"}}, false},
      {{NamedMutexError::AlreadyExists{"NSIS_INSTALL_MUTEX_Vantile"}}, true},
      {{NamedMutexError::TimedOut{"NSIS_INSTALL_MUTEX_Vantile"}}, false},
      {{NamedMutexError::TimedOut{"NSIS_INSTALL_MUTEX_Vantile"}}, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.error.display_text() + (c.omaha4 ? " with /Omaha4" : ""));
    system.writes.clear();
    system.mutex_error = c.error;
    InstallContext ctx = context();
    ctx.omaha4 = c.omaha4;

    const auto result = run(std::move(ctx));

    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().display_text(),
              std::string("another installer is already running (omaha4=") + (c.omaha4 ? "true" : "false") + ")");
    // AlreadyExists and TimedOut both mean another installer is running. The exit code is 1618
    // with /Omaha4 and 1005 without it.
    EXPECT_EQ(process_exit_code(result.error()), c.omaha4 ? 1618u : 1005u);
    EXPECT_TRUE(system.commands.empty());
    // An updater that passed /Omaha4 retries by itself and wants no result.
    EXPECT_EQ(system.writes, c.omaha4 ? std::vector<Write>{}
                                      : result_writes(InstallType::MACHINE, 1005,
                                                      english(InstallMessage::AlreadyRunning)));
  }
}

TEST_F(InstallRunTest, OtherMutexFailuresAreUnknownErrors) {
  // Any other mutex failure is an unknown error, and its text nests the NamedMutexError text after
  // a prefix.
  system.mutex_error = NamedMutexError{NamedMutexError::CreateFailed{"CreateMutexW failed: no (0x80070005)"}};

  const auto result = run(context());

  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().display_text(),
            "failed to acquire installer mutex: failed to create mutex: CreateMutexW failed: no (0x80070005)");
  // Unknown errors exit with 1 and write the long-form message for code 1.
  EXPECT_EQ(process_exit_code(result.error()), 1u);
  EXPECT_EQ(system.writes, result_writes(InstallType::MACHINE, 1, long_form_message("en_US", 1)));
}

TEST_F(InstallRunTest, FailedExtractionIsLoggedAndReported) {
  system.exit_codes[unzipper] = 2;

  const auto result = run(context());

  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().display_text(),
            "failed to extract application archive: " + path_text(unzipper) + " exited with exit code: 2");
  EXPECT_EQ(process_exit_code(result.error()), 1006u);
  EXPECT_EQ(system.commands.size(), 1u);  // the client never ran
  EXPECT_EQ(system.writes, result_writes(InstallType::MACHINE, 1006, english(InstallMessage::ExtractFailed)));
  // Extraction failure logs the unzipper's status, then the wrote line once the values are set;
  // the client's lines never appear.
  EXPECT_EQ(log, (std::vector<std::string>{
                     extracting_line(),
                     "ERRO unzipper failed, path: " + path_text(unzipper) + ", status: exit code: 2",
                     wrote_line(1006),
                 }));
  // The capture stops before the mutex is let go, after the values are written.
  EXPECT_EQ(std::vector<std::string>(system.events.end() - 2, system.events.end()),
            (std::vector<std::string>{"trace stopped", "mutex released"}));
}

TEST_F(InstallRunTest, ChildrenThatCannotStartAreIoErrors) {
  const struct {
    bool extractor;
    std::string text;
  } kCases[] = {
      {true, "failed to run unzipper: The system cannot find the file specified. (os error 2)"},
      {false, "failed to run Vantile install command: The system cannot find the file specified. (os error 2)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    // SetUp resets the exit codes that the previous round replaced, so only one child fails per
    // round.
    SetUp();
    system.writes.clear();
    // An unexpected exit code scripts a child that cannot be started. Its system text is passed up
    // after a prefix naming which child it was.
    system.exit_codes[c.extractor ? unzipper : client] =
        std::unexpected(std::string("The system cannot find the file specified. (os error 2)"));

    const auto result = run(context());

    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().display_text(), c.text);
    // A child that cannot start is exit code 1, not the code of the extraction or client failure.
    EXPECT_EQ(process_exit_code(result.error()), 1u);
    EXPECT_EQ(system.writes, result_writes(InstallType::MACHINE, 1, long_form_message("en_US", 1)));
  }
}

TEST_F(InstallRunTest, OnlyExitCodeThreeIsAClientSuccess) {
  // Any client code other than 3 is a failure, 0 included.
  for (const std::uint32_t code : {0u, 1u, 1602u, 0xC0000005u}) {
    SCOPED_TRACE(code);
    system.registry.clear();  // the last round's message would count as the client's own
    system.writes.clear();
    system.exit_codes[client] = code;

    const auto result = run(context(InstallType::USER));

    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().display_text(),
              "Vantile install failed: " + path_text(client) + " exited with " + exit_status_text(code));
    // The client's code becomes the process exit code unchanged, and the long-form message for
    // that code is written.
    EXPECT_EQ(process_exit_code(result.error()), code);
    EXPECT_EQ(system.writes, result_writes(InstallType::USER, code, long_form_message("en_US", code)));
    // The client's status is logged twice, as finished and then as failed, before the wrote line.
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
              (std::vector<std::string>{finished_line(code), failed_line(code), wrote_line(code)}));
  }
}

TEST_F(InstallRunTest, ClientsOwnResultMessageSuppressesAllWrites) {
  const std::string key = result_key_path("Vantile");
  const struct {
    const char* name;
    std::optional<Data> existing;
    bool writes;
  } kCases[] = {
      {"its own message", Data(std::string("Your disk is read-only.")), false},
      {"an empty message", Data(std::string()), true},
      {"a value of the wrong type", Data(std::uint32_t{7}), true},
      {"no value", std::nullopt, true},
  };
  // Only a non-empty string in InstallerResultUIString counts as the client's own message. An
  // empty string, a number or no value lets all three writes happen.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    system.registry.clear();
    system.writes.clear();
    if (c.existing) system.registry[{InstallType::MACHINE, key, "InstallerResultUIString"}] = *c.existing;
    system.exit_codes[client] = 1602;

    const auto result = run(context());

    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(process_exit_code(result.error()), 1602u);
    EXPECT_EQ(system.writes, c.writes ? result_writes(InstallType::MACHINE, 1602, long_form_message("en_US", 1602))
                                      : std::vector<Write>{});
    // When the client's own message stands, nothing is written, so the failed line is the last one
    // logged.
    EXPECT_EQ(log.back(), c.writes ? wrote_line(1602) : failed_line(1602));
  }
}

TEST_F(InstallRunTest, OnlyTheClientsFailureDefersToItsOwnMessage) {
  // The message left in the registry is ignored here, because the unzipper fails, not the client.
  system.registry[{InstallType::MACHINE, result_key_path("Vantile"), "InstallerResultUIString"}] =
      Data(std::string("left by an earlier client install"));
  system.exit_codes[unzipper] = 4;

  ASSERT_FALSE(run(context()).has_value());

  EXPECT_EQ(system.writes, result_writes(InstallType::MACHINE, 1006, english(InstallMessage::ExtractFailed)));
}

TEST_F(InstallRunTest, ProgramsBehindALinkAreRefused) {
  const struct {
    fs::path link;
    fs::path program;
    std::size_t commands_run;
  } kCases[] = {
      {downloads / "VantileUnzipper_311.2.7804.x64.exe", unzipper, 0},
      {downloads / "app", client, 1},
  };
  // A link on the unzipper itself stops the run before any child starts. A link on the app folder
  // lets the unzipper run and stops the run before the client.
  for (const auto& c : kCases) {
    SCOPED_TRACE(path_text(c.link));
    system.commands.clear();
    system.writes.clear();
    system.attribute_tags = {{c.link, FileAttributeTag{kReparsePoint, kSymlinkTag}}};

    const auto result = run(context());

    ASSERT_FALSE(result.has_value());
    // The path check's error is wrapped as an invalid install context and exits with 1.
    EXPECT_EQ(result.error().display_text(),
              "invalid install context: executable path traverses a symlink: " + path_text(c.program));
    EXPECT_EQ(system.commands.size(), c.commands_run);
    EXPECT_EQ(system.writes, result_writes(InstallType::MACHINE, 1, long_form_message("en_US", 1)));
  }
}

TEST_F(InstallRunTest, SetupFailuresBeforeTheChildrenAreReported) {
  const struct {
    const char* name;
    InstallType type;
    std::function<void(ScriptedInstallSystem&, InstallContext&)> arrange;
    std::string text;
    bool mutex_taken;
  } kCases[] = {
      {"no Program Files", InstallType::MACHINE,
       [](ScriptedInstallSystem& s, InstallContext&) {
         s.known_folders[InstallType::MACHINE] = std::unexpected(std::string("SHGetKnownFolderPath failed: x"));
       },
       "invalid install context: failed to get Program Files known folder path: SHGetKnownFolderPath failed: x",
       false},
      {"no AppData", InstallType::USER,
       [](ScriptedInstallSystem& s, InstallContext&) {
         s.known_folders[InstallType::USER] = std::unexpected(std::string("SHGetKnownFolderPath failed: y"));
       },
       "invalid install context: failed to get AppData known folder path: SHGetKnownFolderPath failed: y", false},
      {"installer path without a folder", InstallType::MACHINE,
       [](ScriptedInstallSystem&, InstallContext& c) { c.installer_path = "VantileInstaller.exe"; },
       "invalid install context: installer path has no parent directory: VantileInstaller.exe", true},
      {"install folder cannot be made", InstallType::MACHINE,
       [](ScriptedInstallSystem& s, InstallContext&) {
         s.create_directories_error = "Access is denied. (os error 5)";
       },
       "failed to create install directory: Access is denied. (os error 5)", true},
  };
  // Known-folder failures happen before the mutex is taken. A bad installer path and a failed
  // install folder happen after it.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each round gets a new system that copies only the files and exit codes, so no earlier events
    // or writes carry over.
    ScriptedInstallSystem fresh;
    fresh.files = system.files;
    fresh.exit_codes = system.exit_codes;
    InstallContext ctx = context(c.type);
    c.arrange(fresh, ctx);
    std::expected<void, InstallRunError> result;
    // The log is captured so the run logs nothing elsewhere; it is not checked here.
    record_log_lines([&] { result = run_install(std::move(ctx), fresh); });

    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().display_text(), c.text);
    EXPECT_EQ(process_exit_code(result.error()), 1u);
    // The writes go to the hive of the case's own install type.
    EXPECT_EQ(fresh.writes, result_writes(c.type, 1, long_form_message("en_US", 1)));
    // If the mutex was taken, its release is the last event; otherwise the last event is the trace
    // stop.
    EXPECT_EQ(fresh.events.back(), c.mutex_taken ? "mutex released" : "trace stopped");
  }
}

TEST_F(InstallRunTest, RegistryFailuresAreLoggedAndChangeNothing) {
  const std::string denied = "failed to open registry key " + result_key_path("Vantile") +
                             ": Access is denied. (os error 5)";
  // Every registry write fails with the same text, yet the run keeps exit code 1006.
  system.registry_write_error = denied;
  system.exit_codes[unzipper] = 2;

  const auto result = run(context());

  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(process_exit_code(result.error()), 1006u);
  const std::string key = result_key_path("Vantile");
  // Each value's failure is logged under its own name, and the wrote line still follows.
  EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()),
            (std::vector<std::string>{
                "ERRO failed to write InstallerResult registry value, key: " + key + ", error: " + denied,
                "ERRO failed to write InstallerError registry value, key: " + key + ", error: " + denied,
                "ERRO failed to write InstallerResultUIString registry value, key: " + key + ", error: " + denied,
                wrote_line(1006),
            }));
}

TEST_F(InstallRunTest, TraceCaptureThatCannotStartIsLoggedAndTheRunGoesOn) {
  const struct {
    std::optional<std::string> temp_error;
    std::optional<std::string> start_error;
    std::string logged;
  } kCases[] = {
      {std::nullopt, "create VNNSIS file mapping: Cannot create a file when that file already exists. (os error 183)",
       "ERRO failed to start trace ingestor, error: create VNNSIS file mapping: Cannot create a file when that "
       "file already exists. (os error 183)"},
      {"The directory name is invalid. (os error 267)", std::nullopt,
       "ERRO failed to start trace ingestor, error: The directory name is invalid. (os error 267)"},
  };
  // The trace channel cannot be created, or the temp folder cannot be found. Either way one ERRO
  // line comes first and the install still succeeds.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.logged);
    system.events.clear();
    system.trace_start_error = c.start_error;
    if (c.temp_error) system.temp = std::unexpected(*c.temp_error);

    ASSERT_TRUE(run(context()).has_value());

    EXPECT_EQ(log.front(), c.logged);
    EXPECT_EQ(log.back(), finished_line(3));
    // The mutex is still released last even though the capture never ran.
    EXPECT_EQ(system.events.back(), "mutex released");
  }
}

TEST_F(InstallRunTest, ResultMessageIsInTheUsersLanguage) {
  const struct {
    const char* ui_locale;
    const char* key;
  } kCases[] = {{"de-AT", "de"}, {"fr-CA", "fr_CA"}, {"zh-Hant-TW", "zh_TW"}, {"pt-PT", "en_US"}};
  // UI locales map to message keys: de-AT to de, fr-CA to fr_CA, zh-Hant-TW to zh_TW, and pt-PT
  // falls back to en_US.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.ui_locale);
    system.writes.clear();
    system.locale = c.ui_locale;
    system.exit_codes[unzipper] = 2;

    ASSERT_FALSE(run(context()).has_value());

    ASSERT_EQ(system.writes.size(), 3u);
    // The message is the third write, taken from the key the locale maps to.
    EXPECT_EQ(system.writes[2].second, Data(std::string(i18n::localized_message(c.key, InstallMessage::ExtractFailed))));
  }
}

}  // namespace
}  // namespace vantile::installer
