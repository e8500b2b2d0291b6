#pragma once

// Whether a log file is old enough to delete. Times are the file system's:
// 100-nanosecond ticks since 1601-01-01 UTC.

#include <chrono>
#include <cstdint>

namespace vantile::logging {

// True when the file was last written more than `max_age` before `now`
// (a file exactly `max_age` old stays). A last write after `now` (a clock
// set back, a copied file) is never expired. A negative max_age counts as 0.
bool is_expired(std::uint64_t now_ticks, std::uint64_t last_write_ticks,
                std::chrono::nanoseconds max_age) noexcept;

}  // namespace vantile::logging
