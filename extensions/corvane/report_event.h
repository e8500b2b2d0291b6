#pragma once

// c_report_event: the callback through which the core library's engine hands
// its log events to the client's report_corvane_event.

#include <cstdint>

namespace corvane {

// Called by the library on any of its threads, without the interpreter lock:
// event i is lengths[i] bytes at data[i] (a serialized LogEvent) with
// objects[i], a borrowed interpreter object or null. Takes the lock for the
// whole call, so the client's handlers run one call at a time. Never raises:
// a failed event goes to the client's report_exception, and what escapes that
// is shown on standard error and reported as unraisable.
extern "C" void c_report_event(const std::uint8_t* const* data, const std::uint64_t* lengths,
                               void* const* objects, std::uint64_t count);

}  // namespace corvane
