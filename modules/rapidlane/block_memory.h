#pragma once

// Where the blocks of the slab pool come from. The pool itself only decides
// which kind of memory a block uses; these functions do the system calls, so
// that tests can hand the pool fakes that count or fail.

#include <cstddef>

namespace rapidlane {

struct BlockSource {
  // Whole pages of anonymous memory, readable and writable; nullptr when the
  // system has none to give.
  void* (*map_pages)(std::size_t size);
  void (*unmap_pages)(void* start, std::size_t size);
  // The fallback: heap memory aligned to 8 bytes; nullptr on failure.
  void* (*heap_alloc)(std::size_t size);
  void (*heap_free)(void* start);
};

// mmap/munmap and the aligned heap of the C library.
BlockSource system_block_source();

std::size_t system_page_size();

}  // namespace rapidlane
