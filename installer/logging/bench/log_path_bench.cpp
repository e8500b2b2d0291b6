// The installer log path against an asynchronous logger of another library
// (queue of 4096, blocking when full) writing the same lines uncompressed
// to a plain file, in one run:
//  - the cost of one log call on the logging thread, median and 99.9th
//    percentile, in bursts that leave the channel room and with the channel
//    kept full;
//  - sustained lines per second, ours into compressed files;
//  - zlib level 6 alone on the same lines, the ceiling for one core.
// For two texts: repetitive lines of about 72 bytes and high-entropy lines
// of about 98 bytes.

#include <spdlog/async.h>
#include <spdlog/async_logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "installer/logging/bench/bench_texts.h"
#include "installer/logging/drain/flushing_drain.h"
#include "installer/logging/drain/installer_drain.h"
#include "installer/logging/drain/installer_logging.h"
#include "installer/logging/drain/log_file_drain.h"
#include "testing/cpp/scratch_folder.h"
#include "vantile/events/log.h"

namespace vantile::logging::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::string_view kModule = "logging::bench";

// ---- the two texts, logged the same way through both loggers -------------

void log_ours(const RepetitiveArgs& a) {
  // Both loggers get the same content: here as a message plus key-value pairs, and for the other
  // logger as one preformatted line. The size is the constant 4096 in every line.
  VANTILE_LOG(Info, kModule, "copied archive entry", events::kv("index", a.index), events::kv("size", 4096));
}
void log_ours(const HighEntropyArgs& a) {
  VANTILE_LOG(Info, kModule, events::message("{} {} {} {}", a.words[0], a.words[1], a.words[2], a.words[3]),
              events::kv("id", a.id), events::kv("size", a.size), events::kv("tag", a.tag));
}
void log_theirs(spdlog::logger& logger, const RepetitiveArgs& a) {
  logger.info("copied archive entry, index: {}, size: {}", a.index, 4096);
}
void log_theirs(spdlog::logger& logger, const HighEntropyArgs& a) {
  logger.info("{} {} {} {}, id: {}, size: {}, tag: {}", a.words[0], a.words[1], a.words[2], a.words[3], a.id, a.size,
              a.tag);
}

// Holds one text as three callbacks indexed by the call number i: ours logs it, theirs logs it
// through the other logger, and render writes the same line into a buffer for the zlib-only run.
// The same i gives the same arguments in all three.
struct Text {
  std::string_view name;
  std::function<void(std::size_t)> ours;
  std::function<void(spdlog::logger&, std::size_t)> theirs;
  std::function<void(events::TextBuffer&, std::size_t)> render;  // message and pairs, as ours renders them
  // The number of lines for both the sustained-throughput run and the zlib-only run.
  std::size_t throughput_lines;
};

// ---- measuring -----------------------------------------------------------

struct Percentiles {
  double median_ns = 0;
  double p999_ns = 0;
};

// Sorts in place and picks by index, so it needs at least one sample. With 400000 samples, the
// median is element 200000 and the 99.9th percentile is element 399600.
Percentiles percentiles(std::vector<std::int64_t>& samples) {
  std::sort(samples.begin(), samples.end());
  return {static_cast<double>(samples[samples.size() / 2]),
          static_cast<double>(samples[samples.size() * 999 / 1000])};
}

// Times each call; after_call(i) runs outside the timing.
template <class LogOne, class AfterCall>
Percentiles time_calls(LogOne log_one, AfterCall after_call, std::size_t total) {
  std::vector<std::int64_t> samples;
  samples.reserve(total);
  for (std::size_t i = 0; i < total; ++i) {
    const auto start = Clock::now();
    log_one(i);
    samples.push_back((Clock::now() - start).count());
    after_call(i);
  }
  return percentiles(samples);
}

// Bursts that never fill the channel: the drain catches up between them.
template <class LogOne, class WaitIdle>
Percentiles time_bursts(LogOne log_one, WaitIdle wait_idle, std::size_t total, std::size_t burst) {
  // wait_idle runs after every burst-th call, outside the timing. With a burst of 1000 and 400000
  // calls it runs 400 times, after calls 999, 1999 and so on.
  return time_calls(log_one, [&](std::size_t i) { if ((i + 1) % burst == 0) wait_idle(); }, total);
}

