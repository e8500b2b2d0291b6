/*
 * Creates, configures and destroys the core-library context, and renders its inputs for the call
 * journal. culmo_context_create copies the host texts into a new Context and hands it out under
 * kContextKind. Every later call finds it again through use_context, which yields null for
 * anything not handed out. Fields that change after creation are written under the context's own
 * mutex, while the current-context pointer lives in the process state under the process mutex. A
 * channel id string that is handed out must come back through culmo_context_free_string.
 */
#include <cerrno>

#include "bound/context.h"
#include "bound/handles.h"
#include "bound/journal.h"
#include "bound/process_state.h"
#include "vantile_core/culmo_core.h"

namespace vantile_core::bound {
namespace {

constexpr char kChannelIdKind[] = "context string";

// Keeps a null text apart from an empty one: null becomes an absent optional, while "" becomes a
// present empty string.
std::optional<std::string> copy_text(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

std::string render_host(const HostInformation& host) {
  return Fields()
      .add("app_name", render_text(host.app_name))
      .add("app_version", render_text(host.app_version))
      .add("build_channel", render_text(host.build_channel))
      .add("channel_id", render_text(host.channel_id))
      .add("build_id", render_text(host.build_id))
      .str();
}

// Each absent pointer, at any depth, is rendered as NULL, so the journal line shows which parts of
// the config were given.
std::string render_common(const CommonConfig* common) {
  if (common == nullptr) return "NULL";
  const std::string database =
      common->database == nullptr
          ? "NULL"
          : Fields()
                .add("recreate_database", render_boolean(common->database->recreate_database))
                .str();
  return Fields()
      .add("cache_dir", render_text(common->cache_dir))
      .add("database", database)
      .str();
}

std::string render_logging(const LoggingConfig* logging) {
  if (logging == nullptr) return "NULL";
  const DiskLoggingConfig* disk = logging->disk_config;
  const DebugLoggingConfig* debug = logging->debug_config;
  // The fallback function pointer is journaled only as an address; it is never called here.
  const std::string disk_text =
      disk == nullptr
          ? "NULL"
          : Fields()
                .add("instance_id", render_integer(disk->instance_id))
                .add("backup_buffer_size", render_integer(disk->backup_buffer_size))
                .add("fallback_write_fn",
                     render_pointer(reinterpret_cast<const void*>(disk->fallback_write_fn)))
                .str();
  const std::string debug_text =
      debug == nullptr ? "NULL"
                       : Fields()
                             .add("write_to_console", render_boolean(debug->write_to_console))
                             .add("extra_file", render_text(debug->extra_file))
                             .str();
  return Fields().add("disk_config", disk_text).add("debug_config", debug_text).str();
}

// Joins the nested renderings into one item, so that a configure call fits on a single journal
// line.
std::string render_config(const ContextConfig& config) {
  const std::string flagora =
      config.flagora == nullptr
          ? "NULL"
          : Fields()
                .add("clear_cache_on_load", render_boolean(config.flagora->clear_cache_on_load))
                .str();
  const AutoUpdaterConfig* updater = config.auto_updater;
  const std::string updater_text =
      updater == nullptr ? "NULL"
                         : Fields()
                               .add("update_client_path", render_text(updater->update_client_path))
                               .add("updater_path", render_text(updater->updater_path))
                               .add("app_path", render_text(updater->app_path))
                               .str();
  return Fields()
      .add("common", render_common(config.common))
      .add("logging", render_logging(config.logging))
      .add("metrics", render_boolean(config.metrics))
      .add("analytics", render_boolean(config.analytics))
      .add("flagora", flagora)
      .add("auto_updater", updater_text)
      .str();
}

}  // namespace

Context* use_context(const void* ctx) { return use<Context>(kContextKind, ctx); }

// Called only for the errno it leaves, by entry points that need no data from the context.
void check_context(const void* ctx) { use_context(ctx); }

}  // namespace vantile_core::bound

using namespace vantile_core::bound;

void* culmo_context_create(HostInformation host, bool metrics_enabled, bool analytics_enabled) {
  CallLine("culmo_context_create")
      .item(render_host(host))
      .boolean(metrics_enabled)
      .boolean(analytics_enabled)
      .write();
  // app_name is the only host text that must be present; the others may stay absent.
  if (host.app_name == nullptr) return fail(EINVAL, nullptr);
  auto* context = new Context;
  context->app_name = copy_text(host.app_name);
  context->app_version = copy_text(host.app_version);
  context->build_channel = copy_text(host.build_channel);
  context->channel_id = copy_text(host.channel_id);
  context->build_id = copy_text(host.build_id);
  context->metrics_enabled = metrics_enabled;
  context->analytics_enabled = analytics_enabled;
  return hand_out(kContextKind, context);
}

ConfigurationStatus culmo_context_configure(const void* ctx, ContextConfig config) {
  CallLine("culmo_context_configure").pointer(ctx).item(render_config(config)).write();
  Context* context = use_context(ctx);
  // use_context has already left EBADF here; the status returned is the same one used for a
  // missing cache folder.
  if (context == nullptr) return ConfigurationFailedToOpenDatabase;
  // The database lives in the cache folder: without one it cannot be opened.
  const CommonConfig* common = config.common;
  if (common == nullptr || common->cache_dir == nullptr || *common->cache_dir == '\0') {
    return fail(EINVAL, ConfigurationFailedToOpenDatabase);
  }
  const DiskLoggingConfig* disk =
      config.logging == nullptr ? nullptr : config.logging->disk_config;
  std::lock_guard lock(context->mutex);
  context->configured = true;
  // Without disk logging the buffer size is 0; a second configure call overwrites both fields.
  context->backup_buffer_size = disk == nullptr ? 0 : disk->backup_buffer_size;
  return ConfigurationSuccess;
}

void culmo_context_cleanup(const void* ctx) {
  CallLine("culmo_context_cleanup").pointer(ctx).write();
  Context* context = use_context(ctx);
  if (context == nullptr) return;
  std::lock_guard lock(context->mutex);
  context->cleaned_up = true;
}

void culmo_context_destroy(void* ctx) {
  CallLine("culmo_context_destroy").pointer(ctx).write();
  // A null handle is journaled and then ignored.
  if (ctx == nullptr) return;
  {
    ProcessState& state = process_state();
    std::lock_guard lock(state.mutex);
    // The current pointer is cleared under the process lock before the context is deleted, so
    // culmo_context_get_current cannot hand it out afterwards.
    if (state.current_context == ctx) state.current_context = nullptr;
  }
  take_back_and_delete<Context>(kContextKind, ctx, "culmo_context_destroy");
}

// Returns the stored pointer as it is, without journaling the call and without checking that it is
// still a live context.
void* culmo_context_get_current(void) {
  ProcessState& state = process_state();
  std::lock_guard lock(state.mutex);
  return state.current_context;
}

void culmo_context_set_current(void* ctx) {
  CallLine("culmo_context_set_current").pointer(ctx).write();
  ProcessState& state = process_state();
  std::lock_guard lock(state.mutex);
  // Any pointer is stored as given, null included; culmo_context_destroy clears it again when it
  // names the context being destroyed.
  state.current_context = ctx;
}

char* culmo_context_get_channel_id(const void* ctx) {
  CallLine("culmo_context_get_channel_id").pointer(ctx).write();
  Context* context = use_context(ctx);
  if (context == nullptr) return nullptr;
  // An absent channel id fails with EINVAL, while an empty one is handed out as an empty string.
  if (!context->channel_id) return fail(EINVAL, nullptr);
  // The copy is handed out under kChannelIdKind, so only culmo_context_free_string takes it back.
  return hand_out_text(kChannelIdKind, *context->channel_id);
}

void culmo_context_free_string(char* text) {
  CallLine("culmo_context_free_string").pointer(text).write();
  take_back_text(kChannelIdKind, text, "culmo_context_free_string");
}
