#pragma once

// Memory that a Windows call hands out and another call takes back
// (LocalFree, DestroyEnvironmentBlock, WTSFreeMemory). Tests read what is
// still outstanding; releasing through the wrong call fails.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace windows_standin {

enum class ResourceKind { local_memory, environment_block, wts_memory };

class ResourceTracker {
 public:
  // release runs when the matching call frees the memory, or at reset.
  void add(const void* address, ResourceKind kind, std::wstring description,
           std::function<void()> release);
  bool contains(const void* address, ResourceKind kind) const;
  std::wstring description(const void* address) const;
  // False when the address is not outstanding memory of that kind.
  bool release(const void* address, ResourceKind kind);
  void clear();
  std::vector<std::wstring> describe_outstanding() const;

 private:
  struct Entry {
    ResourceKind kind;
    std::wstring description;
    std::function<void()> release;
  };
  mutable std::mutex mutex_;
  std::map<const void*, Entry> entries_;
};

ResourceTracker& resource_tracker();

}  // namespace windows_standin
