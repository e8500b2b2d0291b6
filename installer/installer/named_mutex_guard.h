#pragma once

// Ownership of a named mutex, held for as long as the guard lives. The guard
// is portable so that the install context that carries it builds everywhere;
// what it holds is made by NamedMutex::acquire (win/named_mutex.h).

#include <memory>
#include <string>
#include <utility>

namespace vantile::installer {

// An owned mutex. Destroying it releases the mutex and closes its handle, on
// the thread that acquired it.
class HeldMutex {
 public:
  virtual ~HeldMutex() = default;
};

class NamedMutexGuard {
 public:
  NamedMutexGuard(std::string name, std::unique_ptr<HeldMutex> held)
      : name_(std::move(name)), held_(std::move(held)) {}
  NamedMutexGuard(NamedMutexGuard&&) noexcept = default;
  NamedMutexGuard& operator=(NamedMutexGuard&&) noexcept = default;

  const std::string& name() const noexcept { return name_; }

 private:
  std::string name_;
  std::unique_ptr<HeldMutex> held_;
};

}  // namespace vantile::installer
