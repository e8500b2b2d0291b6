#pragma once

#include <cstddef>

namespace heapgauge {

// The usable size of a block of the C runtime heap, as the heap reports it
// (_msize on Windows, malloc_usable_size with glibc). The block must come
// from that heap.
std::size_t heap_block_size(void* block);

}  // namespace heapgauge
