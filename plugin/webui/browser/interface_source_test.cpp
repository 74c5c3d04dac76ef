/*
 * Tests which packages are accepted as a source, how single files are read from both kinds of
 * source, and when the switch moves from one source to another. The fixture supplies a built-in
 * folder and a package folder on disk, with package infos and sources made from the files a test
 * has added. The file tests then alter the disk and compare results. The switch tests use a local
 * UiSourceSwitch and pass in the seconds themselves, so they neither wait nor touch the
 * process-wide switch.
 */
#include "plugin/webui/browser/interface_source.h"

#include <gtest/gtest.h>

#include "plugin/webui/browser/interface_test_fixture.h"

namespace {

using WebUI::UiSource;
using WebUI::UiSourceSwitch;
using WebUITesting::InterfaceFolders;
namespace Packages = Vantorel::Packages;

using InterfaceSourceTest = InterfaceFolders;

TEST_F(InterfaceSourceTest, AServerPackageIsUsedOnlyWhenItIsAnAcceptableUiPackage) {
    AddPackageFile("index.html", "<p>server</p>");
    struct Case {
        Packages::PackageInfo info;
        std::string error;
    };
    Packages::PackageInfo noManifest = ServerInfo(1);
    noManifest.manifest.reset();
    Packages::PackageInfo otherName = ServerInfo(1);
    otherName.name = "hud";
    Packages::PackageInfo builtIn;
    builtIn.source = Packages::PackageSource::BuiltIn;
    builtIn.name = "ui";
    // This folder must not show up in the result: a built-in info yields the folder passed to
    // FromPackage.
    builtIn.folder = "/somewhere/else";
    const Case cases[] = {
        {ServerInfo(3), ""},
        {builtIn, ""},
        {noManifest, "the package has no manifest"},
        {otherName, "the package name is not ui"},
        {ServerInfo(1, Packages::PackageType::Ui, 1, "hud"), "the package name is not ui"},
        {ServerInfo(1, Packages::PackageType::Script), "the package type is not ui"},
        {ServerInfo(1, Packages::PackageType::Ui, 2), "the package needs a newer client"},
    };
    for (const Case& c : cases) {
        // The old text must be gone even in the cases without a refusal, which shows that the
        // error is emptied first.
        std::string error = "stale";
        UiSource source = UiSource::FromPackage(c.info, BuiltInFolder(), &error);
        EXPECT_EQ(error, c.error);
        // The built-in case also has an empty error, so the kind of the info is needed to tell it
        // from an accepted server package.
        bool server = c.info.source == Packages::PackageSource::Server && c.error.empty();
        EXPECT_EQ(source.kind, server ? Packages::PackageSource::Server : Packages::PackageSource::BuiltIn);
        EXPECT_EQ(source.folder, server ? PackageFolder() : BuiltInFolder());
        EXPECT_EQ(UiSource::VersionText(source), server ? "server package version 3" : "built-in");
    }
    // The cases above already hold manifests with index.html. Clearing the list leaves main.js as
    // the only file for the next manifest.
    packageFiles_.clear();
    AddPackageFile("main.js", "x");
    std::string error;
    UiSource::FromPackage(ServerInfo(1), BuiltInFolder(), &error);
    EXPECT_EQ(error, "the package has no index.html");
}

TEST_F(InterfaceSourceTest, ReadsFilesOfBothSourcesWithTheirChecks) {
    Write(BuiltInFolder() / "index.html", "built-in page");
    Write(BuiltInFolder() / "img" / "Logo.PNG", "png");
    // A folder with an acceptable file name shows that the name alone is not enough to be served.
    std::filesystem::create_directories(BuiltInFolder() / "folder.css");
    std::filesystem::create_symlink(BuiltInFolder() / "index.html", BuiltInFolder() / "link.html");
    AddPackageFile("index.html", "server page");
    AddPackageFile("app.js", "let a = 1;");
    AddPackageFile("gone.css", "body{}");
    AddPackageFile("changed.css", "body{}");
    AddPackageFile("linked/same.js", "same");
    // The source is made before the files are altered below, so its manifest still describes the
    // original content.
    UiSource server = ServerSource(2);
    // The listed bytes, but through a folder link: not the package's file as it was verified.
    std::filesystem::rename(PackageFolder() / "linked", PackageFolder().parent_path() / "elsewhere");
    std::filesystem::create_directory_symlink(PackageFolder().parent_path() / "elsewhere", PackageFolder() / "linked");
    std::filesystem::remove(PackageFolder() / "gone.css");
    // The listed content has 6 bytes and this one 15, so the size comparison already refuses it
    // and no digest is computed.
    Write(PackageFolder() / "changed.css", "body{color:red}");
    // This file exists on disk but has no manifest line, so it is not found, whereas a listed file
    // that is gone or changed is a mismatch.
    Write(PackageFolder() / "unlisted.css", "x");
    UiSource builtIn = UiSource::BuiltIn(BuiltInFolder());

    struct Case {
        const UiSource& source;
        std::string path;
        WebUI::UiSourceResult result;
        std::string bytes;
    };
    const Case cases[] = {
        {builtIn, "index.html", WebUI::kUiFound, "built-in page"},
        {builtIn, "img/Logo.PNG", WebUI::kUiFound, "png"},
        {builtIn, "missing.html", WebUI::kUiNotFound, ""},
        {builtIn, "folder.css", WebUI::kUiNotFound, ""},
        {builtIn, "link.html", WebUI::kUiNotFound, ""},
        {builtIn, "../ui/index.html", WebUI::kUiNotFound, ""},
        {builtIn, "img\\Logo.PNG", WebUI::kUiNotFound, ""},
        {builtIn, "index.exe", WebUI::kUiNotFound, ""},
        {server, "index.html", WebUI::kUiFound, "server page"},
        {server, "app.js", WebUI::kUiFound, "let a = 1;"},
        {server, "INDEX.html", WebUI::kUiNotFound, ""},
        {server, "unlisted.css", WebUI::kUiNotFound, ""},
        {server, "gone.css", WebUI::kUiMismatch, ""},
        {server, "changed.css", WebUI::kUiMismatch, ""},
        {server, "linked/same.js", WebUI::kUiMismatch, ""},
        {UiSource{}, "index.html", WebUI::kUiNotFound, ""},
    };
    for (const Case& c : cases) {
        // The buffer starts filled, so the empty result expected from a failed read proves that
        // old content is cleared.
        Packages::Bytes bytes{1, 2, 3};
        EXPECT_EQ(UiSource::ReadFile(c.source, c.path, bytes), c.result) << c.path;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes) << c.path;
    }
}

