/*
 * Exercises NamedMutex::acquire against real kernel objects. The first caller takes the mutex. Any
 * later caller is refused with AlreadyExists, even when another process has only opened the name.
 * Dropping the guard releases ownership and frees the name. MutexHolder runs the test child in
 * hold-mutex mode and uses two named events: one to learn that the child has the mutex open, one
 * to tell it to quit. Each test takes a fresh name from unique_name, so runs never collide.
 */
#include "installer/installer/win/named_mutex.h"

#include <gtest/gtest.h>

#include <thread>

#include "installer/installer/tests/win/test_support.h"
#include "vantile/win/os_error.h"
#include "vantile/win/unique_handle.h"
#include "vantile/win/wide_string.h"

namespace vantile::installer {
namespace {

using testing::unique_name;
using win::to_wide;
using win::UniqueHandle;

// A zero timeout, so any wait inside acquire returns at once and no test can block on a taken
// mutex.
constexpr MutexTimeout kNoWait{0, 0};

std::string error_text(const std::expected<NamedMutexGuard, NamedMutexError>& result) {
  return result ? "acquired" : result.error().display_text();
}

TEST(NamedMutex, FirstAcquireTakesItAndDropReleasesIt) {
  const std::string name = unique_name("VantileMutexTest");
  {
    auto guard = NamedMutex::acquire(to_wide(name), kNoWait);
    ASSERT_TRUE(guard.has_value()) << error_text(guard);
    EXPECT_EQ(guard->name(), name);

    // While held, even this process cannot take it again.
    const auto again = NamedMutex::acquire(to_wide(name), kNoWait);
    // The refusal comes from the name already existing, not from a wait. Windows mutexes are
    // recursive, so a wait by this owning thread would have succeeded.
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error(), NamedMutexError{NamedMutexError::AlreadyExists{name}});
  }
  // Dropped: the last handle is closed and the name is free again.
  EXPECT_TRUE(NamedMutex::acquire(to_wide(name), kNoWait).has_value());
}

TEST(NamedMutex, DropReleasesOwnershipBeforeClosing) {
  const std::string name = unique_name("VantileMutexTest");
  std::optional<NamedMutexGuard> guard;
  {
    auto acquired = NamedMutex::acquire(to_wide(name), kNoWait);
    ASSERT_TRUE(acquired.has_value()) << error_text(acquired);
    guard = std::move(*acquired);
  }
  const UniqueHandle other(::OpenMutexW(SYNCHRONIZE, FALSE, to_wide(name).c_str()));
  ASSERT_TRUE(other);
  DWORD while_held = 0;
  // The wait runs on another thread because this thread owns the mutex. A wait here would get it
  // again at once through recursion and hide the ownership.
  std::thread([&] { while_held = ::WaitForSingleObject(other.get(), 0); }).join();
  EXPECT_EQ(while_held, static_cast<DWORD>(WAIT_TIMEOUT));

  guard.reset();
  DWORD after_drop = 0;
  std::thread([&] {
    after_drop = ::WaitForSingleObject(other.get(), 5000);
    // Released inside the thread, because a thread that ends while owning a mutex leaves it
    // abandoned.
    if (after_drop == WAIT_OBJECT_0) ::ReleaseMutex(other.get());
  }).join();
  // A guard that only closed its handle would leave the mutex owned by this
  // thread: the wait would time out.
  EXPECT_EQ(after_drop, static_cast<DWORD>(WAIT_OBJECT_0));
}

// A process that holds the mutex open without ever owning it.
class MutexHolder {
 public:
  // Both events are manual-reset and start unsignaled. The child inherits no handles and opens the
  // events and the mutex by the names on its command line. If CreateProcessW fails, process_ stays
  // empty and wait_ready reports false.
  explicit MutexHolder(const std::string& mutex_name) {
    const std::string ready = unique_name("VantileMutexHolderReady");
    const std::string quit = unique_name("VantileMutexHolderQuit");
    ready_.reset(::CreateEventW(nullptr, TRUE, FALSE, to_wide(ready).c_str()));
    quit_.reset(::CreateEventW(nullptr, TRUE, FALSE, to_wide(quit).c_str()));
    std::wstring line = L"\"" + testing::test_child().native() + L"\" hold-mutex " +
                        to_wide(mutex_name) + L" " + to_wide(ready) + L" " + to_wide(quit);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                         &startup, &started)) {
      process_.reset(started.hProcess);
      const UniqueHandle thread(started.hThread);
    }
  }
  ~MutexHolder() { stop(); }

  bool wait_ready() const {
    const HANDLE handles[] = {ready_.get(), process_.get()};
    // Waits for either the ready event or the child's exit. Only the ready event at index 0 counts
    // as success, so a child that exits early, for example with code 92, gives false at once
    // instead of a 30-second wait.
    return process_ && ::WaitForMultipleObjects(2, handles, FALSE, 30'000) == WAIT_OBJECT_0;
  }
  // Returns early once stopped, so the destructor's call after an explicit stop does nothing. The
  // destructor still makes the child quit when an ASSERT ends the test early.
  void stop() {
    if (!process_) return;
    ::SetEvent(quit_.get());
    ::WaitForSingleObject(process_.get(), 30'000);
    process_.reset();
  }

 private:
  UniqueHandle ready_, quit_, process_;
};

TEST(NamedMutex, MutexHeldOpenByAnotherProcessWithoutOwnerStillExists) {
  const std::string name = unique_name("VantileMutexTest");
  MutexHolder holder(name);
  ASSERT_TRUE(holder.wait_ready());

  const auto result = NamedMutex::acquire(to_wide(name), kNoWait);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), NamedMutexError{NamedMutexError::AlreadyExists{name}});
  EXPECT_EQ(result.error().display_text(), "named mutex already exists: " + name);

  holder.stop();
  EXPECT_TRUE(NamedMutex::acquire(to_wide(name), kNoWait).has_value());
}

