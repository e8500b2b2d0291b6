#pragma once

// The client's store package family: _quirr queries and removes its
// packages, placemark names it in a sync root's AUMID.

namespace vantile::modules {

inline constexpr const wchar_t* kStorePackageFamilyName = L"VantileInc.Vantile_qm7vz2hx8pn4c";

}  // namespace vantile::modules
