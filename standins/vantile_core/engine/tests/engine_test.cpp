// The engine half as the binding relies on it: ownership of what creation
// takes over, the event queue and its statuses, log events from the engine's
// own thread, and buffers given back exactly once.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "vantile_core/engine.h"
#include "vantile_core/engine_hooks.h"
#include "vantile_core/ledger_hooks.h"
#include "vantile_wirl.h"
#include "vantile_wirl_test_hooks.h"

namespace {

// Views a string's bytes as the unsigned bytes the C interface takes; there is no copy and no
// terminator is added.
const uint8_t* bytes(std::string_view text) { return reinterpret_cast<const uint8_t*>(text.data()); }

// An account object: counts its releases and remembers the releasing thread.
struct Account {
  // Each test expects exactly one release per account.
  std::atomic<int> releases{0};
  // Compared with the test's thread to show the release ran on a library thread.
  std::thread::id released_on;
  // Matches the release function signature, so it can be handed to sync_engine_create with the
  // account.
  static void release(void* object) {
    auto* account = static_cast<Account*>(object);
    account->released_on = std::this_thread::get_id();
    account->releases.fetch_add(1);
  }
};

struct Created {
  // Null when creation was refused.
  VantileSyncEngine* engine;
  // Copied out at once, because the library's thread-local error text is overwritten by the next
  // failure on this thread.
  std::string error;
};

// The context is always null here, and the server defaults to null, so most tests hand over only
// the account.
Created create(std::string_view message, Account* account, void* server = nullptr) {
  const char* error_text = nullptr;
  uint64_t error_length = 0;
  VantileSyncEngine* engine = sync_engine_create(bytes(message), message.size(), &error_text,
                                                 &error_length, account, Account::release,
                                                 nullptr, server);
  return {engine, engine ? std::string() : std::string(error_text, error_length)};
}

struct Received {
  int32_t status;
  std::optional<std::string> event;
};

// A failed receive and an empty queue both give nullopt. A received buffer is copied and then
// given back at once, which keeps the ledger balanced for TearDown.
Received receive(VantileSyncEngine* engine) {
  uint8_t* data = nullptr;
  uint64_t length = 0, capacity = 0;
  int32_t status = cffi_transport_receive_event(engine, &data, &length, &capacity);
  if (status != VANTILE_CORE_ESUCCESS || data == nullptr) return {status, std::nullopt};
  std::string event(reinterpret_cast<char*>(data), length);
  cffi_transport_destroy_event(data, length, capacity);
  return {status, event};
}

int32_t send(VantileSyncEngine* engine, std::string_view message) {
  return cffi_transport_send_event(engine, bytes(message), message.size());
}

// Counts the servers alive in the wirl library, so a test can see whether creation freed the one
// it handed over.
int64_t live_servers() {
  WirlTestCounts counts{};
  wirl_test_counts(&counts);
  return counts.servers;
}

// Every test starts with no recorded faults and must end with none and with nothing live in the
// ledger.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { vantile_core_test_clear_faults(); }
  void TearDown() override {
    // Unregistering keeps a later test's engine from calling a callback left over from this one.
    register_event_logger(nullptr);
    EXPECT_EQ(vantile_core_test_fault_count(), 0u);
    EXPECT_EQ(vantile_core_test_live_count(nullptr), 0u) << "something was not given back";
  }
};

// Each case gets a fresh account and server. A refusal must return its text, release the account
// once on another thread, and free the server.
TEST_F(EngineTest, RefusedCreationGivesItsTextAndGivesBackOnALibraryThread) {
  const struct { std::string_view message, error; } kCases[] = {
      {"refuse:bad configuration", "bad configuration"},
      {"refuse:", ""},  // a refusal without text
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message);
    Account account;
    // Created before counting, so the expected drop after the refusal is exactly one.
    WirlServer* server = wirl_server_new(wirl_transport_type_dfc(), dfc_wirl_channel_new(), 0);
    const int64_t servers = live_servers();
    Created created = create(c.message, &account, server);
    EXPECT_EQ(created.engine, nullptr);
    EXPECT_EQ(created.error, c.error);
    EXPECT_EQ(account.releases.load(), 1);
    // A different thread id shows the release ran on the library's own thread.
    EXPECT_NE(account.released_on, std::this_thread::get_id());
    EXPECT_EQ(live_servers(), servers - 1);
  }
}

