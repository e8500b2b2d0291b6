/*
 * Answers heap_block_size with glibc's malloc_usable_size, the usable size the heap itself reports
 * for the block.
 */
#include "modules/heapgauge/heap_block_size.h"

#include <malloc.h>

namespace heapgauge {

std::size_t heap_block_size(void* block) { return ::malloc_usable_size(block); }

}  // namespace heapgauge
