// The stand-in's contract as the binding relies on it: callbacks on library
// threads, exactly one terminal callback per request, bindings released once.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "vantile_wirl.h"
#include "vantile_wirl_test_hooks.h"

namespace {

using namespace std::chrono_literals;

// What one request saw, written by the library's callbacks.
struct Request {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> items;
  std::vector<std::string> terminals;  // "done:<bytes>", "error:...", "cancel", "end"
  // The thread that ran the most recent terminal callback; item callbacks leave it alone.
  std::thread::id callback_thread;
  // Filled in by the request call and later passed to abandon.
  WirlRequestHandle* handle = nullptr;

  // Stores the thread and the terminal under the lock before notifying, so a waiter that wakes
  // sees both.
  void record(std::string terminal) {
    std::lock_guard lock(mutex);
    callback_thread = std::this_thread::get_id();
    terminals.push_back(std::move(terminal));
    changed.notify_all();
  }
  // True as soon as one terminal has arrived; it does not count them, so tests check seen() for
  // exactly one.
  bool wait_terminal(std::chrono::milliseconds timeout = 5s) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return !terminals.empty(); });
  }
  std::vector<std::string> seen() {
    std::lock_guard lock(mutex);
    return terminals;
  }
};

std::string text(const WirlBuffer* buffer) {
  // Reads by length, so the bytes need no terminating NUL and may contain zeros.
  return std::string(reinterpret_cast<const char*>(buffer->data), buffer->len);
}

// The length rule: a negative length counts back from strlen, so "dom!" with -1 gives 4-1=3,
// "dom". Zero, or a result of zero or less, gives an empty string.
std::string selected(const char* text, int64_t len) {
  if (len < 0) len += static_cast<int64_t>(std::strlen(text));
  return len > 0 ? std::string(text, static_cast<size_t>(len)) : std::string();
}

// "error:<domain>:<code>:<desc>", the texts cut by the length rule.
std::string error_terminal(const WirlErrorInfo* e) {
  return "error:" + selected(e->domain, e->domain_len) + ":" + std::to_string(e->code) + ":" +
         selected(e->desc, e->desc_len);
}

// The Request is the context, so it must outlive the call until its terminal callback has run.
WirlUnaryCallbacks unary_callbacks(Request& request) {
  return WirlUnaryCallbacks{
      &request,
      [](void* c, const WirlBuffer* b) { static_cast<Request*>(c)->record("done:" + text(b)); },
      [](void* c, const WirlErrorInfo* e) { static_cast<Request*>(c)->record(error_terminal(e)); },
      [](void* c) { static_cast<Request*>(c)->record("cancel"); }};
}

WirlStreamCallbacks stream_callbacks(Request& request) {
  return WirlStreamCallbacks{
      &request,
      [](void* c, const WirlBuffer* b) {
        // Items are appended without notifying; tests read them only after the stream is known to
        // be closed.
        auto* r = static_cast<Request*>(c);
        std::lock_guard lock(r->mutex);
        r->items.push_back(text(b));
      },
      [](void* c, const WirlErrorInfo* e) { static_cast<Request*>(c)->record(error_terminal(e)); },
      [](void* c) { static_cast<Request*>(c)->record("end"); },
      [](void* c) { static_cast<Request*>(c)->record("cancel"); }};
}