TEST_F(EngineTest, EngineKeepsServerAndAccountUntilDestroyedThenGivesThemBackOnce) {
  Account account;
  WirlServer* server = wirl_server_new(wirl_transport_type_dfc(), dfc_wirl_channel_new(), 0);
  const int64_t servers = live_servers();
  const uint64_t threads = vantile_core_test_engine_threads();
  int context = 0;
  const char* error_text = nullptr;
  uint64_t error_length = 0;
  // A null message with length zero creates an engine normally.
  VantileSyncEngine* engine = sync_engine_create(nullptr, 0, &error_text, &error_length, &account,
                                                 Account::release, &context, server);
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(vantile_core_test_last_create_context(), &context);
  EXPECT_EQ(vantile_core_test_last_create_server(), server);
  EXPECT_EQ(vantile_core_test_engine_threads(), threads + 1);
  // Stopping gives nothing back; only destruction ends the engine's thread, which frees the server
  // and releases the account.
  cffi_transport_stop(engine);
  EXPECT_EQ(account.releases.load(), 0);
  EXPECT_EQ(live_servers(), servers);

  cffi_transport_destroy(engine);
  // Checked straight after destroy, because the destructor joins the thread, and the thread gives
  // everything back before it ends.
  EXPECT_EQ(account.releases.load(), 1);
  EXPECT_NE(account.released_on, std::this_thread::get_id());
  EXPECT_EQ(live_servers(), servers - 1);
  EXPECT_EQ(vantile_core_test_engine_threads(), threads);
}

TEST_F(EngineTest, SentMessagesAreAnsweredInOrderWithTheirStatuses) {
  Account account;
  VantileSyncEngine* engine = create("", &account).engine;
  ASSERT_NE(engine, nullptr);
  // The cases cover an empty message, a leading NUL, and a NUL inside the data; only accepted
  // non-empty messages are queued for an answer.
  const struct { std::string_view message; int32_t status; bool answered; } kCases[] = {
      {"", VANTILE_CORE_ESUCCESS, false},                             // empty: accepted, no answer
      {std::string_view("\0abc", 4), VANTILE_CORE_EBADARGUMENT, false},  // leading NUL refused
      {"first", VANTILE_CORE_ESUCCESS, true},
      {std::string_view("se\0cond", 7), VANTILE_CORE_ESUCCESS, true},   // NUL inside is data
  };
  std::vector<std::string> expected;
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.message));
    EXPECT_EQ(send(engine, c.message), c.status);
    if (c.answered) expected.emplace_back(c.message);
    // The queue length is checked after every send, so a refused or empty send must not change it.
    EXPECT_EQ(cffi_transport_receive_event_queue_len(engine), expected.size());
  }
  for (const std::string& answer : expected) {
    Received got = receive(engine);
    EXPECT_EQ(got.status, VANTILE_CORE_ESUCCESS);
    EXPECT_EQ(got.event, answer);
  }
  // An empty queue on a running engine reports success with no event.
  Received empty = receive(engine);
  EXPECT_EQ(empty.status, VANTILE_CORE_ESUCCESS);
  EXPECT_FALSE(empty.event.has_value());
  cffi_transport_destroy(engine);
}

// After stop, queued events still come out, and only a stopped engine with an empty queue reports
// EENGINESTOPPED.
TEST_F(EngineTest, StoppedEngineRefusesSendsAndDrainsWhatIsQueued) {
  Account account;
  VantileSyncEngine* engine = create("", &account).engine;
  ASSERT_EQ(send(engine, "kept"), VANTILE_CORE_ESUCCESS);
  cffi_transport_stop(engine);
  EXPECT_EQ(send(engine, "late"), VANTILE_CORE_EENGINESTOPPED);
  EXPECT_EQ(receive(engine).event, "kept");
  EXPECT_EQ(receive(engine).status, VANTILE_CORE_EENGINESTOPPED);

  // Asked to, a failed receive leaves bytes of its own in the out-values.
  vantile_core_test_leave_data_on_failure(1);
  uint8_t* data = nullptr;
  uint64_t length = 0, capacity = 0;
  // The call fails, yet with the switch on it still fills the out-values with bytes of its own.
  EXPECT_EQ(cffi_transport_receive_event(engine, &data, &length, &capacity),
            VANTILE_CORE_EENGINESTOPPED);
  // Switched back off before the asserts, so a failing assert cannot leave it on for later tests.
  vantile_core_test_leave_data_on_failure(0);
  ASSERT_NE(data, nullptr);
  EXPECT_GT(length, 0u);
  // Those bytes are never entered in the ledger, so no event buffer is live.
  EXPECT_EQ(vantile_core_test_live_count("event"), 0u) << "nothing the caller may give back";
  cffi_transport_destroy(engine);
}

