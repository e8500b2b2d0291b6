/*
 * Describes and checks the arguments of the check action: once the base class has parsed named
 * arguments into values_, validate requires all three, copies the app id and extra data into the
 * request and maps the install type.
 */
#include "update_proxy/check_for_update_command_parser.h"

namespace vantile::update_proxy {

std::wstring CheckForUpdateCommandParser::usage() const {
  return L"Usage: VantileUpdateProxy32.exe check /appid:<app_id> /vantiledata:<vantile_data> "
         L"/installtype:<install_type>\n"
         L"\n"
         L"Trigger Omaha to check for an update for the given application id.\n"
         L"A clean exit indicates Omaha performed the check but does not indicate the result\n"
         L"\n"
         L"<app_id>: The GUID of the application which we want to have an update check performed for\n"
         L"<vantile_data>: Any additional vantile specific data which should be sent with the update check\n"
         L"<install_type>: The way which Omaha is installed. Must be either 'user' or 'machine'\n"
         L"\n"
         L"Example: VantileUpdateProxy32.exe check /appid:{6F1A9D42-7B3E-4C85-A2D0-9E5B31C7F864} "
         L"/vantiledata: /installtype:machine\n";
}

bool CheckForUpdateCommandParser::validate() {
  if (!require(L"appid") || !require(L"vantiledata") || !require(L"installtype")) return false;

  request_.app_id = values_.at(L"appid");
  // "/vantiledata:" and a bare "/vantiledata" both yield an empty value, which is accepted.
  request_.vantile_data = values_.at(L"vantiledata");

  const std::wstring& install_type = values_.at(L"installtype");
  // Matching is exact and case-sensitive: "User" falls through to the error.
  if (install_type == L"user") {
    request_.install_type = UpdaterInstallType::User;
    return true;
  }
  if (install_type == L"machine") {
    request_.install_type = UpdaterInstallType::Machine;
    return true;
  }
  // request_ already holds the app id and data here, but false means it must not be used.
  errors_.push_back(L"installtype must be either 'user' or 'machine'");
  return false;
}

}  // namespace vantile::update_proxy
