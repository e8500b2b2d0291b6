// errno values and the kinds that select the extractor's exit codes.

#include <gtest/gtest.h>

#include <cerrno>

#include "installer/unzipper/os/system_error.h"

namespace vantile::unzipper {
namespace {

// ENOENT and ENOTDIR both map to NotFound and EINVAL to InvalidInput; the other values shown fall
// to Other. Every text ends with the errno in decimal as "(os error N)".
TEST(SystemError, ClassifiesErrnoValues) {
  const struct {
    int code;
    SystemErrorKind kind;
  } cases[] = {
      {ENOENT, SystemErrorKind::NotFound}, {ENOTDIR, SystemErrorKind::NotFound},
      {EINVAL, SystemErrorKind::InvalidInput}, {EACCES, SystemErrorKind::Other},
      {ENOSPC, SystemErrorKind::Other},    {EEXIST, SystemErrorKind::Other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // The errno value goes in as the same unsigned 32-bit code the Win32 side takes.
    const SystemError error = system_error(static_cast<std::uint32_t>(c.code));
    EXPECT_EQ(error.kind, c.kind);
    EXPECT_TRUE(error.text.ends_with(" (os error " + std::to_string(c.code) + ")")) << error.text;
  }
}

}  // namespace
}  // namespace vantile::unzipper