// The sender blocks in send until some receive call is counted, for at most 5 s, after which send
// fails. The main thread keeps polling receive: the first call wakes the sender, and a later one
// returns the queued message.
TEST_F(EngineTest, HeldSendWaitsForAReceiveCallOnAnotherThread) {
  Account account;
  VantileSyncEngine* engine = create("", &account).engine;
  std::atomic<int32_t> status{-1};
  std::thread sender([&] { status = send(engine, "hold:x"); });
  std::optional<std::string> event;
  while (!event) event = receive(engine).event;
  sender.join();
  EXPECT_EQ(status.load(), VANTILE_CORE_ESUCCESS);
  EXPECT_EQ(event, "hold:x");
  cffi_transport_destroy(engine);
}

// What the logger saw, written on the engine's thread.
struct LoggedCall {
  // The logger's thread, compared with the test's thread.
  std::thread::id thread;
  std::vector<std::string> events;
  std::vector<void*> objects;
  // What the logger read from the queue while running on the engine's thread.
  uint64_t queue_length;
};
// Guards g_logged against the engine's thread while it appends.
std::mutex g_logged_mutex;
std::vector<LoggedCall> g_logged;
// The engine the logger queries, set by each test before it logs.
VantileSyncEngine* g_queried_engine = nullptr;

// A null data entry is recorded as "null:" plus its claimed length, e.g. "null:5".
void record_log_events(const uint8_t* const* data, const uint64_t* lengths, void* const* objects,
                       uint64_t count) {
  LoggedCall call{std::this_thread::get_id(), {}, {}, 0};
  for (uint64_t i = 0; i < count; ++i) {
    call.events.push_back(data[i] == nullptr
                              ? "null:" + std::to_string(lengths[i])
                              : std::string(reinterpret_cast<const char*>(data[i]), lengths[i]));
    call.objects.push_back(objects[i]);
  }
  // A binding asks for the queue length while holding its own lock; the
  // library must answer without waiting for anything.
  call.queue_length = cffi_transport_receive_event_queue_len(g_queried_engine);
  std::lock_guard lock(g_logged_mutex);
  g_logged.push_back(std::move(call));
}

