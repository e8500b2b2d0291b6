// The key store writes into the caller's buffer and, when it does not fit,
// says how much room the key needs; asking again with that room succeeds.
#include <cerrno>
#include <functional>
#include <string>

#include "bound_fixture.h"
#include "vantile_core/culmo_core.h"

namespace vantile_core::bound {
namespace {

// Owns one store made from "/keys" and 9 for each test. The store is destroyed before BoundTest's
// TearDown, so the live-handle check no longer sees it.
class KeyStoreTest : public BoundTest {
 protected:
  void SetUp() override {
    BoundTest::SetUp();
    store_ = keystore_create("/keys", 9);
    ASSERT_NE(store_, nullptr);
  }
  void TearDown() override {
    keystore_destroy(store_);
    BoundTest::TearDown();
  }
  void* store_ = nullptr;
};

using KeyCall = std::function<KeyStoreStatus(void*, char*, unsigned int*)>;

// 64 bytes is more than any key here needs; "user:/keys:9:1", for example, is 14.
KeyStoreStatus make_user_key(void* store) {
  char room[64];
  unsigned int length = sizeof room;
  return keystore_create_user_key(store, room, &length);
}

struct KeyCase {
  const char* name;
  int user_keys_before;  // made before the call, each with room enough
  KeyCall call;
  std::string key;
};

// A user key's text is "user:", the path, the number given to keystore_create and the generation,
// so after one earlier key the next one ends ":2".
const KeyCase kKeyCases[] = {
    {"database key", 0, keystore_retrieve_database_key, "database:/keys"},
    {"first user key made", 0, keystore_create_user_key, "user:/keys:9:1"},
    {"second user key made", 1, keystore_create_user_key, "user:/keys:9:2"},
    {"user key",
     2,
     [](void* store, char* buffer, unsigned int* length) {
       unsigned int generation = 0;
       return keystore_retrieve_user_key(store, buffer, length, &generation);
     },
     "user:/keys:9:2"},
};

TEST_F(BoundTest, KeyStoreAnswersAShortBufferWithTheNeededLength) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    void* store = keystore_create("/keys", 9);
    ASSERT_NE(store, nullptr);
    for (int i = 0; i < c.user_keys_before; ++i) ASSERT_EQ(make_user_key(store), NoErr);

    // needed is the key's own length, with no terminator; for "database:/keys" it is 14.
    const auto needed = static_cast<unsigned int>(c.key.size());
    // Each capacity is short of needed; capacity 0 also passes a null buffer, which must be
    // accepted when there is no room to write.
    for (unsigned int capacity : {0u, 1u, needed - 1}) {
      SCOPED_TRACE(capacity);
      std::string buffer(64, '#');
      unsigned int length = capacity;
      errno = 0;
      // A short buffer is answered with BufferTooShort: length is rewritten to the room needed and
      // errno is set to ERANGE.
      EXPECT_EQ(c.call(store, capacity == 0 ? nullptr : buffer.data(), &length), BufferTooShort);
      EXPECT_EQ(length, needed);
      EXPECT_EQ(errno, ERANGE);
      EXPECT_EQ(buffer, std::string(64, '#')) << "a short answer writes nothing";
    }
    // Asking again with exactly the room it named gets the key, and only it.
    std::string buffer(needed + 4, '#');
    unsigned int length = needed;
    // The buffer has four spare bytes past needed; the "####" check shows nothing beyond the key
    // is written, including a terminator.
    EXPECT_EQ(c.call(store, buffer.data(), &length), NoErr);
    EXPECT_EQ(length, needed);
    EXPECT_EQ(buffer, c.key + "####");
    keystore_destroy(store);
  }
}

TEST_F(KeyStoreTest, EachUserKeyMadeIsANewGeneration) {
  unsigned int generation = 0;
  char buffer[64];
  unsigned int length = sizeof buffer;
  errno = 0;
  // Before any user key is made, retrieval is answered with MissingItem and ENOENT.
  EXPECT_EQ(keystore_retrieve_user_key(store_, buffer, &length, &generation), MissingItem);
  EXPECT_EQ(errno, ENOENT);
  for (unsigned int made = 1; made <= 3; ++made) {
    // length is in-out, so it is reset to the full buffer before every call.
    length = sizeof buffer;
    ASSERT_EQ(keystore_create_user_key(store_, buffer, &length), NoErr);
    length = sizeof buffer;
    ASSERT_EQ(keystore_retrieve_user_key(store_, buffer, &length, &generation), NoErr);
    EXPECT_EQ(generation, made);
    EXPECT_EQ(std::string(buffer, length), "user:/keys:9:" + std::to_string(made));
  }
}

TEST_F(KeyStoreTest, UnusableArgumentsAnswerWithoutWriting) {
  char buffer[64];
  unsigned int generation = 77;
  unsigned int length = sizeof buffer;
  errno = 0;
  // A null length pointer gives UnexpectedPayloadError with EINVAL.
  EXPECT_EQ(keystore_retrieve_database_key(store_, buffer, nullptr), UnexpectedPayloadError);
  EXPECT_EQ(errno, EINVAL);
  errno = 0;
  // A pointer that keystore_create did not return, here a local's address, gives MissingItem with
  // EBADF and leaves length untouched.
  EXPECT_EQ(keystore_retrieve_database_key(&generation, buffer, &length), MissingItem);
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(length, sizeof buffer);
  // An empty path and a null path both yield no store.
  EXPECT_EQ(keystore_create("", 1), nullptr);
  EXPECT_EQ(keystore_create(nullptr, 1), nullptr);
}

}  // namespace
}  // namespace vantile_core::bound
