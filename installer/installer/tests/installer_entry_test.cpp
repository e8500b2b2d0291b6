/*
 * Drives installer_main through a FakeEntrySystem that scripts every platform answer and records
 * each call as a string, while CapturedStream collects what installer_main prints. The fixture's
 * run() pairs one installer_main call with the stdout and stderr lines it printed. upload_call
 * rebuilds the exact string the fake records for an upload, so tests can compare whole call
 * sequences. The fake's prune_and_upload_logs snapshots the log folder before running its
 * upload_step; files matching the installer log pattern are decompressed in that snapshot. This
 * lets tests see what an upload would find and also inject throws. Cases cover the successful
 * path, the install type taken from the environment, failures before the install, failures of the
 * install itself, logging that cannot be set up, and uploads that throw.
 */
#include "installer/installer/installer_entry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <regex>

#include "installer/installer/log_patterns.h"
#include "installer/installer/tests/native_args.h"
#include "installer/logging/writer/tests/zlib_streams.h"
#include "testing/cpp/captured_stream.h"
#include "testing/cpp/scratch_folder.h"
#include "vantile/events/log.h"

namespace vantile::installer {
namespace {

namespace fs = std::filesystem;
using vantile::testing::CapturedStream;
using vantile::testing::read_file;
using vantile::testing::ScratchFolder;
using platform::StandardStream;

// The folder's finished installer logs, decompressed, by name.
std::map<std::string, std::string> installer_logs(const fs::path& folder) {
  // Names that do not match the installer log pattern still get an entry, so a stray file, such as
  // one still being written, shows up in the map's size.
  std::map<std::string, std::string> logs;
  const std::regex pattern{std::string(kInstallerLogPattern)};
  // A folder that cannot be read leaves the iterator at its end, so the result is an empty map
  // rather than an exception.
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    const std::string name = path_text(entry.path().filename());
    logs[name] =
        std::regex_search(name, pattern) ? logging::testing::inflate_all(read_file(entry.path())) : "(not a log)";
  }
  return logs;
}

// The public fields on top are the script a test edits before run(); those below are filled in by
// the calls installer_main makes. The defaults answer as a machine-wide run with updater id
// "uid-7" whose install succeeds.
class FakeEntrySystem final : public EntrySystem {
 public:
  // The script.
  std::expected<fs::path, std::string> temp;
  std::expected<fs::path, std::string> executable = fs::path("/") / "dl" / "VantileInstaller.exe";
  std::vector<NativeString> args = {testing::native("/InstallType:MACHINE"), testing::native("/Omaha4")};
  // nullopt stands for an unset environment variable; the same answer is returned whatever name is
  // asked for.
  std::optional<std::string> is_machine;
  std::optional<std::string> uid = "uid-7";
  // Default-constructed, it holds success.
  std::expected<void, InstallRunError> outcome;
  // Because it runs after the folder snapshot, a throw here still leaves that upload's snapshot
  // recorded.
  std::function<void()> upload_step = [] {};  // runs inside each prune_and_upload_logs

  // What happened.
  std::vector<std::string> calls;
  // Moved in by run_install; it stays empty when installer_main stops before the install.
  std::optional<InstallContext> context;
  // True when a logger sat in this thread's LOGGER slot at the moment the install ran.
  bool logger_in_slot = false;
  // One snapshot per upload call, in call order.
  std::vector<std::map<std::string, std::string>> logs_at_upload;

