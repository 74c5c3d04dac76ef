// Script packages from the package cache into the script host: the signed files read back and
// proven, and the watcher's start, replace and stop decisions.
#include "plugin/packages/lua/package_watcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/packages/digest.h"
#include "plugin/packages/lua/recording_host.h"
#include "plugin/packages/lua/script_event.h"
#include "plugin/packages/lua/script_host.h"
#include "plugin/packages/lua/script_package_load.h"
#include "tests/packages/test_package.h"

namespace Vantorel::Scripting {
namespace {

using ::testing::ElementsAre;
using Packages::PackageEvent;
using Packages::PackageEventKind;
using Packages::PackageInfo;
using Packages::PackageSource;
using Packages::PackageType;
namespace fs = std::filesystem;
namespace PackageTesting = Packages::Testing;

// Store and the read-back test both build resource.lua here, so the test can compare the file byte
// for byte. The net permission is needed by the script that calls net.on.
std::string ResourceLua(const std::string& name, const std::string& version) {
    return "resource { name = '" + name + "', version = '" + version +
           "', api = 1, scripts = { 'main.lua' }, permissions = { 'log', 'net', 'command' } }";
}

// Signed script packages written to a store folder of their own, as the cache holds them.
class StoredPackages {
public:
    // Builds, signs and writes a package, then returns what a cache lookup would give for it.
    // Version 2 of a script package gets the resource version "2.0" in its resource.lua.
    PackageInfo Store(const std::string& name, uint32_t version, const std::string& main,
                      PackageType type = PackageType::Script) {
        // This file list stays for the types other than script, which carry the text as plain data
        // and have no resource.lua.
        PackageTesting::PackageContent content{name, version, type, 1, {{"data.txt", main}}};
        if (type == PackageType::Script) {
            content.files = {{"resource.lua", ResourceLua(name, std::to_string(version) + ".0")}, {"main.lua", main}};
        }
        const PackageTesting::ServedPackage served = PackageTesting::BuildPackage(content, PackageTesting::TestKey());
        // A folder per version keeps the files of version 1 on disk when version 2 is stored, so a
        // test can go back to it.
        const fs::path folder = root_ / name / std::to_string(version);
        PackageTesting::WritePackageFolder(served, folder);
        auto manifest = std::make_shared<Packages::Manifest>();
        std::string error;
        // ASSERT_TRUE returns without a value and would not compile in a function that returns a
        // PackageInfo.
        EXPECT_TRUE(Packages::ParseManifest(Packages::AsText(served.manifest), *manifest, error)) << error;
        return {PackageSource::Server, name, version, folder, manifest};
    }

private:
    PackageTesting::TempFolder root_;
};

// One way to spoil a valid package, with the exact error that loading it must then give.
struct LoadCase {
    const char* what;
    std::function<void(PackageInfo&)> change;
    std::string error;
};

// GoogleTest finds this by argument type and names a failing case by its text instead of dumping
// its bytes.
void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.what; }

class LoadScriptPackageTest : public ::testing::TestWithParam<LoadCase> {
protected:
    StoredPackages stored_;
};

// Cases change the copy and then put it into the info, so the parsed manifest itself is left
// alone.
std::shared_ptr<Packages::Manifest> CopyOf(const PackageInfo& info) {
    return std::make_shared<Packages::Manifest>(*info.manifest);
}

// Every case starts from a package that would load, so the one change made to it accounts for the
// refusal.
TEST_P(LoadScriptPackageTest, RefusesWhatIsNotAProvenScriptPackage) {
    PackageInfo info = stored_.Store("demo", 1, "print('hello')");
    GetParam().change(info);
    ScriptPackage package;
    package.name = "left over";
    std::string error;
    EXPECT_FALSE(LoadScriptPackage(info, package, error));
    EXPECT_EQ(error, GetParam().error);
    // The name was filled in before the call: a failed load has to empty the output, not just
    // leave it unfilled.
    EXPECT_EQ(package.name, "");
    EXPECT_TRUE(package.files.empty());
}

// Against the stored 14 bytes of main.lua, the "changed file" case writes 13, which a size check
// could catch. The "same size" case writes 14 again, so only a comparison of the content can
// refuse it.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadScriptPackageTest,
    ::testing::Values(
        LoadCase{"built in", [](PackageInfo& i) { i.source = PackageSource::BuiltIn; },
                 "the package is not a verified package from the server"},
        LoadCase{"no manifest", [](PackageInfo& i) { i.manifest.reset(); },
                 "the package is not a verified package from the server"},
        LoadCase{"ui type",
                 [](PackageInfo& i) {
                     auto m = CopyOf(i);
                     m->type = PackageType::Ui;
                     i.manifest = m;
                 },
                 "the package type is not script"},
        LoadCase{"other name", [](PackageInfo& i) { i.name = "other"; }, "the package name is not a resource name"},
        LoadCase{"api 2",
                 [](PackageInfo& i) {
                     auto m = CopyOf(i);
                     m->api = 2;
                     i.manifest = m;
                 },
                 "the package needs a newer client"},
        LoadCase{"too large",
                 [](PackageInfo& i) {
                     auto m = CopyOf(i);
                     // One byte over the limit, in the manifest's figure only. The files on disk
                     // stay small, so the refusal comes from the declared size.
                     m->totalSize = (16u << 20) + 1;
                     i.manifest = m;
                 },
                 "the package is larger than 16 MiB"},
        LoadCase{"bad path",
                 [](PackageInfo& i) {
                     auto m = CopyOf(i);
                     // No such file is written to the folder, yet the expected error speaks of the
                     // path and not of a mismatch.
                     m->files.push_back({"zz.png", {}, 0});
                     i.manifest = m;
                 },
                 "file 'zz.png' has a path that is not allowed"},
        LoadCase{"changed file",
                 [](PackageInfo& i) { PackageTesting::WriteText(i.folder / "main.lua", "print('evil')"); },
                 "file 'main.lua' does not match the signed manifest"},
        LoadCase{"same size, other bytes",
                 [](PackageInfo& i) { PackageTesting::WriteText(i.folder / "main.lua", "print('HELLO')"); },
                 "file 'main.lua' does not match the signed manifest"},
        LoadCase{"missing file", [](PackageInfo& i) { fs::remove(i.folder / "main.lua"); },
                 "file 'main.lua' does not match the signed manifest"},
        LoadCase{"link", [](PackageInfo& i) {
                     const std::string bytes = PackageTesting::ReadText(i.folder / "main.lua");
                     // The link's target holds the very bytes the manifest describes, so comparing
                     // content through the link would find nothing wrong. The refusal has to come
                     // from main.lua being a link.
                     PackageTesting::WriteText(i.folder / "copy.lua", bytes);
                     fs::remove(i.folder / "main.lua");
                     fs::create_symlink(i.folder / "copy.lua", i.folder / "main.lua");
                 },
                 "file 'main.lua' does not match the signed manifest"}));