TEST(NamedMutex, TimeoutBounds) {
  const std::string name = unique_name("VantileMutexTest");
  // 4,294,968 seconds is 4,294,968,000 ms, above the u32 maximum of 4,294,967,295. The conversion
  // fails, but acquire has already created the mutex by then.
  const auto too_long = NamedMutex::acquire(to_wide(name), MutexTimeout{4'294'968, 0});
  ASSERT_FALSE(too_long.has_value());
  EXPECT_EQ(too_long.error(), NamedMutexError{NamedMutexError::InvalidTimeout{
                                  "Provided Timeout could not be converted into u32"}});

  // The refused attempt closed its handle: the mutex is gone, and the
  // largest timeout (0xFFFFFFFF ms, no limit) takes it at once.
  const auto longest = NamedMutex::acquire(to_wide(name), MutexTimeout{4'294'967, 295'000'000});
  // 4,294,967 s plus 295,000,000 ns sums to exactly 4,294,967,295 ms, the largest value that still
  // converts.
  EXPECT_TRUE(longest.has_value()) << error_text(longest);
}

TEST(NamedMutex, NameThatIsNotUnicodeIsRefused) {
  // The middle unit is a lone high surrogate with no low surrogate after it. UTF-8 conversion
  // fails before any kernel object is created.
  const std::wstring name = {L'V', static_cast<wchar_t>(0xD800), L'x'};
  const auto result = NamedMutex::acquire(name, kNoWait);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().display_text(),
            "invalid mutex name: mutex name contains invalid UTF-16 characters");
}

TEST(NamedMutex, NameTakenByAnotherKindOfObjectFailsToCreate) {
  const std::string name = unique_name("VantileMutexTest");
  // An event holding the name makes CreateMutexW fail with ERROR_INVALID_HANDLE rather than open
  // it. The expected text goes through the same HRESULT conversion that acquire uses.
  const UniqueHandle event(::CreateEventW(nullptr, TRUE, FALSE, to_wide(name).c_str()));
  ASSERT_TRUE(event);
  const auto result = NamedMutex::acquire(to_wide(name), kNoWait);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().display_text(),
            "failed to create mutex: CreateMutexW failed: " +
                win::hresult_text(win::hresult_from_win32(ERROR_INVALID_HANDLE)));
}

}  // namespace
}  // namespace vantile::installer
