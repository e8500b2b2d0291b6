/*
 * Checks the ledger's rules on its process-wide state: an entry can be taken back once, kinds stay
 * apart, counts add up per kind and overall, and entering a live address twice is a fault.
 */
#include "ledger/ownership_ledger.h"

#include <gtest/gtest.h>

namespace vantile_core::ledger {
namespace {

class LedgerTest : public ::testing::Test {
 protected:
  // Faults are shared by the whole process, so each test starts and ends with none; live entries
  // are not cleared and each test takes back its own.
  void SetUp() override { clear_faults(); }
  void TearDown() override { clear_faults(); }
};

TEST_F(LedgerTest, TakingBackEndsTheEntryOnce) {
  int handle = 0;
  enter("handle", &handle);
  EXPECT_TRUE(is_live("handle", &handle));
  EXPECT_EQ(live_count("handle"), 1u);

  EXPECT_TRUE(take_back("handle", &handle, "free_handle"));
  EXPECT_FALSE(is_live("handle", &handle));
  EXPECT_EQ(live_count("handle"), 0u);
  EXPECT_TRUE(faults().empty());

  EXPECT_FALSE(take_back("handle", &handle, "free_handle"));
  ASSERT_EQ(faults().size(), 1u);
  EXPECT_NE(faults()[0].find("free_handle: handle"), std::string::npos) << faults()[0];
  EXPECT_NE(faults()[0].find("not live"), std::string::npos) << faults()[0];
}

TEST_F(LedgerTest, KindsAreKeptApart) {
  int shared_address = 0;
  enter("string", &shared_address);
  EXPECT_FALSE(take_back("buffer", &shared_address, "free_buffer"));
  EXPECT_TRUE(is_live("string", &shared_address));
  EXPECT_EQ(faults().size(), 1u);
  EXPECT_TRUE(take_back("string", &shared_address, "free_string"));
}

TEST_F(LedgerTest, CountsPerKindAndInAll) {
  int a = 0, b = 0, c = 0;
  // Counts are taken relative to the start, as entries made elsewhere in the process may still be
  // live.
  const std::uint64_t before = live_count_all();
  enter("event", &a);
  enter("event", &b);
  enter("context", &c);
  EXPECT_EQ(live_count("event"), 2u);
  EXPECT_EQ(live_count("context"), 1u);
  EXPECT_EQ(live_count_all(), before + 3);
  for (const void* address : {&a, &b}) EXPECT_TRUE(take_back("event", address, "destroy"));
  EXPECT_TRUE(take_back("context", &c, "destroy"));
  EXPECT_EQ(live_count_all(), before);
}

TEST_F(LedgerTest, EnteringALiveAddressAgainIsAFault) {
  int handle = 0;
  enter("handle", &handle);
  // The second enter leaves one entry, so a single take_back empties it.
  enter("handle", &handle);
  EXPECT_EQ(faults().size(), 1u);
  EXPECT_TRUE(take_back("handle", &handle, "free"));
}

}  // namespace
}  // namespace vantile_core::ledger