template <class LogOne>
Percentiles time_full_channel(LogOne log_one, std::size_t total) {
  // These 12288 untimed calls are three times the other logger's 4096-slot queue.
  for (std::size_t i = 0; i < 3 * 4096; ++i) log_one(i);  // the channel is full from here on
  return time_calls(log_one, [](std::size_t) {}, total);
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// ---- the two loggers -----------------------------------------------------

class Ours {
 public:
  // Builds the installer logger at its usual filter level, wraps its drain in a FlushingDrain that
  // becomes the root, and keeps the guard so finish can end logging.
  explicit Ours(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    InstallerLogger built = build_installer_logger(folder, kInstallerLogFilterLevel, nullptr);
    // The InstallerDrain must be found before built.inner is moved into the root on the next line.
    // The reference cast throws std::bad_cast if the drain has another type.
    drain_ = &dynamic_cast<InstallerDrain&>(built.inner.drain());
    root_.emplace(std::make_shared<FlushingDrain>(std::move(built.inner), std::move(built.flush_flag)));
    guard_ = std::move(built.guard);
  }
  ~Ours() { finish(); }

  template <class Body>
  void run(Body body) {
    // Every log call of ours that is timed is made inside body, under this scope over the root
    // logger.
    events::LOGGER.scope(&itl::CopierRegistry::current_thread, *root_, body);
  }
  // Used between bursts so that each new burst starts with an empty channel.
  void wait_idle() const {
    while (drain_->queued() != 0) std::this_thread::yield();
  }
  std::size_t queued() const { return drain_->queued(); }
  // The throughput run calls this inside its timing, and the destructor calls it again afterwards.
  void finish() { guard_.release(); }

 private:
  InstallerDrain* drain_ = nullptr;
  std::optional<events::LoggerHandle> root_;
  LoggingGuard guard_;
};

class Theirs {
 public:
  explicit Theirs(const std::filesystem::path& file) {
    // A queue of 4096 messages served by one worker thread.
    pool_ = std::make_shared<spdlog::details::thread_pool>(4096, 1);
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), true);
    // With the block policy, a log call on a full queue waits for room instead of dropping the
    // line; this is what the full-channel timing measures for this logger.
    logger_ = std::make_shared<spdlog::async_logger>("bench", sink, pool_, spdlog::async_overflow_policy::block);
    // The same line as ours: time, level, message and pairs.
    logger_->set_pattern("%b %d %H:%M:%S.%e INFO %v");
  }
  ~Theirs() { finish(); }

  spdlog::logger& logger() { return *logger_; }
  void wait_idle() const {
    while (pool_->queue_size() != 0) std::this_thread::yield();
  }
  // Every queued line is written when the pool's thread has ended.
  void finish() {
    // After a first call the logger is null, so the destructor's later call does nothing.
    if (!logger_) return;
    logger_->flush();
    logger_.reset();
    pool_.reset();
  }

 private:
  std::shared_ptr<spdlog::details::thread_pool> pool_;
  std::shared_ptr<spdlog::async_logger> logger_;
};

// ---- checks on the output ------------------------------------------------

// Lines and bytes in the compressed log files of a folder.
std::pair<std::size_t, std::size_t> count_compressed_lines(const std::filesystem::path& folder) {
  // Counts decompressed bytes and newline characters, so bytes divided by lines gives the average
  // rendered line length.
  std::size_t lines = 0, bytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string data = vantile::testing::read_file(entry.path());
    std::size_t offset = 0;
    // A file can hold several zlib streams one after another, and each pass inflates one of them
    // with a fresh z_stream.
    while (offset < data.size()) {
      z_stream stream{};
      inflateInit(&stream);
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + offset));
      stream.avail_in = static_cast<uInt>(data.size() - offset);
      char out[1 << 16];
      int code = Z_OK;
      // The 64 KiB buffer is refilled until inflate returns something other than Z_OK. The output
      // is only counted, never kept.
      while (code == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(out);
        stream.avail_out = sizeof out;
        code = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = sizeof out - stream.avail_out;
        bytes += produced;
        lines += static_cast<std::size_t>(std::count(out, out + produced, '\n'));
      }
      // avail_in is what the stream left unread, so the offset moves to the first byte after the
      // stream that just ended.
      offset = data.size() - stream.avail_in;
      inflateEnd(&stream);
      // A truncated or corrupt stream stops the reading of this file, but the lines counted from
      // it so far stay in the totals.
      if (code != Z_STREAM_END) {
        fmt::print("  !! bad stream in {}\n", entry.path().string());
        break;
      }
    }
  }
  return {lines, bytes};
}

// ---- zlib alone ----------------------------------------------------------

