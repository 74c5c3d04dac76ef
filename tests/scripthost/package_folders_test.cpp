/*
 * Checks the way of signed packages from folders on disk to answers for a client.
 * LoadPackageFolders turns the sub-folders of a directory into served packages and reports those
 * it skipped, and PackageShelf answers encoded requests from the packages handed to it. The
 * packages are built and signed in memory with a test key; the folder test writes them out first,
 * while the shelf test serves one directly and compares whole encoded messages.
 */
#include "tools/gameserver/package_folders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/packages/test_package.h"

namespace GameServer {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using namespace Vantorel::Packages::Testing;
using Vantorel::Packages::PackageType;

TEST(PackageFolders, ServesEveryPackageFolderAsItLies) {
    TempFolder folder;
    const ServedPackage chat = BuildPackage({"chat", 2, PackageType::Script, 1, {{"main.lua", "x = 1"}, {"resource.lua", "r"}}}, TestKey());
    const ServedPackage ui = BuildPackage({"ui", 5, PackageType::Ui, 0, {{"index.html", "<p>hi</p>"}}}, TestKey());
    // The folder written first sorts last, so the result below shows that packages come in the
    // order of folder names: a-ui, then b-chat.
    WritePackageFolder(chat, folder / "b-chat");
    WritePackageFolder(ui, folder / "a-ui");
    WriteText(folder / "b-chat" / "main.lua", "x = 2");  // changed after signing: served as it is
    // A loose file is passed over silently: it is neither served nor named among the skipped.
    WriteText(folder / "notes.txt", "not a package");
    fs::create_directories(folder / "c-empty");
    WritePackageFolder(ui, folder / "d-broken");
    // The manifest still lists index.html, so the whole package is skipped with the missing file
    // as the reason.
    fs::remove(folder / "d-broken" / "index.html");

    std::vector<std::string> skipped;
    const std::vector<ServedPackage> packages = LoadPackageFolders(folder.Path(), skipped);
    ASSERT_EQ(packages.size(), 2u);
    EXPECT_EQ(packages[0].listing, ui.listing);
    EXPECT_EQ(packages[0].manifest, ui.manifest);
    EXPECT_EQ(packages[0].signature, ui.signature);
    EXPECT_EQ(packages[0].files, ui.files);
    EXPECT_EQ(packages[1].listing, chat.listing);
    ASSERT_EQ(packages[1].files.size(), 2u);
    EXPECT_EQ(Vantorel::Packages::AsText(packages[1].files[0]), "x = 2");
    EXPECT_THAT(skipped, ElementsAre("c-empty: no manifest.vpkg or manifest.sig", "d-broken: no file index.html"));
}

TEST(PackageFolders, AMissingFolderServesNothing) {
    std::vector<std::string> skipped;
    EXPECT_TRUE(LoadPackageFolders("/nonexistent/packages", skipped).empty());
    EXPECT_TRUE(skipped.empty());
}

TEST(PackageShelf, AnswersTheListAndRangesByManifestHash) {
    PackageShelf shelf;
    ServedPackage big = BuildPackage({"big", 1, PackageType::Data, 0, {{"a.bin", std::string(40000, 'a')}}}, TestKey());
    shelf.Serve(big);
    EXPECT_EQ(shelf.Answer(Vantorel::Packages::WriteListRequest()), std::vector<Bytes>{shelf.ListMessage()});
    // Only 39900 bytes follow offset 100, so the 40000 asked for are cut to the file's end and the
    // last chunk carries the end flag.
    const Bytes request = Vantorel::Packages::WriteRangeRequest({9, big.listing.manifestHash, 0, 100, 40000});
    const std::vector<Bytes> chunks = shelf.Answer(request);
    ASSERT_EQ(chunks.size(), 3u);  // 16384 + 16384 + 7132 bytes from offset 100
    EXPECT_EQ(chunks[0], EncodeChunk(9, 0, 100, false, ByteView(big.files[0]).subspan(100, 16384)));
    EXPECT_EQ(chunks[2], EncodeChunk(9, 0, 32868, true, ByteView(big.files[0]).subspan(32868, 7132)));
    const Bytes last = Vantorel::Packages::WriteRangeRequest({10, big.listing.manifestHash, 0, 39990, 65536});
    EXPECT_EQ(shelf.Answer(last), std::vector<Bytes>{EncodeChunk(10, 0, 39990, true, ByteView(big.files[0]).subspan(39990))});
    // An unknown manifest hash gets a refusal with the request's own number, while bytes that are
    // no request get no answer.
    Vantorel::Packages::Sha256Digest other{};
    EXPECT_EQ(shelf.Answer(Vantorel::Packages::WriteRangeRequest({11, other, 0, 0, 10})),
              std::vector<Bytes>{EncodeRefusal(11, kUnknownPartCode)});
    EXPECT_TRUE(shelf.Answer(Bytes{7, 7}).empty());
}

}  // namespace
}  // namespace GameServer
