// One glue file for both systems: the loggers write standard error through
// the Win32 standard handle on Windows and through descriptor 2 elsewhere.
#include "installer/logging/writer/tests/captured_stderr.h"

#include <fstream>
#include <random>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vantile::logging::testing {

CapturedStderr::CapturedStderr() {
  std::random_device random;
  // A random number in the name keeps the capture files of separate runs apart.
  file_ = std::filesystem::temp_directory_path() / ("vantile-stderr-" + std::to_string(random()));
#ifdef _WIN32
  HANDLE file = ::CreateFileW(file_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // The previous handle is saved before being replaced so the destructor can restore it.
  saved_ = ::GetStdHandle(STD_ERROR_HANDLE);
  ::SetStdHandle(STD_ERROR_HANDLE, file);
#else
  const int file = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Descriptor 2 is duplicated before dup2 replaces it, and the duplicate is kept in the
  // pointer-sized saved_ for the destructor.
  saved_ = reinterpret_cast<void*>(static_cast<std::intptr_t>(::dup(2)));
  ::dup2(file, 2);
  ::close(file);
#endif
}

CapturedStderr::~CapturedStderr() {
#ifdef _WIN32
  // The capturing handle is fetched before restoring so it can be closed afterwards.
  HANDLE file = ::GetStdHandle(STD_ERROR_HANDLE);
  ::SetStdHandle(STD_ERROR_HANDLE, saved_);
  ::CloseHandle(file);
#else
  const int saved = static_cast<int>(reinterpret_cast<std::intptr_t>(saved_));
  ::dup2(saved, 2);
  ::close(saved);
#endif
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove(file_, ignored);
}

std::string CapturedStderr::text() const {
  // Binary mode returns exactly the bytes written, with no line-ending translation.
  std::ifstream file(file_, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

}  // namespace vantile::logging::testing
