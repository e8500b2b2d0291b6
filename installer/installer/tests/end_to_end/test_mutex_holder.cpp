// vantile_test_mutex_holder.exe NAME: plays another installer. It opens the
// named mutex without owning it, writes "holding" and a line break to
// standard output, and keeps the mutex open until its standard input ends.

#include <windows.h>

#include "vantile/win/kernel_object.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  const auto mutex = vantile::win::create_mutex(argv[1]);
  if (!mutex) return 1;
  DWORD count = 0;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), "holding\n", 8, &count, nullptr);
  char byte = 0;
  while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &count, nullptr) && count > 0) {
  }
  return 0;
}
