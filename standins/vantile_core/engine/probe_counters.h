// What the test hooks count or switch, kept where the engine code can reach it.
#pragma once

#include <atomic>
#include <cstdint>

namespace vantile_core::engine {

inline std::atomic<std::uint64_t> running_engine_threads{0};
inline std::atomic<std::uint64_t> send_calls{0};
inline std::atomic<std::uint64_t> dfc_free_calls{0};
inline std::atomic<void*> last_create_context{nullptr};
inline std::atomic<void*> last_create_server{nullptr};
inline std::atomic<void*> last_engine{nullptr};
inline std::atomic<bool> leave_data_on_failure{false};

}  // namespace vantile_core::engine
