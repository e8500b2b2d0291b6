#pragma once

// What an access list made by SetEntriesInAclW holds: its entries, in order.

#include <vector>

#include "registry_store.h"

struct ACL {
  std::vector<windows_standin::AccessEntry> entries;
};
