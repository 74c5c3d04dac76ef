// launcher_play started as a separate program from its own folder (config.json and the unpacked
// bundle beside it), in test mode, playing a session of the stand-in game against the game
// server; the game folder lies in a second Steam library and holds a player's own mods.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "launcher/game/auth.h"
#include "launcher/game/content.h"
#include "launcher/testing/bundle_archive.h"
#include "launcher/testing/discord_peer.h"
#include "launcher/testing/play_fixture.h"
#include "launcher/testing/rdar_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/game_server_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::FolderSnapshot;
using testing_support::PlayFixture;
using testing_support::Sandbox;
using Vantorel::Testing::GameServerProcess;

constexpr const char* kToken = "play-token-5d21c";
constexpr const char* kKick = "Вы кикнуты: тест";
constexpr int kLoginKind = 0;
// Relative to the sandbox, so the same string serves for host paths and, through windows(), for
// the paths the game's log shows.
const std::string kGame = "lib2/steamapps/common/Cyberpunk 2077";
// The same bytes go into the game's video archive and are looked for in the loading-screen archive
// built from it.
const std::string kVideo = testing_support::placeholder_video(4097);

// Each test gets its own servers, machine and install folder. SetUp prepares them, run starts the
// launcher as a child on that machine, and the checks then read the folders, the logs and what the
// servers received.
class PlayDriverTest : public testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp makes the framework skip the test body, so no launcher starts
        // without a server.
        ASSERT_TRUE(server_.started());
        fs::create_directories(install_);
        fs::copy_file(fs::path(VANTOREL_BIN_DIR) / "launcher_play", install_ / "launcher_play");
        ASSERT_TRUE(testing_support::unpack_bundle_root(VANTOREL_BUNDLE_ZIP, "cyber", install_ / "resources" / "mod" / "cyber"));
        use_server(server_);
        play_.install_steam({"lib1", "lib2"});
        fs::create_directories(play_.host(kGame + "/bin/x64"));
        fs::copy_file(fs::path(VANTOREL_BIN_DIR) / "gamehost", play_.host(kGame + "/bin/x64/Cyberpunk2077.exe"));
        // These player files are part of the snapshots, so a session that loses or alters one of
        // them fails the comparison.
        play_.put(kGame + "/bin/x64/winmm.dll", "the player's own proxy");
        // The list names the plug-in as ignored on purpose: the session must load it all the same,
        // and afterwards only "Foo" may be left in the list.
        play_.put(kGame + "/red4ext/config.ini", "[loader]\nignored = [\"VantorelMP\", \"Foo\"]\n");
        play_.put(kGame + "/red4ext/plugins/Foo/Foo.dll", "foo");
        play_.put(kGame + "/archive/pc/mod/other.archive", "another mod");
        play_.put(kGame + "/archive/pc/content/basegame_5_video.archive", testing_support::video_archive(kVideo));
        play_.put("home/Saved Games/CD Projekt Red/Cyberpunk 2077/ManualSave-1/sav.dat", "the player's save");
        auth::store_login(util::Json{{"token", kToken}, {"steamid", "1"}, {"name", "N"}, {"avatar", ""}});
        // The runtime comes from the loopback server, which records requests, so the tests can
        // count the downloads.
        play_.http.answer("/cef-156.zip", Sandbox::read(VANTOREL_CEF_ZIP));
        setenv("VANTOREL_CEF_URL", play_.http.url("/cef-156.zip").c_str(), 1);
        setenv("VANTOREL_WATCH_MS", "100", 1);
        setenv("GAMEHOST_OPTIONS", "--fps 60 --quit-after 1", 1);
    }
    // setenv changes the whole test process, so values left behind would reach the next test.
    // TearDown also runs after an ASSERT has ended a test early.
    void TearDown() override {
        unsetenv("VANTOREL_CEF_URL");
        unsetenv("VANTOREL_WATCH_MS");
        unsetenv("GAMEHOST_OPTIONS");
    }

    static std::string port_of(const GameServerProcess& server) {
        return server.Address().substr(server.Address().rfind(':') + 1);
    }
    // The project plays on this server; the launcher's update check asks the loopback release
    // manifest.
    void use_server(const GameServerProcess& server) const {
        // The port is written as a JSON number, hence stoi, which throws if the address does not
        // end in one.
        const util::Json project{{"id", "cyber"}, {"server", {{"ip", "127.0.0.1"}, {"port", std::stoi(port_of(server))}}}};
        const util::Json update{{"mode", "manifest"}, {"manifestUrl", play_.http.url("/latest.json")}, {"githubRepo", ""}};
        // Replaces the whole file. Calling this between two runs moves the next launcher process
        // to another server.
        Sandbox::write(install_ / "config.json", util::Json{{"projects", {project}}, {"update", update}}.dump());
    }

    // The driver's standard output and error (where the machine prints its message boxes), run
    // on the test's machine; a failed run is a test failure.
    std::string run(const std::vector<std::string>& args) {
        // The variable points the child at this fixture's sandbox, so the files it leaves can be
        // examined here.
        TestSupport::ChildProcess driver((install_ / "launcher_play").string(), args,
                                         {"VANTOREL_MACHINE_ROOT=" + play_.sandbox.machine().Root().string()});
        const TestSupport::ChildResult result = driver.Wait(std::chrono::seconds(240));
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value; the caller still gets the output for its own checks.
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return result.output;
    }

    // What every session on `server` shows: the loading-screen archive built for it; the game
    // started in its program folder with the server's address and port, the start-screen skip
    // and the token option, in that order (the game's log masks the token's value); the loader
    // loaded the plug-in though the player's list ignored it; the plug-in logged in with the
    // stored token; the token left by no other way.
    void expect_session_on(const GameServerProcess& server, const std::string& output) const {
        const std::string log = launcher_log();
        // The log grows over several sessions, so the last such line is taken, which belongs to
        // the session just played.
        const std::size_t archive_line = log.rfind("loading_archive ");
        ASSERT_NE(archive_line, std::string::npos) << log;
        EXPECT_EQ(log.substr(archive_line, log.find('\n', archive_line) - archive_line),
                  R"(loading_archive {"ok":true,"built":true})");

        const std::string game_log = Sandbox::read(kept_logs() / "red4ext_logs_red4ext.log");
        // One string checks the options, their order and the end of the line: the closing newline
        // proves that nothing follows the masked token.
        const std::string command_line = "] command line: --duskmere-server-address=127.0.0.1 --duskmere-server-port=" +
                                         port_of(server) + " -skipStartScreen --vantorel-token=***\n";
        EXPECT_NE(game_log.find(command_line), std::string::npos) << command_line << game_log;
        const std::string folder = "] working folder: " + play_.windows(kGame + "/bin/x64") + "\n";
        EXPECT_NE(game_log.find(folder), std::string::npos) << folder << game_log;
        // No newline at the end here, so the log may say more after the plug-in's path.
        const std::string plugin = "] loading " + play_.windows(kGame + "/red4ext/plugins/VantorelMP/Vantorel.Red4Ext.dll");
        EXPECT_NE(game_log.find(plugin), std::string::npos) << plugin << game_log;

        const std::vector<nlohmann::json> logins = server.Received(kLoginKind);
        // back() on an empty list would be undefined. This ASSERT leaves only the helper; the
        // calling test goes on.
        ASSERT_FALSE(logins.empty());
        // The server's record is compared by hash and length, 16 characters for this token, so the
        // token itself need not appear in it.
        EXPECT_EQ(logins.back()["fields"]["tokenSha256"], projection::sha256_hex(kToken));
        EXPECT_EQ(logins.back()["fields"]["tokenLength"], std::string(kToken).size());

        // The token must be absent from the driver's output, from the launcher's log and from each
        // log kept after the session.
        EXPECT_EQ(output.find(kToken), std::string::npos);
        EXPECT_EQ(log.find(kToken), std::string::npos);
        for (const auto& [name, bytes] : testing_support::snapshot_of(kept_logs())) {
            EXPECT_EQ(bytes.find(kToken), std::string::npos) << name;
        }
    }

    // The runtime's stash is the one thing a session leaves in the game folder.
    static void without_stash(FolderSnapshot& folder) {
        // Drops the entry of the cache folder itself and whatever lies under cef/. Anything else
        // left in _vantorel_cache stays in the snapshot and makes the comparison fail.
        std::erase_if(folder, [](const auto& entry) {
            return entry.first == "_vantorel_cache/" || entry.first.starts_with("_vantorel_cache/cef/");
        });
    }
    FolderSnapshot game_folder() const { return testing_support::snapshot_of(play_.host(kGame)); }
    FolderSnapshot saves() const {
        return testing_support::snapshot_of(play_.host("home/Saved Games/CD Projekt Red/Cyberpunk 2077"));
    }
    std::string launcher_log() const { return play_.launcher_log(); }
    fs::path kept_logs() const { return play_.host("appdata/Vantorel Vovezazid ER/lastlogs"); }

    // The declaration order matters: install_ is derived from play_, and discord_ takes its pipe
    // from discord_runtime_, so those must be built first.
    GameServerProcess server_{{"--kick", kKick}};
    PlayFixture play_;
    fs::path install_ = play_.sandbox.machine().Scratch() / "Vantorel Vovezazid ER";
    testing_support::DiscordRuntime discord_runtime_{play_.sandbox.machine().Scratch() / "discord"};
    testing_support::FakeDiscordClient discord_{discord_runtime_.pipe(0),
                                                testing_support::FakeDiscordClient::Behaviour::Answer};
};

