#include "slab_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <vector>

namespace rapidlane {
namespace {

constexpr std::size_t kSlotSize = 80;
constexpr std::size_t kPage = 4096;
constexpr std::uint32_t kSlotsPerBlock = 13106;

// Block memory that counts what the pool asks for and can refuse pages.
struct FakeMemory {
  int pages_mapped = 0;
  int pages_unmapped = 0;
  int heap_taken = 0;
  int heap_freed = 0;
  bool refuse_pages = false;
  bool refuse_heap = false;
  std::set<void*> live_pages;
  std::set<void*> live_heap;
};
FakeMemory memory;

BlockSource fake_source() {
  return {
      [](std::size_t size) -> void* {
        if (memory.refuse_pages) return nullptr;
        void* start = std::aligned_alloc(kPage, size);
        ++memory.pages_mapped;
        memory.live_pages.insert(start);
        return start;
      },
      [](void* start, std::size_t) {
        ASSERT_EQ(memory.live_pages.erase(start), 1u) << "unmapping memory that was not mapped";
        ++memory.pages_unmapped;
        std::free(start);
      },
      [](std::size_t size) -> void* {
        if (memory.refuse_heap) return nullptr;
        void* start = std::aligned_alloc(8, size);
        ++memory.heap_taken;
        memory.live_heap.insert(start);
        return start;
      },
      [](void* start) {
        ASSERT_EQ(memory.live_heap.erase(start), 1u) << "freeing heap memory that was not taken";
        ++memory.heap_freed;
        std::free(start);
      },
  };
}

class SlabPoolTest : public ::testing::Test {
 protected:
  void SetUp() override { memory = FakeMemory{}; }

  void TearDown() override {
    for (void* slot : live_) pool_.give_back_slot(slot);
    live_.clear();
    EXPECT_TRUE(memory.live_pages.empty());
    EXPECT_TRUE(memory.live_heap.empty());
  }

  void* take() {
    void* slot = pool_.take_slot();
    EXPECT_NE(slot, nullptr);
    live_.push_back(slot);
    return slot;
  }

  void take_many(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) take();
  }

  void give_back(void* slot) {
    live_.erase(std::find(live_.begin(), live_.end(), slot));
    pool_.give_back_slot(slot);
  }

  // Every live slot of a block, in the order they were taken.
  std::vector<void*> slots_of(SlabBlock* block) const {
    std::vector<void*> slots;
    for (void* slot : live_)
      if (pool_.block_of(slot) == block) slots.push_back(slot);
    return slots;
  }

  void give_back_all_of(SlabBlock* block) {
    for (void* slot : slots_of(block)) give_back(slot);
  }

  SlabPool pool_{kSlotSize, kPage, fake_source()};
  std::vector<void*> live_;
};

// Walks the list from current and checks the discipline: the blocks with
// free slots on the prev side, the full ones on the next side, consistent
// links, and `used` counts that add up to the live slots.
void expect_list_discipline(const SlabPool& pool, std::size_t live_slots) {
  SlabBlock* current = pool.current();
  if (!current) {
    EXPECT_EQ(live_slots, 0u);
    return;
  }
  std::size_t used = current->used;
  for (SlabBlock* b = current->next; b; b = b->next) {
    ASSERT_EQ(b->prev->next, b);
    EXPECT_EQ(b->used, pool.slots_per_block()) << "a block on the next side is not full";
    used += b->used;
  }
  for (SlabBlock* b = current->prev; b; b = b->prev) {
    ASSERT_EQ(b->next->prev, b);
    EXPECT_GT(b->used, 0u);
    EXPECT_LT(b->used, pool.slots_per_block()) << "a block on the prev side is full";
    used += b->used;
  }
  if (current->used == pool.slots_per_block()) {
    EXPECT_EQ(current->prev, nullptr) << "a full current block has a prev neighbour";
  }
  EXPECT_EQ(used, live_slots);
  if (pool.reserve()) {
    EXPECT_EQ(pool.reserve()->used, 0u);
    EXPECT_EQ(pool.reserve()->prev, nullptr);
  }
}

TEST(SlabPoolGeometry, BlockSizeFollowsThePageSize) {
  const struct {
    std::size_t page;
    std::size_t block_size;
    std::uint32_t slots;
  } kCases[] = {
      {4096, 1048576, 13106},     // the usual page: 1 MiB exactly
      {65536, 1048576, 13106},    // 1 MiB is already a whole number of pages
      {3000, 1050000, 13124},     // an odd page size rounds the block up
      {2097152, 2097152, 26213},  // a page larger than 1 MiB makes the block one page
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.page);
    SlabPool pool(kSlotSize, c.page, fake_source());
    EXPECT_EQ(pool.block_size(), c.block_size);
    EXPECT_EQ(pool.slots_per_block(), c.slots);
  }
  EXPECT_EQ(sizeof(SlabBlock), 40u);
}