WirlBuffer buffer(std::string_view s) {
  // Only a view: the string must stay alive until the library call that takes this buffer returns.
  return WirlBuffer{reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A handler whose behaviour each test picks; counts its releases.
struct Handler {
  // echo answers inside the handler, keep stores the handle for the test to answer later, abandon
  // and fail end the call inside the handler.
  enum class Mode { echo, keep, abandon, fail } mode = Mode::echo;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<WirlUnaryHandle*> kept;
  std::thread::id thread;
  // Incremented under the mutex each time the library drops a binding whose context is this
  // handler.
  int releases = 0;

  WirlHandlerBinding binding() {
    WirlHandlerBinding b{};
    b.context = this;
    b.callback.unary = [](void* c, const WirlBuffer* path, const WirlBuffer* request,
                          WirlUnaryHandle* handle) {
      auto* h = static_cast<Handler*>(c);
      {
        std::lock_guard lock(h->mutex);
        // Recorded before any answer, so in echo mode the thread is already set when the client's
        // terminal callback fires and the test wakes.
        h->thread = std::this_thread::get_id();
      }
      // Path "/a" and body "ping" give "/a|ping".
      std::string answer = text(path) + "|" + text(request);
      switch (h->mode) {
        case Mode::echo: {
          // Points into answer, which stays alive until the end of this case, after the success
          // call returns.
          WirlBuffer out = buffer(answer);
          wirl_server_unary_handle_success(handle, &out);
          break;
        }
        case Mode::keep: {
          std::lock_guard lock(h->mutex);
          h->kept.push_back(handle);
          h->changed.notify_all();
          break;
        }
        case Mode::abandon:
          wirl_server_unary_handle_abandon(handle);
          break;
        case Mode::fail: {
          // Domain "dom!" with length -1 and description "bad news" with length 3 arrive as "dom"
          // and "bad", so the client sees "error:dom:-7:bad".
          WirlErrorInfo error{"dom!", -1, -7, "bad news", 3};
          wirl_server_unary_handle_fail(handle, &error);
          break;
        }
      }
    };
    b.release = [](void* c) {
      auto* h = static_cast<Handler*>(c);
      std::lock_guard lock(h->mutex);
      ++h->releases;
    };
    return b;
  }
  // Hands out kept handles oldest first; returns nullptr if none arrives within 5 seconds.
  WirlUnaryHandle* wait_kept() {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, 5s, [&] { return !kept.empty(); });
    if (kept.empty()) return nullptr;
    auto* handle = kept.front();
    kept.erase(kept.begin());
    return handle;
  }
};

WirlTestCounts counts() {
  WirlTestCounts c{};
  wirl_test_counts(&c);
  return c;
}

// Library state goes on the library's threads a little after the last
// callback returned.
bool settles(auto condition) {
  // Polls up to 500 times at 10 ms apart, about 5 seconds, because the library finishes tearing
  // down on its own threads.
  for (int i = 0; i < 500; ++i) {
    if (condition(counts())) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

class StandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    // Client and server get the same channel, so the client's calls reach this server.
    void* channel = dfc_wirl_channel_new();
    client_ = wirl_client_new(wirl_transport_type_dfc(), channel, 0);
    server_ = wirl_server_new(wirl_transport_type_dfc(), channel, 0);
    ASSERT_NE(client_, nullptr);
    ASSERT_NE(server_, nullptr);
  }
  // Frees only what a test has not already freed and nulled, then checks that no calls, clients,
  // servers or threads remain.
  void TearDown() override {
    if (client_) wirl_client_free(client_);
    if (server_) wirl_server_free(server_);
    EXPECT_TRUE(settles([](const WirlTestCounts& c) {
      return c.calls == 0 && c.clients == 0 && c.servers == 0 && c.threads == 0;
    }));
  }

  // The binding's context is handler_, which lives as long as the fixture and so outlives the
  // server.
  void serve(Handler::Mode mode = Handler::Mode::echo) {
    handler_.mode = mode;
    auto binding = handler_.binding();
    wirl_server_register_unary_handler(server_, &binding);
    wirl_server_serve(server_);
  }
  void unary(Request& request, const std::string& path, const std::string& body) {
    WirlBuffer p = buffer(path), r = buffer(body);
    WirlUnaryCallbacks cb = unary_callbacks(request);
    wirl_client_request_unary(client_, &p, &r, &cb, &request.handle);
    ASSERT_NE(request.handle, nullptr);
  }
  // Sends an empty request body, then takes the new stream by path within 5 seconds; returns 0 if
  // none appears. Each test uses its own path because the registry is shared by the whole process.
  uint64_t stream(Request& request, const std::string& path) {
    WirlBuffer p = buffer(path), r = buffer("");
    WirlStreamCallbacks cb = stream_callbacks(request);
    wirl_client_request_server_stream(client_, &p, &r, &cb, &request.handle);
    return wirl_test_take_stream(path.c_str(), 5000);
  }

  WirlClient* client_ = nullptr;
  WirlServer* server_ = nullptr;
  Handler handler_;
};

TEST_F(StandIn, UnaryAnswerGivenInTheHandlerArrivesOnTheHandlerThread) {
  serve();
  Request request;
  unary(request, "/a", "ping");
  ASSERT_TRUE(request.wait_terminal());
  EXPECT_EQ(request.seen(), std::vector<std::string>{"done:/a|ping"});
  // An answer given inside the handler is delivered right there, on the handler thread and not on
  // the test's thread.
  EXPECT_NE(request.callback_thread, std::this_thread::get_id());
  EXPECT_EQ(request.callback_thread, handler_.thread);
  // Abandoning after the terminal adds no second callback, as the race test checks; it is done to
  // give up the handle.
  wirl_client_request_handle_abandon(request.handle);
}

TEST_F(StandIn, UnaryAnswerGivenOnAnotherThreadArrivesOnTheClientThread) {
  serve(Handler::Mode::keep);
  Request request;
  unary(request, "/a", "ping");
  WirlUnaryHandle* kept = handler_.wait_kept();
  ASSERT_NE(kept, nullptr);
  WirlBuffer out = buffer("later");
  wirl_server_unary_handle_success(kept, &out);
  ASSERT_TRUE(request.wait_terminal());
  EXPECT_EQ(request.seen(), std::vector<std::string>{"done:later"});
  EXPECT_NE(request.callback_thread, std::this_thread::get_id());
  // An answer given later from the test thread arrives on a library thread that is neither the
  // test's thread nor the handler's.
  EXPECT_NE(request.callback_thread, handler_.thread);
  wirl_client_request_handle_abandon(request.handle);
}

TEST_F(StandIn, QuickAnswerArrivesBeforeTheRequestCallReturns) {
  serve();
  // 5,000,000 microseconds is a 5-second quick-answer wait.
  wirl_test_set_quick_answer_wait(5'000'000);
  // Right after a call the server's thread is awake and takes the next call
  // at once, unless a busy machine keeps it from running; so keep trying for
  // a while.
  bool answered_in_call = false;
  auto give_up = std::chrono::steady_clock::now() + 5s;
  while (!answered_in_call && std::chrono::steady_clock::now() < give_up) {
    // A fresh Request for each try; it is waited on before it goes out of scope, because the
    // callbacks write into it.
    Request request;
    unary(request, "/a", "x");
    // Anything already seen when the request call returns was answered within the call itself.
    answered_in_call = !request.seen().empty();
    ASSERT_TRUE(request.wait_terminal());
    wirl_client_request_handle_abandon(request.handle);
  }
  // Put back before the check, so later tests run with the short wait.
  wirl_test_set_quick_answer_wait(100);
  EXPECT_TRUE(answered_in_call);
}

TEST_F(StandIn, RequestCallDoesNotWaitForACallNobodyTakes) {
  wirl_test_set_quick_answer_wait(5'000'000);
  Request request;
  auto start = std::chrono::steady_clock::now();
  // No serve() has been called, so nothing takes the call, and the request call must return well
  // under the 5-second wait.
  unary(request, "/a", "x");  // the server does not serve yet
  auto took = std::chrono::steady_clock::now() - start;
  wirl_test_set_quick_answer_wait(100);
  EXPECT_LT(took, 1s);
  EXPECT_TRUE(request.seen().empty());
  wirl_client_request_handle_abandon(request.handle);
  // Abandoning a call that was never answered gives exactly one cancel.
  ASSERT_TRUE(request.wait_terminal());
  EXPECT_EQ(request.seen(), std::vector<std::string>{"cancel"});
}

TEST_F(StandIn, CallsWaitForServe) {
  auto binding = handler_.binding();
  wirl_server_register_unary_handler(server_, &binding);
  Request request;
  unary(request, "/a", "x");
  // The handler is registered but serve() has not run, so the call waits and nothing arrives in
  // 100 ms.
  EXPECT_FALSE(request.wait_terminal(100ms));
  // serve() dispatches the call that was waiting.
  wirl_server_serve(server_);
  ASSERT_TRUE(request.wait_terminal());
  EXPECT_EQ(request.seen(), std::vector<std::string>{"done:/a|x"});
  wirl_client_request_handle_abandon(request.handle);
}

TEST_F(StandIn, ServerAnswersReachTheClient) {
  const struct {
    Handler::Mode mode;
    std::string terminal;
  } kCases[] = {
      {Handler::Mode::abandon, "cancel"},
      // Negative lengths travel as given: "dom!" less one byte.
      {Handler::Mode::fail, "error:dom:-7:bad"},
  };
  serve();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.terminal);
    handler_.mode = c.mode;
    Request request;
    unary(request, "/a", "x");
    ASSERT_TRUE(request.wait_terminal());
    EXPECT_EQ(request.seen(), std::vector<std::string>{c.terminal});
    wirl_client_request_handle_abandon(request.handle);
  }
}

