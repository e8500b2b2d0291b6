#pragma once

// A per-thread value slot with scoped replacement, used for the logger that
// the current thread logs to. One static descriptor per value; its slot key
// gives the calling thread's slot.
//
// Misuse within one thread (re-entering the slot while it is borrowed, using
// it after its destruction at thread exit) is a fatal error. Slots are never
// shared between threads, so no lock is taken.
//
// Declare in a header and define in exactly one source:
//   VANTILE_DECLARE_INHERITABLE_THREAD_LOCAL(LoggerHandle, LOGGER);
//   VANTILE_DEFINE_INHERITABLE_THREAD_LOCAL(LoggerHandle, LOGGER);

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "vantile/inheritable_thread_local/borrow_state.h"
#include "vantile/inheritable_thread_local/copier_registry.h"
#include "vantile/inheritable_thread_local/fatal_error.h"
#include "vantile/platform/thread_storage.h"

namespace vantile::itl {

// One thread's slot, allocated on the thread's first access and freed at
// thread exit. Its address sits in a system per-thread slot, which reads
// kDestroyedSlot from the moment teardown begins.
template <class T>
struct Slot {
  BorrowState borrow;
  std::optional<T> value;
};

inline void* const kDestroyedSlot = reinterpret_cast<void*>(std::uintptr_t{1});

template <class T>
class InheritableThreadLocal {
 public:
  using SlotKey = const platform::ThreadStorageKey& (*)() noexcept;

  constexpr InheritableThreadLocal(std::string_view name, SlotKey slot_key) noexcept
      : name_(name), slot_key_(slot_key) {}

  std::string_view name() const noexcept { return name_; }

  // Calls f with a pointer to the thread's value, or nullptr when the slot is
  // empty, under a shared borrow. Allocates nothing.
  template <class F>
  void with(F&& f) const {
    Slot<T>& slot = live_slot();
    SharedBorrow borrow(slot.borrow);
    const std::optional<T>& value = slot.value;
    std::forward<F>(f)(value ? &*value : static_cast<const T*>(nullptr));
  }

  // Puts value into the slot; the previous value is released after the
  // borrow ends, so its destructor may use the slot again.
  void set(T value) const {
    std::optional<T> previous = swap_in(std::optional<T>(std::move(value)));
  }

  // Empties the slot and releases what it held.
  void reset() const { std::optional<T> previous = swap_in(std::nullopt); }

  // Captures a copy of the thread's current value. An empty slot is fatal.
  std::unique_ptr<SavedCopy> save_copy() const {
    Slot<T>& slot = live_slot();
    SharedBorrow borrow(slot.borrow);
    const std::optional<T>& value = slot.value;
    if (!value) fatal_error("save_copy on an uninitialized local");
    return std::make_unique<Copy>(*this, *value);
  }

  // Runs body with value in the thread's slot and restores the previous
  // content afterwards, whatever body put there meanwhile. The first scope
  // for this descriptor on the thread registers it in the thread's copier
  // registry and removes it again at the end; nested scopes leave that to
  // the outermost one. registry gives the calling thread's registry, or
  // nullptr once it was destroyed (CopierRegistry::current_thread).
  template <class Body>
  auto scope(CopierRegistry* (*registry)() noexcept, T value, Body&& body) const
      -> std::invoke_result_t<Body> {
    const CopierPair pair = copier_pair();
    const bool inserted = with_registry(registry, [&](CopierRegistry& r) { return r.insert(pair); });
    std::optional<T> previous = swap_in(std::optional<T>(std::move(value)));

    struct Restore {
      const InheritableThreadLocal& self;
      std::optional<T>& previous;
      CopierRegistry* (*registry)() noexcept;
      const CopierPair& pair;
      bool inserted;
      ~Restore() noexcept(false) {
        std::optional<T> last = self.swap_in(std::move(previous));
        last.reset();
        if (!inserted) return;
        if (!with_registry(registry, [&](CopierRegistry& r) { return r.remove(pair); }))
          fatal_error("Lost the copier");
      }
    } restore{*this, previous, registry, pair, inserted};

    return std::forward<Body>(body)();
  }

  CopierPair copier_pair() const noexcept { return {this, &save_copy_erased, &reset_erased}; }

 private:
  class Copy final : public SavedCopy {
   public:
    Copy(const InheritableThreadLocal& owner, const T& value) : owner_(owner), value_(value) {}
    void operator()() const& override { owner_.set(value_); }
    void operator()() && override { owner_.set(std::move(value_)); }

   private:
    const InheritableThreadLocal& owner_;
    T value_;
  };

  static std::unique_ptr<SavedCopy> save_copy_erased(const void* descriptor) {
    return static_cast<const InheritableThreadLocal*>(descriptor)->save_copy();
  }
  static void reset_erased(const void* descriptor) {
    static_cast<const InheritableThreadLocal*>(descriptor)->reset();
  }

  template <class Change>
  static bool with_registry(CopierRegistry* (*registry)() noexcept, Change&& change) {
    CopierRegistry* current = registry();
    if (current == nullptr) fatal_error("Attempt to set an inheritable thread-local during teardown");
    ExclusiveBorrow borrow(current->borrow_state());
    return change(*current);
  }

  // Marks the slot destroyed before releasing the value, so a destructor
  // that reaches the slot again meets the fatal error, not freed memory.
  static void destroy_slot(void* descriptor) noexcept {
    const auto* self = static_cast<const InheritableThreadLocal*>(descriptor);
    const platform::ThreadStorageKey& key = self->slot_key_();
    std::unique_ptr<Slot<T>> slot(static_cast<Slot<T>*>(key.get()));
    key.set(kDestroyedSlot);
  }

  Slot<T>& live_slot() const {
    const platform::ThreadStorageKey& key = slot_key_();
    void* raw = key.get();
    if (raw == kDestroyedSlot) [[unlikely]]
      fatal_error("cannot access a thread-local value during or after destruction");
    if (raw == nullptr) [[unlikely]] {
      raw = new Slot<T>();
      key.set(raw);
      platform::run_at_thread_exit(&destroy_slot, const_cast<InheritableThreadLocal*>(this));
    }
    return *static_cast<Slot<T>*>(raw);
  }

  // Exchanges the slot's content under an exclusive borrow and returns what
  // was there; the caller releases it outside the borrow.
  std::optional<T> swap_in(std::optional<T> incoming) const {
    Slot<T>& slot = live_slot();
    ExclusiveBorrow borrow(slot.borrow);
    std::swap(slot.value, incoming);
    return incoming;
  }

  std::string_view name_;
  SlotKey slot_key_;
};

}  // namespace vantile::itl

#define VANTILE_DECLARE_INHERITABLE_THREAD_LOCAL(Type, NAME) \
  extern const ::vantile::itl::InheritableThreadLocal<Type> NAME

#define VANTILE_DEFINE_INHERITABLE_THREAD_LOCAL(Type, NAME)                              \
  static const ::vantile::platform::ThreadStorageKey& vantile_itl_key_##NAME() noexcept { \
    static const ::vantile::platform::ThreadStorageKey key;                              \
    return key;                                                                           \
  }                                                                                       \
  const ::vantile::itl::InheritableThreadLocal<Type> NAME{#NAME, &vantile_itl_key_##NAME}
