// A held drain gate keeps vntlog_drain inside the library until the test
// opens it, which is what lets a binding's test show that other threads run
// meanwhile.
#include <atomic>
#include <thread>

#include "bound_fixture.h"
#include "vantile_core/bound_hooks.h"
#include "vantile_core/culmo_core.h"

namespace vantile_core::bound {
namespace {

TEST_F(BoundTest, DrainWaitsAtAHeldGateUntilReleased) {
  void* ctx = make_context();
  vantile_core_test_hold_drain();
  std::atomic<int> returned{0};
  std::thread first([&] { vntlog_drain(ctx); ++returned; });
  std::thread second([&] { vntlog_drain(ctx); ++returned; });

  ASSERT_EQ(vantile_core_test_wait_drain_blocked(2, 10000), 0);
  EXPECT_EQ(returned, 0);
  EXPECT_EQ(vantile_core_test_release_drain(), 2u);
  first.join();
  second.join();
  EXPECT_EQ(returned, 2);

  vntlog_drain(ctx);  // the gate stays open once released
  culmo_context_destroy(ctx);
}

TEST_F(BoundTest, WaitingForBlockedDrainsTimesOutWhenNoneCome) {
  EXPECT_EQ(vantile_core_test_wait_drain_blocked(1, 20), -1);
  vantile_core_test_hold_drain();
  EXPECT_EQ(vantile_core_test_wait_drain_blocked(1, 20), -1);
  EXPECT_EQ(vantile_core_test_release_drain(), 0u);
}

}  // namespace
}  // namespace vantile_core::bound
