#pragma once

namespace quirr {

// Creates HKLM\SOFTWARE\Vantile\InstallFlags (32-bit view) so that members
// of Users may query and set its values: full control for LocalSystem and
// Administrators (and their subkeys), query and set value for Users on this
// key only. An existing key is opened and left as it is.
void create_install_flags_key();

}  // namespace quirr