TEST(LoadScriptPackage, ReadsEveryFileOfAProvenPackage) {
    StoredPackages stored;
    const PackageInfo info = stored.Store("demo", 4, "print('hello')");
    ScriptPackage package;
    std::string error;
    ASSERT_TRUE(LoadScriptPackage(info, package, error)) << error;
    EXPECT_EQ(package.name, "demo");
    // This is the number of the package, 4, and not the "4.0" that its resource.lua states.
    EXPECT_EQ(package.version, 4u);
    EXPECT_EQ(package.files.size(), 2u);
    EXPECT_EQ(package.files.at("main.lua"), "print('hello')");
    EXPECT_EQ(package.files.at("resource.lua"), ResourceLua("demo", "4.0"));
}

// Plays the package cache for a real watcher and a real script host. Tests change packages_ first
// and announce afterwards, because the watcher looks the package up during the event; the log
// lines in host_ then show what it decided.
class PackageWatcherTest : public ::testing::Test {
protected:
    void Announce(const std::string& name, PackageEventKind kind = PackageEventKind::Ready) {
        // The count check keeps operator[] from adding an empty entry for a withdrawn package.
        watcher_.OnPackageEvent({kind, name, packages_.count(name) ? packages_[name].version : 0, ""});
    }
    void MakeReady(const std::string& name, uint32_t version, const std::string& main) {
        packages_[name] = stored_.Store(name, version, main);
        Announce(name);
    }
    void Withdraw(const std::string& name) {
        // Erased before the event, so the lookup made during it already finds nothing.
        packages_.erase(name);
        Announce(name, PackageEventKind::NoLongerServed);
    }

    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const auto& line : host_.lines) lines.push_back(line.resource + ": " + line.text);
        return lines;
    }

    Testing::RecordingHost host_;
    ScriptHost scripts_{host_, ResourceLimits{}};
    std::map<std::string, PackageInfo> packages_;
    // Declared after the objects it refers to, so it is destroyed before them. An unknown name
    // gives an info without a manifest, which the watcher does not count as startable.
    ScriptPackageWatcher watcher_{scripts_, host_, [this](const std::string& name) {
                                      auto found = packages_.find(name);
                                      return found == packages_.end() ? PackageInfo{} : found->second;
                                  }};
    StoredPackages stored_;
    double tick_ = 0;
};

