#include "call.h"

#include "counters.h"

namespace vantile_wirl {
namespace {

std::string copy_buffer(const WirlBuffer& buffer) {
  if (buffer.data == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(buffer.data), buffer.len);
}

std::atomic<uint64_t> next_call_id{1};

}  // namespace

Call::Call(Kind kind, const WirlBuffer& path, const WirlBuffer& request,
           std::shared_ptr<ClientEnd> client)
    : kind(kind),
      id(next_call_id.fetch_add(1)),
      path(copy_buffer(path)),
      request(copy_buffer(request)),
      client(std::move(client)) {
  counters().calls.fetch_add(1);
}

Call::~Call() { counters().calls.fetch_sub(1); }

}  // namespace vantile_wirl
