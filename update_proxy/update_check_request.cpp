#include "update_proxy/update_check_request.h"

namespace vantile::update_proxy {

// Any value other than User yields the machine program id.
std::wstring updater_program_id(UpdaterInstallType install_type) {
  const std::wstring stem = L"VantileUpdate.Update3Web";
  return stem + (install_type == UpdaterInstallType::User ? L"User" : L"Machine");
}

}  // namespace vantile::update_proxy
