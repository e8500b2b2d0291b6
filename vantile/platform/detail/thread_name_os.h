/*
 * Declares two platform primitives: a 64-bit id of the calling thread, and setting that thread's
 * name at the operating system.
 */
#pragma once

#include <cstdint>
#include <string>

namespace vantile::platform::detail {

using ThreadId = std::uint64_t;

ThreadId current_thread_id() noexcept;
void set_os_thread_name(const std::string& name) noexcept;

}  // namespace vantile::platform::detail
