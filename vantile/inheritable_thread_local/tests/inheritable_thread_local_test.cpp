// The slot with a plain value type; the LOGGER slot itself is tested with the
// log call in vantile/events/tests.

#include "vantile/inheritable_thread_local/inheritable_thread_local.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

namespace vantile::itl {
namespace {

VANTILE_DEFINE_INHERITABLE_THREAD_LOCAL(std::string, NAME_SLOT);

std::string current() {
  std::string seen = "<empty>";
  NAME_SLOT.with([&](const std::string* value) {
    if (value) seen = *value;
  });
  return seen;
}

TEST(InheritableThreadLocal, ScopeSwapsAndRestoresAroundTheBody) {
  NAME_SLOT.set("before");
  const std::string seen_inside =
      NAME_SLOT.scope(&CopierRegistry::current_thread, "inside", [] { return current(); });
  EXPECT_EQ(seen_inside, "inside");
  EXPECT_EQ(current(), "before");
  NAME_SLOT.reset();
  EXPECT_EQ(current(), "<empty>");
  EXPECT_EQ(NAME_SLOT.name(), "NAME_SLOT");
}

TEST(InheritableThreadLocal, ScopeRestoresWhenTheBodyThrows) {
  EXPECT_THROW(NAME_SLOT.scope(&CopierRegistry::current_thread, "x", [] { throw 1; }), int);
  EXPECT_EQ(current(), "<empty>");
  EXPECT_EQ(CopierRegistry::current_thread()->size(), 0u);
}

TEST(InheritableThreadLocal, SavedCopyCanBeInstalledManyTimes) {
  NAME_SLOT.set("parent");
  auto copy = NAME_SLOT.save_copy();
  std::string in_a, in_b;
  std::thread([&] { (*copy)(); in_a = current(); }).join();
  std::thread([&] { std::move(*copy)(); in_b = current(); }).join();
  EXPECT_EQ(in_a, "parent");
  EXPECT_EQ(in_b, "parent");
  NAME_SLOT.reset();
}

// Values whose destructors, run during thread teardown, reach the slot or the
// registry again after they were destroyed.
struct LateScope {
  ~LateScope() { NAME_SLOT.scope(&CopierRegistry::current_thread, "late", [] {}); }
};

void keep_late_scope_until_exit(void* value) { delete static_cast<LateScope*>(value); }

TEST(InheritableThreadLocalDeathTest, ScopeDuringTeardownIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(std::thread([] {
                 // Registered first, so it runs after the registry's cleanup.
                 platform::run_at_thread_exit(&keep_late_scope_until_exit, new LateScope);
                 CopierRegistry::current_thread();
               }).join(),
               "Attempt to set an inheritable thread-local during teardown");
}

struct ReadsSlotWhenDestroyed {
  ~ReadsSlotWhenDestroyed() { current(); }
};

VANTILE_DEFINE_INHERITABLE_THREAD_LOCAL(std::shared_ptr<ReadsSlotWhenDestroyed>, HOLDER);

TEST(InheritableThreadLocalDeathTest, ValueReachingItsSlotDuringDestructionIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(std::thread([] {
                 // HOLDER's slot is torn down last, after NAME_SLOT's.
                 HOLDER.set(std::make_shared<ReadsSlotWhenDestroyed>());
                 NAME_SLOT.set("x");
               }).join(),
               "during or after destruction");
}

}  // namespace
}  // namespace vantile::itl
