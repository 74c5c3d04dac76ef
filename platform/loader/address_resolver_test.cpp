/*
 * Checks that a lookup made too early gives 0 and does not spoil later ones, which reach the
 * registered resolver.
 */
#include "platform/loader/address_resolver.h"

#include <gtest/gtest.h>

#include "platform/loader/loader.h"
#include "platform/win/modules.h"

namespace {

uintptr_t ResolveForTest(uint32_t id) { return id == 0x1817231d ? 0x1234 : 0; }

TEST(AddressResolverTest, AnswersOnlyOnceTheLoadersLibraryIsThere) {
    // Must come before RegisterModule, which nothing here undoes.
    EXPECT_EQ(Loader::ResolveAddress(0x1817231d), 0u);

    Win::RegisterModule("Z:\\game\\red4ext\\RED4ext.dll",
                        {{Loader::kResolveAddressExport, reinterpret_cast<void*>(&ResolveForTest)}});
    EXPECT_EQ(Loader::ResolveAddress(0x1817231d), 0x1234u);
    EXPECT_EQ(Loader::ResolveAddress(7), 0u);
}

}  // namespace
