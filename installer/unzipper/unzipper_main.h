#pragma once

namespace vantile::unzipper {

// The program's entry routine: start-up of the main thread, then the
// extraction driven by the process's command line. Returns the exit code.
int unzipper_main();

}  // namespace vantile::unzipper
