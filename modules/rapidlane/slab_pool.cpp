#include "slab_pool.h"

#include <cstring>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define RAPIDLANE_POISON(start, size) ASAN_POISON_MEMORY_REGION(start, size)
#define RAPIDLANE_UNPOISON(start, size) ASAN_UNPOISON_MEMORY_REGION(start, size)
#else
#define RAPIDLANE_POISON(start, size) ((void)(start), (void)(size))
#define RAPIDLANE_UNPOISON(start, size) ((void)(start), (void)(size))
#endif

// Under AddressSanitizer the object part of every slot that is not in use is
// poisoned, so a use of a dropped object is reported even though the block
// itself stays mapped. The owner word stays readable: it carries the free
// list.

namespace rapidlane {
namespace {

void unlink(SlabBlock* block) {
  if (block->prev) block->prev->next = block->next;
  if (block->next) block->next->prev = block->prev;
  block->next = nullptr;
  block->prev = nullptr;
}

}  // namespace

SlabPool::SlabPool(std::size_t slot_size, std::size_t page_size, BlockSource source)
    : slot_size_(slot_size),
      block_size_((kBlockBytes + page_size - 1) / page_size * page_size),
      slots_per_block_(static_cast<std::uint32_t>((block_size_ - sizeof(SlabBlock)) / slot_size)),
      source_(source) {}

char* SlabPool::block_start(SlabBlock* block) const {
  return reinterpret_cast<char*>(block) - std::size_t{slots_per_block_} * slot_size_;
}

void** SlabPool::owner_word(void* slot) const {
  return reinterpret_cast<void**>(static_cast<char*>(slot) + slot_size_ - sizeof(void*));
}

SlabBlock* SlabPool::block_of(const void* slot) const {
  return static_cast<SlabBlock*>(*owner_word(const_cast<void*>(slot)));
}

void* SlabPool::take_slot() {
  SlabBlock* block;
  if (!current_) {
    block = new_block();
    if (!block) return nullptr;
    block->used = 1;
    current_ = block;
  } else if (full(current_)) {
    // A full current block has no prev neighbour, so the new block simply
    // goes in front of it.
    block = new_block();
    if (!block) return nullptr;
    block->used = 1;
    block->next = current_;
    current_->prev = block;
    current_ = block;
  } else {
    block = current_;
    ++block->used;
    if (full(block) && block->prev) current_ = block->prev;
  }

  void* slot;
  if (block->free_list) {
    slot = block->free_list;
    block->free_list = *owner_word(slot);
    RAPIDLANE_UNPOISON(slot, slot_size_ - sizeof(void*));
  } else {
    slot = block_start(block) + std::size_t{slots_per_block_ - block->untouched} * slot_size_;
    --block->untouched;
    RAPIDLANE_UNPOISON(slot, slot_size_);
  }
  *owner_word(slot) = block;
  return slot;
}

void SlabPool::give_back_slot(void* slot) {
  SlabBlock* block = block_of(slot);
  const bool was_full = full(block);
  *owner_word(slot) = block->free_list;
  block->free_list = slot;
  --block->used;
  RAPIDLANE_POISON(slot, slot_size_ - sizeof(void*));

  if (was_full) {
    if (block == current_) return;
    // Move it right before current, so that it is the first to be filled
    // once current is full.
    unlink(block);
    block->prev = current_->prev;
    block->next = current_;
    if (current_->prev) current_->prev->next = block;
    current_->prev = block;
    if (full(current_)) current_ = block;
  } else if (block->used == 0) {
    if (block == current_) current_ = block->prev ? block->prev : block->next;
    unlink(block);
    release_block(block);
  }
}

SlabBlock* SlabPool::new_block() {
  if (reserve_) {
    // Keeps its free list and untouched count from its earlier life.
    return std::exchange(reserve_, nullptr);
  }
  std::int32_t from_virtual_memory = 1;
  void* start = source_.map_pages(block_size_);
  if (!start) {
    from_virtual_memory = 0;
    start = source_.heap_alloc(block_size_);
    if (!start) return nullptr;
  }
  const std::size_t slots_bytes = std::size_t{slots_per_block_} * slot_size_;
  auto* block = reinterpret_cast<SlabBlock*>(static_cast<char*>(start) + slots_bytes);
  std::memset(block, 0, sizeof(SlabBlock));
  block->untouched = slots_per_block_;
  block->from_virtual_memory = from_virtual_memory;
  RAPIDLANE_POISON(start, slots_bytes);
  return block;
}

void SlabPool::release_block(SlabBlock* block) {
  if (current_ && !reserve_ && full(current_)) {
    // Current is full, so the next allocation would need a fresh block.
    reserve_ = block;
    return;
  }
  if (!current_ && reserve_) free_block(std::exchange(reserve_, nullptr));
  free_block(block);
}

void SlabPool::free_block(SlabBlock* block) {
  char* start = block_start(block);
  // Poisoned shadow would outlive the memory and trip up whoever maps the
  // same addresses next.
  RAPIDLANE_UNPOISON(start, block_size_);
  if (block->from_virtual_memory) {
    source_.unmap_pages(start, block_size_);
  } else {
    source_.heap_free(start);
  }
}

}  // namespace rapidlane
