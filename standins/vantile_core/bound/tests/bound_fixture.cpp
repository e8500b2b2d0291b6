#include "bound_fixture.h"

#include "vantile_core/bound_hooks.h"
#include "vantile_core/culmo_core.h"
#include "vantile_core/ledger_hooks.h"

namespace vantile_core::bound {

void BoundTest::SetUp() {
  vantile_core_test_reset_state();
  vantile_core_test_clear_faults();
}

void BoundTest::TearDown() {
  EXPECT_EQ(vantile_core_test_live_count(nullptr), 0u) << "the test left handles live";
  for (const std::string& fault : take_faults()) ADD_FAILURE() << "ledger fault: " << fault;
  vantile_core_test_reset_state();
}

void* make_test_context() {
  const HostInformation host{"Vantile", "311.2", "stable", "stable-7", "build-42"};
  return culmo_context_create(host, true, false);
}

std::string BoundTest::journal_line(unsigned back) {
  const int64_t length = vantile_core_test_journal_line(back, nullptr, 0);
  // A negative length means there is no line that far back, and the fixture reports that as an
  // empty string.
  if (length < 0) return "";
  std::string line(static_cast<std::size_t>(length) + 1, '\0');
  vantile_core_test_journal_line(back, line.data(), line.size());
  line.resize(static_cast<std::size_t>(length));
  return line;
}

std::vector<std::string> BoundTest::take_faults() {
  std::vector<std::string> faults;
  for (uint64_t i = 0; i < vantile_core_test_fault_count(); ++i) {
    const int64_t length = vantile_core_test_fault_text(i, nullptr, 0);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    vantile_core_test_fault_text(i, text.data(), text.size());
    text.resize(static_cast<std::size_t>(length));
    faults.push_back(text);
  }
  // Clearing here is what lets TearDown's call report only faults raised since the test last took
  // them.
  vantile_core_test_clear_faults();
  return faults;
}

}  // namespace vantile_core::bound
