/*
 * Checks how an Uploader fills in and keeps its configuration, and how compile_filename_regex
 * reports a pattern that fails to compile. Each Uploader test builds its configuration through
 * config_with, so only the URL and the boundary differ between cases.
 */
#include <gtest/gtest.h>

#include "installer/logging/uploader/boundary.h"
#include "installer/logging/uploader/uploader.h"

namespace vantile::logging {
namespace {

using namespace std::chrono_literals;

UploaderConfig config_with(std::optional<std::string> url, std::optional<std::string> boundary) {
  // Fixed values that the first test reads back: updater id "12345", a 60s request timeout and a
  // limit of 10 files.
  return UploaderConfig{"12345", std::move(url), std::move(boundary), 60s, std::regex("x"), 10, {}};
}

TEST(Uploader, FillsInTheDefaultEndpointAndAFreshBoundary) {
  const Uploader first(config_with(std::nullopt, std::nullopt));
  const Uploader second(config_with(std::nullopt, std::nullopt));
  EXPECT_EQ(first.url(), default_upload_url());
  EXPECT_TRUE(first.url().starts_with("https://"));
  EXPECT_TRUE(first.url().ends_with("/installer/log"));
  EXPECT_EQ(first.boundary().size(), kMultipartBoundaryLength);
  // Two uploaders built from identical configurations must still get different boundaries.
  EXPECT_NE(first.boundary(), second.boundary());
  EXPECT_EQ(first.updater_id(), "12345");
  EXPECT_EQ(first.request_timeout(), 60s);
  EXPECT_EQ(first.max_files(), 10u);
}

TEST(Uploader, TakesAConfiguredUrlAndBoundaryUnchanged) {
  // The constructor stores these values as given; upload_files is where the URL and the header
  // value are checked.
  const Uploader uploader(config_with("not even a url", "bad\r\nboundary"));
  EXPECT_EQ(uploader.url(), "not even a url");
  EXPECT_EQ(uploader.boundary(), "bad\r\nboundary");
}

TEST(CompileFilenameRegex, ReportsAPatternThatDoesNotCompile) {
  EXPECT_TRUE(compile_filename_regex(R"(^\d+-[0-9a-f]{4}-[0-9a-f]{8}$)").has_value());
  // The group and the bracket are both left open, so the pattern cannot compile.
  const auto broken = compile_filename_regex("([0-9");
  ASSERT_FALSE(broken.has_value());
  ASSERT_NE(broken.error().get_if<upload_errors::Regex>(), nullptr);
  EXPECT_TRUE(broken.error().display_text().starts_with("invalid filename regex: "));
  // The reason text must follow the prefix, so the message is more than the bare prefix.
  EXPECT_GT(broken.error().display_text().size(), std::string_view("invalid filename regex: ").size());
}

}  // namespace
}  // namespace vantile::logging
