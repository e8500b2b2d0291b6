/*
 * Implements an HTTP client that makes no network call: a client handle records its user agent and
 * proxy flag, and each request is answered at once by echoing its bytes back through the caller's
 * callback with status 200. Client and cancel token handles are both entered in the ownership
 * ledger, so using or destroying a dead one is caught there. Every entry point first writes its
 * arguments to the call journal, even when it then fails.
 */
#include <string>
#include <string_view>

#include "bound/callback_thread.h"
#include "bound/context.h"
#include "bound/handles.h"
#include "bound/journal.h"
#include "vantile_core/culmo_core.h"

// The opaque types of the interface, complete only inside the library.
struct HttpClient {
  std::string user_agent;
  bool use_proxy = false;
};

struct CancelToken {};

namespace vantile_core::bound {
namespace {

constexpr char kClientKind[] = "http client";
constexpr char kCancelTokenKind[] = "http cancel token";
constexpr uint8_t kStatusOk = 200;
constexpr std::string_view kEchoPrefix = "echo:";

}  // namespace
}  // namespace vantile_core::bound

using namespace vantile_core::bound;

HttpClient* http_client_init(void* ctx, const char* user_agent, bool use_proxy) {
  CallLine("http_client_init").pointer(ctx).text(user_agent).boolean(use_proxy).write();
  if (use_context(ctx) == nullptr) return nullptr;
  // A null user agent is kept as the empty string.
  return hand_out(kClientKind, new HttpClient{user_agent == nullptr ? "" : user_agent, use_proxy});
}

void http_client_destroy(HttpClient* client) {
  CallLine("http_client_destroy").pointer(client).write();
  take_back_and_delete<HttpClient>(kClientKind, client, "http_client_destroy");
}

CancelToken* http_client_request(HttpClient* client, const unsigned char* request,
                                 uintptr_t request_len, const void* user_data,
                                 handle_response_fn cb) {
  CallLine("http_client_request")
      .pointer(client)
      .bytes(request, request_len)
      .pointer(user_data)
      .function(cb)
      .write();
  if (use<HttpClient>(kClientKind, client) == nullptr) return nullptr;
  // A null request is accepted only with zero length, which echoes just the prefix.
  if (cb == nullptr || (request == nullptr && request_len != 0)) return fail(EINVAL, nullptr);
  // For the request bytes "hi" the callback gets "echo:hi", 7 bytes, with status 200.
  std::string body(kEchoPrefix);
  if (request != nullptr) body.append(reinterpret_cast<const char*>(request), request_len);
  CancelToken* token = hand_out(kCancelTokenKind, new CancelToken);
  deliver_callback([&] {
    cb(user_data, kStatusOk, reinterpret_cast<const unsigned char*>(body.data()), body.size());
  });
  return token;
}

void http_client_request_cancel(CancelToken* token) {
  CallLine("http_client_request_cancel").pointer(token).write();
  take_back_and_delete<CancelToken>(kCancelTokenKind, token, "http_client_request_cancel");
}