TEST_F(PackageWatcherTest, StartsAReadyScriptPackageOnceForTheSameManifest) {
    MakeReady("demo", 1, "print('hello')");
    Announce("demo");
    Announce("demo", PackageEventKind::Rejected);  // rejected with the ready version left
    // Three events but one start: the later two find the recorded manifest text unchanged,
    // whatever their kind.
    EXPECT_THAT(Lines(), ElementsAre("demo: started, version 1.0, package version 1", "demo: hello"));
    EXPECT_TRUE(scripts_.IsLoaded("demo"));
}

TEST_F(PackageWatcherTest, ReplacesTheRunningVersionWithANewOne) {
    MakeReady("demo", 1, "print('one')");
    MakeReady("demo", 2, "print('two')");
    // The replacement logs no "stopped" line between the two versions.
    EXPECT_THAT(Lines(), ElementsAre("demo: started, version 1.0, package version 1", "demo: one",
                                     "demo: started, version 2.0, package version 2", "demo: two"));
}

TEST_F(PackageWatcherTest, AChangedStoreFileKeepsThePreviousVersionRunning) {
    MakeReady("demo", 1, "print('one')");
    // Stored without MakeReady, so that the file can be spoiled before the watcher hears of
    // version 2.
    packages_["demo"] = stored_.Store("demo", 2, "print('two')");
    PackageTesting::WriteText(packages_["demo"].folder / "main.lua", "print('evil')");
    Announce("demo");
    // Two lines come from the start of version 1 and its print; the third is the refusal.
    ASSERT_EQ(host_.lines.size(), 3u);
    EXPECT_EQ(host_.lines[2].level, 2);
    EXPECT_EQ(Lines()[2],
              "demo: package version 2 is not started: file 'main.lua' does not match the signed manifest, the "
              "previous version keeps running");
    EXPECT_TRUE(scripts_.IsLoaded("demo"));
}

TEST_F(PackageWatcherTest, AScriptThatFailsToCompileKeepsThePreviousVersionRunning) {
    MakeReady("demo", 1, "print('one')");
    // The closing parenthesis is left out. The files match their manifest here, so the failure
    // comes from the script host's Load and not from reading the package.
    MakeReady("demo", 2, "print('two'");
    EXPECT_EQ(Lines().back(),
              "demo: package version 2 is not started: demo/main.lua:1: ')' expected near <eof>, the previous "
              "version keeps running");
}

TEST_F(PackageWatcherTest, TriesAFailedVersionAgainOnceThePreviousOneIsGone) {
    MakeReady("demo", 1, "print('one')");
    // The watcher is not told, so its entry for version 1 stays.
    scripts_.Unload("demo");  // as a resource stopped by its violations is
    packages_["demo"] = stored_.Store("demo", 2, "print('two')");
    // Kept so that the signed content can be put back before the second attempt.
    const std::string good = PackageTesting::ReadText(packages_["demo"].folder / "main.lua");
    PackageTesting::WriteText(packages_["demo"].folder / "main.lua", "print('evil')");
    Announce("demo");
    // The line ends without the remark on a previous version, since nothing named demo is loaded
    // any more.
    EXPECT_EQ(Lines().back(), "demo: package version 2 is not started: file 'main.lua' does not match the signed manifest");
    PackageTesting::WriteText(packages_["demo"].folder / "main.lua", good);
    Announce("demo");
    EXPECT_EQ(Lines().back(), "demo: two");
}

