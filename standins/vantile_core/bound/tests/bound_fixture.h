// Every bound test starts from a fresh process state and ends owing the
// library nothing: whatever a test takes it must give back, and a fault it
// did not expect fails it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantile_core::bound {

// A context with every host text set; channel_id "stable-7".
void* make_test_context();

class BoundTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static void* make_context() { return make_test_context(); }

  // Journal line `back` (0 the newest), or "" when there is none.
  static std::string journal_line(unsigned back = 0);

  // The ledger's faults since the last clear, which this also does.
  static std::vector<std::string> take_faults();
};

}  // namespace vantile_core::bound
