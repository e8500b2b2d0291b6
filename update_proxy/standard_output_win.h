#pragma once

// The program's wide standard output. The program has no console of its own,
// so its lines reach only a parent that handed it a standard output handle;
// without one they are dropped.

#include <ostream>

namespace vantile::update_proxy {

// Text leaves as UTF-8 with "\r\n" line ends, on every flush (std::endl).
std::wostream& standard_output();

}  // namespace vantile::update_proxy