  std::expected<fs::path, std::string> temp_directory() override { return temp; }
  std::expected<fs::path, std::string> executable_path() override { return executable; }
  std::vector<NativeString> arguments() override { return args; }
  std::optional<std::string> environment_variable(std::string_view name) override {
    calls.push_back("variable " + std::string(name));
    return is_machine;
  }
  std::optional<std::string> read_updater_uid(std::string_view build_key, InstallType type) override {
    calls.push_back("uid " + std::string(build_key) + " " + std::string(display_text(type)));
    return uid;
  }
  std::expected<void, InstallRunError> run_install(InstallContext c) override {
    calls.push_back("run");
    events::LOGGER.with([&](const events::LoggerHandle* logger) { logger_in_slot = logger != nullptr; });
    // This record is what the success test later looks for in the decompressed log file.
    VANTILE_LOG(Info, "installer::windows", "running Vantile install", events::kv("path", "C:\\app\\Vantile.exe"));
    context = std::move(c);
    return outcome;
  }
  void prune_and_upload_logs(const fs::path& folder, std::string_view updater_id, std::string_view pattern) override {
    calls.push_back("upload " + path_text(folder) + " " + std::string(updater_id) + " " + std::string(pattern));
    // Shows the folder as installer_main left it at upload time.
    logs_at_upload.push_back(installer_logs(folder));
    upload_step();
  }
};

class InstallerMainTest : public ::testing::Test {
 protected:
  ScratchFolder temp;
  FakeEntrySystem system;
  // The folder these tests expect installer_main to print and to create under the temporary
  // directory for the name "Vantile".
  fs::path log_folder = temp.path() / "Vantile";
  std::vector<std::string> out;
  std::vector<std::string> err;

  // Each test starts with temp_directory answering its own fresh scratch folder.
  void SetUp() override { system.temp = temp.path(); }

  // The captures live in an inner block so they end before run() returns; out and err hold the
  // lines from this call only.
  std::uint32_t run() {
    std::uint32_t code = 0;
    {
      const CapturedStream captured_out(StandardStream::output);
      const CapturedStream captured_err(StandardStream::error);
      code = installer_main("Vantile", system);
      out = captured_out.lines();
      err = captured_err.lines();
    }
    return code;
  }

