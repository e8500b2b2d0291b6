/*
 * Sets up the main thread, then runs the extractor on the command-line arguments and the native
 * file system, returning its result as the exit code.
 */
#include "installer/unzipper/unzipper_main.h"

#include "installer/unzipper/os/command_line.h"
#include "installer/unzipper/os/file_system.h"
#include "installer/unzipper/run_unzipper.h"
#include "vantile/platform/program_startup.h"

namespace vantile::unzipper {

int unzipper_main() {
  platform::start_main_thread();
  return run_unzipper(command_line_arguments(), native_file_system());
}

}  // namespace vantile::unzipper