// Plays one full session and then two more on the same folder against a refusing server, so the
// later ones start from the stash and the log the first one left.
TEST_F(PlayDriverTest, ASessionIsPlayedAndTheFolderComesBack) {
    // Taken before the launcher touches anything; it is the state the folder must return to, apart
    // from the ignore list changed below.
    FolderSnapshot expected = game_folder();
    const FolderSnapshot saves_before = saves();
    // With --wait the driver stays until the game has gone and its watch has ended, so the folder
    // can be compared once run returns.
    const std::string output = run({"launch", "cyber", "--wait", "200"});
    EXPECT_NE(output.find(R"({"ok":true,"method":"mp-mod","passwordCopied":false})"), std::string::npos) << output;
    EXPECT_TRUE(output.ends_with("watch ended\n")) << output;
    const std::string log = launcher_log();
    // Checks that each message is present, not the order in which they appear.
    for (const char* line : {"game started, pid ", "game process seen after ", "game exited after ",
                             "mod removed from the game folder: ok true", "restore: "}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
    // The text given to the server's --kick option must come through the game to the launcher's
    // log unchanged, Cyrillic letters included.
    EXPECT_NE(log.find(std::string("game exit reason: ") + kKick), std::string::npos) << log;

    // The one lasting change to the player's files: the plug-in's name is gone from the ignore
    // list, while the player's own entry stays.
    expected["red4ext/config.ini"] = "[loader]\nignored = [\"Foo\"]\n";
    FolderSnapshot after = game_folder();
    without_stash(after);
    // Compared as a whole: the folder holds the game's program, too large for a printed diff.
    EXPECT_TRUE(after == expected) << testing_support::snapshot_difference(after, expected);
    // without_stash hid the runtime from the comparison, so its presence is checked separately.
    EXPECT_TRUE(fs::exists(play_.host(kGame + "/_vantorel_cache/cef/libcef.dll")));
    EXPECT_TRUE(saves() == saves_before) << testing_support::snapshot_difference(saves(), saves_before);
    expect_session_on(server_, output);
    EXPECT_EQ(server_.Received(kLoginKind).size(), 1u);
    // The first session has no stash and must download the runtime once; the sessions below expect
    // this count to stay at 1.
    EXPECT_EQ(play_.http.targets_of("/cef-156.zip").size(), 1u);
    // The presence showed while the game ran and was cleared when it had gone.
    ASSERT_TRUE(discord_.wait_for_frames(3));
    // The wait above guarantees three frames, so indexes 1 and 2 exist. Frame 1 sets an activity
    // and frame 2 carries null, which clears it.
    const std::vector<testing_support::IpcFrame> frames = discord_.frames();
    EXPECT_EQ(frames[1].json()["cmd"], "SET_ACTIVITY");
    EXPECT_TRUE(frames[1].json()["args"]["activity"].is_object()) << frames[1].body;
    EXPECT_EQ(frames[2].json()["args"]["activity"], nullptr) << frames[2].body;

    // Later sessions on a server that refuses this game's version take the runtime from the
    // stash; the launcher asks for an update and offers it, or says that there is none yet.
    GameServerProcess newer_server({"--auth-result", "1", "--server-version", "10"});
    ASSERT_TRUE(newer_server.started());
    // The first server keeps running, but the configuration no longer names it, so its login count
    // plays no part below.
    use_server(newer_server);
    const util::Json newer_release{{"version", "v99.4.0"}, {"url", "https://vantorel.invalid/setup.exe"}, {"sha256", "ab"}};
    // The expected text stops before the download address, so the check does not depend on it.
    const std::string box = "[message box] Vantorel RP: Версия игры устарела\n\nСервер обновился, а новой версии "
                            "лаунчера пока нет. Попробуйте позже или скачайте лаунчер заново с ";
    const std::string offer = "event game-version-outdated \"99.4.0\"\n";
    // The two rows swap the expected and the forbidden text, so a launcher that shows both the
    // message box and the offer fails either case.
    struct Case {
        const char* what;
        std::optional<util::Json> release;
        std::string shown;
        std::string not_shown;
    } cases[] = {
        {"no release yet", std::nullopt, box, offer},
        {"a newer release", newer_release, offer, box},
    };
    // Counts the logins on the newer server alone, which starts with none.
    std::size_t logins = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorded requests add up over the test, so the count before the run is kept and
        // exactly one more is expected after it.
        const std::size_t checks = play_.http.targets_of("/latest.json").size();
        // The log's length before the run is where the search starts; without it the second case
        // would be satisfied by the first case's "@version" line.
        const std::size_t log_before = launcher_log().size();
        // Without a release the manifest request gets a 404, which must lead to the message box;
        // with one it gets the JSON and a 200.
        play_.http.answer("/latest.json", c.release ? c.release->dump() : "not found", c.release ? 200 : 404);
        const std::string version_output = run({"launch", "cyber", "--wait", "200"});
        EXPECT_TRUE(version_output.ends_with("watch ended\n")) << version_output;
        EXPECT_NE(launcher_log().find("game exit reason: @version\n", log_before), std::string::npos) << launcher_log();
        EXPECT_EQ(play_.http.targets_of("/latest.json").size(), checks + 1);
        EXPECT_NE(version_output.find(c.shown), std::string::npos) << version_output;
        EXPECT_EQ(version_output.find(c.not_shown), std::string::npos) << version_output;
        EXPECT_EQ(play_.http.targets_of("/cef-156.zip").size(), 1u);
        FolderSnapshot after_refusal = game_folder();
        without_stash(after_refusal);
        // expected already holds the shortened ignore list, so a refused session must leave the
        // folder just as the successful one did.
        EXPECT_TRUE(after_refusal == expected) << testing_support::snapshot_difference(after_refusal, expected);
        expect_session_on(newer_server, version_output);
        // The increment comes before the comparison: 1 login after the first case, 2 after the
        // second.
        EXPECT_EQ(newer_server.Received(kLoginKind).size(), ++logins);
    }
}