TEST_F(StandIn, CallWithoutHandlerFails) {
  wirl_server_serve(server_);
  Request request;
  unary(request, "/a", "x");
  ASSERT_TRUE(request.wait_terminal());
  EXPECT_EQ(request.seen(),
            std::vector<std::string>{"error:wirl:12:no unary handler is registered"});
  wirl_client_request_handle_abandon(request.handle);
}

TEST_F(StandIn, AbandonedRequestGetsOneCancelAndALateAnswerIsDropped) {
  serve(Handler::Mode::keep);
  Request request;
  unary(request, "/a", "x");
  WirlUnaryHandle* kept = handler_.wait_kept();
  ASSERT_NE(kept, nullptr);
  wirl_client_request_handle_abandon(request.handle);
  ASSERT_TRUE(request.wait_terminal());
  WirlBuffer late = buffer("late");
  wirl_server_unary_handle_success(kept, &late);
  // Gives a wrongly delivered late answer time to show up as a second terminal.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(request.seen(), std::vector<std::string>{"cancel"});
}

TEST_F(StandIn, FreeingTheServerCancelsCallsAndReleasesItsBindingsOnce) {
  handler_.mode = Handler::Mode::keep;
  auto binding = handler_.binding();
  wirl_server_register_unary_handler(server_, &binding);
  Handler second;
  auto second_binding = second.binding();
  wirl_server_register_unary_handler(server_, &second_binding);
  // Registering a second binding releases the first exactly once.
  EXPECT_EQ(handler_.releases, 1);  // replaced
  second.mode = Handler::Mode::keep;
  wirl_server_serve(server_);
  Request request;
  unary(request, "/a", "x");
  WirlUnaryHandle* kept = second.wait_kept();
  ASSERT_NE(kept, nullptr);
  // std::exchange nulls the member so TearDown does not free the server again.
  wirl_server_free(std::exchange(server_, nullptr));
  EXPECT_EQ(second.releases, 1);
  ASSERT_TRUE(request.wait_terminal());
  EXPECT_EQ(request.seen(), std::vector<std::string>{"cancel"});
  // The kept handle can still be abandoned after the server is gone, and that adds no terminal.
  wirl_server_unary_handle_abandon(kept);  // still valid, answers nothing
  wirl_client_request_handle_abandon(request.handle);
  // The first binding is not released a second time.
  EXPECT_EQ(handler_.releases, 1);
}

