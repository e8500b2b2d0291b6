#pragma once

// Parser of an action's named arguments: each one a slash, a name of ASCII
// letters and digits, and optionally a colon followed by the value.
// Subclasses say which names they need (validate) and how to use them.

#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

namespace vantile::update_proxy {

class CommandLineParserBase {
 public:
  // `out` receives the notes on arguments that are not named arguments; it
  // must outlive the parser.
  explicit CommandLineParserBase(std::wostream& out) : out_(out) {}
  virtual ~CommandLineParserBase() = default;

  CommandLineParserBase(const CommandLineParserBase&) = delete;
  CommandLineParserBase& operator=(const CommandLineParserBase&) = delete;

  // The action's usage text, every line ended by a newline.
  virtual std::wstring usage() const = 0;

  // Reads the named arguments out of `arguments` (the first occurrence of a
  // name wins; anything else is noted on the output and ignored), then
  // returns validate().
  bool parse(const std::vector<std::wstring>& arguments);

  // True when the argument `name` was given; otherwise records the
  // missing-argument error and returns false.
  bool require(const std::wstring& name);

  const std::vector<std::wstring>& arguments() const { return arguments_; }
  const std::unordered_map<std::wstring, std::wstring>& values() const { return values_; }
  const std::vector<std::wstring>& errors() const { return errors_; }

  // Checks `values`, fills the action's result and appends to `errors`;
  // true when the arguments are valid.
  virtual bool validate() = 0;

 protected:
  std::vector<std::wstring> arguments_;
  std::unordered_map<std::wstring, std::wstring> values_;
  std::vector<std::wstring> errors_;

 private:
  std::wostream& out_;
};

}  // namespace vantile::update_proxy
