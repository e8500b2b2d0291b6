#include "modules/heapgauge/counting_allocators.h"

#include <Python.h>

#include <atomic>

#include "modules/heapgauge/heap_block_size.h"

namespace heapgauge {

namespace {

std::atomic<std::uint64_t> allocated_raw_total{0};
std::atomic<std::uint64_t> allocated_object_total{0};
PyMemAllocatorEx saved_raw_allocator{};
PyObjectArenaAllocator saved_arena_allocator{};
bool instrumentation_enabled = false;

// One atomic fetch-and-add of a signed amount; the total wraps, so blocks
// taken before enable() and released after it may take it "below zero".
void change(std::atomic<std::uint64_t>& total, std::int64_t amount) {
  total.fetch_add(static_cast<std::uint64_t>(amount), std::memory_order_relaxed);
}

std::int64_t block_size(void* block) { return static_cast<std::int64_t>(heap_block_size(block)); }

// The raw-domain wrappers run on any thread, with or without the GIL.

void* counting_raw_malloc(void* context, std::size_t size) {
  auto* saved = static_cast<PyMemAllocatorEx*>(context);
  void* block = saved->malloc(saved->ctx, size);
  if (block) change(allocated_raw_total, block_size(block));
  return block;
}

void* counting_raw_calloc(void* context, std::size_t count, std::size_t element_size) {
  auto* saved = static_cast<PyMemAllocatorEx*>(context);
  void* block = saved->calloc(saved->ctx, count, element_size);
  if (block) change(allocated_raw_total, block_size(block));
  return block;
}

void* counting_raw_realloc(void* context, void* block, std::size_t new_size) {
  if (!block) return counting_raw_malloc(context, new_size);
  auto* saved = static_cast<PyMemAllocatorEx*>(context);
  const std::int64_t old_size = block_size(block);
  void* moved = saved->realloc(saved->ctx, block, new_size);
  // A failed realloc leaves the old block allocated: nothing changed.
  if (moved) change(allocated_raw_total, block_size(moved) - old_size);
  return moved;
}

void counting_raw_free(void* context, void* block) {
  auto* saved = static_cast<PyMemAllocatorEx*>(context);
  if (block) change(allocated_raw_total, -block_size(block));
  saved->free(saved->ctx, block);
}

// An arena is charged in full from the moment it is taken: the object
// allocator uses it at once.

void* counting_arena_alloc(void* context, std::size_t size) {
  auto* saved = static_cast<PyObjectArenaAllocator*>(context);
  void* arena = saved->alloc(saved->ctx, size);
  if (arena) change(allocated_object_total, static_cast<std::int64_t>(size));
  return arena;
}

void counting_arena_free(void* context, void* arena, std::size_t size) {
  auto* saved = static_cast<PyObjectArenaAllocator*>(context);
  if (arena) change(allocated_object_total, -static_cast<std::int64_t>(size));
  saved->free(saved->ctx, arena, size);
}

}  // namespace

void enable() {
  if (instrumentation_enabled) return;
  PyMem_GetAllocator(PYMEM_DOMAIN_RAW, &saved_raw_allocator);
  PyMemAllocatorEx counting_raw{&saved_raw_allocator, counting_raw_malloc, counting_raw_calloc,
                                counting_raw_realloc, counting_raw_free};
  PyMem_SetAllocator(PYMEM_DOMAIN_RAW, &counting_raw);

  PyObject_GetArenaAllocator(&saved_arena_allocator);
  PyObjectArenaAllocator counting_arena{&saved_arena_allocator, counting_arena_alloc,
                                        counting_arena_free};
  PyObject_SetArenaAllocator(&counting_arena);
  instrumentation_enabled = true;
}

void disable() {
  if (!instrumentation_enabled) return;
  PyMem_SetAllocator(PYMEM_DOMAIN_RAW, &saved_raw_allocator);
  PyObject_SetArenaAllocator(&saved_arena_allocator);
  allocated_raw_total.exchange(0);
  allocated_object_total.exchange(0);
  instrumentation_enabled = false;
}

Metrics metrics() {
  return {allocated_raw_total.load(), allocated_object_total.load()};
}

}  // namespace heapgauge
