// Every allocation that one call of the uploader makes, failed in turn: the
// call still returns within its bounds and throws nothing, and no file is
// lost that the endpoint did not receive. The calls run as the installer
// runs them, with a result hook that deletes what was uploaded.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "installer/logging/uploader/tests/allocation_faults.h"
#include "installer/logging/uploader/tests/loopback_http_server.h"
#include "installer/logging/uploader/tests/uploader_fixture.h"
#include "installer/logging/uploader/uploader.h"
#include "testing/cpp/captured_stream.h"
#include "testing/cpp/scratch_folder.h"

namespace vantile::logging {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::FailingNthAllocation;
using testing::HookRecorder;
using testing::LoopbackHttpServer;
using testing::ScratchFolder;

constexpr const char* kInstallerLogs = R"(^\d+-[0-9a-f]{4}-[0-9a-f]{8}$)";
constexpr auto kRequestBound = 3s;

// Ends the test program with a message when the block it guards is still
// running after `limit`: a call that hangs must fail the test, not hold the
// test run until its own time-out.
class Watchdog {
 public:
  Watchdog(Clock::duration limit, std::string what)
      : thread_([this, limit, what = std::move(what)] {
          std::unique_lock lock(mutex_);
          if (ended_.wait_for(lock, limit, [this] { return done_; })) return;
          std::fprintf(stderr, "%s: still running after %lld ms\n", what.c_str(),
                       static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(limit).count()));
          std::fflush(stderr);
          std::abort();
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    ended_.notify_one();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread thread_;
};

struct FaultPoint {
  std::size_t allocations = 0;  // made by the call
  bool failed = false;          // whether the chosen one came
  Clock::duration took{};
};

// Runs the call once with nothing failing to learn how many allocations it
// makes, then once for each of them (and a few more, as the count varies a
// little with thread timing) with that allocation failing. `call` gets the
// allocation to fail (0: none) and does its own checks.
void for_each_fault_point(const std::function<FaultPoint(std::size_t fail_at)>& call) {
  const FaultPoint clean = call(0);
  ASSERT_GT(clean.allocations, 0u);
  std::size_t failed = 0;
  std::size_t fewest = clean.allocations;  // of the calls that ran clean
  for (std::size_t fail_at = 1; fail_at <= clean.allocations + 8; ++fail_at) {
    SCOPED_TRACE(fmt::format("allocation {} of {}", fail_at, clean.allocations));
    const FaultPoint point = call(fail_at);
    if (point.failed)
      ++failed;
    else
      fewest = std::min(fewest, point.allocations);
  }
  // A call makes the same allocations up to the one that fails, so each
  // allocation that every clean call made was made to fail.
  EXPECT_GE(failed, fewest);
}

std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(AllocationFaults, AnUploadReturnsAndKeepsEveryFileTheEndpointDidNotReceive) {
  LoopbackHttpServer server([](const testing::ReceivedRequest&) {
    testing::Reply reply;
    reply.body_chunks = {"thanks"};
    return reply;
  });

  for_each_fault_point([&](std::size_t fail_at) {
    const ScratchFolder folder;
    const std::vector<std::string> names = {fmt::format("1-0000-{:08x}", fail_at),
                                            fmt::format("2-0000-{:08x}", fail_at)};
    for (const std::string& name : names) folder.write(name, "log " + name);
    HookRecorder recorder{{}, folder.path()};
    // No boundary: building the uploader makes one, and that is in the count.
    UploaderConfig config{"12345", server.url(), std::nullopt, kRequestBound, std::regex(kInstallerLogs), 10,
                          recorder.hook()};
    const testing::CapturedStream warnings(platform::StandardStream::error);
    std::optional<std::expected<std::size_t, UploadError>> uploaded;

    FaultPoint point;
    const Clock::time_point started = Clock::now();
    {
      const Watchdog watchdog(2 * kRequestBound + 5s, fmt::format("upload failing allocation {}", fail_at));
      const FailingNthAllocation faults(fail_at);
      const Uploader uploader(std::move(config));
      uploaded = uploader.upload(folder.path());
      point = {faults.count(), faults.failed()};
    }
    point.took = Clock::now() - started;

    // On loopback no request comes near its bound: a call that waited for
    // one lost an event on the way.
    EXPECT_LT(point.took, kRequestBound);
    std::set<std::string> received;
    for (const auto& request : server.requests()) received.insert(request.uploaded_file_name());
    const std::set<std::string> left = names_in(folder.path());
    for (const std::string& name : names) {
      if (!received.contains(name)) {
        EXPECT_TRUE(left.contains(name)) << name << " was lost";
      }
    }
    for (const auto& call : recorder.calls) {
      if (call.outcome) {
        EXPECT_TRUE(received.contains(call.name)) << call.name << " reported sent";
      }
    }
    if (fail_at == 0) {
      EXPECT_EQ(uploaded->value_or(0), 2u);
      EXPECT_TRUE(left.empty());
    }
    return point;
  });
}

TEST(AllocationFaults, PruningReturnsAndKeepsEveryFileThatHasNotExpired) {
  for_each_fault_point([&](std::size_t fail_at) {
    const ScratchFolder folder;
    const std::uint64_t eight_days_ago = testing::file_time_now() - 8 * 86400 * testing::kTicksPerSecond;
    for (const char* name : {"1-0000-00000001", "2-0000-00000002"})
      testing::set_last_write(folder.write(name, "expired"), eight_days_ago);
    folder.write("3-0000-00000003", "fresh");
    const Uploader uploader(UploaderConfig{"12345", "http://127.0.0.1:9/installer/log", "boundary", 60s,
                                           std::regex(kInstallerLogs), 10, {}});
    const testing::CapturedStream warnings(platform::StandardStream::error);

    FaultPoint point;
    std::size_t pruned = 0;
    const Clock::time_point started = Clock::now();
    {
      const Watchdog watchdog(10s, fmt::format("pruning failing allocation {}", fail_at));
      const FailingNthAllocation faults(fail_at);
      pruned = uploader.prune_old_logs(folder.path(), 604800s);
      point = {faults.count(), faults.failed()};
    }
    point.took = Clock::now() - started;

    EXPECT_LT(point.took, 5s);
    EXPECT_LE(pruned, 2u);
    const std::set<std::string> left = names_in(folder.path());
    EXPECT_TRUE(left.contains("3-0000-00000003"));
    if (fail_at == 0) {
      EXPECT_EQ(pruned, 2u);
      EXPECT_EQ(left, std::set<std::string>{"3-0000-00000003"});
    }
    return point;
  });
}

}  // namespace
}  // namespace vantile::logging
