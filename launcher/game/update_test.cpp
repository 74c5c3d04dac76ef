/*
 * Tests the update from check to start against a real HTTP server on loopback. ReleaseServer
 * serves the configuration, manifest, setup and release that a test sets; UpdateTest adds a
 * sandbox for the files and a recording shell for events and exit calls. A test sets the server's
 * answers first, then calls update_check or update_install and looks at the returned JSON, the
 * temp folder, the log and the recorded events. UpdateTest keeps the setup from starting, while
 * UpdateStartTest lets it start. The order of calls matters: manifest_for hashes the setup set at
 * that moment.
 */
#include "launcher/game/update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "launcher/app/ascii.h"
#include "launcher/app/config.h"
#include "launcher/app/recording_shell.h"
#include "launcher/game/content.h"
#include "launcher/game/update_download.h"
#include "launcher/game/update_sources.h"
#include "launcher/testing/loopback_http.h"
#include "launcher/testing/sandbox.h"
#include "platform/win/clock.h"
#include "platform/win/file_faults.h"
#include "platform/win/paths.h"

namespace update {
namespace {

namespace fs = std::filesystem;
using testing_support::LoopbackHttp;
using testing_support::Sandbox;

// The service's release endpoints on loopback: the configuration overlay that points the
// launcher at them, the manifest, the setup (with and without a length), a GitHub release and
// its digest file.
class ReleaseServer {
    // Runs `f` under the mutex, because the handlers run on the server's threads while the test
    // changes the answers. The plain `auto` return type returns by value, so what a handler gets
    // is a copy that later changes cannot touch.
    template <class F>
    auto locked(F f) {
        std::lock_guard lock(mutex_);
        return f();
    }

public:
    ReleaseServer()
        : http_([this](httplib::Server& server, const LoopbackHttp&) {
              server.Get("/remote.json", [this](const httplib::Request&, httplib::Response& res) {
                  res.set_content(locked([&] { return remote_.dump(); }), "application/json");
              });
              server.Get("/latest.json", [this](const httplib::Request&, httplib::Response& res) {
                  res.status = locked([&] { return manifest_status_; });
                  res.set_content(locked([&] { return manifest_.dump(); }), "application/json");
              });
              server.Get("/setup.exe", [this](const httplib::Request&, httplib::Response& res) {
                  ++setup_requests;
                  res.set_content(locked([&] { return setup_; }), "application/octet-stream");
              });
              server.Get("/unsized-setup.exe", [this](const httplib::Request&, httplib::Response& res) {
                  ++setup_requests;
                  // Copied into the provider below, which httplib calls after this handler has
                  // returned, when its locals are gone.
                  std::string body = locked([&] { return setup_; });
                  res.set_chunked_content_provider("application/octet-stream",
                                                   [body](std::size_t, httplib::DataSink& sink) {
                                                       sink.write(body.data(), body.size());
                                                       sink.done();
                                                       return true;
                                                   });
              });
              server.Get("/endless-setup.exe", [this](const httplib::Request&, httplib::Response& res) {
                  ++setup_requests;
                  std::string block(1 << 16, 'e');
                  // A provider of this kind sends no Content-Length, so the client cannot work out
                  // a fraction.
                  res.set_chunked_content_provider("application/octet-stream",
                                                   [block](std::size_t, httplib::DataSink& sink) {
                                                       // Without a call to done() the body has no end; it
                                                       // stops when the write fails because the client has
                                                       // gone.
                                                       return sink.write(block.data(), block.size());
                                                   });
              });
              server.Get("/repos/owner/name/releases/latest", [this](const httplib::Request&, httplib::Response& res) {
                  res.set_content(locked([&] { return release_.dump(); }), "application/json");
              });
              server.Get("/setup.exe.sha256", [this](const httplib::Request&, httplib::Response& res) {
                  res.status = locked([&] { return digest_status_; });
                  res.set_content(locked([&] { return digest_body_; }), "text/plain");
              });
          }) {
        // Set before use_update_block, whose fetch has to find this address.
        setenv("VANTOREL_REMOTE_CONFIG_URL", http_.url("/remote.json").c_str(), 1);
        use_update_block({{"mode", "manifest"}, {"manifestUrl", url("/latest.json")}, {"githubRepo", ""}});
    }
    ~ReleaseServer() { unsetenv("VANTOREL_REMOTE_CONFIG_URL"); }

