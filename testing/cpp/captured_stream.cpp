// One glue file for both systems: the programs write the standard streams
// through the Win32 standard handles on Windows and descriptors 1 and 2
// elsewhere.
#include "testing/cpp/captured_stream.h"

#include <cstdint>
#include <random>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "testing/cpp/scratch_folder.h"

namespace vantile::testing {

namespace {

#ifdef _WIN32
// On Windows the capture swaps the Win32 standard handle the programs write through.
DWORD handle_id(platform::StandardStream stream) {
  return stream == platform::StandardStream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
}
#else
int descriptor(platform::StandardStream stream) { return stream == platform::StandardStream::output ? 1 : 2; }
#endif

}  // namespace

CapturedStream::CapturedStream(platform::StandardStream stream) : stream_(stream) {
  std::random_device random;
  file_ = std::filesystem::temp_directory_path() / ("vantile-stream-" + std::to_string(random()));
#ifdef _WIN32
  // The share flags let read_file open the file while this handle is still writing to it.
  HANDLE file = ::CreateFileW(file_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  saved_ = ::GetStdHandle(handle_id(stream));
  ::SetStdHandle(handle_id(stream), file);
#else
  const int file = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The original descriptor is duplicated and kept in saved_ as an integer cast to a pointer, so
  // one field serves both systems; after dup2 the file's own descriptor is no longer needed.
  saved_ = reinterpret_cast<void*>(static_cast<std::intptr_t>(::dup(descriptor(stream))));
  ::dup2(file, descriptor(stream));
  ::close(file);
#endif
}

CapturedStream::~CapturedStream() {
#ifdef _WIN32
  // The installed file handle is fetched before the old one is put back, then closed.
  HANDLE file = ::GetStdHandle(handle_id(stream_));
  ::SetStdHandle(handle_id(stream_), saved_);
  ::CloseHandle(file);
#else
  const int saved = static_cast<int>(reinterpret_cast<std::intptr_t>(saved_));
  ::dup2(saved, descriptor(stream_));
  ::close(saved);
#endif
  // Removal errors are swallowed so the destructor does not throw.
  std::error_code ignored;
  std::filesystem::remove(file_, ignored);
}

std::string CapturedStream::text() const { return read_file(file_); }

std::vector<std::string> CapturedStream::lines() const {
  std::vector<std::string> lines;
  std::istringstream in(text());
  // getline drops each '\n' and still keeps a final line without one: "a\nb" gives {"a", "b"}.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace vantile::testing
