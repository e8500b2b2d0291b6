// Win32 error codes and the kinds that select the extractor's exit codes.

#include <gtest/gtest.h>

#include "installer/unzipper/os/system_error.h"

namespace vantile::unzipper {
namespace {

// Five of the listed codes map to NotFound and one to InvalidInput; every other code shown falls
// to Other. The error keeps the code unchanged, and its text ends with that code in decimal as
// "(os error N)", the same suffix the errno side produces.
TEST(SystemError, ClassifiesWin32Codes) {
  const struct {
    std::uint32_t code;
    SystemErrorKind kind;
  } cases[] = {
      {2, SystemErrorKind::NotFound},     {3, SystemErrorKind::NotFound},  {15, SystemErrorKind::NotFound},
      {53, SystemErrorKind::NotFound},    {67, SystemErrorKind::NotFound}, {87, SystemErrorKind::InvalidInput},
      {5, SystemErrorKind::Other},        {32, SystemErrorKind::Other},    {39, SystemErrorKind::Other},
      {112, SystemErrorKind::Other},      {183, SystemErrorKind::Other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const SystemError error = system_error(c.code);
    EXPECT_EQ(error.kind, c.kind);
    EXPECT_EQ(error.code, c.code);
    EXPECT_TRUE(error.text.ends_with(" (os error " + std::to_string(c.code) + ")")) << error.text;
  }
}

}  // namespace
}  // namespace vantile::unzipper
