/*
 * Keeps the call journal: finished CallLine text is appended under a mutex to a queue that holds
 * only the newest lines, while a separate counter counts every line written since the last clear.
 * The exported test functions read that count and copy single lines out, counting back from the
 * newest.
 */
#include "bound/journal.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

#include "vantile_core/bound_hooks.h"

namespace vantile_core::bound {
namespace {

// Enough for any one test's calls; a benchmark's millions roll off the front.
constexpr std::size_t kKeptLines = 4096;

struct Journal {
  std::mutex mutex;
  std::deque<std::string> lines;
  std::uint64_t count = 0;
};

Journal& the_journal() {
  static Journal* journal = new Journal;
  return *journal;
}

}  // namespace

CallLine& CallLine::item(std::string_view rendered) {
  if (!first_) text_ += ", ";
  first_ = false;
  text_ += rendered;
  return *this;
}

CallLine& CallLine::in_out(const unsigned int* value) {
  if (value == nullptr) return item("NULL");
  std::string rendered = "&";
  rendered += std::to_string(*value);
  return item(rendered);
}

void CallLine::write() {
  text_ += ')';
  Journal& journal = the_journal();
  std::lock_guard lock(journal.mutex);
  // At 4096 lines the oldest is dropped, so count can be larger than the number of lines still
  // held.
  if (journal.lines.size() == kKeptLines) journal.lines.pop_front();
  journal.lines.push_back(std::move(text_));
  ++journal.count;
}

void clear_journal() {
  Journal& journal = the_journal();
  std::lock_guard lock(journal.mutex);
  journal.lines.clear();
  journal.count = 0;
}

}  // namespace vantile_core::bound

using namespace vantile_core::bound;

uint64_t vantile_core_test_journal_count(void) {
  Journal& journal = the_journal();
  std::lock_guard lock(journal.mutex);
  return journal.count;
}

int64_t vantile_core_test_journal_line(uint64_t back, char* buffer, uint64_t capacity) {
  Journal& journal = the_journal();
  std::lock_guard lock(journal.mutex);
  // back 0 is the newest line; asking past the oldest kept line gives -1.
  if (back >= journal.lines.size()) return -1;
  const std::string& line = journal.lines[journal.lines.size() - 1 - back];
  if (buffer != nullptr && capacity > 0) {
    const std::size_t copied = std::min<std::size_t>(line.size(), capacity - 1);
    std::memcpy(buffer, line.data(), copied);
    buffer[copied] = '\0';
  }
  // Returns the full length even when the copy was cut: a 10-character line with capacity 4 gets
  // its first 3 characters plus NUL and returns 10, so the caller knows to retry with more room.
  return static_cast<int64_t>(line.size());
}

void vantile_core_test_journal_clear(void) { clear_journal(); }