    std::string url(const std::string& path) const { return http_.url(path); }

    void use_update_block(const util::Json& block) {
        // The lock is released before the fetch: the /remote.json handler takes the same mutex on
        // another thread and would wait for it.
        locked([&] { remote_ = util::Json{{"update", block}}; });
        config::fetch_remote_config();
    }
    void set_manifest(const util::Json& manifest, int status = 200) {
        // Status and manifest change under one lock, so that no request falls between the two
        // assignments.
        locked([&] {
            manifest_ = manifest;
            manifest_status_ = status;
        });
    }
    void set_setup(const std::string& bytes) {
        locked([&] { setup_ = bytes; });
    }
    void set_release(const util::Json& release) {
        locked([&] { release_ = release; });
    }
    void set_digest_file(const std::string& body, int status = 200) {
        locked([&] {
            digest_body_ = body;
            digest_status_ = status;
        });
    }

    // A manifest for version `version` of the current setup with its digest.
    util::Json manifest_for(const std::string& version, const std::string& path = "/setup.exe") {
        // The digest is that of the current setup_, whatever `path` says, so set_setup has to come
        // before this call. For a path that serves other bytes the digest does not match them.
        return util::Json{{"version", version},
                          {"url", url(path)},
                          {"sha256", projection::sha256_hex(locked([&] { return setup_; }))},
                          {"notes", "Fixes"}};
    }

    // Atomic because the handlers count on the server's threads while a test reads or resets it.
    std::atomic<int> setup_requests{0};

private:
    std::mutex mutex_;
    util::Json remote_;
    util::Json manifest_ = util::Json::object();
    int manifest_status_ = 200;
    std::string setup_ = "setup program bytes";
    util::Json release_ = util::Json::object();
    std::string digest_body_;
    int digest_status_ = 200;
    // Declared last so that it is built after the answers and the mutex its handlers use, and is
    // destroyed before them.
    LoopbackHttp http_;
};

// The fixture's members depend on their order: the sandbox is there before the server's
// constructor fetches the configuration, and shell_ exists before installed_ takes it. They are
// destroyed in reverse.
class UpdateTest : public testing::Test {
protected:
    UpdateTest() {
        // With this set, a successful install ends with the setup written and not started, so a
        // test can serve plain text as the setup.
        setenv("VANTOREL_NO_SPAWN", "1", 1);
        fs::create_directories(sandbox_.at("appdata/Vantorel Vovezazid ER"));  // where the launcher logs
    }
    ~UpdateTest() override { unsetenv("VANTOREL_NO_SPAWN"); }

    // Returns the fractions emitted since the fixture was built, over all installs of the test. A
    // null payload would make get<double>() throw, so a fraction that is not finite fails the
    // test.
    std::vector<double> progress() const {
        std::vector<double> fractions;
        for (const util::Json& payload : shell_.payloads("update-progress")) fractions.push_back(payload.get<double>());
        return fractions;
    }
    fs::path temp(const std::string& name) const { return sandbox_.at("tmp/" + name); }

