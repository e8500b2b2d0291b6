#pragma once

// The module's only state. Created when the library is loaded, in this
// order, and destroyed in reverse order when it is unloaded.

#include <mutex>
#include <string>

#include <winrt/Windows.Foundation.Collections.h>
#include <winrt/Windows.Services.Store.h>

namespace quirr {

extern const std::wstring explorer_image_name;

// Guards cached_store_updates. Always taken after the GIL.
extern std::mutex store_updates_mutex;

// The updates of the last successful fetch; empty (no list) before it.
extern winrt::Windows::Foundation::Collections::IVectorView<
    winrt::Windows::Services::Store::StorePackageUpdate>
    cached_store_updates;

}  // namespace quirr
