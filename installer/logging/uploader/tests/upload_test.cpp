/*
 * Runs the Uploader end to end against LoopbackHttpServer on loopback. Each test writes log files
 * into a ScratchFolder and builds an uploader with make_uploader, using a HookRecorder as its
 * per-file hook. It then calls upload and compares the call's result, the hook calls, the requests
 * the server recorded and the files left behind. Reply flags make the server slow, silent,
 * dropping, stalling or huge. FailingLargeAllocations and a throwing random source reach the
 * memory and boundary paths. Times are measured on the steady clock against bounds that tell
 * concurrent work from sequential work.
 */
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <system_error>

#include "installer/logging/net/multipart.h"
#include "installer/logging/uploader/path_text.h"
#include "installer/logging/uploader/tests/allocation_faults.h"
#include "installer/logging/uploader/tests/loopback_http_server.h"
#include "installer/logging/uploader/tests/uploader_fixture.h"
#include "installer/logging/uploader/uploader.h"
#include "testing/cpp/scratch_folder.h"

namespace vantile::logging {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::HookCall;
using testing::HookRecorder;
using testing::LoopbackHttpServer;
using testing::Reply;
using testing::ScratchFolder;

// Matches digits, a dash, 4 hex digits, a dash and 8 hex digits, such as "1-3fa2-6760c9b1".
// "~12-3fa2-6760c9b1" fails because of its leading "~".
constexpr const char* kInstallerLogs = R"(^\d+-[0-9a-f]{4}-[0-9a-f]{8}$)";
// A fixed boundary keeps request bodies predictable. Tests pass std::nullopt when the uploader
// must make its own.
constexpr std::string_view kBoundary = "--MultipartBoundary--test0123456789abcdefghijklmnopqrstuvwxyzABC--";

// Aggregate defaults in the order url, pattern, timeout, boundary, so a test states the URL and
// only what differs.
struct UploadSetup {
  std::string url;
  std::string pattern = kInstallerLogs;
  std::chrono::nanoseconds timeout = 60s;
  std::optional<std::string> boundary = std::string(kBoundary);
  std::string updater_id = "12345";
};

Uploader make_uploader(const UploadSetup& setup, HookRecorder& recorder) {
  return Uploader(UploaderConfig{setup.updater_id, setup.url, setup.boundary, setup.timeout,
                                 std::regex(setup.pattern), 10, recorder.hook()});
}

// Every ok reply carries the 6-byte body "thanks".
Reply ok(int status = 200, std::string reason = "OK") {
  Reply reply;
  reply.status = status;
  reply.reason = std::move(reason);
  reply.body_chunks = {"thanks"};
  return reply;
}

// For example, 7 gives "7-3fa2-6760c9b1", which matches kInstallerLogs.
std::string counter_name(int counter) { return std::to_string(counter) + "-3fa2-6760c9b1"; }

// The most memory this process has had resident so far.
std::size_t peak_resident_bytes() {
  // cb must hold the struct size. A failed call returns 0.
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.PeakWorkingSetSize;
}

TEST(Upload, SendsTheFirstTenByNameAndLeavesTheRest) {
  LoopbackHttpServer server([](const testing::ReceivedRequest&) { return ok(); });
  const ScratchFolder folder;
  // Eleven matching names in character order are 1, 10, 11, 2, …, 9, and the tilde file does not
  // match the pattern.
  for (int counter = 1; counter <= 11; ++counter) folder.write(counter_name(counter), "log " + std::to_string(counter));
  folder.write("~12-3fa2-6760c9b1", "being written");
  HookRecorder recorder{{}, folder.path()};

  const auto uploaded = make_uploader({server.url()}, recorder).upload(folder.path());

  ASSERT_TRUE(uploaded.has_value()) << uploaded.error().display_text();
  EXPECT_EQ(*uploaded, 10u);
  // By character code 10 and 11 come before 2, so 9 is the one left over.
  std::set<std::string> expected;
  for (int counter : {1, 10, 11, 2, 3, 4, 5, 6, 7, 8}) expected.insert(counter_name(counter));
  std::set<std::string> received;
  for (const auto& request : server.requests()) received.insert(request.uploaded_file_name());
  EXPECT_EQ(received, expected);
  ASSERT_EQ(recorder.calls.size(), 10u);
  for (const auto& call : recorder.calls) {
    SCOPED_TRACE(call.name);
    EXPECT_TRUE(expected.contains(call.name));
    ASSERT_TRUE(call.outcome.has_value()) << call.outcome.error().display_text();
    EXPECT_EQ(*call.outcome, 200);
    // Every hook call arrives on the thread that called upload.
    EXPECT_EQ(call.thread, std::this_thread::get_id());  // all on the calling thread
  }
  // The hook deleted what was sent; the eleventh and the open file stay.
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    left.insert(path_text(entry.path().filename()));
  EXPECT_EQ(left, (std::set<std::string>{counter_name(9), "~12-3fa2-6760c9b1"}));
}

TEST(Upload, SendsExactlyTheMultipartRequest) {
  LoopbackHttpServer server([](const testing::ReceivedRequest&) { return ok(); });
  const ScratchFolder folder;
  folder.write("a.log", "abc");
  HookRecorder recorder;
  // Passes std::nullopt as the boundary so the uploader makes its own, which the test then reads
  // back through boundary().
  const Uploader uploader = make_uploader({server.url(), R"(^a\.log$)", 60s, std::nullopt}, recorder);

  ASSERT_EQ(uploader.upload(folder.path()).value_or(0), 1u);

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests[0];
  const std::string& boundary = uploader.boundary();
  ASSERT_EQ(boundary.size(), 65u);
  // Three boundary lines of 69, 69 and 71 bytes (65-byte boundary plus dashes and CRLF) make 209
  // bytes. Part headers and content add 170, which gives the 379 checked below.
  const std::string expected_body = "--" + boundary + "\r\n" +
                                    "Content-Disposition: form-data; name=\"updater_id\"\r\n\r\n"
                                    "12345\r\n"
                                    "--" + boundary + "\r\n" +
                                    "Content-Disposition: form-data; name=\"file\"; filename=\"a.log\"\r\n"
                                    "Content-Type: application/octet-stream\r\n\r\n"
                                    "abc\r\n"
                                    "--" + boundary + "--\r\n";
  EXPECT_EQ(request.body.size(), 379u);
  EXPECT_EQ(request.body, expected_body);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/installer/log");
  ASSERT_NE(request.header("Content-Type"), nullptr);
  EXPECT_EQ(*request.header("Content-Type"), "multipart/form-data; boundary=" + boundary);
  ASSERT_NE(request.header("Content-Length"), nullptr);
  EXPECT_EQ(*request.header("Content-Length"), "379");
  // HTTP/1.1 requires Host.
  EXPECT_NE(request.header("Host"), nullptr);
  // Nothing beyond what the protocol needs: no agent, cookie or credentials.
  for (const char* absent : {"User-Agent", "Cookie", "Authorization", "Accept-Encoding"})
    EXPECT_EQ(request.header(absent), nullptr) << absent;
}

// Routes by uploaded file name. The 500 arrives as two chunks 400 ms apart, about 800 ms in total,
// within the 3 s bound.
TEST(Upload, ReportsEachStatusAsTheServerGaveIt) {
  // The 500's body comes slowly, yet within the bound: it is still read to
  // its end.
  LoopbackHttpServer server([](const testing::ReceivedRequest& request) {
    const std::string name = request.uploaded_file_name();
    if (name == "1-0000-00000200") return ok();
    if (name == "2-0000-00000204") {
      Reply no_content;
      no_content.status = 204;
      no_content.reason = "No Content";
      return no_content;
    }
    if (name == "3-0000-00000302") {
      Reply redirect = ok(302, "Found");
      redirect.headers = {{"Location", "/elsewhere"}};
      return redirect;
    }
    if (name == "4-0000-00000404") return ok(404, "Not Found");
    Reply failed = ok(500, "Internal Server Error");
    failed.body_chunks = {"first part ", "last part"};
    failed.chunk_delay = 400ms;
    return failed;
  });
  const ScratchFolder folder;
  for (const char* name : {"1-0000-00000200", "2-0000-00000204", "3-0000-00000302", "4-0000-00000404",
                           "5-0000-00000500"})
    folder.write(name, name);
  HookRecorder recorder{{}, folder.path()};

  const auto uploaded = make_uploader({server.url(), kInstallerLogs, 3s}, recorder).upload(folder.path());

  ASSERT_EQ(uploaded.value_or(0), 5u);
  const std::map<std::string, std::string> expected = {
      {"1-0000-00000200", "200"},
      {"2-0000-00000204", "204"},
      {"3-0000-00000302", "http status 302"},
      {"4-0000-00000404", "http status 404"},
      {"5-0000-00000500", "http status 500"},
  };
  std::map<std::string, std::string> outcomes;
  for (const auto& call : recorder.calls)
    outcomes[call.name] = call.outcome ? std::to_string(*call.outcome) : call.outcome.error().display_text();
  EXPECT_EQ(outcomes, expected);

  // The redirect was not followed.
  for (const auto& request : server.requests()) EXPECT_EQ(request.target, "/installer/log");
  // The hook heard of the 500 only after the server had sent its last byte.
  const HookCall* failed = recorder.find("5-0000-00000500");
  ASSERT_NE(failed, nullptr);
  // The stamp is taken before the last bytes go out, so a hook time at or after it shows the body
  // was read first. The epoch value would mean the reply was never completed.
  const Clock::time_point body_sent = server.reply_finished("5-0000-00000500");
  ASSERT_NE(body_sent, Clock::time_point{});
  EXPECT_GE(failed->at, body_sent);
  // Successes were deleted by the hook; failures stay for the next run.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "1-0000-00000200"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "2-0000-00000204"));
  for (const char* stays : {"3-0000-00000302", "4-0000-00000404", "5-0000-00000500"})
    EXPECT_TRUE(std::filesystem::exists(folder.path() / stays)) << stays;
}

// The first file never gets an answer and the second is answered at once, so the second finishes
// first under the 1500 ms bound.
TEST(Upload, GivesUpOnAServerThatNeverAnswers) {
  LoopbackHttpServer server([](const testing::ReceivedRequest& request) {
    if (request.uploaded_file_name() == "1-0000-0000000a") {
      Reply silent;
      silent.never_answer = true;
      return silent;
    }
    return ok();
  });
  const ScratchFolder folder;
  folder.write("1-0000-0000000a", "unanswered");
  folder.write("2-0000-0000000b", "answered");
  HookRecorder recorder;

  const Clock::time_point started = Clock::now();
  const auto uploaded = make_uploader({server.url(), kInstallerLogs, 1500ms}, recorder).upload(folder.path());

  ASSERT_EQ(uploaded.value_or(0), 2u);
  ASSERT_EQ(recorder.calls.size(), 2u);
  // Hook calls follow the order uploads end in, not the name order.
  EXPECT_EQ(recorder.calls[0].name, "2-0000-0000000b");
  EXPECT_TRUE(recorder.calls[0].outcome.has_value());
  const HookCall& timed_out = recorder.calls[1];
  EXPECT_EQ(timed_out.name, "1-0000-0000000a");
  ASSERT_FALSE(timed_out.outcome.has_value());
  const auto* timeout = timed_out.outcome.error().get_if<upload_errors::Timeout>();
  ASSERT_NE(timeout, nullptr) << timed_out.outcome.error().display_text();
  EXPECT_EQ(timeout->after, 1500ms);
  EXPECT_EQ(timed_out.outcome.error().display_text(), "upload request timed out after 1.5s");
  // At least the bound and under 4000 ms shows this timeout ended the request.
  EXPECT_GE(timed_out.at - started, 1500ms);
  EXPECT_LT(timed_out.at - started, 4000ms);  // not some other, longer limit
}

// A server that sends its head and then holds back its body must not hold
// the upload call (and the installer's exit) for ever: the body gets the
// request's bound again, counted from the head, and a body of any size is
// read in pieces and dropped. The file stays for a later run; the other
// files of the call are sent and deleted as usual.
TEST(Upload, BoundsTheResponseBodyAndKeepsNoneOfIt) {
  // Text the outcome starts with when reading the response body runs past the bound.
  constexpr auto kTimedOut = "http transport error: error reading response body: The operation timed out";
  const struct {
    const char* what;
    std::chrono::milliseconds bound;
    std::function<Reply()> reply;
    std::string outcome;  // how the display text of the file's outcome begins
    // True when the call must last at least the bound and fail with a Transport error.
    bool runs_to_the_bound;
  } cases[] = {
      {"stalled body", 2s,
       [] {
         Reply stalled = ok();
         stalled.stall_body = true;
         return stalled;
       },
       kTimedOut, true},
      {"body trickling a byte a second past the bound", 2s,
       [] {
         Reply trickle = ok();
         // Eight one-byte chunks a second apart take about 8 s, well past the 2 s bound.
         trickle.body_chunks.assign(8, ".");
         trickle.chunk_delay = 1s;
         return trickle;
       },
       kTimedOut, true},
      // 256 MiB: read to its end within the bound, none of it kept.
      {"huge error page", 60s,
       [] {
         Reply huge = ok(500, "Internal Server Error");
         huge.body_chunks = {std::string(1 << 20, 'x')};
         // A 1 MiB chunk sent 256 times declares 268435456 bytes while the server holds only 1
         // MiB.
         huge.body_repeat = 256;
         return huge;
       },
       "http status 500", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string faulty = counter_name(1);
    // Each case gets its own server. c and faulty are taken by reference and outlive it within the
    // iteration.
    LoopbackHttpServer server([&](const testing::ReceivedRequest& request) {
      return request.uploaded_file_name() == faulty ? c.reply() : ok();
    });
    const ScratchFolder folder;
    for (int counter = 1; counter <= 3; ++counter) folder.write(counter_name(counter), "log");
    HookRecorder recorder{{}, folder.path()};
    // The peak never falls, so comparing against this earlier value limits what this case alone
    // can add.
    const std::size_t peak_before = peak_resident_bytes();

    const Clock::time_point started = Clock::now();
    const auto uploaded = make_uploader({server.url(), kInstallerLogs, c.bound}, recorder).upload(folder.path());
    const auto took = Clock::now() - started;

    ASSERT_EQ(uploaded.value_or(0), 3u);
    ASSERT_EQ(recorder.calls.size(), 3u);
    // Finish order: the others first.
    const HookCall& last = recorder.calls.back();
    EXPECT_EQ(last.name, faulty);
    ASSERT_FALSE(last.outcome.has_value());
    EXPECT_TRUE(last.outcome.error().display_text().starts_with(c.outcome)) << last.outcome.error().display_text();
    if (c.runs_to_the_bound) {
      EXPECT_NE(last.outcome.error().get_if<upload_errors::Transport>(), nullptr);
      EXPECT_GE(took, c.bound);
      EXPECT_LT(took, c.bound + 4s);
    } else {
      EXPECT_LT(took, c.bound);
    }
    // Held whole, the huge body alone would add its 256 MiB.
    EXPECT_LT(peak_resident_bytes(), peak_before + (64 << 20));
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
      left.insert(path_text(entry.path().filename()));
    // Only the faulty file stays; the hook deleted the two that were sent.
    EXPECT_EQ(left, std::set<std::string>{faulty});
  }
}

// Each of ten replies is held 300 ms. Finishing under 2000 ms, with at least 5 requests in flight
// at once, shows they ran side by side.
TEST(Upload, RunsTheUploadsAtTheSameTime) {
  LoopbackHttpServer server([](const testing::ReceivedRequest&) {
    Reply slow = ok();
    slow.head_delay = 300ms;
    return slow;
  });
  const ScratchFolder folder;
  for (int counter = 1; counter <= 10; ++counter) folder.write(counter_name(counter), "log");
  HookRecorder recorder;

  const Clock::time_point started = Clock::now();
  const auto uploaded = make_uploader({server.url()}, recorder).upload(folder.path());
  const auto took = Clock::now() - started;

  ASSERT_EQ(uploaded.value_or(0), 10u);
  for (const auto& call : recorder.calls) EXPECT_TRUE(call.outcome.has_value()) << call.name;
  // One after the other this takes 3 s.
  EXPECT_LT(took, 2000ms);
  EXPECT_GE(server.peak_in_flight(), 5);
}

TEST(Upload, ReportsAFileThatWentAwayAndSendsTheOthers) {
  LoopbackHttpServer server([](const testing::ReceivedRequest&) { return ok(); });
  const ScratchFolder folder;
  const auto gone = folder.write("1-0000-00000001", "deleted after listing");
  folder.write("2-0000-00000002", "still here");
  HookRecorder recorder;
  const Uploader uploader = make_uploader({server.url()}, recorder);

  // The file is deleted between listing and sending, so only its read fails. The count of 2
  // includes the failed file.
  auto listed = uploader.list_log_files(folder.path());
  ASSERT_TRUE(listed.has_value());
  std::filesystem::remove(gone);
  const auto uploaded = uploader.upload_files(std::move(*listed));

  ASSERT_EQ(uploaded.value_or(0), 2u);
  const HookCall* missing = recorder.find("1-0000-00000001");
  ASSERT_NE(missing, nullptr);
  ASSERT_FALSE(missing->outcome.has_value());
  const auto* read_file = missing->outcome.error().get_if<upload_errors::ReadFile>();
  ASSERT_NE(read_file, nullptr) << missing->outcome.error().display_text();
  EXPECT_EQ(read_file->error.code, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(read_file->path, gone);
  EXPECT_TRUE(missing->outcome.error().display_text().starts_with("failed to read log file " + path_text(gone) + ": "));
  const HookCall* sent = recorder.find("2-0000-00000002");
  ASSERT_NE(sent, nullptr);
  EXPECT_TRUE(sent->outcome.has_value());
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(Upload, ABodyThatCannotBeAllocatedFailsThatFileOnly) {
  LoopbackHttpServer server([](const testing::ReceivedRequest&) { return ok(); });
  const ScratchFolder folder;
  const std::string big_content(4 << 20, 'x');
  const auto big = folder.write("1-0000-00000001", big_content);
  const auto small = folder.write("2-0000-00000002", "small");
  HookRecorder recorder{{}, folder.path()};
  const Uploader uploader = make_uploader({server.url()}, recorder);

  // Declared outside the block, so the fault injector ends before the assertions run.
  std::expected<std::size_t, UploadError> uploaded = 0;
  {
    // Reading the big file fits; its body, a few hundred bytes larger, does not.
    const testing::FailingLargeAllocations failing(big_content.size() + 64);
    uploaded = uploader.upload(folder.path());
  }

  ASSERT_EQ(uploaded.value_or(0), 2u);
  const HookCall* failed = recorder.find("1-0000-00000001");
  ASSERT_NE(failed, nullptr);
  ASSERT_FALSE(failed->outcome.has_value());
  const auto* read_file = failed->outcome.error().get_if<upload_errors::ReadFile>();
  ASSERT_NE(read_file, nullptr) << failed->outcome.error().display_text();
  EXPECT_EQ(read_file->path, big);
  // Running out of memory for the body is reported as a ReadFile error with
  // ERROR_NOT_ENOUGH_MEMORY.
  EXPECT_EQ(read_file->error.code, ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_TRUE(failed->outcome.error().display_text().starts_with("failed to read log file " + path_text(big) + ": "));
  const HookCall* sent = recorder.find("2-0000-00000002");
  ASSERT_NE(sent, nullptr);
  EXPECT_TRUE(sent->outcome.has_value());
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].uploaded_file_name(), "2-0000-00000002");
  // The hook deleted what was sent; the big file stays for a later run.
  EXPECT_FALSE(std::filesystem::exists(small));
  EXPECT_TRUE(std::filesystem::exists(big));
}

// With no boundary given, the uploader must draw random bytes. Both failures below must leave
// construction intact and fail only the upload call, with a Boundary error.
TEST(Upload, ABoundaryThatCannotBeMadeFailsTheCallNotTheUploader) {
  LoopbackHttpServer server([](const testing::ReceivedRequest&) { return ok(); });
  const ScratchFolder folder;
  const auto log = folder.write("1-0000-00000001", "log");
  const std::error_code denied(ERROR_ACCESS_DENIED, std::system_category());
  const struct {
    const char* what;
    detail::RandomBytes random_bytes;
    std::string text;
  } kCases[] = {
      {"the random source fails",
       [denied](std::span<std::uint8_t>) { throw std::system_error(denied, "BCryptGenRandom"); },
       "failed to make multipart boundary: " + SystemError::from(denied).display_text()},
      {"memory runs out", [](std::span<std::uint8_t>) { throw std::bad_alloc(); },
       "failed to make multipart boundary: " + SystemError::from_win32(ERROR_NOT_ENOUGH_MEMORY).display_text()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    HookRecorder recorder;
    std::optional<Uploader> uploader;
    ASSERT_NO_THROW(uploader.emplace(UploaderConfig{"12345", server.url(), std::nullopt, 60s,
                                                    std::regex(kInstallerLogs), 10, recorder.hook()},
                                     c.random_bytes));

    const auto uploaded = uploader->upload(folder.path());

    ASSERT_FALSE(uploaded.has_value());
    EXPECT_NE(uploaded.error().get_if<upload_errors::Boundary>(), nullptr);
    EXPECT_EQ(uploaded.error().display_text(), c.text);
    EXPECT_TRUE(recorder.calls.empty());
    // Pruning needs no boundary.
    const ScratchFolder old_logs;
    const auto expired = old_logs.write("1-0000-00000001", "old");
    // The last write is set 8 days back, older than the 604800 s (7 days) limit, so one file is
    // pruned.
    testing::set_last_write(expired, testing::file_time_now() - 8 * 86400 * testing::kTicksPerSecond);
    EXPECT_EQ(uploader->prune_old_logs(old_logs.path(), 604800s), 1u);
    EXPECT_FALSE(std::filesystem::exists(expired));
  }
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(std::filesystem::exists(log));
}

// Covers two failures: a server that closes the connection without replying, and a port whose
// server has already been destroyed, so its listener is closed.
TEST(Upload, ReportsConnectionFailuresAsTransportErrors) {
  LoopbackHttpServer server([](const testing::ReceivedRequest&) {
    Reply dropped;
    dropped.drop_connection = true;
    return dropped;
  });
  std::string closed_port_url;
  {
    const LoopbackHttpServer closed([](const testing::ReceivedRequest&) { return ok(); });
    closed_port_url = closed.url();
  }
  // Either way the call counts the file and the hook gets a Transport error carrying an os error
  // code.
  for (const std::string& url : {server.url(), closed_port_url}) {
    SCOPED_TRACE(url);
    const ScratchFolder folder;
    folder.write("1-0000-00000001", "log");
    HookRecorder recorder;
    ASSERT_EQ(make_uploader({url}, recorder).upload(folder.path()).value_or(0), 1u);
    ASSERT_EQ(recorder.calls.size(), 1u);
    ASSERT_FALSE(recorder.calls[0].outcome.has_value());
    const UploadError& error = recorder.calls[0].outcome.error();
    EXPECT_NE(error.get_if<upload_errors::Transport>(), nullptr) << error.display_text();
    EXPECT_TRUE(error.display_text().starts_with("http transport error: ")) << error.display_text();
    EXPECT_TRUE(error.display_text().find("(os error ") != std::string::npos) << error.display_text();
  }
}

// A missing directory, a relative URL and a boundary containing a newline each fail the whole call
// before any request, and the file stays.
TEST(Upload, FailsTheWholeCallBeforeSendingAnything) {
  LoopbackHttpServer server([](const testing::ReceivedRequest&) { return ok(); });
  const ScratchFolder folder;
  folder.write("1-0000-00000001", "log");
  const struct {
    UploadSetup setup;
    std::filesystem::path directory;
    std::string text;
  } kCases[] = {
      {{server.url()}, folder.path() / "missing", "failed to read directory " + path_text(folder.path() / "missing")},
      {{"installer/log"}, folder.path(), "invalid upload url: relative URL without a base"},
      {{server.url(), kInstallerLogs, 60s, "bad\nboundary"}, folder.path(),
       "invalid header value: failed to parse header value"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    HookRecorder recorder;
    const auto uploaded = make_uploader(c.setup, recorder).upload(c.directory);
    ASSERT_FALSE(uploaded.has_value());
    EXPECT_TRUE(uploaded.error().display_text().starts_with(c.text)) << uploaded.error().display_text();
    EXPECT_TRUE(recorder.calls.empty());
  }
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "1-0000-00000001"));
}

TEST(Upload, ChecksTheSetupEvenWithNothingToSend) {
  const ScratchFolder folder;
  HookRecorder recorder;
  // With no files, a well-formed URL yields 0; value_or(99) tells 0 apart from an error.
  EXPECT_EQ(make_uploader({"http://127.0.0.1:9/installer/log"}, recorder).upload(folder.path()).value_or(99), 0u);
  // A malformed URL still fails with a Url error even with nothing to send.
  const auto refused = make_uploader({"no url at all"}, recorder).upload(folder.path());
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().get_if<upload_errors::Url>(), nullptr);
  EXPECT_TRUE(recorder.calls.empty());
}

}  // namespace
}  // namespace vantile::logging