TEST_F(SlabPoolTest, HandsOutSlotsFromTheStartOfABlockAndTheHeaderAtItsEnd) {
  char* first = static_cast<char*>(take());
  char* second = static_cast<char*>(take());
  EXPECT_EQ(second - first, static_cast<std::ptrdiff_t>(kSlotSize));
  SlabBlock* block = pool_.block_of(first);
  EXPECT_EQ(reinterpret_cast<char*>(block), first + kSlotsPerBlock * kSlotSize);
  EXPECT_EQ(block->used, 2u);
  EXPECT_EQ(block->untouched, kSlotsPerBlock - 2);
  EXPECT_EQ(block->from_virtual_memory, 1);
  EXPECT_EQ(pool_.current(), block);
}

TEST_F(SlabPoolTest, GivenBackSlotsAreReusedBeforeUntouchedOnes) {
  void* a = take();
  void* b = take();
  take();
  give_back(a);
  give_back(b);
  EXPECT_EQ(take(), b);
  EXPECT_EQ(take(), a);
  EXPECT_EQ(pool_.current()->untouched, kSlotsPerBlock - 3);
}

TEST_F(SlabPoolTest, TheSlotAfterAFullBlockStartsANewCurrentBlock) {
  take_many(kSlotsPerBlock);
  SlabBlock* first = pool_.current();
  EXPECT_EQ(first->used, kSlotsPerBlock);
  EXPECT_EQ(memory.pages_mapped, 1);

  void* slot = take();
  SlabBlock* second = pool_.block_of(slot);
  EXPECT_NE(second, first);
  EXPECT_EQ(pool_.current(), second);
  EXPECT_EQ(second->next, first);
  EXPECT_EQ(first->prev, second);
  EXPECT_EQ(memory.pages_mapped, 2);
  expect_list_discipline(pool_, live_.size());
}

TEST_F(SlabPoolTest, AFullBlockThatRegainsASlotMovesNextToCurrent) {
  take_many(3 * kSlotsPerBlock);  // three full blocks
  SlabBlock* oldest = pool_.block_of(live_.front());
  SlabBlock* full_current = pool_.current();
  ASSERT_NE(oldest, full_current);
  ASSERT_EQ(full_current->used, kSlotsPerBlock);

  // current is full, so the block that regained a slot becomes current
  give_back(live_.front());
  EXPECT_EQ(pool_.current(), oldest);
  EXPECT_EQ(oldest->next, full_current);
  EXPECT_EQ(full_current->prev, oldest);
  expect_list_discipline(pool_, live_.size());

  // the next slot comes from the block that regained it
  EXPECT_EQ(pool_.block_of(take()), oldest);
  expect_list_discipline(pool_, live_.size());
}

TEST_F(SlabPoolTest, ABlockRegainingASlotGoesBetweenCurrentAndItsPrev) {
  take_many(3 * kSlotsPerBlock + 1);  // three full blocks, then current with one slot
  SlabBlock* current = pool_.current();
  SlabBlock* full_a = current->next;
  SlabBlock* full_b = full_a->next;
  SlabBlock* full_c = full_b->next;
  ASSERT_NE(full_c, nullptr);

  give_back(slots_of(full_c).front());
  EXPECT_EQ(pool_.current(), current);  // current still has room
  EXPECT_EQ(current->prev, full_c);
  give_back(slots_of(full_a).front());
  EXPECT_EQ(current->prev, full_a);  // the most recent one sits closest
  EXPECT_EQ(full_a->prev, full_c);
  expect_list_discipline(pool_, live_.size());

  // once current fills, the block that most recently regained a slot is next
  take_many(kSlotsPerBlock - 1);
  EXPECT_EQ(pool_.current(), full_a);
  EXPECT_EQ(pool_.block_of(take()), full_a);
  expect_list_discipline(pool_, live_.size());
}

