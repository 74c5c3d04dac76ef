/*
 * Holds the archive that the installer carries in memory against the bundle ZIP on disk, so that
 * neither can change without the other.
 */
#include "bundle/embedded_bundle.h"

#include <gtest/gtest.h>

#include "tools/bundlezip/test_files.h"

namespace installer {
namespace {

TEST(EmbeddedBundle, CarriesTheBuiltArchiveByteForByte) {
    const std::span<const unsigned char> embedded = embedded_bundle();
    const std::string built = bundlezip::read_host_file(VANTOREL_BUNDLE_ZIP);
    // Without this, an unread or empty ZIP would equal an empty embedded span and pass.
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(std::string(embedded.begin(), embedded.end()), built);
}

}  // namespace
}  // namespace installer