// A failed start after the running version was stopped forgets that version: announced again, it
// starts, instead of counting as already running.
TEST_F(PackageWatcherTest, AFailedStartForgetsAVersionThatNoLongerRuns) {
    MakeReady("demo", 1, "print('one')");
    // The slot in packages_ is overwritten below. This copy still points to the folder of version
    // 1, whose files are untouched.
    const PackageInfo first = packages_["demo"];
    scripts_.Unload("demo");
    packages_["demo"] = stored_.Store("demo", 2, "print('two')");
    PackageTesting::WriteText(packages_["demo"].folder / "main.lua", "print('evil')");
    Announce("demo");
    ASSERT_FALSE(scripts_.IsLoaded("demo"));
    packages_["demo"] = first;
    // If the entry for version 1 had survived the failure, its text would match here and Start
    // would return without loading.
    Announce("demo");
    EXPECT_TRUE(scripts_.IsLoaded("demo"));
    EXPECT_EQ(Lines().back(), "demo: one");
}

TEST_F(PackageWatcherTest, AStoppedVersionIsNotStartedAgainUntilANewOneArrives) {
    MakeReady("demo", 1, "print('one')");
    scripts_.Unload("demo");
    // The entry still holds this manifest's text, so the watcher returns before it reads a file.
    Announce("demo");
    EXPECT_FALSE(scripts_.IsLoaded("demo"));
    // Version 2 has a different manifest text, which is what lets the resource start again.
    MakeReady("demo", 2, "print('two')");
    EXPECT_TRUE(scripts_.IsLoaded("demo"));
}

TEST_F(PackageWatcherTest, StopsAPackageThatIsNoLongerServed) {
    // With an empty main.lua the start line is the only output so far.
    MakeReady("demo", 1, "");
    Withdraw("demo");
    EXPECT_FALSE(scripts_.IsLoaded("demo"));
    EXPECT_EQ(Lines().back(), "demo: stopped");
    Withdraw("demo");
    // Still just the start and stop lines: the second withdrawal finds no entry and does not call
    // Unload again.
    EXPECT_EQ(host_.lines.size(), 2u);
}

TEST_F(PackageWatcherTest, IgnoresWhatIsNotAServerScriptPackage) {
    packages_["data"] = stored_.Store("data", 1, "", PackageType::Data);
    Announce("data");
    // There is no manifest, so the package is passed over before its folder matters.
    packages_["ui"] = {PackageSource::BuiltIn, "ui", 0, "/nowhere", nullptr};
    Announce("ui");
    // A list failure concerns no single package; the watcher returns before any lookup.
    watcher_.OnPackageEvent({PackageEventKind::ListFailure, "", 0, "no answer"});
    EXPECT_TRUE(host_.lines.empty());
}

TEST_F(PackageWatcherTest, AnEventQueuedForTheOldVersionIsNotDeliveredToTheNewOne) {
    MakeReady("demo", 1, "net.on('ping', function(n) print('v1', n) end)");
    std::vector<uint8_t> payload;
    ASSERT_TRUE(EncodeScriptEvent("demo", "ping", "[1]", kScriptEventInLimit, payload));
    // Accepted but only queued: handlers get the event at the next Tick, which leaves room to
    // replace the resource in between.
    EXPECT_TRUE(scripts_.OnServerEvent({reinterpret_cast<const char*>(payload.data()), payload.size()}));
    MakeReady("demo", 2, "net.on('ping', function(n) print('v2', n) end)");
    scripts_.Tick(++tick_);
    // The start line is still the last one. Had the queued event reached either handler, a line
    // with v1 or v2 would follow it.
    EXPECT_EQ(Lines().back(), "demo: started, version 2.0, package version 2");
}

TEST_F(PackageWatcherTest, UnloadAllStopsEveryStartedResourceInNameOrder) {
    MakeReady("zeta", 1, "");
    MakeReady("alpha", 1, "");
    // Drops the start lines, so that only the stops are compared.
    host_.lines.clear();
    watcher_.UnloadAll();
    // zeta was started first, but the watcher walks a std::map, which is sorted by name.
    EXPECT_THAT(Lines(), ElementsAre("alpha: stopped", "zeta: stopped"));
    // Forgotten: the same versions start again at their next event.
    Announce("zeta");
    EXPECT_TRUE(scripts_.IsLoaded("zeta"));
}

}  // namespace
}  // namespace Vantorel::Scripting