TEST_F(SlabPoolTest, AnEmptiedBlockThatIsNotCurrentIsGivenBackAtOnce) {
  take_many(kSlotsPerBlock + 1);
  SlabBlock* first = pool_.block_of(live_.front());
  ASSERT_NE(first, pool_.current());
  give_back_all_of(first);
  EXPECT_EQ(memory.pages_unmapped, 1);
  EXPECT_EQ(pool_.reserve(), nullptr);
  EXPECT_EQ(pool_.current()->next, nullptr);
  expect_list_discipline(pool_, live_.size());
}

TEST_F(SlabPoolTest, AnEmptiedCurrentBeforeAFullBlockIsKeptAsReserveAndReused) {
  take_many(kSlotsPerBlock + 5);
  SlabBlock* emptied = pool_.current();
  SlabBlock* full = emptied->next;
  give_back_all_of(emptied);

  EXPECT_EQ(pool_.current(), full);
  EXPECT_EQ(pool_.reserve(), emptied);
  EXPECT_EQ(memory.pages_unmapped, 0);
  expect_list_discipline(pool_, live_.size());

  // the next block comes out of the reserve, with its free list intact
  void* slot = take();
  EXPECT_EQ(pool_.block_of(slot), emptied);
  EXPECT_EQ(pool_.reserve(), nullptr);
  EXPECT_EQ(memory.pages_mapped, 2);
  EXPECT_EQ(emptied->untouched, kSlotsPerBlock - 5);
  expect_list_discipline(pool_, live_.size());
}

TEST_F(SlabPoolTest, GivingBackEverySlotGivesBackEveryBlockAndTheReserve) {
  take_many(2 * kSlotsPerBlock + 5);
  SlabBlock* newest = pool_.current();
  give_back_all_of(newest);
  ASSERT_NE(pool_.reserve(), nullptr);

  while (!live_.empty()) give_back(live_.back());
  EXPECT_EQ(pool_.current(), nullptr);
  EXPECT_EQ(pool_.reserve(), nullptr);
  EXPECT_EQ(memory.pages_unmapped, 3);
  EXPECT_TRUE(memory.live_pages.empty());

  take();
  EXPECT_EQ(memory.pages_mapped, 4);  // a new block, not a kept one
}

TEST_F(SlabPoolTest, FallsBackToTheHeapAndGivesHeapBlocksBackToIt) {
  memory.refuse_pages = true;
  void* slot = take();
  EXPECT_EQ(pool_.block_of(slot)->from_virtual_memory, 0);
  EXPECT_EQ(memory.heap_taken, 1);
  give_back(slot);
  EXPECT_EQ(memory.heap_freed, 1);
  EXPECT_EQ(memory.pages_unmapped, 0);
}

TEST_F(SlabPoolTest, ReportsNoSlotWhenNoMemoryCanBeHad) {
  memory.refuse_pages = true;
  memory.refuse_heap = true;
  EXPECT_EQ(pool_.take_slot(), nullptr);
  EXPECT_EQ(pool_.current(), nullptr);

  // a later allocation that does get memory works normally
  memory.refuse_heap = false;
  take();
  EXPECT_EQ(pool_.current()->used, 1u);
}

TEST_F(SlabPoolTest, KeepsItsDisciplineUnderRandomChurn) {
  std::mt19937 random(12345);
  std::set<void*> distinct;
  for (int round = 0; round < 40; ++round) {
    // grow to a random size across several blocks, then shrink at random
    const std::size_t target = random() % (4 * kSlotsPerBlock);
    while (live_.size() < target) take();
    std::shuffle(live_.begin(), live_.end(), random);
    const std::size_t keep = random() % (live_.size() + 1);
    while (live_.size() > keep) {
      pool_.give_back_slot(live_.back());
      live_.pop_back();
    }
    expect_list_discipline(pool_, live_.size());
    distinct = std::set<void*>(live_.begin(), live_.end());
    ASSERT_EQ(distinct.size(), live_.size()) << "a slot was handed out twice";
  }
}

}  // namespace
}  // namespace rapidlane
