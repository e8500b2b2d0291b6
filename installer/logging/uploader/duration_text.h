#pragma once

// The short form of a duration in messages: whole seconds with the unit "s"
// (60s), a fraction as decimal digits without trailing zeros (1.5s), and
// durations under one second in ms, µs or ns (250ms, 1.5ms, 20µs, 0ns).

#include <chrono>
#include <string>

namespace vantile::logging {

// A negative duration is shown as 0ns.
std::string short_duration_text(std::chrono::nanoseconds duration);

}  // namespace vantile::logging
