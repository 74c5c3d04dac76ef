/*
 * Checks that the embedded bundle opens as a ZIP archive whose entries can be listed and read, and
 * that bytes which are no complete archive give a null handle.
 */
#include "launcher/game/installer_bundle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bundle/embedded_bundle.h"

namespace installer {
namespace {

TEST(InstallerBundle, OpensTheEmbeddedBundleWithItsManifestFirst) {
    const BundleArchive archive = open_bundle();
    ASSERT_TRUE(archive);
    ASSERT_GT(zip_get_num_entries(archive.get(), 0), 1);
    EXPECT_STREQ(zip_get_name(archive.get(), 0, 0), "cyber/bundle-files.json");

    zip_stat_t stat;
    ASSERT_EQ(zip_stat(archive.get(), "cyber/vantorel-mod.json", 0, &stat), 0);
    std::string content(stat.size, '\0');
    // The index and size both come from the stat call above, so one read has to fill the buffer
    // exactly.
    zip_file_t* file = zip_fopen_index(archive.get(), stat.index, 0);
    ASSERT_TRUE(file);
    EXPECT_EQ(zip_fread(file, content.data(), content.size()), static_cast<zip_int64_t>(stat.size));
    zip_fclose(file);
    EXPECT_NE(content.find("\"Vantorel MP\""), std::string::npos);
}

TEST(InstallerBundle, BytesThatAreNoArchiveOpenToNothing) {
    const std::span<const unsigned char> bundle = embedded_bundle();
    const std::string text = "PK\x03\x04 but nothing more";
    // No bytes; a header signature followed by text; a first half, without the directory at a
    // ZIP's end; and a bundle missing its first byte, which shifts its stored offsets by one.
    const std::vector<std::span<const unsigned char>> cases = {
        {},
        {reinterpret_cast<const unsigned char*>(text.data()), text.size()},
        bundle.first(bundle.size() / 2),
        bundle.last(bundle.size() - 1),
    };
    for (const std::span<const unsigned char>& bytes : cases) {
        EXPECT_FALSE(open_zip_in_memory(bytes)) << bytes.size() << " bytes";
    }
}

}  // namespace
}  // namespace installer