TEST_F(InterfaceSourceTest, AFileOf32MiBIsServedAndOneByteMoreIsNot) {
    const std::string limit(WebUI::kMaxUiFileBytes, 'x');
    // One byte over makes 33554433 bytes. The read limit refuses the file before size or digest
    // are compared, which gives not found for the built-in source and a mismatch for the server
    // one.
    const std::string over(WebUI::kMaxUiFileBytes + 1, 'x');
    Write(BuiltInFolder() / "limit.txt", limit);
    Write(BuiltInFolder() / "over.txt", over);
    AddPackageFile("index.html", "i");
    AddPackageFile("limit.txt", limit);
    AddPackageFile("over.txt", over);
    UiSource server = ServerSource(1);
    UiSource builtIn = UiSource::BuiltIn(BuiltInFolder());
    Packages::Bytes bytes;
    EXPECT_EQ(UiSource::ReadFile(builtIn, "limit.txt", bytes), WebUI::kUiFound);
    EXPECT_EQ(bytes.size(), WebUI::kMaxUiFileBytes);
    EXPECT_EQ(UiSource::ReadFile(builtIn, "over.txt", bytes), WebUI::kUiNotFound);
    EXPECT_EQ(UiSource::ReadFile(server, "limit.txt", bytes), WebUI::kUiFound);
    EXPECT_EQ(bytes.size(), WebUI::kMaxUiFileBytes);
    EXPECT_EQ(UiSource::ReadFile(server, "over.txt", bytes), WebUI::kUiMismatch);
    // The buffer held the 32 MiB file from the read before, so this shows that a mismatch leaves
    // nothing of it behind.
    EXPECT_TRUE(bytes.empty());
}