// Two launcher processes share the work: the first installs the mod and quits, and the second
// finds the running game, waits for its end and restores the folder.
TEST_F(PlayDriverTest, ALauncherThatQuitDuringTheGameIsCleanedUpAfterAtItsNextStart) {
    FolderSnapshot expected = game_folder();
    // Only the snapshot in memory is changed here, before the launch; the file on disk is left for
    // the launcher to rewrite.
    expected["red4ext/config.ini"] = "[loader]\nignored = [\"Foo\"]\n";
    // Without --wait the driver returns once the game is started, leaving the mod in place and
    // nobody to remove it.
    const std::string launched = run({"launch", "cyber"});
    EXPECT_NE(launched.find(R"({"ok":true,"method":"mp-mod","passwordCopied":false})"), std::string::npos) << launched;
    EXPECT_TRUE(fs::exists(play_.host(kGame + "/red4ext/plugins/VantorelMP"))) << "the bundle stays while the game runs";
    // The player's mods must be gone from their places now; the comparison at the end proves that
    // they came back.
    for (const char* mod : {"/red4ext/plugins/Foo", "/archive/pc/mod/other.archive"}) {
        EXPECT_FALSE(fs::exists(play_.host(kGame + mod))) << mod << " is parked while the game runs";
    }
    const std::string loading = Sandbox::read(play_.host(kGame + "/archive/pc/mod/VantorelRP_loading.archive"));
    EXPECT_EQ(loading.substr(0, 4), "RDAR");
    // The clip is expected at byte 4096. The min keeps substr from throwing on a shorter archive,
    // so that case fails as a plain mismatch.
    EXPECT_EQ(loading.substr(std::min<std::size_t>(loading.size(), 4096), kVideo.size()), kVideo)
        << "the loading screens show the game's own clip";

    // A new process without the first one's memory must do the clean-up, so it has to rely on what
    // is on disk and on the running game.
    const std::string checked = run({"check-running", "--at-start", "--wait", "200"});
    EXPECT_TRUE(checked.ends_with("watch ended\n")) << checked;
    EXPECT_NE(launcher_log().find("mod removed from the game folder: ok true"), std::string::npos) << launcher_log();
    FolderSnapshot after = game_folder();
    without_stash(after);
    // Also shows that the bundle and the loading archive seen above are gone, as neither is in
    // expected.
    EXPECT_TRUE(after == expected) << testing_support::snapshot_difference(after, expected);
}

}  // namespace
