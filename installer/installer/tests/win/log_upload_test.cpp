/*
 * Calls prune_and_upload_logs on scratch folders of small log files, with a LoopbackHttpServer
 * standing in for the upload endpoint and its handler choosing each reply. Each test checks the
 * lines printed to stdout and stderr, the requests the server received, and which files remain.
 * prune_and_upload wraps one call with updater id "uid-42" in stream captures. Cases cover pruning
 * by age, the per-run upload cap and sort order, a failed upload, an empty or missing folder, a
 * filename pattern that does not compile, and a file removed during its own upload.
 */
#include "installer/installer/win/log_upload.h"

#include <gtest/gtest.h>

#include <set>

#include "installer/installer/log_patterns.h"
#include "installer/logging/uploader/tests/loopback_http_server.h"
#include "installer/logging/uploader/tests/uploader_fixture.h"
#include "testing/cpp/captured_stream.h"
#include "testing/cpp/scratch_folder.h"

namespace vantile::installer {
namespace {

namespace fs = std::filesystem;
using platform::StandardStream;
using vantile::testing::CapturedStream;
using vantile::testing::LoopbackHttpServer;
using vantile::testing::ReceivedRequest;
using vantile::testing::Reply;
using vantile::testing::ScratchFolder;

// A day in the file-time ticks that set_last_write and file_time_now use.
constexpr std::uint64_t kDay = 24 * 3600 * vantile::testing::kTicksPerSecond;

// The counter comes first, so names sort as text: "10-..." comes before "2-...".
std::string log_name(int counter) { return std::to_string(counter) + "-3fa2-6760c9b1"; }

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Only 200 gets "OK"; any other status is sent with the reason "Internal Server Error".
Reply answer(int status) {
  Reply reply;
  reply.status = status;
  reply.reason = status == 200 ? "OK" : "Internal Server Error";
  reply.body_chunks = {"noted"};
  return reply;
}

struct Printed {
  std::vector<std::string> out;
  std::vector<std::string> err;
};

// url is passed through unchanged; nullopt runs without a server.
Printed prune_and_upload(const fs::path& folder, std::string_view pattern, std::optional<std::string> url) {
  const CapturedStream out(StandardStream::output);
  const CapturedStream err(StandardStream::error);
  prune_and_upload_logs(folder, "uid-42", pattern, std::move(url));
  return {out.lines(), err.lines()};
}

TEST(PruneAndUploadLogs, PrunesExpiredFilesThenUploadsTenAndDeletesWhatWasSent) {
  LoopbackHttpServer server([](const ReceivedRequest& request) {
    // Only file 3 is refused, to show that a failed upload keeps its file.
    return answer(request.uploaded_file_name() == log_name(3) ? 500 : 200);
  });
  const ScratchFolder folder;
  for (int counter = 1; counter <= 12; ++counter) folder.write(log_name(counter), "log " + std::to_string(counter));
  const fs::path expired = folder.write(log_name(99), "a week and a day old");
  // Eight days old, so it is pruned before any file is picked for upload.
  vantile::testing::set_last_write(expired, vantile::testing::file_time_now() - 8 * kDay);
  // A fresh file of another family that must survive untouched.
  folder.write("vnt_trace_1-3fa2-6760c9b1", "another family");

  const Printed printed = prune_and_upload(folder.path(), kInstallerLogPattern, server.url());

  // By name 10, 11 and 12 sort before 2; 8 and 9 are left for the next run.
  std::set<std::string> sent;
  for (const ReceivedRequest& request : server.requests()) {
    sent.insert(request.uploaded_file_name());
    // Each request body carries the updater id as a form field value.
    EXPECT_NE(request.body.find("\r\n\r\nuid-42\r\n"), std::string::npos);
  }
  const std::set<std::string> first_ten = {log_name(1),  log_name(10), log_name(11), log_name(12), log_name(2),
                                           log_name(3),  log_name(4),  log_name(5),  log_name(6),  log_name(7)};
  // Worked sort: in text order the twelve names run 1, 10, 11, 12, 2 … 9, and the cap of ten stops
  // after 7. The pruned 99 is no longer there to be picked.
  EXPECT_EQ(sent, first_ten);

  // One pruned count, ten outcome lines and one uploaded count. The final count is 10 even though
  // one of the ten got a 500.
  ASSERT_EQ(printed.out.size(), 12u);
  EXPECT_EQ(printed.out.front(), "Number of files pruned: 1");
  EXPECT_EQ(printed.out.back(), "Number of files uploaded: 10");
  // Outcome lines are compared as a set, so the test does not fix their order.
  const std::set<std::string> outcomes(printed.out.begin() + 1, printed.out.end() - 1);
  std::set<std::string> expected;
  for (const std::string& name : first_ten)
    expected.insert(name == log_name(3) ? "Upload failed for " + name + ": http status 500"
                                        : "Upload succeeded for " + name + ": 200");
  EXPECT_EQ(outcomes, expected);
  EXPECT_TRUE(printed.err.empty());

  // The failed upload stays for a later run, like the two beyond the cap.
  EXPECT_EQ(names_in(folder.path()),
            (std::set<std::string>{log_name(3), log_name(8), log_name(9), "vnt_trace_1-3fa2-6760c9b1"}));
}

TEST(PruneAndUploadLogs, EmptyFolderCountsNothing) {
  LoopbackHttpServer server([](const ReceivedRequest&) { return answer(200); });
  const ScratchFolder folder;

  const Printed printed = prune_and_upload(folder.path(), kTraceLogPattern, server.url());

  // Both counts are printed even when there is nothing to do.
  EXPECT_EQ(printed.out, (std::vector<std::string>{"Number of files pruned: 0", "Number of files uploaded: 0"}));
  EXPECT_TRUE(printed.err.empty());
  EXPECT_TRUE(server.requests().empty());
}

TEST(PruneAndUploadLogs, MissingFolderWarnsTwice) {
  const ScratchFolder scratch;
  const fs::path missing = scratch.path() / "Vantile";

  // No URL is given, since nothing can be read from the folder.
  const Printed printed = prune_and_upload(missing, kInstallerLogPattern, std::nullopt);

  // The pruned count still prints as 0, but no uploaded count follows the upload warning.
  EXPECT_EQ(printed.out, std::vector<std::string>{"Number of files pruned: 0"});
  ASSERT_EQ(printed.err.size(), 2u);
  const std::string folder_text = missing.string();
  // Pruning and uploading each warn once about the unreadable folder, with the OS error text after
  // the colon.
  EXPECT_TRUE(printed.err[0].starts_with("Warning: failed to read log directory " + folder_text + ": ")) << printed.err[0];
  EXPECT_TRUE(printed.err[1].starts_with("Warning: failed to upload logs: failed to read directory " + folder_text + ": "))
      << printed.err[1];
}

TEST(PruneAndUploadLogs, PatternThatDoesNotCompileStopsBeforeAnything) {
  const ScratchFolder folder;
  folder.write(log_name(1), "log");

  // The unbalanced parenthesis makes the pattern fail to compile.
  const Printed printed = prune_and_upload(folder.path(), "^(\\d+", std::nullopt);

  // Neither count is printed: the failure comes before pruning starts.
  EXPECT_TRUE(printed.out.empty());
  ASSERT_EQ(printed.err.size(), 1u);
  EXPECT_TRUE(printed.err[0].starts_with("Warning: failed to build log uploader: invalid filename regex: "))
      << printed.err[0];
  // The log file is left in place.
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{log_name(1)});
}

TEST(PruneAndUploadLogs, UploadedFileAlreadyGoneIsNoWarning) {
  const ScratchFolder folder;
  const fs::path file = folder.write(log_name(1), "log");
  // The server's handler runs before the answer: the file is gone by the
  // time the hook deletes it.
  LoopbackHttpServer server([&](const ReceivedRequest&) {
    // The file is removed inside the handler, before the reply reaches the uploader.
    fs::remove(file);
    return answer(200);
  });

  const Printed printed = prune_and_upload(folder.path(), kInstallerLogPattern, server.url());

  EXPECT_EQ(printed.out, (std::vector<std::string>{"Number of files pruned: 0", "Upload succeeded for " + log_name(1) + ": 200",
                                                   "Number of files uploaded: 1"}));
  // Deleting a file that is already gone is not reported.
  EXPECT_TRUE(printed.err.empty());
}

}  // namespace
}  // namespace vantile::installer
