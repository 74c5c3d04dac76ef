/*
 * Returns 0 at the first lookup that fails; nothing is cached, so a later call can succeed where
 * an earlier one failed.
 */
#include "platform/loader/address_resolver.h"

#include "platform/loader/loader.h"
#include "platform/win/modules.h"

namespace Loader {

uintptr_t ResolveAddress(uint32_t addressId) {
    Win::HMODULE loader = Win::GetModuleHandle(kLoaderModule);
    if (!loader) return 0;
    auto resolve = reinterpret_cast<ResolveAddressFn>(Win::GetProcAddress(loader, kResolveAddressExport));
    return resolve ? resolve(addressId) : 0;
}

}  // namespace Loader
