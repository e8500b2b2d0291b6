/*
 * Keeps one process-wide record, behind a single mutex, of live (kind, address) pairs and of fault
 * texts. enter adds a pair, take_back removes it, and each query reads the set or copies the
 * faults under that lock.
 */
#include "ledger/ownership_ledger.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace vantile_core::ledger {
namespace {

struct Ledger {
  std::mutex mutex;
  // Keyed by kind and address together: one address may be live under two kinds, and taking it
  // back under another kind misses.
  std::set<std::pair<std::string, const void*>, std::less<>> live;
  std::vector<std::string> faults;
};

// Never destroyed: library threads and static destructors elsewhere may
// still hand things back while the process ends.
Ledger& the_ledger() {
  static Ledger* ledger = new Ledger;
  return *ledger;
}

std::string describe(std::string_view kind, const void* address) {
  char text[32];
  std::snprintf(text, sizeof text, " %p", address);
  return std::string(kind) + text;
}

}  // namespace

void enter(std::string_view kind, const void* address) {
  Ledger& ledger = the_ledger();
  std::lock_guard lock(ledger.mutex);
  // emplace reports false when the pair is already present; the entry then stays single and only a
  // fault is added.
  if (!ledger.live.emplace(std::string(kind), address).second) {
    ledger.faults.push_back(describe(kind, address) + " handed out while still live");
  }
}

bool take_back(std::string_view kind, const void* address, std::string_view function) {
  Ledger& ledger = the_ledger();
  std::lock_guard lock(ledger.mutex);
  auto found = ledger.live.find(std::pair(std::string(kind), address));
  if (found == ledger.live.end()) {
    ledger.faults.push_back(std::string(function) + ": " + describe(kind, address) +
                            " is not live (freed twice or never handed out)");
    return false;
  }
  ledger.live.erase(found);
  return true;
}

bool is_live(std::string_view kind, const void* address) {
  Ledger& ledger = the_ledger();
  std::lock_guard lock(ledger.mutex);
  return ledger.live.contains(std::pair(std::string(kind), address));
}

std::uint64_t live_count(std::string_view kind) {
  Ledger& ledger = the_ledger();
  std::lock_guard lock(ledger.mutex);
  std::uint64_t count = 0;
  // Walks every live entry, so the cost grows with the whole ledger, not with the kind asked for.
  for (const auto& [entry_kind, address] : ledger.live) count += entry_kind == kind;
  return count;
}

std::uint64_t live_count_all() {
  Ledger& ledger = the_ledger();
  std::lock_guard lock(ledger.mutex);
  return ledger.live.size();
}

std::vector<std::string> faults() {
  Ledger& ledger = the_ledger();
  std::lock_guard lock(ledger.mutex);
  // Returns a copy so callers can read it after the lock is released.
  return ledger.faults;
}

void clear_faults() {
  Ledger& ledger = the_ledger();
  std::lock_guard lock(ledger.mutex);
  ledger.faults.clear();
}

}  // namespace vantile_core::ledger
