/*
 * Each override answers from a public script field. Those whose timing matters append a line to
 * events, so one vector shows the order of trace start, free-space queries, mutex take, commands
 * and directory creation. The trace capture and mutex guard it hands out hold a reference to
 * events and append on destruction, which puts stop and release into the same sequence; they must
 * not outlive this object. Scripted trace, mutex, directory and registry-write failures return
 * before their success event or write is recorded. Registry writes share one helper that keeps
 * each write in order and stores it in registry, so a later read sees it.
 */
#pragma once

// An InstallSystem whose answers a test sets up and whose calls it reads
// back: the commands run, the registry values written, and one event list
// that shows the order of trace start and stop, mutex take and release,
// directory creation and child processes.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "installer/installer/install_system.h"
#include "installer/installer/native_string.h"

namespace vantile::installer::testing {

class ScriptedInstallSystem final : public InstallSystem {
 public:
  using RegistryData = std::variant<std::string, std::uint32_t>;
  using RegistryName = std::tuple<InstallType, std::string, std::string>;  // hive, key, value name

  // The script; every default is the answer of a healthy machine.
  std::filesystem::path root = std::filesystem::path("/") / "machine";
  // Derived from root when the object is built; changing root afterwards moves neither temp nor
  // known_folders.
  std::expected<std::filesystem::path, std::string> temp = root / "Temp";
  std::optional<std::string> trace_start_error;
  // at() throws std::out_of_range for a type removed from the map.
  std::map<InstallType, std::expected<std::filesystem::path, std::string>> known_folders = {
      {InstallType::MACHINE, root / "Program Files (x86)"}, {InstallType::USER, root / "Roaming"}};
  std::optional<std::uint64_t> free_bytes = 5'000'000'000;
  // When set, acquire_mutex fails with it instead of handing out a guard.
  std::optional<NamedMutexError> mutex_error;
  std::set<std::filesystem::path> files;                             // entries whose information reads
  std::map<std::filesystem::path, FileAttributeTag> attribute_tags;  // entries that are links
  // Programs missing here fail with "not scripted".
  std::map<std::filesystem::path, std::expected<std::uint32_t, std::string>> exit_codes;  // by program
  std::optional<std::string> create_directories_error;
  // Starts empty, so every read fails until a test or a write fills it.
  std::map<RegistryName, RegistryData> registry;
  std::optional<std::string> registry_write_error;  // every write fails with it
  std::string locale = "en-US";

  // What happened.
  std::vector<std::string> events;
  // Every command run_command received, kept whole so tests can check its arguments.
  std::vector<Command> commands;
  // Every successful write in order, duplicates included, while registry keeps only the latest
  // value per name.
  std::vector<std::pair<RegistryName, RegistryData>> writes;

  std::expected<std::filesystem::path, std::string> temp_directory() override { return temp; }

  std::expected<std::unique_ptr<TraceCapture>, std::string> start_trace_capture(
      const std::filesystem::path& folder) override {
    // Returns before the start event, so a failed start leaves no trace lines.
    if (trace_start_error) return std::unexpected(*trace_start_error);
    events.push_back("trace started in " + path_text(folder));
    return std::make_unique<Capture>(events);
  }

  std::expected<std::filesystem::path, std::string> base_known_folder(InstallType type) override {
    return known_folders.at(type);
  }

  std::optional<std::uint64_t> available_bytes(const std::filesystem::path& folder) override {
    events.push_back("free space of " + path_text(folder));
    return free_bytes;
  }

  std::expected<NamedMutexGuard, NamedMutexError> acquire_mutex(std::string_view name,
                                                                MutexTimeout timeout) override {
    // A nonzero timeout is noted as an event rather than rejected, so a test can assert the event
    // never appears.
    if (timeout.seconds != 0 || timeout.nanoseconds != 0) events.push_back("mutex wait is not zero");
    // The wait check comes first, so even a failing acquire records a nonzero wait.
    if (mutex_error) return std::unexpected(*mutex_error);
    events.push_back("mutex taken: " + std::string(name));
    // Held appends "mutex released" when the guard, or whatever owns it, is destroyed.
    return NamedMutexGuard(std::string(name), std::make_unique<Held>(events));
  }

  bool has_file_information(const std::filesystem::path& path) override { return files.contains(path); }

  std::optional<FileAttributeTag> query_file_attribute_tag(const std::filesystem::path& path) override {
    const auto tag = attribute_tags.find(path);
    if (tag != attribute_tags.end()) return tag->second;
    return std::nullopt;
  }

  std::expected<std::uint32_t, std::string> run_command(const Command& command) override {
    // Recorded before the exit code lookup, so unscripted programs still appear in events and
    // commands.
    events.push_back("run " + path_text(command.program()));
    commands.push_back(command);
    const auto code = exit_codes.find(command.program());
    return code != exit_codes.end() ? code->second : std::unexpected(std::string("not scripted"));
  }

  std::expected<void, std::string> create_directories(const std::filesystem::path& path) override {
    if (create_directories_error) return std::unexpected(*create_directories_error);
    events.push_back("create " + path_text(path));
    return {};
  }

  std::expected<std::string, std::string> read_registry_string(InstallType hive, std::string_view key,
                                                               std::string_view name) override {
    const auto found = registry.find({hive, std::string(key), std::string(name)});
    // A missing entry reads as an open failure, while an entry holding a DWORD reads as a value
    // failure below.
    if (found == registry.end()) return std::unexpected("failed to open registry key " + std::string(key));
    if (const auto* text = std::get_if<std::string>(&found->second)) return *text;
    return std::unexpected("failed to read registry value " + std::string(name));
  }

  std::expected<void, std::string> write_registry_dword(InstallType hive, std::string_view key,
                                                        std::string_view name, std::uint32_t value) override {
    return write({hive, std::string(key), std::string(name)}, value);
  }

  std::expected<void, std::string> write_registry_string(InstallType hive, std::string_view key,
                                                         std::string_view name, std::string_view text) override {
    return write({hive, std::string(key), std::string(name)}, std::string(text));
  }

  std::string user_ui_locale() override { return locale; }

 private:
  struct Capture final : TraceCapture {
    explicit Capture(std::vector<std::string>& events) : events(events) {}
    // Appending on destruction places "trace stopped" in events at the moment the owner drops the
    // capture.
    ~Capture() override { events.push_back("trace stopped"); }
    std::vector<std::string>& events;
  };
  struct Held final : HeldMutex {
    explicit Held(std::vector<std::string>& events) : events(events) {}
    ~Held() override { events.push_back("mutex released"); }
    std::vector<std::string>& events;
  };

  std::expected<void, std::string> write(RegistryName name, RegistryData data) {
    // Checked first, so a failing write changes neither writes nor registry.
    if (registry_write_error) return std::unexpected(*registry_write_error);
    writes.emplace_back(name, data);
    registry[name] = data;
    return {};
  }
};

}  // namespace vantile::installer::testing
