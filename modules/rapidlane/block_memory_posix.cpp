#include "block_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace rapidlane {
namespace {

void* map_pages(std::size_t size) {
  void* start = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return start == MAP_FAILED ? nullptr : start;
}

void unmap_pages(void* start, std::size_t size) { ::munmap(start, size); }

// Block sizes are whole pages, so they are always a multiple of the alignment
// that aligned_alloc insists on.
void* heap_alloc(std::size_t size) { return std::aligned_alloc(8, size); }

void heap_free(void* start) { std::free(start); }

}  // namespace

BlockSource system_block_source() { return {map_pages, unmap_pages, heap_alloc, heap_free}; }

std::size_t system_page_size() {
  const long size = ::sysconf(_SC_PAGESIZE);
  return size > 0 ? static_cast<std::size_t>(size) : 4096;
}

}  // namespace rapidlane
