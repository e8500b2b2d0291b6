// VantileUnzipper.exe: a GUI-subsystem program (no console window); its
// lines reach only a parent that hands it standard handles.

#include <windows.h>

#include "installer/unzipper/unzipper_main.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return vantile::unzipper::unzipper_main(); }
