#pragma once

// The in-process "dfc" channel: joins one client end and one server end.
// Unary calls made before the server end exists wait here for it.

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
