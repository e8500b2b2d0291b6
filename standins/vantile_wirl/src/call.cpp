/*
 * Builds a call with a process-wide increasing id and owned copies of its path and request bytes,
 * counting live calls from construction to destruction.
 */
#include "call.h"

#include "buffer.h"
#include "counters.h"

namespace vantile_wirl {
namespace {

std::atomic<uint64_t> next_call_id{1};

}  // namespace

Call::Call(Kind kind, const WirlBuffer& path, const WirlBuffer& request,
           std::shared_ptr<ClientEnd> client)
    : kind(kind),
      id(next_call_id.fetch_add(1)),
      path(bytes_of(path)),
      request(bytes_of(request)),
      client(std::move(client)) {
  counters().calls.fetch_add(1);
}

Call::~Call() { counters().calls.fetch_sub(1); }

}  // namespace vantile_wirl