TEST_F(StandIn, FreeingTheClientCancelsItsRequestsAndReleasesItsInvalidationBinding) {
  serve(Handler::Mode::keep);
  Request unary_request, stream_request;
  unary(unary_request, "/a", "x");
  uint64_t id = stream(stream_request, "/free-client");
  ASSERT_NE(id, 0u);
  WirlUnaryHandle* kept = handler_.wait_kept();
  ASSERT_NE(kept, nullptr);
  Handler invalidation;
  auto invalidation_binding = invalidation.binding();
  wirl_client_register_invalidation_handler(client_, &invalidation_binding);
  wirl_client_free(std::exchange(client_, nullptr));
  ASSERT_TRUE(unary_request.wait_terminal());
  ASSERT_TRUE(stream_request.wait_terminal());
  EXPECT_EQ(unary_request.seen(), std::vector<std::string>{"cancel"});
  EXPECT_EQ(stream_request.seen(), std::vector<std::string>{"cancel"});
  // Once the client is freed, the stream is closed and the hook finds nothing.
  EXPECT_EQ(wirl_test_stream_done(id), -1);
  // The client's thread ends after it released the binding; the server's
  // binding and handler thread remain.
  EXPECT_TRUE(settles(
      [](const WirlTestCounts& c) { return c.clients == 0 && c.bindings == 1 && c.threads == 1; }));
  {
    // The lock is needed because release runs on a library thread.
    std::lock_guard lock(invalidation.mutex);
    EXPECT_EQ(invalidation.releases, 1);
  }
  wirl_client_request_handle_abandon(unary_request.handle);
  wirl_client_request_handle_abandon(stream_request.handle);
  wirl_server_unary_handle_abandon(kept);
}

