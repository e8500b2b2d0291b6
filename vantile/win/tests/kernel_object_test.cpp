/*
 * Tests create_event, create_mutex, create_paging_file_mapping and map_view. Each create function
 * returns an expected that holds an owned handle and an already_existed flag, or a DWORD error
 * code. Named objects are created twice under a name unique to this process, and the second result
 * must report already_existed. Each test then acts through one handle and checks the effect
 * through the other, which shows that both handles reach the same kernel object.
 */
#include "vantile/win/kernel_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace vantile::win {
namespace {

// Unique per process, so parallel test programs never meet.
std::wstring unique_name(const wchar_t* what) {
  // For process id 4242 and L"event", this gives L"vantile-test-event-4242".
  return std::wstring(L"vantile-test-") + what + L"-" + std::to_wstring(::GetCurrentProcessId());
}

TEST(CreateEvent, ASecondCreationOfANameMeetsTheFirstEvent) {
  const std::wstring name = unique_name(L"event");
  auto first = create_event(name.c_str(), EventReset::automatic, false);
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->already_existed);
  auto second = create_event(name.c_str(), EventReset::automatic, false);
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->already_existed);

  ASSERT_TRUE(::SetEvent(first->handle.get()));
  // The wait succeeds through second even though the event was set through first, so both handles
  // refer to one event.
  EXPECT_EQ(::WaitForSingleObject(second->handle.get(), 0), WAIT_OBJECT_0);
  // The first wait consumed the signal of the auto-reset event, so a second zero-timeout wait
  // times out. The cast matches the DWORD that WaitForSingleObject returns.
  EXPECT_EQ(::WaitForSingleObject(second->handle.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "auto-reset";
}

TEST(CreateEvent, AnUnnamedManualResetEventStaysSet) {
  auto event = create_event(nullptr, EventReset::manual, true);
  ASSERT_TRUE(event);
  EXPECT_FALSE(event->already_existed);
  // A manual-reset event created signalled stays signalled after a wait, so both waits succeed.
  EXPECT_EQ(::WaitForSingleObject(event->handle.get(), 0), WAIT_OBJECT_0);
  EXPECT_EQ(::WaitForSingleObject(event->handle.get(), 0), WAIT_OBJECT_0);
}

TEST(CreateMutex, ASecondCreationOfANameMeetsTheFirstMutexUnowned) {
  const std::wstring name = unique_name(L"mutex");
  auto first = create_mutex(name.c_str());
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->already_existed);
  auto second = create_mutex(name.c_str());
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->already_existed);

  // Neither creation took ownership: another thread can take it at once.
  DWORD taken = 0;
  // The wait runs on a fresh thread because a Win32 mutex is re-entrant for its owner. A wait on
  // the test thread would succeed even if a creation had taken ownership.
  std::thread([&] {
    taken = ::WaitForSingleObject(second->handle.get(), 0);
    // The mutex is released only after a successful wait, so the thread never exits while owning
    // it.
    if (taken == WAIT_OBJECT_0) ::ReleaseMutex(second->handle.get());
  }).join();
  EXPECT_EQ(taken, WAIT_OBJECT_0);
}

TEST(CreateMutex, ANameHeldByAnotherKindOfObjectFails) {
  const std::wstring name = unique_name(L"not-a-mutex");
  auto event = create_event(name.c_str(), EventReset::manual, false);
  ASSERT_TRUE(event);
  // The name already belongs to an event, so the mutex creation is refused with
  // ERROR_INVALID_HANDLE rather than opening the event.
  EXPECT_EQ(create_mutex(name.c_str()), std::unexpected(DWORD{ERROR_INVALID_HANDLE}));
}

TEST(PagingFileMapping, ViewsOfOneNameShareTheirBytes) {
  const std::wstring name = unique_name(L"mapping");
  auto first = create_paging_file_mapping(name.c_str(), 4096);
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->already_existed);
  auto second = create_paging_file_mapping(name.c_str(), 4096);
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->already_existed);

  auto writer = map_view(first->handle.get(), 4096);
  auto reader = map_view(second->handle.get(), 4096);
  ASSERT_TRUE(writer && reader);
  // Seven bytes copy the terminating NUL as well, so the reader's view can be compared as a C
  // string.
  std::memcpy(writer->get(), "shared", 7);
  EXPECT_STREQ(static_cast<const char*>(reader->get()), "shared");
}

TEST(MapView, FailsWithTheSystemsCode) {
  auto view = map_view(nullptr, 4096);
  ASSERT_FALSE(view);
  // Only a non-zero code is required, because the exact value comes from the system.
  EXPECT_NE(view.error(), 0u);
}

}  // namespace
}  // namespace vantile::win
