/*
 * Defines the module's state: the shell image name that the explorer search matches, and the
 * cached store updates with their mutex.
 */
#include "modules/quirr/module_globals.h"

namespace quirr {

const std::wstring explorer_image_name = L"EXPLORER.EXE";

std::mutex store_updates_mutex;

winrt::Windows::Foundation::Collections::IVectorView<winrt::Windows::Services::Store::StorePackageUpdate>
    cached_store_updates{nullptr};

}  // namespace quirr
