/*
 * These tests check how the browser runtime is fetched, verified and unpacked into a game folder's
 * stash. A loopback server offers the real archive and three broken variants, and an environment
 * variable selects which one ensure_cef downloads. The results are judged by the files on disk,
 * the number of downloads, the launcher's log and the recorded status texts. The last test goes
 * further: it records the file changes of an install and then kills a forked process at the chosen
 * ones, to show that a stash cut short is never taken for ready.
 */
#include "launcher/game/browser_runtime.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>

#include "launcher/app/recording_shell.h"
#include "launcher/game/cef_stash.h"
#include "launcher/game/content.h"
#include "launcher/testing/play_fixture.h"
#include "platform/win/file_faults.h"

namespace {

using testing_support::FolderSnapshot;
using testing_support::PlayFixture;
using testing_support::Sandbox;

// A ZIP archive of the entries in order; a name ending in "/" is a folder entry.
std::string zip_of(const PlayFixture& play, const std::vector<std::pair<std::string, std::string>>& entries) {
    const std::filesystem::path file = play.host("made.zip");
    // The same file name is used for each archive, so one left by an earlier call is removed
    // first.
    std::filesystem::remove(file);
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    std::vector<std::string> kept;  // libzip reads the data at close
    // Without this, growing the vector would move the strings. A short string keeps its bytes
    // inside itself, so the pointers already given to libzip would dangle.
    kept.reserve(entries.size());
    for (const auto& [name, bytes] : entries) {
        if (name.ends_with('/')) {
            zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        kept.push_back(bytes);
        // The final 0 leaves the bytes in the hands of `kept`; libzip must not free them.
        zip_source_t* source = zip_source_buffer(archive, kept.back().data(), kept.back().size(), 0);
        zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    }
    // The archive is written only here, so `kept` must still be alive and the file cannot be read
    // earlier.
    zip_close(archive);
    return Sandbox::read(file);
}

class BrowserRuntimeTest : public testing::Test {
protected:
    PlayFixture play;
    app::RecordingShell shell;
    app::ShellInstallation installed{shell};
    const std::string runtime = Sandbox::read(VANTOREL_CEF_ZIP);
    // Atomic because the server's thread counts while the test's thread reads.
    std::atomic<int> downloads{0};
    // Declared after the runtime and the counter its handlers use, so the server is destroyed
    // before them.
    testing_support::LoopbackHttp http{[this](httplib::Server& server, const testing_support::LoopbackHttp&) {
        server.Get("/cef-156.zip", [this](const httplib::Request&, httplib::Response& res) {
            ++downloads;
            res.set_content(runtime, "application/zip");
        });
        server.Get("/other.zip", [this](const httplib::Request&, httplib::Response& res) {
            ++downloads;
            // One extra byte is enough to change the digest, while the download itself succeeds.
            res.set_content(runtime + "x", "application/zip");
        });
        server.Get("/error.zip", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        server.Get("/cut.zip", [this](const httplib::Request&, httplib::Response& res) {
            // The full length is announced but only half of it is sent, so the client sees a
            // transfer that breaks off.
            res.set_content_provider(runtime.size(), "application/zip",
                                     [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         if (offset > 0) return false;  // the connection drops halfway
                                         sink.write(runtime.data(), runtime.size() / 2);
                                         return true;
                                     });
        });
    }};

    void SetUp() override { serve("/cef-156.zip"); }
    void TearDown() override {
        // Both the variable and the hook are process-wide and would carry over into the next test.
        // A hook may also refer to local variables of the test that set it.
        unsetenv("VANTOREL_CEF_URL");
        Win::SetFileChangeHook(nullptr);
    }

    void serve(const std::string& path) const { setenv("VANTOREL_CEF_URL", http.url(path).c_str(), 1); }
    std::string game() const { return play.game_windows(); }
    // Without an argument this is the stash folder itself.
    std::filesystem::path stash(const std::string& relative = "") const {
        return play.folder.game_host("_vantorel_cache/cef/" + relative);
    }
    std::vector<util::Json> statuses() const { return shell.payloads("launch-status"); }
};

TEST_F(BrowserRuntimeTest, TheBuildsArchiveIsAPlaceholderRuntimeWithItsDigest) {
    // The download tests rest on this: if the served archive did not match the built-in digest,
    // each install would end in a checksum mismatch.
    EXPECT_EQ(projection::sha256_hex(runtime), game::cef_expected_sha256());
    EXPECT_EQ(game::cef_expected_sha256().size(), 64u);
    ASSERT_TRUE(game::install_cef_archive(runtime, play.windows("unpacked")));
    EXPECT_TRUE(std::filesystem::is_regular_file(play.host("unpacked/libcef.dll")));
    EXPECT_TRUE(std::filesystem::is_directory(play.host("unpacked/locales")));
    // Counts the entries of the folder, which must hold exactly one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(play.host("unpacked/locales")), {}), 1);
}

TEST_F(BrowserRuntimeTest, AReadyStashIsKeptWithoutADownload) {
    struct Case {
        const char* marker;
        bool library;
        bool ready;
    };
    // White space around the version is ignored, but "1560" shows that a mere prefix is not
    // enough. The "156" without a library shows that the marker alone is not enough either.
    const Case cases[] = {
        {"156", true, true},       {"156\n", true, true},  {" 156\r\n", true, true},
        {"155", true, false},      {"", true, false},      {"156", false, false},
        {"1560", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("marker \"") + c.marker + "\"");
        // Each case starts from an empty stash, since the round before may have installed a full
        // runtime.
        std::filesystem::remove_all(stash());
        Sandbox::write(stash("vantorel-cef.txt"), c.marker);
        if (c.library) Sandbox::write(stash("libcef.dll"), "an older runtime");
        EXPECT_EQ(game::cef_stash_ready(game()), c.ready);
        // Reset in each round, so that the count below belongs to this case alone.
        downloads = 0;
        EXPECT_TRUE(game::ensure_cef(game()));
        EXPECT_EQ(downloads, c.ready ? 0 : 1);
        // Ready in all cases afterwards, whether the stash was kept or filled anew.
        EXPECT_TRUE(game::cef_stash_ready(game()));
    }
}

TEST_F(BrowserRuntimeTest, ARuntimeLeftInThePluginFolderGoesBackToTheStash) {
    // Library and marker lie where a session uses them, as after a crash that kept them from being
    // moved back.
    play.folder.put_game("red4ext/plugins/VantorelMP/cef/libcef.dll", "runtime of a crashed session");
    play.folder.put_game("red4ext/plugins/VantorelMP/cef/vantorel-cef.txt", "156");
    EXPECT_TRUE(game::ensure_cef(game()));
    EXPECT_EQ(downloads, 0);
    EXPECT_EQ(Sandbox::read(stash("libcef.dll")), "runtime of a crashed session");
    // The folder must be gone: the runtime is moved, not copied.
    EXPECT_FALSE(std::filesystem::exists(play.folder.game_host("red4ext/plugins/VantorelMP/cef")));
}

TEST_F(BrowserRuntimeTest, DownloadsChecksAndUnpacksWithProgress) {
    Sandbox::write(stash("vantorel-cef.txt"), "156");  // ready marker, library missing
    // The install writes over files of the same name but does not clear the stash, so a foreign
    // file must survive.
    Sandbox::write(stash("kept.txt"), "a file of the player's");
    EXPECT_TRUE(game::ensure_cef(game()));
    EXPECT_EQ(downloads, 1);
    EXPECT_TRUE(std::filesystem::exists(stash("libcef.dll")));
    EXPECT_TRUE(std::filesystem::exists(stash("locales")));
    EXPECT_EQ(Sandbox::read(stash("vantorel-cef.txt")), "156");
    EXPECT_EQ(Sandbox::read(stash("kept.txt")), "a file of the player's") << "other files stay";
    std::vector<util::Json> shown = statuses();
    // How many progress texts come in between depends on how the download arrives, so only the
    // first and the last are fixed.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.front(), "Загрузка интерфейса 0%");
    EXPECT_EQ(shown.back(), "Установка интерфейса");
    EXPECT_NE(play.launcher_log().find("cef installed"), std::string::npos);
}

TEST_F(BrowserRuntimeTest, BrokenDownloadsLeaveTheStashAsItWas) {
    struct Case {
        const char* path;
        const char* logged;
    };
    // Each path fails at another point: a complete download with the wrong digest, an HTTP error
    // status, and a connection that drops.
    const Case cases[] = {
        {"/other.zip", "cef checksum mismatch"},
        {"/error.zip", "cef install failed HTTP 500"},
        {"/cut.zip", "cef install failed aborted"},
    };
    // An older version is not ready, so ensure_cef goes on to download, yet it gives a failed
    // attempt something to damage.
    Sandbox::write(stash("vantorel-cef.txt"), "155");
    Sandbox::write(stash("libcef.dll"), "an older runtime");
    const FolderSnapshot before = testing_support::snapshot_of(stash());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        serve(c.path);
        EXPECT_FALSE(game::ensure_cef(game()));
        EXPECT_NE(play.launcher_log().find(c.logged), std::string::npos) << play.launcher_log();
        // Removing the marker is an install's first change to an existing stash, so a marker that
        // still reads "155" shows that none was begun.
        EXPECT_EQ(testing_support::snapshot_of(stash()), before);
    }
}

TEST_F(BrowserRuntimeTest, TheTestAddressActsOnlyInTestMode) {
    EXPECT_EQ(game::cef_download_url(), http.url("/cef-156.zip"));
    // Copied into a string because unsetenv may invalidate the pointer that getenv returned.
    const std::string root = getenv("VANTOREL_TEST_ROOT");
    unsetenv("VANTOREL_TEST_ROOT");
    const std::string built_in = game::cef_download_url();
    // Put back before the check, so that what follows runs in test mode again.
    setenv("VANTOREL_TEST_ROOT", root.c_str(), 1);
    EXPECT_TRUE(built_in.ends_with("/downloads/cyber/cef-156.zip")) << built_in;
}

TEST_F(BrowserRuntimeTest, EntriesThatWouldLeaveTheStashArePassedOver) {
    // The first four names would leave the stash: by a parent step, a leading slash, a drive
    // letter, and a climb hidden behind a folder, as "sub/../../up.txt" comes down to "../up.txt".
    // The name with a backslash is valid and has to end up inside "locales".
    const std::string archive = zip_of(play, {{"../escaped.txt", "out"},
                                              {"/absolute.txt", "out"},
                                              {"C:/drive.txt", "out"},
                                              {"sub/../../up.txt", "out"},
                                              {"swiftshader/", ""},
                                              {"locales\\ru.pak", "ru"},
                                              {"libcef.dll", "library"}});
    // The stash lies one level down in "box", so a file that escaped by one step would show in the
    // snapshot of "box".
    ASSERT_TRUE(game::install_cef_archive(archive, play.windows("box/stash")));
    EXPECT_EQ(testing_support::snapshot_of(play.host("box")),
              (FolderSnapshot{{"stash/", ""},
                              {"stash/libcef.dll", "library"},
                              {"stash/locales/", ""},
                              {"stash/locales/ru.pak", "ru"},
                              {"stash/swiftshader/", ""},
                              {"stash/vantorel-cef.txt", "156"}}));
    EXPECT_FALSE(std::filesystem::exists(play.host("escaped.txt")));
    EXPECT_FALSE(std::filesystem::exists(play.host("up.txt")));
    // The marker goes before the archive is opened, so even bytes that are no archive cost a ready
    // stash its marker.
    EXPECT_FALSE(game::install_cef_archive("no archive at all", play.windows("box/stash")));
    EXPECT_FALSE(std::filesystem::exists(play.host("box/stash/vantorel-cef.txt"))) << "a failed unpack has no marker";
}

// The launcher dies at every change of the unpack in turn: no stash it leaves counts as ready,
// and the next launch downloads again.
TEST_F(BrowserRuntimeTest, AKilledUnpackNeverLeavesAReadyStash) {
    Sandbox::write(stash("vantorel-cef.txt"), "156");  // ready marker, library missing
    // The hook receives Windows paths, so the prefix is written with backslashes.
    const std::string stash_text = game() + "\\_vantorel_cache\\cef";
    std::vector<std::pair<Win::FileChange, std::string>> changes;
    // The first run only records: returning success lets each change go ahead. Paths outside the
    // stash, such as the log, are not counted.
    Win::SetFileChangeHook([&](Win::FileChange change, std::string_view path) {
        if (path.starts_with(stash_text)) changes.emplace_back(change, path);
        return Win::ERROR_SUCCESS;
    });
    ASSERT_TRUE(game::ensure_cef(game()));
    // Taken off before the list is used, since the hook would go on adding to it.
    Win::SetFileChangeHook(nullptr);
    ASSERT_GT(changes.size(), 4u);
    // A kill after every change but the blocks inside one file's run of writes, which all leave
    // the same kind of partial file: the runtime's library alone is hundreds of blocks.
    std::vector<int> kill_points;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // True when change j is a write to the same file as change i; an index past the end gives
        // false.
        const auto same_write = [&](std::size_t j) {
            return j < changes.size() && changes[j].first == Win::FileChange::WriteFile &&
                   changes[j].second == changes[i].second;
        };
        // A write is skipped only if its neighbours on both sides write to the same file. With
        // writes to one file at indexes 3 to 7, 4, 5 and 6 are dropped, while the first and the
        // last block stay.
        const bool inner_block = same_write(i) && i > 0 && same_write(i - 1) && same_write(i + 1);
        // Stored counting from 1, because the child raises its counter before comparing it.
        if (!inner_block) kill_points.push_back(int(i) + 1);
    }
    for (int n : kill_points) {
        SCOPED_TRACE("killed at change " + std::to_string(n));
        // The stash goes back to the state in which the changes were recorded, so that number n
        // means the same change in the child.
        std::filesystem::remove_all(stash());
        Sandbox::write(stash("vantorel-cef.txt"), "156");
        // SIGKILL runs no destructors or handlers, just like a real sudden death, and a child
        // process lets the test survive it. The child downloads from the server that keeps running
        // in the parent.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int seen = 0;
            Win::SetFileChangeHook([&](Win::FileChange, std::string_view path) {
                if (path.starts_with(stash_text) && ++seen == n) raise(SIGKILL);
                return Win::ERROR_SUCCESS;
            });
            game::ensure_cef(game());
            // Reached only if change n never came. It leaves without running the test framework's
            // cleanup in the child, and the parent then fails at the signal check.
            _exit(0);
        }
        int status = 0;
        // The child must be gone before the stash is examined, or its state could still change.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_FALSE(game::cef_stash_ready(game()));
    }
    // The killed children were counted too, as their requests reached the parent's server.
    downloads = 0;
    // This starts from what the last kill left behind and must fetch the archive exactly once
    // more.
    EXPECT_TRUE(game::ensure_cef(game()));
    EXPECT_EQ(downloads, 1);
}

}  // namespace
