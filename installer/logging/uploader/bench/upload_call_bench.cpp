// Time of one Uploader::upload call, from listing to the last file deleted,
// for 3 and for 10 log files of 20 KiB sent to a loopback server that
// answers at once: the median and the 90th percentile of 40 calls, after 3
// that warm up the stack. Compare two builds by running this one after the
// other, several times over.

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "installer/logging/uploader/tests/loopback_http_server.h"
#include "installer/logging/uploader/uploader.h"
#include "testing/cpp/scratch_folder.h"

namespace vantile::logging {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kWarmUp = 3;
constexpr int kCalls = 40;

async::Task<void> delete_if_sent(std::filesystem::path folder, std::string name, UploadOutcome outcome) {
  if (outcome) co_await delete_log_file(folder / name);
}

double milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

void measure(const testing::LoopbackHttpServer& server, int files) {
  const std::string content(20 * 1024, 'x');
  std::vector<Clock::duration> took;
  for (int call = 0; call < kWarmUp + kCalls; ++call) {
    const testing::ScratchFolder folder;
    for (int file = 1; file <= files; ++file) folder.write(fmt::format("{}-0000-{:08x}", file, call), content);
    const Uploader uploader(UploaderConfig{"12345", server.url(), std::nullopt, 60s,
                                           std::regex(R"(^\d+-[0-9a-f]{4}-[0-9a-f]{8}$)"), 10,
                                           [path = folder.path()](std::string name, UploadOutcome outcome) {
                                             return delete_if_sent(path, std::move(name), std::move(outcome));
                                           }});
    const Clock::time_point started = Clock::now();
    const auto uploaded = uploader.upload(folder.path());
    const Clock::duration elapsed = Clock::now() - started;
    if (uploaded.value_or(0) != static_cast<std::size_t>(files)) {
      fmt::print("upload failed: {}\n", uploaded ? std::to_string(*uploaded) : uploaded.error().display_text());
      return;
    }
    if (call >= kWarmUp) took.push_back(elapsed);
  }
  std::sort(took.begin(), took.end());
  fmt::print("{:2} files: median {:7.2f} ms, 90th percentile {:7.2f} ms per call\n", files,
             milliseconds(took[took.size() / 2]), milliseconds(took[took.size() * 9 / 10]));
}

}  // namespace
}  // namespace vantile::logging

int main() {
  const vantile::testing::LoopbackHttpServer server([](const vantile::testing::ReceivedRequest&) {
    vantile::testing::Reply reply;
    reply.body_chunks = {"thanks"};
    return reply;
  });
  for (const int files : {3, 10}) vantile::logging::measure(server, files);
}
