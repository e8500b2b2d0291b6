/*
 * Checks UploadError and SystemError: the variant index and display text of each kind of error,
 * how a Timeout shows whole and fractional seconds, and SystemError with and without a message. It
 * also checks that UploadOutcome holds either an HTTP status or an error that get_if can pick out
 * by kind.
 */
#include "installer/logging/uploader/upload_error.h"

#include <gtest/gtest.h>

namespace vantile::logging {
namespace {

using namespace std::chrono_literals;

// Each row pairs an error with its expected variant index, 0 to 10, and its text. Both Timeout
// rows share index 6 and differ only in how the duration prints.
TEST(UploadError, ShowsEachKindWithItsText) {
  const SystemError denied{5, "Access is denied."};
  const struct {
    UploadError error;
    std::size_t index;
    std::string_view text;
  } kCases[] = {
      {upload_errors::ReadDir{"logs", denied}, 0, "failed to read directory logs: Access is denied. (os error 5)"},
      {upload_errors::ReadFile{"logs/1-3fa2-6760c9b1", {2, "The system cannot find the file specified."}}, 1,
       "failed to read log file logs/1-3fa2-6760c9b1: The system cannot find the file specified. (os error 2)"},
      {upload_errors::Regex{"unexpected end"}, 2, "invalid filename regex: unexpected end"},
      {upload_errors::Url{"empty host"}, 3, "invalid upload url: empty host"},
      {upload_errors::Runtime{{11, "Resource temporarily unavailable"}}, 4,
       "failed to build async runtime: Resource temporarily unavailable (os error 11)"},
      {upload_errors::Transport{"error sending request: refused (os error 12029)"}, 5,
       "http transport error: error sending request: refused (os error 12029)"},
      {upload_errors::Timeout{60s}, 6, "upload request timed out after 60s"},
      {upload_errors::Timeout{1500ms}, 6, "upload request timed out after 1.5s"},
      {upload_errors::HttpStatus{404}, 7, "http status 404"},
      {upload_errors::Header{"failed to parse header value"}, 8, "invalid header value: failed to parse header value"},
      {upload_errors::Boundary{{0x80090020, "An internal error occurred."}}, 9,
       "failed to make multipart boundary: An internal error occurred. (os error 2148073504)"},
      {upload_errors::Aborted{{8, "Not enough memory resources are available to process this command."}}, 10,
       "upload aborted: Not enough memory resources are available to process this command. (os error 8)"},
  };
  // SCOPED_TRACE adds the row's text to any failure, so a failing row can be identified.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.error.value().index(), c.index);
    EXPECT_EQ(c.error.display_text(), c.text);
  }
}

TEST(SystemError, ShowsTheCodeAloneWithoutAMessage) {
  EXPECT_EQ((SystemError{5, "Access is denied."}.display_text()), "Access is denied. (os error 5)");
  // With an empty message, only "os error N" remains, without parentheses.
  EXPECT_EQ((SystemError{12345, ""}.display_text()), "os error 12345");
}

TEST(UploadError, OutcomeCarriesAStatusOrAnError) {
  // Success is a plain int, and get_if returns null for every kind the error does not hold.
  const UploadOutcome success = 204;
  const UploadOutcome failure = std::unexpected(UploadError(upload_errors::HttpStatus{500}));
  EXPECT_EQ(success.value(), 204);
  ASSERT_NE(failure.error().get_if<upload_errors::HttpStatus>(), nullptr);
  EXPECT_EQ(failure.error().get_if<upload_errors::HttpStatus>()->status, 500);
  EXPECT_EQ(failure.error().get_if<upload_errors::Timeout>(), nullptr);
}

}  // namespace
}  // namespace vantile::logging
