#pragma once

// The in-process "dfc" channel: joins one client end and one server end.
// Unary calls made before the server end exists wait here for it. The
// channel frees itself once both of its ends have been freed.

#include <memory>
#include <mutex>
#include <vector>

#include "call.h"

namespace vantile_wirl {
class ClientEnd;
class ServerEnd;
}  // namespace vantile_wirl

struct DfcWirlChannel {
  std::mutex mutex;
  bool has_client = false;
  bool has_server = false;
  int ends_freed = 0;
  std::weak_ptr<vantile_wirl::ServerEnd> server;
  std::vector<std::shared_ptr<vantile_wirl::Call>> waiting_for_server;
};

struct WirlTransportType {
  const char* name;
};

struct WirlClient {
  std::shared_ptr<vantile_wirl::ClientEnd> end;
};

struct WirlServer {
  std::shared_ptr<vantile_wirl::ServerEnd> end;
  DfcWirlChannel* channel;
};

namespace vantile_wirl {

// Called once for each freed end; frees the channel after the second.
void release_channel_end(DfcWirlChannel* channel);

}  // namespace vantile_wirl