TEST_F(StandIn, StreamDeliversItemsInOrderThenItsEnd) {
  Request request;
  uint64_t id = stream(request, "/items");
  ASSERT_NE(id, 0u);
  const std::string a = "a", b = "bb";
  // One "a" sent three times, then "bb" once, gives four items in order.
  EXPECT_EQ(wirl_test_stream_items(id, reinterpret_cast<const uint8_t*>(a.data()), 1, 3), 0);
  EXPECT_EQ(wirl_test_stream_items(id, reinterpret_cast<const uint8_t*>(b.data()), 2, 1), 0);
  // "gone\x01" with length -1 is cut to "gone".
  EXPECT_EQ(wirl_test_stream_error(id, "wirl", 4, 5, "gone\x01", -1), 0);
  EXPECT_EQ(wirl_test_stream_done(id), -1);  // already ended
  // After close, every item callback has returned, so reading request.items without the lock is
  // safe.
  EXPECT_EQ(wirl_test_wait_stream_closed(id, 5000), 0);
  EXPECT_EQ(request.items, (std::vector<std::string>{"a", "a", "a", "bb"}));
  EXPECT_EQ(request.seen(), std::vector<std::string>{"error:wirl:5:gone"});
  wirl_client_request_handle_abandon(request.handle);
}

TEST_F(StandIn, AbandonedStreamEndsWithCancel) {
  Request request;
  uint64_t id = stream(request, "/abandon");
  ASSERT_NE(id, 0u);
  wirl_client_request_handle_abandon(request.handle);
  EXPECT_EQ(wirl_test_wait_stream_closed(id, 5000), 0);
  EXPECT_EQ(request.seen(), std::vector<std::string>{"cancel"});
  // Once closed, the stream takes no more items.
  EXPECT_EQ(wirl_test_stream_items(id, reinterpret_cast<const uint8_t*>("x"), 1, 1), -1);
}

TEST_F(StandIn, InvalidationRunsOnTheClientThread) {
  struct Seen {
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    std::thread::id thread;
  } seen;
  WirlHandlerBinding binding{};
  binding.context = &seen;
  binding.callback.invalidation = [](void* c) {
    auto* s = static_cast<Seen*>(c);
    std::lock_guard lock(s->mutex);
    ++s->calls;
    s->thread = std::this_thread::get_id();
    s->changed.notify_all();
  };
  wirl_client_register_invalidation_handler(client_, &binding);
  // At least one and not exactly one, because the hook asks every live client in the process.
  EXPECT_GE(wirl_test_invalidate_clients(), 1);
  std::unique_lock lock(seen.mutex);
  ASSERT_TRUE(seen.changed.wait_for(lock, 5s, [&] { return seen.calls == 1; }));
  EXPECT_NE(seen.thread, std::this_thread::get_id());
}

TEST_F(StandIn, EveryRequestEndsExactlyOnceUnderRacingAbandonsAndAnswers) {
  serve(Handler::Mode::keep);
  constexpr int kRequests = 300;
  // Sized up front so no Request ever moves; the callbacks hold their addresses.
  std::vector<Request> requests(kRequests);
  for (auto& request : requests) unary(request, "/race", "x");
  std::vector<WirlUnaryHandle*> kept;
  for (int i = 0; i < kRequests; ++i) {
    // Every call reaches the handler before the race starts.
    kept.push_back(handler_.wait_kept());
    ASSERT_NE(kept.back(), nullptr);
  }
  // Answers and abandons race for the even requests.
  std::thread answerer([&] {
    for (auto* handle : kept) {
      WirlBuffer out = buffer("ok");
      wirl_server_unary_handle_success(handle, &out);
    }
  });
  for (int i = 0; i < kRequests; i += 2) wirl_client_request_handle_abandon(requests[i].handle);
  answerer.join();
  for (int i = 0; i < kRequests; ++i) {
    ASSERT_TRUE(requests[i].wait_terminal());
    // Odd requests were not abandoned, so their handles are given up only after their terminal has
    // arrived.
    if (i % 2) wirl_client_request_handle_abandon(requests[i].handle);
  }
  EXPECT_TRUE(settles([](const WirlTestCounts& c) { return c.calls == 0; }));
  // Exactly one terminal per request, whichever side won the race.
  for (auto& request : requests) EXPECT_EQ(request.seen().size(), 1u);
}

}  // namespace
