/*
 * Implements key store handles whose keys are built from the store's path and service: a database
 * key fixed per path, and a user key that carries a generation number. The key calls share a
 * length contract in which *length gives the buffer's room on entry and comes back as the key's
 * length, and a buffer that is too small fails as BufferTooShort with ERANGE. The per-store mutex
 * keeps creating and reading the user key's generation consistent.
 */
#include <cstring>
#include <mutex>
#include <string>

#include "bound/handles.h"
#include "bound/journal.h"
#include "vantile_core/culmo_core.h"

namespace vantile_core::bound {
namespace {

constexpr char kKeyStoreKind[] = "key store";

struct KeyStoreState {
  std::string path;
  unsigned int service = 0;
  std::mutex mutex;
  unsigned int generation = 0;  // of the current user key; 0: none yet
};

// Path "/k", service 7 and generation 2 give "user:/k:7:2".
std::string user_key(const KeyStoreState& store, unsigned int generation) {
  return "user:" + store.path + ":" + std::to_string(store.service) + ":" +
         std::to_string(generation);
}

// `*length` is the buffer's capacity on entry and the key's length on return.
KeyStoreStatus write_key(const std::string& key, char* buffer, unsigned int* length) {
  // A null buffer counts as zero room, so passing one only asks for the length.
  const unsigned int capacity = buffer == nullptr ? 0 : *length;
  *length = static_cast<unsigned int>(key.size());
  if (capacity < key.size()) return fail(ERANGE, KeyStoreStatus{BufferTooShort});
  // The key is copied without a terminating NUL; *length is its only size.
  std::memcpy(buffer, key.data(), key.size());
  return NoErr;
}

}  // namespace
}  // namespace vantile_core::bound

using namespace vantile_core::bound;

void* keystore_create(const char* path, unsigned int service) {
  CallLine("keystore_create").text(path).integer(service).write();
  // A null or empty path makes no store and sets errno EINVAL.
  if (path == nullptr || *path == '\0') return fail(EINVAL, nullptr);
  auto* store = new KeyStoreState;
  store->path = path;
  store->service = service;
  return hand_out(kKeyStoreKind, store);
}

void keystore_destroy(void* keystore) {
  CallLine("keystore_destroy").pointer(keystore).write();
  take_back_and_delete<KeyStoreState>(kKeyStoreKind, keystore, "keystore_destroy");
}

KeyStoreStatus keystore_create_user_key(void* keystore, char* buffer, unsigned int* length) {
  CallLine("keystore_create_user_key").pointer(keystore).pointer(buffer).in_out(length).write();
  auto* store = use<KeyStoreState>(kKeyStoreKind, keystore);
  // A dead or unknown handle reports MissingItem, with errno EBADF left by use.
  if (store == nullptr) return MissingItem;
  if (length == nullptr) return fail(EINVAL, KeyStoreStatus{UnexpectedPayloadError});
  std::lock_guard lock(store->mutex);
  // The new key only counts once the caller has room for it: a short buffer
  // makes nothing, so asking again with the right size gets the same key.
  const KeyStoreStatus status = write_key(user_key(*store, store->generation + 1), buffer, length);
  if (status == NoErr) ++store->generation;
  return status;
}

KeyStoreStatus keystore_retrieve_database_key(void* keystore, char* buffer,
                                              unsigned int* length) {
  CallLine("keystore_retrieve_database_key")
      .pointer(keystore)
      .pointer(buffer)
      .in_out(length)
      .write();
  auto* store = use<KeyStoreState>(kKeyStoreKind, keystore);
  if (store == nullptr) return MissingItem;
  if (length == nullptr) return fail(EINVAL, KeyStoreStatus{UnexpectedPayloadError});
  // The path is only written at creation, so no lock is taken here.
  return write_key("database:" + store->path, buffer, length);
}

KeyStoreStatus keystore_retrieve_user_key(void* keystore, char* buffer, unsigned int* length,
                                          unsigned int* generation) {
  CallLine("keystore_retrieve_user_key")
      .pointer(keystore)
      .pointer(buffer)
      .in_out(length)
      .out(generation)
      .write();
  auto* store = use<KeyStoreState>(kKeyStoreKind, keystore);
  if (store == nullptr) return MissingItem;
  if (length == nullptr || generation == nullptr) {
    return fail(EINVAL, KeyStoreStatus{UnexpectedPayloadError});
  }
  std::lock_guard lock(store->mutex);
  // Before any user key has been created there is nothing to retrieve.
  if (store->generation == 0) return fail(ENOENT, KeyStoreStatus{MissingItem});
  const KeyStoreStatus status = write_key(user_key(*store, store->generation), buffer, length);
  // *generation is written only on success, never when the buffer was short.
  if (status == NoErr) *generation = store->generation;
  return status;
}
