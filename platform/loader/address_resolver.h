#pragma once
// The plug-in's way to the loader's address resolver: the loader's library is found by its
// module name and the resolver by its export name, at every call, as the SDK does.
#include <cstdint>

namespace Loader {

// The address of the engine function with this address id; 0 when the loader's library, its
// resolver or the id is unknown.
uintptr_t ResolveAddress(uint32_t addressId);

}  // namespace Loader
