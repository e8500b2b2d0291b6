// The core-library context: the host's texts, its configuration and the
// per-context state that the other areas keep in it.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace vantile_core::bound {

inline constexpr char kContextKind[] = "context";

struct Context {
  std::optional<std::string> app_name;
  std::optional<std::string> app_version;
  std::optional<std::string> build_channel;
  std::optional<std::string> channel_id;
  std::optional<std::string> build_id;
  bool metrics_enabled = false;
  bool analytics_enabled = false;

  std::mutex mutex;  // guards everything below
  bool configured = false;
  std::uint64_t backup_buffer_size = 0;
  bool cleaned_up = false;
  std::int64_t records_logged = 0;
  std::int64_t bytes_logged = 0;
  std::int64_t records_dropped = 0;
  std::map<std::string, std::string> refresh_tokens;  // by account
  std::string feature_overrides;
};

// The live context behind `ctx`, or null with errno EBADF.
Context* use_context(const void* ctx);

// Leaves errno EBADF when `ctx` is not a live context, for the calls that
// keep nothing in it.
void check_context(const void* ctx);

}  // namespace vantile_core::bound
