// VantileInstaller.exe: a GUI-subsystem program (no console window), started
// by the updater service or a bootstrap installer. Its lines reach only a
// parent that hands it standard handles; its exit code tells the outcome.

#include <windows.h>

#include "installer/installer/installer_entry.h"
#include "installer/installer/product_names.h"
#include "installer/installer/win/windows_entry_system.h"
#include "vantile/platform/program_startup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  vantile::platform::start_main_thread();
  vantile::installer::WindowsEntrySystem system;
  // The full 32-bit code: a client installer's own exit code passes through.
  return static_cast<int>(vantile::installer::installer_main(vantile::installer::build_key(), system));
}