    Sandbox sandbox_;
    ReleaseServer server_;
    app::RecordingShell shell_;
    app::ShellInstallation installed_{shell_};
};

TEST_F(UpdateTest, CheckFindsANewerVersionAndRemembersItsManifest) {
    util::Json manifest = server_.manifest_for("v1.0.75");
    server_.set_manifest(manifest);
    util::Json info = update_check();
    EXPECT_EQ(info.dump(), R"({"available":true,"version":"1.0.75","notes":"Fixes"})");
    // The kept manifest is the served one unchanged: its version still has the "v" that the answer
    // above lacks.
    EXPECT_EQ(last_manifest(), manifest);
}

TEST_F(UpdateTest, OnlyOneLeadingVIsDropped) {
    // Dropping one "v" leaves "v1.0.75", which does not count as a newer version.
    server_.set_manifest(server_.manifest_for("vv1.0.75"));
    EXPECT_EQ(update_check().dump(), R"({"available":false})");
    server_.set_manifest(server_.manifest_for("v1.0.75"));
    EXPECT_EQ(update_check()["version"], "1.0.75");
}

TEST_F(UpdateTest, CheckThatFindsNoneForgetsAnOlderFind) {
    server_.set_manifest(server_.manifest_for("1.0.75"));
    ASSERT_TRUE(update_check()["available"]);

    // 1.0.74 is not newer than the running launcher, so this check succeeds and finds nothing,
    // unlike a failed check, which would keep the find.
    server_.set_manifest(server_.manifest_for("1.0.74"));  // the release was withdrawn
    EXPECT_EQ(update_check().dump(), R"({"available":false})");
    EXPECT_EQ(last_manifest(), std::nullopt);
    EXPECT_EQ(update_install().dump(), R"({"ok":false})");
    // No setup request means that the install stopped before any download and did not use the
    // 1.0.75 manifest found earlier.
    EXPECT_EQ(server_.setup_requests, 0);
}

TEST_F(UpdateTest, FailedCheckReportsTheErrorAndKeepsTheFind) {
    util::Json manifest = server_.manifest_for("1.0.75");
    server_.set_manifest(manifest);
    ASSERT_TRUE(update_check()["available"]);
    // The status decides here: the body is still valid JSON, yet the check reports an error
    // instead of "no update".
    server_.set_manifest(util::Json::object(), 404);
    EXPECT_EQ(update_check().dump(), R"({"available":false,"error":"HTTP 404"})");
    EXPECT_EQ(last_manifest(), manifest);
}

TEST_F(UpdateTest, ManifestWithoutAddressIsNoUpdate) {
    util::Json manifest = server_.manifest_for("9.9.9");
    // Version 9.9.9 is surely newer, so the missing address alone makes the answer negative.
    manifest.erase("url");
    server_.set_manifest(manifest);
    EXPECT_EQ(update_check().dump(), R"({"available":false})");
    // With no manifest address find_manifest succeeds without a manifest, hence no "error" in the
    // answer.
    server_.use_update_block({{"mode", "manifest"}, {"manifestUrl", ""}});
    EXPECT_EQ(update_check().dump(), R"({"available":false})");
}

TEST_F(UpdateTest, GithubModeWithoutRepositoryFallsBackToTheManifest) {
    server_.set_manifest(server_.manifest_for("1.0.80"));
    // The empty repository makes find_manifest skip the GitHub branch although the mode asks for
    // it.
    server_.use_update_block({{"mode", "github"}, {"githubRepo", ""}, {"manifestUrl", server_.url("/latest.json")}});
    EXPECT_EQ(update_check()["version"], "1.0.80");
}

TEST_F(UpdateTest, GithubReleaseBecomesAManifest) {
    // Builds one entry of a release's "assets"; a null size leaves the key out, as in a release
    // that announces none.
    auto asset = [&](const char* name, const char* path, util::Json size = nullptr) {
        util::Json made{{"name", name}, {"browser_download_url", server_.url(path)}};
        if (!size.is_null()) made["size"] = size;
        return made;
    };
    struct Case {
        const char* name;
        util::Json assets;
        std::string digest_body;
        int digest_status;
        util::Json url;
        std::string sha256;
        util::Json size;  // null: none announced
    };
    const std::string digest(64, 'a');
    // In the first case "launcher.exe" comes first in the list, but "Setup.EXE" wins by its name
    // and brings its own size, 123456 and not 7. The digest file's body also holds a file name,
    // which must be cut off. In the last case the body "x" arrives with status 404 and must not be
    // taken as the digest.
    const Case cases[] = {
        {"setup wins over another program",
         {asset("launcher.exe", "/launcher.exe", 7), asset("Setup.EXE", "/setup.exe", 123456),
          asset("setup.exe.sha256", "/setup.exe.sha256", 90)},
         digest + "  VantorelVovezazidER-Setup.exe\n", 200, server_.url("/setup.exe"), digest, 123456},
        {"the only program is taken", {asset("launcher.exe", "/launcher.exe")}, "", 200,
         server_.url("/launcher.exe"), "", nullptr},
        {"no program", {asset("notes.txt", "/notes.txt", 5)}, "", 200, nullptr, "", nullptr},
        {"digest file fails", {asset("Setup.exe", "/setup.exe"), asset("x.SHA256", "/setup.exe.sha256")}, "x", 404,
         server_.url("/setup.exe"), "", nullptr},
    };
    for (const Case& c : cases) {
        server_.set_release({{"tag_name", "v1.0.75"}, {"body", ""}, {"assets", c.assets}});
        server_.set_digest_file(c.digest_body, c.digest_status);
        util::Result<util::Json> manifest = github_manifest(server_.url(""), "owner/name");
        ASSERT_TRUE(manifest) << c.name << ": " << manifest.error();
        EXPECT_EQ(manifest.value()["version"], "v1.0.75") << c.name;
        EXPECT_EQ(manifest.value()["url"], c.url) << c.name;
        EXPECT_EQ(manifest.value()["notes"], "") << c.name;
        EXPECT_EQ(manifest.value()["sha256"], c.sha256) << c.name;
        // value() gives null for a missing "size", which is how a case says that none is
        // announced.
        EXPECT_EQ(manifest.value().value("size", util::Json()), c.size) << c.name;
    }
    // The server has no handler for this repository, so the request ends with 404 and the result
    // holds an error.
    EXPECT_FALSE(github_manifest(server_.url(""), "owner/missing"));
}

// There is no update_check first: update_install finds the served manifest by itself. The test
// covers a whole successful install, including the removal of setups left by earlier ones.
TEST_F(UpdateTest, InstallDownloadsChecksAndWritesTheSetup) {
    const std::string setup(300000, 's');
    server_.set_setup(setup);
    util::Json manifest = server_.manifest_for("v1.0.75");
    manifest["sha256"] = util::ascii_uppercase(manifest["sha256"].get<std::string>());  // any letter case
    server_.set_manifest(manifest);
    // The old names differ in letter case and version, and one is an unfinished ".exe.tmp"; all
    // three must go. The two "notes" files share the prefix but end in neither ".exe" nor
    // ".exe.tmp", so they must stay.
    Sandbox::write(temp("vantorelvovezazider-setup-1.0.70.exe"), "stale");
    Sandbox::write(temp("VantorelVovezazidER-Setup-1.0.71.EXE"), "stale");
    Sandbox::write(temp("VantorelVovezazidER-Setup-1.0.72.exe.tmp"), "half a stale download");
    Sandbox::write(temp("VantorelVovezazidER-Setup-notes.txt"), "kept");
    Sandbox::write(temp("VantorelVovezazidER-Setup-notes.tmp"), "kept");

    EXPECT_EQ(update_install().dump(), R"({"ok":true})");
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both 300000-byte strings on a
    // mismatch.
    EXPECT_TRUE(Sandbox::read(temp("VantorelVovezazidER-Setup-v1.0.75.exe")) == setup);
    EXPECT_FALSE(fs::exists(temp("vantorelvovezazider-setup-1.0.70.exe")));
    EXPECT_FALSE(fs::exists(temp("VantorelVovezazidER-Setup-1.0.71.EXE")));
    EXPECT_FALSE(fs::exists(temp("VantorelVovezazidER-Setup-1.0.72.exe.tmp")));
    EXPECT_FALSE(fs::exists(temp("VantorelVovezazidER-Setup-v1.0.75.exe.tmp")));
    EXPECT_TRUE(fs::exists(temp("VantorelVovezazidER-Setup-notes.txt")));
    EXPECT_TRUE(fs::exists(temp("VantorelVovezazidER-Setup-notes.tmp")));

    std::vector<double> fractions = progress();
    // An assertion that ends the test, since front() and back() need a non-empty vector; three
    // entries also mean at least one report between start and end.
    ASSERT_GE(fractions.size(), 3u);
    EXPECT_EQ(fractions.front(), 0.01);
    EXPECT_EQ(fractions.back(), 1.0);
    // The bound i + 1 < size() leaves out the last entry, the 1.0 that clamp_progress could not
    // have produced.
    for (std::size_t i = 1; i + 1 < fractions.size(); ++i) {
        EXPECT_GE(fractions[i], 0.01);
        EXPECT_LE(fractions[i], 0.99);
    }
    EXPECT_NE(Sandbox::read(sandbox_.at("appdata/Vantorel Vovezazid ER/launcher.log"))
                  .find("start skipped by VANTOREL_NO_SPAWN"),
              std::string::npos);
}

TEST_F(UpdateTest, DownloadWithoutALengthReportsOnlyStartAndEnd) {
    server_.set_manifest(server_.manifest_for("1.0.75", "/unsized-setup.exe"));
    EXPECT_EQ(update_install().dump(), R"({"ok":true})");
    // With no length there is no fraction to report in between, so just the first 0.01 and the
    // final 1.0 are emitted.
    EXPECT_EQ(progress(), (std::vector<double>{0.01, 1.0}));
}

TEST_F(UpdateTest, UncheckedSetupIsNeitherWrittenNorStarted) {
    struct Case {
        const char* name;
        util::Json sha256;
        int downloads;
    };
    // A wrong digest shows only after the bytes have arrived, hence one download; a null or empty
    // one is refused before any request for the setup.
    const Case cases[] = {
        {"wrong digest", std::string(64, '0'), 1},
        {"no digest", nullptr, 0},
        {"empty digest", "", 0},
    };
    for (const Case& c : cases) {
        util::Json manifest = server_.manifest_for("1.0.75");
        manifest["sha256"] = c.sha256;
        server_.set_manifest(manifest);
        // The counter runs on across the cases, so it starts again at 0 for each.
        server_.setup_requests = 0;
        EXPECT_EQ(update_install().dump(), R"({"ok":false,"reason":"checksum"})") << c.name;
        EXPECT_EQ(server_.setup_requests, c.downloads) << c.name;
        EXPECT_FALSE(fs::exists(temp("VantorelVovezazidER-Setup-1.0.75.exe"))) << c.name;
        std::vector<double> fractions = progress();
        // The recorded events also pile up over the cases, so this looks at all installs so far:
        // none may have reported completion.
        EXPECT_EQ(std::count(fractions.begin(), fractions.end(), 1.0), 0) << c.name;
    }
}

TEST(UpdateDownload, TheReleasesSizeBoundsTheDownloadUpTo512MiB) {
    struct Case {
        const char* manifest;
        std::uint64_t max_bytes;
    };
    // 536870912 is 512 << 20, exactly the limit, and stays; 1073741824 is twice that and is cut
    // down to it. The last four are not positive unsigned numbers (0, a negative, a fraction, a
    // text), so they count as no size at all.
    const Case cases[] = {
        {R"({})", kSetupSizeLimit},
        {R"({"size":1000})", 1000},
        {R"({"size":536870912})", kSetupSizeLimit},
        {R"({"size":1073741824})", kSetupSizeLimit},
        {R"({"size":0})", kSetupSizeLimit},
        {R"({"size":-5})", kSetupSizeLimit},
        {R"({"size":12.5})", kSetupSizeLimit},
        {R"({"size":"1000"})", kSetupSizeLimit},
    };
    for (const Case& c : cases) {
        SetupDownloadLimits limits = setup_download_limits(util::Json::parse(c.manifest));
        EXPECT_EQ(limits.max_bytes, c.max_bytes) << c.manifest;
        EXPECT_EQ(limits.stall_ms, 30000) << c.manifest;
        EXPECT_EQ(limits.deadline_ms, 600000) << c.manifest;
    }
}

TEST(UpdateDownload, OnlyTestModeShortensTheWaitForData) {
    setenv("VANTOREL_UPDATE_STALL_MS", "250", 1);
    {
        // Test mode lasts as long as this sandbox. The variable is still set after the inner
        // block, so the second check shows that the variable alone changes nothing.
        Sandbox test_mode;
        EXPECT_EQ(setup_download_limits(util::Json::object()).stall_ms, 250);
    }
    EXPECT_EQ(setup_download_limits(util::Json::object()).stall_ms, 30000);
    unsetenv("VANTOREL_UPDATE_STALL_MS");
}

TEST_F(UpdateTest, ABodyBeyondTheAnnouncedSizeEndsTheDownloadWithNothingWritten) {
    util::Json manifest = server_.manifest_for("1.0.75", "/endless-setup.exe");
    // The served body never ends, so this limit is what stops it: two of the server's blocks make
    // 131072 bytes, already more than 100000. The manifest's digest is not empty, so the install
    // gets as far as downloading.
    manifest["size"] = 100000;
    server_.set_manifest(manifest);
    EXPECT_EQ(update_install().dump(), R"({"ok":false,"reason":"download"})");
    EXPECT_NE(Sandbox::read(sandbox_.at("appdata/Vantorel Vovezazid ER/launcher.log"))
                  .find("update download failed the answer's body is larger than 100000 bytes"),
              std::string::npos);
    // Searches for "Setup" anywhere in the name, so a leftover ".exe.tmp" fails the test as well
    // as a finished file.
    for (const fs::directory_entry& left : fs::directory_iterator(sandbox_.at("tmp"))) {
        EXPECT_EQ(left.path().filename().string().find("Setup"), std::string::npos) << left.path();
    }
}

TEST_F(UpdateTest, FailedDownloadIsLogged) {
    util::Json manifest = server_.manifest_for("1.0.75");
    // No handler serves this path, so the server answers 404; its error text must reach the log,
    // because the returned JSON holds just the reason.
    manifest["url"] = server_.url("/missing.exe");
    server_.set_manifest(manifest);
    EXPECT_EQ(update_install().dump(), R"({"ok":false,"reason":"download"})");
    EXPECT_NE(Sandbox::read(sandbox_.at("appdata/Vantorel Vovezazid ER/launcher.log"))
                  .find("update download failed HTTP 404"),
              std::string::npos);
}

// Lets the setup really start. The base constructor sets VANTOREL_NO_SPAWN and this one, running
// after it, removes it again. The destructor gives the clock back for tests that did not drive it
// too.
class UpdateStartTest : public UpdateTest {
protected:
    UpdateStartTest() { unsetenv("VANTOREL_NO_SPAWN"); }
    ~UpdateStartTest() override { Win::ReleaseSteadyClock(); }