// The switch's timeline on an injected clock: seconds passed in by the test.
TEST_F(InterfaceSourceTest, TheActiveSourceFollowsTheWantedOneAtQuietMoments) {
    AddPackageFile("index.html", "i");
    UiSource builtIn = UiSource::BuiltIn(BuiltInFolder());
    UiSource v1 = ServerSource(1);
    UiSource v2 = ServerSource(2);
    UiSourceSwitch source(builtIn);

    EXPECT_FALSE(source.ShouldSwitch(true, false, 100.0));  // nothing wanted
    source.SetWanted(v1, 100.0);
    EXPECT_FALSE(source.ShouldSwitch(true, true, 100.0));   // focused
    EXPECT_FALSE(source.ShouldSwitch(true, false, 100.4));  // not settled for 0.5 s
    source.SetWanted(v1, 100.45);                            // unchanged: keeps its time
    // Exactly 0.5 s after the first wish is enough. Had the repeated wish at 100.45 restarted the
    // time, only 0.05 s would have passed.
    EXPECT_TRUE(source.ShouldSwitch(true, false, 100.5));
    EXPECT_TRUE(UiSource::Equals(source.Commit(100.5), v1));
    // The wanted source is now the active one, so there is nothing left to switch.
    EXPECT_FALSE(source.ShouldSwitch(true, false, 100.6));

    source.SetWanted(v2, 101.0);
    EXPECT_FALSE(source.ShouldSwitch(true, false, 103.4));  // 3 s after the last commit
    // Settling was over at 101.5, so the spacing decides: 103.5 is exactly 3 s after the commit at
    // 100.5, and the limit itself counts.
    EXPECT_TRUE(source.ShouldSwitch(true, false, 103.5));
    source.Commit(103.5);
    EXPECT_TRUE(UiSource::Equals(source.Active(), v2));

    // Not ready: every change at once.
    source.SetWanted(builtIn, 103.6);
    // The page is focused, the wish is 0 s old and the last commit 0.1 s ago. Each of these would
    // hold back a ready host.
    EXPECT_TRUE(source.ShouldSwitch(false, true, 103.6));
    source.Commit(103.6);
    source.SetWanted(v1, 103.7);
    EXPECT_TRUE(source.ShouldSwitch(false, false, 103.7));
}

// However long the wanted source has waited, a focused page is not switched under the player.
TEST_F(InterfaceSourceTest, AFocusedPageKeepsItsSourceUntilItLosesTheFocus) {
    AddPackageFile("index.html", "i");
    UiSourceSwitch source(UiSource::BuiltIn(BuiltInFolder()));
    source.SetWanted(ServerSource(1), 10.0);
    // The settling time is over at each of these moments and nothing was committed before, so the
    // focus alone holds the switch back.
    for (double now : {10.6, 13.0, 60.0}) EXPECT_FALSE(source.ShouldSwitch(true, true, now)) << now;
    // Same time as the last refusal above; only the focus has changed.
    EXPECT_TRUE(source.ShouldSwitch(true, false, 60.0));
}

TEST_F(InterfaceSourceTest, AFailedVersionIsRefusedForGoodAndANewVersionIsTried) {
    AddPackageFile("index.html", "i");
    UiSource builtIn = UiSource::BuiltIn(BuiltInFolder());
    UiSource v1 = ServerSource(1);
    UiSourceSwitch source(builtIn);
    source.SetWanted(v1, 10.0);
    // Commit is called without asking ShouldSwitch, as it moves to the wanted source without
    // looking at times.
    source.Commit(11.0);

    // The built-in source cannot be marked as failed, since it is what the switch falls back to.
    EXPECT_FALSE(source.MarkFailed(builtIn, 12.0));
    EXPECT_TRUE(source.MarkFailed(v1, 12.0));
    EXPECT_FALSE(source.MarkFailed(v1, 12.1));  // already handled: logged once
    EXPECT_TRUE(UiSource::Equals(source.Wanted(), builtIn));
    // The failure at 12.0 made the built-in source wanted, and 0.4 s is too short to settle. A
    // failed source gets no faster switch.
    EXPECT_FALSE(source.ShouldSwitch(true, false, 12.4));
    // By now 2.5 s have passed since the failure and 3.5 s since the commit at 11.0, so both waits
    // are over.
    EXPECT_TRUE(source.ShouldSwitch(true, false, 14.5));
    source.Commit(14.5);

    // The package service keeps offering the failed version; the switch must turn that offer into
    // the built-in source.
    source.SetWanted(v1, 20.0);
    EXPECT_TRUE(UiSource::Equals(source.Wanted(), builtIn));
    // Only the version differs from the failed source, and that is enough for it to be accepted.
    source.SetWanted(ServerSource(2), 21.0);
    EXPECT_EQ(source.Wanted().version, 2u);
}

}  // namespace
