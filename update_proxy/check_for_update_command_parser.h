#pragma once

// Arguments of the `check` action:
//   /appid:<app_id> /vantiledata:<vantile_data> /installtype:<user|machine>

#include <ostream>
#include <string>

#include "update_proxy/command_line_parser_base.h"
#include "update_proxy/update_check_request.h"

namespace vantile::update_proxy {

class CheckForUpdateCommandParser : public CommandLineParserBase {
 public:
  explicit CheckForUpdateCommandParser(std::wostream& out) : CommandLineParserBase(out) {}
  ~CheckForUpdateCommandParser() override = default;

  std::wstring usage() const override;

  // Lists at most one missing argument: it stops at the first one absent.
  bool validate() override;

  // Complete only after parse() returned true.
  const UpdateCheckRequest& request() const { return request_; }

 private:
  UpdateCheckRequest request_;
};

}  // namespace vantile::update_proxy
