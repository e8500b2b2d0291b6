#pragma once

// A pool of fixed-size slots carved out of large blocks, for objects that are
// made and dropped in great numbers. Taking and giving back a slot are
// constant time: each block keeps its own free list, and each slot's last word
// points at its block while the slot is in use.
//
// Blocks in use form one doubly linked list. Full blocks lie on the `next`
// side of `current`, blocks with free slots on its `prev` side, the block that
// most recently regained a free slot closest to `current`. A block that
// empties leaves the list at once; at most one empty block is kept back (the
// reserve), and only while `current` is full.
//
// Not thread-safe: every caller must hold the same lock (here the
// interpreter's global lock).

#include <cstddef>
#include <cstdint>

#include "block_memory.h"

namespace rapidlane {

// The header at the end of every block.
struct SlabBlock {
  SlabBlock* next;       // towards the full blocks
  SlabBlock* prev;       // towards the blocks with free slots
  void* free_list;       // first given-back slot, linked through its last word
  std::uint32_t used;
  std::uint32_t untouched;  // slots never handed out yet, taken from the start upwards
  std::int32_t from_virtual_memory;
};

class SlabPool {
 public:
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;  // before rounding to pages

  // slot_size includes the trailing owner word and must be a multiple of the
  // word size.
  SlabPool(std::size_t slot_size, std::size_t page_size, BlockSource source);
  SlabPool(const SlabPool&) = delete;
  SlabPool& operator=(const SlabPool&) = delete;

  // A slot of slot_size bytes, or nullptr when no block could be had. The
  // caller may use all but the last word.
  void* take_slot();
  void give_back_slot(void* slot);

  std::size_t slot_size() const { return slot_size_; }
  std::size_t block_size() const { return block_size_; }
  std::uint32_t slots_per_block() const { return slots_per_block_; }
  SlabBlock* current() const { return current_; }
  SlabBlock* reserve() const { return reserve_; }
  SlabBlock* block_of(const void* slot) const;

 private:
  SlabBlock* new_block();
  void release_block(SlabBlock* block);
  void free_block(SlabBlock* block);
  char* block_start(SlabBlock* block) const;
  void** owner_word(void* slot) const;
  bool full(const SlabBlock* block) const { return block->used == slots_per_block_; }

  SlabBlock* current_ = nullptr;
  SlabBlock* reserve_ = nullptr;
  std::size_t slot_size_;
  std::size_t block_size_;
  std::uint32_t slots_per_block_;
  BlockSource source_;
};

}  // namespace rapidlane
