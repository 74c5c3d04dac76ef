/*
 * Checks the table embedded in this build against the page folder it was made from, then the edges
 * of lookup, unpacking and content types. The first test walks the list of files and compares each
 * one's unpacked bytes with the file on disk, so it needs the list and the folder to be there at
 * run time. The refusal tests change copies of a real entry, and the last test looks at the
 * built-in PNG headers.
 */
#include "launcher/app/asset_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "launcher/app/built_in.h"
#include "launcher/testing/sandbox.h"

namespace {

using testing_support::Sandbox;

// One path a line, relative to the page folder; blank lines are skipped. A list that cannot be
// opened gives an empty vector, which the caller asserts against.
std::vector<std::string> listed_files() {
    std::ifstream in(VANTOREL_FRONTEND_LIST);
    std::vector<std::string> files;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            files.push_back(line);
        }
    }
    return files;
}

TEST(AssetTable, EveryFileOfThePageFolderComesBackAsItIs) {
    const app::AssetTable& table = app::embedded_assets();
    std::vector<std::string> files = listed_files();
    ASSERT_FALSE(files.empty());
    // The loop below only proves that listed files are present; equal counts also rule out extra
    // entries.
    EXPECT_EQ(table.entries.size(), files.size());
    for (const std::string& file : files) {
        // The list has no leading slash, while the table's paths start with one.
        const app::AssetEntry* entry = app::find_asset(table, "/" + file);
        ASSERT_NE(entry, nullptr) << file;
        std::optional<std::string> bytes = app::decompress_asset(*entry);
        ASSERT_TRUE(bytes) << file;
        EXPECT_EQ(*bytes, Sandbox::read(std::filesystem::path(VANTOREL_FRONTEND_DIR) / file)) << file;
    }
}

TEST(AssetTable, OnlyTheExactPathIsFound) {
    const app::AssetTable& table = app::embedded_assets();
    ASSERT_NE(app::find_asset(table, "/renderer/index.html"), nullptr);
    ASSERT_NE(app::find_asset(table, "/installer/index.html"), nullptr);
    // Near misses of a path that exists: cut short, extended, in another case, without its slash
    // or not normalized. Lookup does no trimming, case folding or path clean-up, so each must give
    // null.
    for (const char* miss : {"/renderer/index.htm", "/renderer/index.html/", "/renderer/index.html ", "/renderer/",
                             "/Renderer/index.html", "/renderer/INDEX.HTML", "renderer/index.html",
                             "//renderer/index.html", "/renderer/./index.html", "", "/"}) {
        EXPECT_EQ(app::find_asset(table, miss), nullptr) << miss;
    }
}

TEST(AssetTable, AStreamThatDoesNotDecodeToItsSizeIsRefused) {
    const app::AssetEntry* entry = app::find_asset(app::embedded_assets(), "/renderer/index.html");
    ASSERT_NE(entry, nullptr);
    app::AssetEntry longer = *entry;
    // The stream still decodes, but to one byte less than the entry now claims, so only the size
    // comparison can refuse it.
    longer.size += 1;
    EXPECT_FALSE(app::decompress_asset(longer));
    app::AssetEntry cut = *entry;
    // This narrows the copy's view and leaves the embedded stream as it was. Half a stream ends
    // before its final block, so the decoder itself fails.
    cut.brotli = cut.brotli.substr(0, cut.brotli.size() / 2);
    EXPECT_FALSE(app::decompress_asset(cut));
}

TEST(AssetTable, ContentTypesFollowTheExtension) {
    const std::pair<const char*, const char*> rows[] = {
        {"/renderer/index.html", "text/html; charset=utf-8"},
        {"/renderer/app.js", "text/javascript; charset=utf-8"},
        {"/installer/installer.css", "text/css; charset=utf-8"},
        {"/assets/fonts/a.ttf", "font/ttf"},
        {"/assets/fonts/a.woff2", "font/woff2"},
        {"/assets/sfx/click.wav", "audio/wav"},
        {"/assets/projects/a.PNG", "image/png"},
        {"/assets/projects/a.jpg", "image/jpeg"},
        {"/assets/projects/a.svg", "image/svg+xml"},
        {"/assets/projects/game.ico", "image/x-icon"},
        {"/assets/data.bin", "application/octet-stream"},
        {"/assets/noextension", "application/octet-stream"},
        {"/assets.d/noextension", "application/octet-stream"},
    };
    for (const auto& [path, type] : rows) {
        EXPECT_EQ(app::asset_content_type(path), type) << path;
    }
}

TEST(AssetTable, TheLogoIsBuiltInAtBothSizes) {
    for (std::string_view png : {app::window_icon_png(), app::tray_icon_png()}) {
        // Signature, chunk length, chunk type, width and height take 8 + 4 + 4 + 4 + 4 = 24 bytes,
        // so the header bytes read below exist.
        ASSERT_GT(png.size(), 24u);
        EXPECT_EQ(png.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));
    }
    // The width in the header: 32 and 256.
    EXPECT_EQ(std::uint8_t(app::window_icon_png()[19]), 32);
    // The width is big-endian in bytes 16 to 19. 256 is 00 00 01 00, so its set byte is 18, while
    // 32 sits in byte 19.
    EXPECT_EQ(std::uint8_t(app::tray_icon_png()[18]), 1);
}

}  // namespace