// Without a logger emitting fails. With one, two batches, the second of them empty, must reach it
// on the same thread, which is not the test's.
TEST_F(EngineTest, LogEventsArriveInBatchesOnTheEngineThread) {
  Account account;
  VantileSyncEngine* engine = create("", &account).engine;
  g_queried_engine = engine;
  g_logged.clear();
  ASSERT_EQ(send(engine, "queued"), VANTILE_CORE_ESUCCESS);
  int object = 0;
  // The last one goes out as a null pointer that still claims 5 bytes.
  const uint8_t* data[] = {bytes("one"), bytes("two"), nullptr};
  const uint64_t lengths[] = {3, 3, 5};
  void* objects[] = {&object, nullptr, nullptr};
  // Refused before anything is posted, so the logger count is read only after registering.
  EXPECT_EQ(vantile_core_test_emit_log_events(engine, data, lengths, objects, 3), -1)
      << "no logger registered yet";

  register_event_logger(record_log_events);
  const uint64_t calls = vantile_core_test_logger_calls();
  ASSERT_EQ(vantile_core_test_emit_log_events(engine, data, lengths, objects, 3), 0);
  // An empty batch still reaches the logger, with a count of 0.
  ASSERT_EQ(vantile_core_test_emit_log_events(engine, nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(vantile_core_test_logger_calls(), calls + 2);
  // Read without the lock, since each emit returned only after its delivery had finished.
  ASSERT_EQ(g_logged.size(), 2u);
  EXPECT_NE(g_logged[0].thread, std::this_thread::get_id());
  EXPECT_EQ(g_logged[0].events, (std::vector<std::string>{"one", "two", "null:5"}));
  EXPECT_EQ(g_logged[0].objects, (std::vector<void*>{&object, nullptr, nullptr}));
  // The one queued "queued" event is reported while the logger runs, and the logger does not
  // block.
  EXPECT_EQ(g_logged[0].queue_length, 1u);
  EXPECT_TRUE(g_logged[1].events.empty());
  EXPECT_EQ(g_logged[1].thread, g_logged[0].thread);
  EXPECT_EQ(receive(engine).event, "queued");
  cffi_transport_destroy(engine);
}

// Chatter must wake a sleeping engine thread and keep calling the logger, and it must stop once
// the engine is destroyed.
TEST_F(EngineTest, ChatterKeepsCallingUntilTheEngineIsDestroyed) {
  Account account;
  VantileSyncEngine* engine = create("", &account).engine;
  g_queried_engine = engine;
  register_event_logger(record_log_events);
  const uint64_t calls = vantile_core_test_logger_calls();
  // Let the engine's thread fall asleep first: starting to chatter must wake it.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // "tick" every 200 microseconds on the engine's thread, with no objects.
  ASSERT_EQ(vantile_core_test_start_chatter(engine, bytes("tick"), 4, 200), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Waits at most 5 s for five deliveries.
  while (vantile_core_test_logger_calls() < calls + 5 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  EXPECT_GE(vantile_core_test_logger_calls(), calls + 5) << "the engine's thread never chattered";
  cffi_transport_destroy(engine);
  const uint64_t after = vantile_core_test_logger_calls();
  // destroy joined the engine's thread, so no further chatter can come; the short sleep gives any
  // stray delivery time to show.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(vantile_core_test_logger_calls(), after);
  EXPECT_EQ(account.releases.load(), 1);
}

// Exchanged to null by the callback, so only the first delivery destroys the engine.
VantileSyncEngine* g_engine_to_destroy = nullptr;

void destroy_own_engine(const uint8_t* const*, const uint64_t*, void* const*, uint64_t) {
  // Called on the engine's own thread, so Engine::destroy only marks the engine, and the thread
  // deletes it after this callback returns.
  cffi_transport_destroy(std::exchange(g_engine_to_destroy, nullptr));
}

// The thread count going back down shows the engine's thread finished its loop and deleted its
// engine, and the release ran off the test's thread.
TEST_F(EngineTest, ACallbackMayDestroyItsOwnEngine) {
  Account account;
  const uint64_t threads = vantile_core_test_engine_threads();
  g_engine_to_destroy = create("", &account).engine;
  register_event_logger(destroy_own_engine);
  // Returns once the delivery, and with it the destroy request, has run.
  ASSERT_EQ(vantile_core_test_emit_log_events(g_engine_to_destroy, nullptr, nullptr, nullptr, 0), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Polled because the self-deleting thread is detached, so nothing can join it.
  while (vantile_core_test_engine_threads() != threads && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  EXPECT_EQ(vantile_core_test_engine_threads(), threads);
  EXPECT_EQ(account.releases.load(), 1);
  EXPECT_NE(account.released_on, std::this_thread::get_id());
}

// Freeing an event twice and destroying an engine twice each record one ledger fault, two in all.
// Later calls with the stale handle are refused without touching the freed engine.
TEST_F(EngineTest, StaleHandlesAndBuffersAreRefusedAndRecordedNotFollowed) {
  Account account;
  VantileSyncEngine* engine = create("", &account).engine;
  ASSERT_EQ(send(engine, "x"), VANTILE_CORE_ESUCCESS);
  uint8_t* data = nullptr;
  uint64_t length = 0, capacity = 0;
  ASSERT_EQ(cffi_transport_receive_event(engine, &data, &length, &capacity), VANTILE_CORE_ESUCCESS);
  EXPECT_GE(capacity, length);
  // Exactly one event buffer is live until it is given back.
  EXPECT_EQ(vantile_core_test_live_count("event"), 1u);
  cffi_transport_destroy_event(data, length, capacity);
  cffi_transport_destroy_event(data, length, capacity);
  cffi_transport_destroy(engine);
  cffi_transport_destroy(engine);
  EXPECT_EQ(send(engine, "x"), VANTILE_CORE_EBADARGUMENT);
  EXPECT_EQ(cffi_transport_receive_event_queue_len(engine), 0u);
  EXPECT_EQ(vantile_core_test_fault_count(), 2u);
  // Cleared so TearDown finds no faults left from the faults this test causes on purpose.
  vantile_core_test_clear_faults();
}

// An empty request gets no response and leaves the out-values null. Freeing that null still counts
// as a free call and does nothing else.
TEST_F(EngineTest, FileProviderPollAnswersAndTakesItsResponseBack) {
  const struct { std::string_view request; int32_t status; std::string_view response; } kCases[] = {
      {"", VANTILE_CORE_EBADARGUMENT, ""},  // no response: out-values stay null
      {"ping", VANTILE_CORE_ESUCCESS, "dfc:ping"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.request));
    uint8_t* data = nullptr;
    uint64_t length = 0, capacity = 0;
    EXPECT_EQ(poll_fp_dfc(bytes(c.request), c.request.size(), &data, &length, &capacity), c.status);
    EXPECT_EQ(std::string_view(reinterpret_cast<char*>(data), length), c.response);
    // A response is handed out exactly when one is expected.
    EXPECT_EQ(data == nullptr, c.response.empty());
    const uint64_t frees = vantile_core_test_dfc_free_calls();
    // Given back at once, so TearDown finds no live response buffer.
    free_dfc_response(data, length, capacity);
    EXPECT_EQ(vantile_core_test_dfc_free_calls(), frees + 1);
  }
}

}  // namespace