  // Must match the string FakeEntrySystem::prune_and_upload_logs records, with folder, id and
  // pattern separated by single spaces in that order.
  std::string upload_call(std::string_view id, std::string_view pattern) const {
    return "upload " + path_text(log_folder) + " " + std::string(id) + " " + std::string(pattern);
  }
};

TEST_F(InstallerMainTest, SuccessfulRunLogsToTheFolderAndUploadsBothFamiliesAfterTheLogIsFinal) {
  EXPECT_EQ(run(), 0u);

  EXPECT_EQ(out, (std::vector<std::string>{"Logging to folder: " + path_text(log_folder),
                                           "Uploading using the updater id: uid-7"}));
  EXPECT_TRUE(err.empty());
  // The environment is read before the uid. The uid lookup uses the build key and the resolved
  // type. Both uploads come after the install, installer logs first.
  EXPECT_EQ(system.calls, (std::vector<std::string>{
                              "variable VantileUpdateIsMachine",
                              "uid Vantile MACHINE",
                              "run",
                              upload_call("uid-7", kInstallerLogPattern),
                              upload_call("uid-7", kTraceLogPattern),
                          }));

  ASSERT_TRUE(system.context.has_value());
  EXPECT_EQ(system.context->build_key, "Vantile");
  EXPECT_EQ(system.context->installer_path, *system.executable);
  EXPECT_EQ(system.context->install_type, InstallType::MACHINE);
  // "/Omaha4" in the default arguments sets omaha4.
  EXPECT_TRUE(system.context->omaha4);
  EXPECT_EQ(system.context->updater_id, "uid-7");
  // Shows the file logger was installed while the install ran.
  EXPECT_TRUE(system.logger_in_slot);

  // By upload time the run's records sit in one finished file; nothing is
  // still being written under a "~" name.
  ASSERT_EQ(system.logs_at_upload.size(), 2u);
  // The first snapshot belongs to the installer log upload. Exactly one entry means the folder
  // held a single file, and it matched the pattern.
  const auto& logs = system.logs_at_upload[0];
  ASSERT_EQ(logs.size(), 1u);
  const std::string& text = logs.begin()->second;
  // Only the level, message and key-value tail are checked, not the line's time prefix.
  EXPECT_NE(text.find(" INFO running Vantile install, path: C:\\app\\Vantile.exe\n"), std::string::npos) << text;
}

TEST_F(InstallerMainTest, MissingUpdaterIdUploadsAsUnknown) {
  // nullopt models a machine without a recorded updater id.
  system.uid = std::nullopt;

  EXPECT_EQ(run(), 0u);

  EXPECT_EQ(out.back(), "Uploading using the updater id: unknown");
  // The fallback id is also what the uploads receive, as the last call shows.
  EXPECT_EQ(system.calls.back(), upload_call("unknown", kTraceLogPattern));
}

TEST_F(InstallerMainTest, EnvironmentVariableSetsTheInstallType) {
  // With no arguments, the environment variable alone decides the type; "0" gives USER.
  system.args = {};
  system.is_machine = "0";

  EXPECT_EQ(run(), 0u);

  // Index 1 is the uid lookup, after the environment read at index 0.
  EXPECT_EQ(system.calls[1], "uid Vantile USER");
  EXPECT_EQ(system.context->install_type, InstallType::USER);
}

TEST_F(InstallerMainTest, FailuresBeforeTheRunEndWithOneLineAndNothingLoggedOrUploaded) {
  // Each case names what to break, the single stderr line expected, and whether the folder line is
  // printed before the failure.
  const struct {
    const char* name;
    std::function<void(FakeEntrySystem&)> arrange;
    std::string error;
    bool folder_printed;
  } kCases[] = {
      {"no install type", [](FakeEntrySystem& s) { s.args = {testing::native("/IsAutoUpdate:YES")}; },
       "Error: failed to parse arguments: must provide install type through /InstallType argument or "
       "VantileUpdateIsMachine environment variable",
       true},
      {"conflicting install types", [](FakeEntrySystem& s) { s.is_machine = "0"; },
       "Error: failed to parse arguments: /InstallType:MACHINE conflicts with VantileUpdateIsMachine=USER", true},
      {"no executable path",
       [](FakeEntrySystem& s) { s.executable = std::unexpected(std::string("Access is denied. (os error 5)")); },
       "Error: failed to get current executable path: Access is denied. (os error 5)", true},
      {"no temporary folder",
       [](FakeEntrySystem& s) { s.temp = std::unexpected(std::string("The system cannot find the path specified. (os error 3)")); },
       "Error: failed to get temporary directory: The system cannot find the path specified. (os error 3)", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // A fresh fake per case keeps one case's arrangement out of the next. Its temp must be set
    // again because SetUp ran only once for the whole test.
    system = FakeEntrySystem{};
    system.temp = temp.path();
    c.arrange(system);

    // Every failure before the install exits with 1.
    EXPECT_EQ(run(), 1u);

    EXPECT_EQ(err, std::vector<std::string>{c.error});
    // Only a failed temporary directory lookup leaves the folder line out, since the folder is
    // built from that directory.
    EXPECT_EQ(out, c.folder_printed ? std::vector<std::string>{"Logging to folder: " + path_text(log_folder)}
                                    : std::vector<std::string>{});
    // No context means run_install was never called.
    EXPECT_FALSE(system.context.has_value());
    for (const std::string& call : system.calls) EXPECT_FALSE(call.starts_with("upload")) << call;
    // The folder is not created when the run stops this early.
    EXPECT_FALSE(fs::exists(log_folder));
  }
}

TEST_F(InstallerMainTest, RunFailureDecidesTheExitCodeAfterTheUploads) {
  // InstallerRunning's flag alone picks between the two codes shown, while ClientInstallFailed
  // passes its child's exit code through.
  const struct {
    InstallRunError error;
    std::uint32_t code;
  } kCases[] = {
      {{InstallRunError::InstallerRunning{true}}, 1618},
      {{InstallRunError::InstallerRunning{false}}, 1005},
      {{InstallRunError::ClientInstallFailed{1602, "C:\\dl\\app\\Vantile.exe"}}, 1602},
      // Not the client's success code: an error line, yet exit code 0.
      {{InstallRunError::ClientInstallFailed{0, "C:\\dl\\app\\Vantile.exe"}}, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.error.display_text());
    // The fake is shared across cases, so only its call list is cleared; out and err are replaced
    // by each run().
    system.calls.clear();
    system.outcome = std::unexpected(c.error);

    EXPECT_EQ(run(), c.code);

    EXPECT_EQ(err, std::vector<std::string>{"Error: " + c.error.display_text()});
    // The uploads still ran to the end although the install failed.
    EXPECT_EQ(system.calls.back(), upload_call("uid-7", kTraceLogPattern));
  }
}

TEST_F(InstallerMainTest, LoggingThatCannotBeSetUpWarnsAndTheInstallStillRuns) {
  // A file where the log folder should be.
  { std::ofstream(log_folder) << "in the way"; }
  // A failing install, so the test also sees its exit code pass through while logging is down.
  system.outcome = std::unexpected(InstallRunError{InstallRunError::ClientInstallFailed{1602, "c.exe"}});

  std::uint32_t code = 0;
  {
    // The run's record goes to the default event logger instead.
    const CapturedStream captured_event_log(StandardStream::output);
    code = run();
  }

  EXPECT_EQ(code, 1602u);
  ASSERT_EQ(err.size(), 2u);
  // Only the prefix is fixed; the rest comes from the file system's error text.
  EXPECT_TRUE(err[0].starts_with("Warning: failed to initialize logging: create installer log directory: ")) << err[0];
  EXPECT_EQ(err[1], "Error: Vantile install failed: c.exe exited with exit code: 1602");
  // No logger was in the slot during the install, because the file logger could not be set up.
  EXPECT_FALSE(system.logger_in_slot);
  EXPECT_TRUE(system.context.has_value());
  // The uploads still run against the folder path even though it names a file.
  EXPECT_EQ(system.calls.back(), upload_call("uid-7", kTraceLogPattern));
}

TEST_F(InstallerMainTest, AnUploadStepThatThrowsLeavesTheRunItsExitCodeAndLines) {
  // One failing outcome reused, so its display text can be built into the expected error line.
  const InstallRunError failed{InstallRunError::ClientInstallFailed{1602, "c.exe"}};
  // Three throw kinds map to three warning texts: bad_alloc to "out of memory", a standard
  // exception to its message, anything else to "unknown error".
  const struct {
    const char* name;
    std::function<void()> upload_step;
    std::string warning;
  } kThrows[] = {
      {"out of memory", [] { throw std::bad_alloc(); }, "Warning: failed to upload logs: out of memory"},
      {"a standard exception", [] { throw std::runtime_error("stuck"); }, "Warning: failed to upload logs: stuck"},
      {"anything else", [] { throw 42; }, "Warning: failed to upload logs: unknown error"},
  };
  // Each run outcome is paired with every throw, six combinations in all.
  const struct {
    const char* name;
    std::expected<void, InstallRunError> outcome;
    std::uint32_t code;
    std::vector<std::string> error_lines;
  } kRuns[] = {
      {"success", {}, 0, {}},
      {"failure", std::unexpected(failed), 1602, {"Error: " + failed.display_text()}},
  };
  for (const auto& thrown : kThrows) {
    for (const auto& r : kRuns) {
      SCOPED_TRACE(std::string(thrown.name) + ", " + r.name);
      // Cleared so the last two entries are this run's uploads.
      system.calls.clear();
      system.outcome = r.outcome;
      system.upload_step = thrown.upload_step;

      EXPECT_EQ(run(), r.code);

      // Both families were tried, each failure is one warning, and the
      // run's own lines follow as without them.
      EXPECT_EQ(std::vector<std::string>(system.calls.end() - 2, system.calls.end()),
                (std::vector<std::string>{upload_call("uid-7", kInstallerLogPattern),
                                          upload_call("uid-7", kTraceLogPattern)}));
      // One warning per family, since the first throw does not stop the second upload.
      std::vector<std::string> expected_err = {thrown.warning, thrown.warning};
      expected_err.insert(expected_err.end(), r.error_lines.begin(), r.error_lines.end());
      EXPECT_EQ(err, expected_err);
      // out still ends with the id line, which is printed before the uploads.
      EXPECT_EQ(out, (std::vector<std::string>{"Logging to folder: " + path_text(log_folder),
                                               "Uploading using the updater id: uid-7"}));
    }
  }
}

}  // namespace
}  // namespace vantile::installer