    // The bytes of a real executable, so that the written setup can be started.
    std::string test_child() const { return Sandbox::read(fs::path(VANTOREL_BIN_DIR) / "win_test_child"); }
};

TEST_F(UpdateStartTest, StartedSetupEndsTheLauncherHalfASecondLater) {
    server_.set_setup(test_child());
    server_.set_manifest(server_.manifest_for("1.0.75"));
    // Taken over before the install, so that the quitting thread's wait falls on the driven clock
    // and not on real time.
    Win::DriveSteadyClock();
    EXPECT_EQ(update_install().dump(), R"({"ok":true})");
    while (Win::ClockSleeperCount() == 0) std::this_thread::yield();
    // 500'000'000 ns is the half second. The loop above first waits for a sleeper: an advance made
    // before the thread sleeps would not count towards its wait, and the exit would never come.
    Win::AdvanceSteadyClock(500'000'000);
    while (shell_.calls().empty() || shell_.calls().back().kind != app::ShellCall::Kind::Exit) std::this_thread::yield();
    EXPECT_EQ(shell_.calls().back().code, 0);
}

TEST_F(UpdateStartTest, SetupChangedAfterItsCheckIsNotStarted) {
    server_.set_setup(test_child());
    server_.set_manifest(server_.manifest_for("1.0.75"));
    // Someone swaps the file's content while it is renamed into place.
    Win::SetFileChangeHook([](Win::FileChange change, std::string_view path) {
        // The hook acts on the rename of the ".exe.tmp" file, when the downloaded bytes have
        // already matched their digest. Only the second check, which reads the written setup back,
        // can notice the new content.
        if (change == Win::FileChange::MoveFile && path.ends_with(".exe.tmp")) {
            std::optional<fs::path> host = Win::ToHostPath(path);
            Sandbox::write(*host, "tampered");
        }
        // Reports no error, so the rename itself goes ahead and the install fails on the content.
        return Win::ERROR_SUCCESS;
    });
    util::Json result = update_install();
    // The hook is global and would act on later tests' files too, so it is removed before any
    // expectation.
    Win::SetFileChangeHook(nullptr);
    EXPECT_EQ(result.dump(), R"({"ok":false,"reason":"checksum"})");
    // The install may have recorded no call at all, and back() on an empty list is undefined, so
    // emptiness is tested first.
    EXPECT_TRUE(shell_.calls().empty() || shell_.calls().back().kind != app::ShellCall::Kind::Exit);
}

TEST_F(UpdateStartTest, SetupThatDoesNotStartIsLogged) {
    // The digest is computed from these same bytes, so the checks pass and the failure comes from
    // the start itself, with "spawn" as its reason.
    server_.set_setup("not a program");
    server_.set_manifest(server_.manifest_for("1.0.75"));
    EXPECT_EQ(update_install().dump(), R"({"ok":false,"reason":"spawn"})");
    EXPECT_NE(Sandbox::read(sandbox_.at("appdata/Vantorel Vovezazid ER/launcher.log")).find("update start failed "),
              std::string::npos);
}

}  // namespace
}  // namespace update