double zlib_only_lines_per_second(const Text& text, std::size_t lines) {
  std::string input;
  events::TextBuffer line;
  // Lines are rendered with a fixed time-and-level prefix before the clock starts, so only
  // compression is timed.
  for (std::size_t i = 0; i < lines; ++i) {
    line.clear();
    events::append(line, "Jan 07 09:05:03.042 INFO ");
    text.render(line, i);
    line.push_back('\n');
    input.append(line.data(), line.size());
  }
  std::vector<unsigned char> out(1 << 20);
  z_stream stream{};
  // Level 6 with a 15-bit window and memory level 8.
  deflateInit2(&stream, 6, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
  const auto start = Clock::now();
  for (std::size_t offset = 0; offset < input.size(); offset += 8192) {
    stream.next_in = reinterpret_cast<Bytef*>(input.data() + offset);
    stream.avail_in = static_cast<uInt>(std::min<std::size_t>(8192, input.size() - offset));
    // Input goes in 8192-byte chunks. The 1 MiB output buffer is reused on each call, so
    // compressed bytes are discarded, and deflate is called until it has taken the whole chunk.
    while (stream.avail_in != 0) {
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      deflate(&stream, Z_NO_FLUSH);
    }
  }
  int code = Z_OK;
  // Z_FINISH is repeated until the stream is complete, so the timing includes the final flush.
  while (code != Z_STREAM_END) {
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    code = deflate(&stream, Z_FINISH);
  }
  const double seconds = seconds_since(start);
  deflateEnd(&stream);
  return static_cast<double>(lines) / seconds;
}

// ---- one text ------------------------------------------------------------

struct Results {
  Percentiles ours_burst, theirs_burst, ours_full, theirs_full;
  double ours_lines_per_second = 0, theirs_lines_per_second = 0, zlib_lines_per_second = 0;
  double average_line_bytes = 0;
  // The number of lines found in ours's compressed files after the throughput run; the printout
  // compares it with the number of lines logged.
  std::size_t ours_lines_written = 0;
};

Results run_text(const Text& text, const std::filesystem::path& scratch_root) {
  Results results;
  const auto scratch = scratch_root / text.name;
  // 400000 timed calls per run; in the burst run the channel is emptied after every 1000 calls.
  constexpr std::size_t kTimedCalls = 400'000;
  constexpr std::size_t kBurst = 1000;

  {
    // Each logger lives in its own block, so it is torn down before the next measurement starts.
    Ours ours(scratch / "ours-latency");
    ours.run([&] {
      // Since the last of the 400000 calls ends a burst, the channel is empty when the
      // full-channel run starts filling it again on the same logger.
      results.ours_burst = time_bursts([&](std::size_t i) { text.ours(i); }, [&] { ours.wait_idle(); }, kTimedCalls, kBurst);
      results.ours_full = time_full_channel([&](std::size_t i) { text.ours(i); }, kTimedCalls);
    });
  }
  {
    Theirs theirs(scratch / "theirs-latency.log");
    results.theirs_burst = time_bursts([&](std::size_t i) { text.theirs(theirs.logger(), i); },
                                       [&] { theirs.wait_idle(); }, kTimedCalls, kBurst);
    results.theirs_full = time_full_channel([&](std::size_t i) { text.theirs(theirs.logger(), i); }, kTimedCalls);
  }

  const std::size_t lines = text.throughput_lines;
  {
    const auto folder = scratch / "ours-throughput";
    // The timing covers building the logger, logging every line and finish, so setup and teardown
    // count against the rate.
    const auto start = Clock::now();
    {
      Ours ours(folder);
      // Never more than three quarters full: every line is written, none
      // dropped, and the drain thread never waits for work.
      ours.run([&] {
        // Before each call, the loop spins while 9216 or more lines are queued, which is three
        // quarters of 12288.
        for (std::size_t i = 0; i < lines; ++i) {
          while (ours.queued() >= 3 * 4096 / 4) relax();
          text.ours(i);
        }
      });
      ours.finish();
    }
    results.ours_lines_per_second = static_cast<double>(lines) / seconds_since(start);
    // Lines are counted from the compressed files rather than from the calls, so a lost line would
    // show up as a shortfall.
    const auto [written, bytes] = count_compressed_lines(folder);
    results.ours_lines_written = written;
    results.average_line_bytes = written ? static_cast<double>(bytes) / static_cast<double>(written) : 0;
  }
  {
    const auto start = Clock::now();
    {
      Theirs theirs(scratch / "theirs-throughput.log");
      // This logger is not throttled: its blocking queue holds each call until there is room.
      for (std::size_t i = 0; i < lines; ++i) text.theirs(theirs.logger(), i);
      theirs.finish();
    }
    results.theirs_lines_per_second = static_cast<double>(lines) / seconds_since(start);
  }
  results.zlib_lines_per_second = zlib_only_lines_per_second(text, lines);
  return results;
}

void print_results(const Text& text, const Results& r) {
  fmt::print("\n{} lines (about {:.0f} bytes each)\n", text.name, r.average_line_bytes);
  // The last column is ours divided by theirs. Below 1 means ours is faster on the nanosecond rows
  // but slower on the lines-per-second row.
  fmt::print("  {:<44} {:>12} {:>14} {:>10}\n", "", "ours", "spdlog async", "ours/them");
  auto row = [](std::string_view what, double ours, double theirs) {
    fmt::print("  {:<44} {:>12.0f} {:>14.0f} {:>10.2f}\n", what, ours, theirs, ours / theirs);
  };
  row("log call median, channel with room (ns)", r.ours_burst.median_ns, r.theirs_burst.median_ns);
  row("log call 99.9th pct, channel with room (ns)", r.ours_burst.p999_ns, r.theirs_burst.p999_ns);
  row("log call median, channel full (ns)", r.ours_full.median_ns, r.theirs_full.median_ns);
  row("log call 99.9th pct, channel full (ns)", r.ours_full.p999_ns, r.theirs_full.p999_ns);
  row("sustained lines/s (ours zlib, theirs plain)", r.ours_lines_per_second, r.theirs_lines_per_second);
  fmt::print("  {:<44} {:>12.0f}   (ours is {:.0f}% of it)\n", "zlib level 6 alone, lines/s (one core)",
             r.zlib_lines_per_second, 100 * r.ours_lines_per_second / r.zlib_lines_per_second);
  fmt::print("  lines written by ours in the throughput run: {} of {}\n", r.ours_lines_written, text.throughput_lines);
}

bool check(std::string_view what, bool met) {
  fmt::print("  [{}] {}\n", met ? "met " : "MISS", what);
  return met;
}

int run() {
  const HighEntropyTable table(42);
  // The repetitive text cycles its index with i % 100000, so call 123456 logs index 23456. The
  // high-entropy text reads row i of the table, wrapped at 65536 rows.
  const Text texts[] = {
      {"repetitive",
       [](std::size_t i) { log_ours(RepetitiveArgs{static_cast<std::uint32_t>(i % 100000)}); },
       [](spdlog::logger& l, std::size_t i) { log_theirs(l, RepetitiveArgs{static_cast<std::uint32_t>(i % 100000)}); },
       [](events::TextBuffer& out, std::size_t i) {
         fmt::format_to(std::back_inserter(out), "copied archive entry, index: {}, size: {}", i % 100000, 4096);
       },
       3'000'000},
      {"high-entropy", [&](std::size_t i) { log_ours(table[i]); },
       [&](spdlog::logger& l, std::size_t i) { log_theirs(l, table[i]); },
       [&](events::TextBuffer& out, std::size_t i) {
         const auto& a = table[i];
         fmt::format_to(std::back_inserter(out), "{} {} {} {}, id: {}, size: {}, tag: {}", a.words[0], a.words[1],
                        a.words[2], a.words[3], a.id, a.size, a.tag);
       },
       1'000'000},
  };

  std::vector<Results> results;
  {
    // All output goes under one scratch folder, with each text in a subfolder named after it.
    const vantile::testing::ScratchFolder scratch;
    for (const Text& text : texts) {
      results.push_back(run_text(text, scratch.path()));
      print_results(text, results.back());
    }
  }

  fmt::print("\ntargets\n");
  bool all = true;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const Results& r = results[i];
    all &= check(fmt::format("{}: median log call no slower than spdlog's ({:.0f} vs {:.0f} ns)", texts[i].name,
                             r.ours_burst.median_ns, r.theirs_burst.median_ns),
                 r.ours_burst.median_ns <= r.theirs_burst.median_ns);
    all &= check(fmt::format("{}: 99.9th pct with a full channel better than spdlog's ({:.0f} vs {:.0f} ns)",
                             texts[i].name, r.ours_full.p999_ns, r.theirs_full.p999_ns),
                 r.ours_full.p999_ns < r.theirs_full.p999_ns);
  }
  // results[0] is the repetitive text and results[1] the high-entropy one, following the order of
  // texts.
  all &= check(fmt::format("repetitive: at least 1M lines/s sustained while compressing ({:.0f})",
                           results[0].ours_lines_per_second),
               results[0].ours_lines_per_second >= 1e6);
  all &= check(fmt::format("high-entropy: at least 250k lines/s sustained while compressing ({:.0f}; zlib alone {:.0f})",
                           results[1].ours_lines_per_second, results[1].zlib_lines_per_second),
               results[1].ours_lines_per_second >= 250e3);
  // Any missed target makes the program exit with 1.
  return all ? 0 : 1;
}

}  // namespace
}  // namespace vantile::logging::bench

int main() { return vantile::logging::bench::run(); }
