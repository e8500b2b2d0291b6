#pragma once

// Taking a named mutex in the caller's session namespace.

#include <expected>
#include <string_view>

#include "installer/installer/named_mutex_error.h"
#include "installer/installer/named_mutex_guard.h"

namespace vantile::installer {

class NamedMutex {
 public:
  // Creates the mutex and waits for it. A mutex of that name that exists
  // already, owned or not, fails with AlreadyExists: only the process that
  // created it may take it. The guard must be dropped on the thread that
  // acquired it.
  static std::expected<NamedMutexGuard, NamedMutexError> acquire(std::wstring_view name,
                                                                 MutexTimeout timeout);
};

}  // namespace vantile::installer
