#pragma once

// The program's wide standard output. The program has no console of its own,
// so its lines reach only a parent that handed it a standard output handle;
// without one they are dropped.

#include <ostream>

namespace vantile::update_proxy {

// Text leaves on every flush (std::endl) with "\r\n" line ends: as UTF-8 to
// a pipe or file, as UTF-16 to a console.
std::wostream& standard_output();

}  // namespace vantile::update_proxy
