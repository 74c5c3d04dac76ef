// The launcher's own install, update and uninstall across processes, as on a player's machine:
// copies of launcher_setup (the launcher's program without its window) started by their file
// names, the stand-ins of PowerShell, net and the Script Host, and the release service on
// loopback.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

#include "launcher/app/files.h"
#include "launcher/app/json.h"
#include "launcher/app/path_text.h"
#include "launcher/game/content.h"
#include "launcher/game/install_fixture.h"
#include "launcher/game/setup_lock.h"
#include "launcher/testing/loopback_http.h"
#include "launcher/testing/sandbox.h"
#include "platform/win/command_line.h"
#include "platform/win/environment.h"
#include "platform/win/files.h"
#include "platform/win/processes.h"
#include "tests/support/eventually.h"

namespace {

namespace fs = std::filesystem;
using testing_support::FolderSnapshot;
using testing_support::LoopbackHttp;
using testing_support::PlayedGameFolder;
using testing_support::Sandbox;
using testing_support::snapshot_of;

struct ProgramRun {
    Win::DWORD code;
    std::string output;
};

// A program started as the product starts programs, with variables added to the environment;
// what it prints is read on a thread of its own until it ends.
class StartedProgram {
public:
    StartedProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& variables = {})
        : program_(program) {
        std::vector<std::string> environment = Win::GetEnvironmentStrings();
        for (const std::string& variable : variables) {
            std::string name = variable.substr(0, variable.find('=') + 1);
            std::erase_if(environment, [&](const std::string& entry) { return entry.starts_with(name); });
            environment.push_back(variable);
        }
        std::vector<std::string> line{program};
        line.insert(line.end(), args.begin(), args.end());
        Win::StartupInfo startup;
        startup.stdoutToPipe = true;
        startup.environment = environment;
        EXPECT_TRUE(Win::CreateProcess(Win::BuildCommandLine(line), Win::CREATE_NO_WINDOW, startup, created_))
            << program;
        reader_ = std::thread([this] {
            char block[4096];
            std::size_t got = 0;
            while (created_.stdoutPipe.Read(block, sizeof block, got) && got > 0) output_.append(block, got);
        });
    }
    ~StartedProgram() {
        if (reader_.joinable()) (void)finish();
    }

    Win::DWORD id() const { return created_.process.Id(); }
    bool running() const { return created_.process.Wait(0) == Win::WAIT_TIMEOUT; }

    ProgramRun finish() {
        EXPECT_EQ(created_.process.Wait(120000), Win::WAIT_OBJECT_0) << program_;
        reader_.join();
        return {created_.process.ExitCode(), output_};
    }

private:
    std::string program_;
    Win::CreatedProcess created_;
    std::string output_;
    std::thread reader_;
};

// Runs the program and reads what it prints until it ends.
ProgramRun run(const std::string& program, const std::vector<std::string>& args,
        const std::vector<std::string>& variables = {}) {
    return StartedProgram(program, args, variables).finish();
}

// A figure of /proc/<id>/status in KiB ("VmRSS", "VmHWM"); 0 once the process has gone.
std::uint64_t memory_kib(Win::DWORD id, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(id) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":")) return std::stoull(line.substr(field.size() + 1));
    }
    return 0;
}

std::string read(const fs::path& file) { return Sandbox::read(file); }

// The bundle that launcher_setup carries, as it lands unpacked.
FolderSnapshot built_bundle() {
    std::string bytes = read(VANTOREL_BUNDLE_ZIP);
    zip_error_t error;
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    testing_support::ZipEntries entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        std::string content(std::size_t(stat.size), '\0');
        if (zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0)) {
            zip_fread(file, content.data(), stat.size);
            zip_fclose(file);
        }
        entries.emplace_back(stat.name, content);
    }
    zip_close(archive);
    return testing_support::unpacked(entries);
}

class InstallEndToEnd : public testing::Test {
protected:
    // A copy of launcher_setup under `name` in the user's downloads, with `extra` bytes appended
    // (a different build of the same program).
    std::string download(const std::string& name, const std::string& extra = "") const {
        fs::path host = sandbox_.at("home/Downloads/" + name);
        Sandbox::write(host, setup_program_ + extra);
        fs::permissions(host, fs::perms::owner_exec, fs::perm_options::add);
        return sandbox_.machine().Windows(host);
    }

    fs::path folder(const std::string& relative = "") const {
        fs::path base = sandbox_.at("localappdata/Programs/Vantorel Vovezazid ER");
        return relative.empty() ? base : base / relative;
    }
    std::string folder_text() const { return sandbox_.machine().Windows(folder()); }
    std::string exe() const { return folder_text() + "\\Vantorel Vovezazid ER.exe"; }
    fs::path data(const std::string& relative = "") const {
        fs::path base = sandbox_.at("appdata/Vantorel Vovezazid ER");
        return relative.empty() ? base : base / relative;
    }
    std::string installer_log() const { return read(sandbox_.at("tmp/vantorel-installer.log")); }
    util::Json registry() const { return util::Json::parse(read(sandbox_.at("registry.json"))); }

    void install_silently(const std::string& setup, const std::vector<std::string>& args = {"--silent"}) {
        ProgramRun installed = run(setup, args);
        ASSERT_EQ(installed.code, 0u) << installer_log();
    }

    // The installed program starts as the launcher.
    void expect_program_starts(const std::string& label) {
        ProgramRun started = run(exe(), {"--app", label});
        EXPECT_EQ(started.code, 0u) << label;
        EXPECT_NE(read(data("launcher.log")).find("started without a window: --app " + label), std::string::npos)
            << label;
    }

    Sandbox sandbox_;
    std::string setup_program_ = read(fs::path(VANTOREL_BIN_DIR) / "launcher_setup");
};

const std::string kUninstallKey = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VantorelVovezazidER";
const std::string kRunKey = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

TEST_F(InstallEndToEnd, SilentInstallFromADownloadedSetup) {
    Sandbox::write(data("settings.json"), R"({"lang":"ru"})");
    std::string setup = download("VantorelVovezazidER-Setup-1.0.74.exe");
    EXPECT_EQ(run(setup, {}).code, 1u);  // the wizard comes with the launcher's window
    EXPECT_FALSE(fs::exists(folder()));
    install_silently(setup, {"/S", "--autostart"});

    EXPECT_EQ(read(folder("Vantorel Vovezazid ER.exe")), setup_program_);
    EXPECT_EQ(snapshot_of(folder("resources/mod")), built_bundle());
    util::Json values = registry()[kUninstallKey];
    EXPECT_EQ(values.size(), 11u);
    EXPECT_EQ(values["InstallLocation"], folder_text());
    EXPECT_EQ(values["QuietUninstallString"], "\"" + exe() + "\" --uninstall --silent");
    EXPECT_EQ(registry()[kRunKey]["electron.app.Vantorel Vovezazid ER"], "\"" + exe() + "\" --app --hidden");
    for (const char* where : {"desktop", "appdata/Microsoft/Windows/Start Menu/Programs"}) {
        util::Json link = util::Json::parse(read(sandbox_.at(std::string(where) + "/Vantorel Vovezazid ER.lnk")));
        EXPECT_EQ(link["target"], exe()) << where;
        EXPECT_EQ(link["arguments"], "--app") << where;
    }
    EXPECT_EQ(util::Json::parse(read(data("settings.json"))).dump(), R"({"lang":"ru","autostart":true})");
    EXPECT_NE(installer_log().find(" install " + folder_text()), std::string::npos);
    expect_program_starts("first");
}

TEST_F(InstallEndToEnd, ExitCodesTellWhetherRightsAreMissing) {
    std::string setup = download("VantorelVovezazidER-Setup-1.0.74.exe");
    const std::string protect = "VANTOREL_MACHINE_PROTECTED=C:\\Program Files";
    fs::path installed = sandbox_.machine().Root() / "drive_c/Program Files/My Games/Vantorel Vovezazid ER";

    // A folder that cannot be made for another reason needs no rights: 1, without asking.
    Sandbox::write(sandbox_.machine().Root() / "drive_c/blocker", "a file");
    EXPECT_EQ(run(setup, {"--silent", "--dir=C:\\blocker\\Games"}, {protect}).code, 1u);
    EXPECT_NE(installer_log().find(" error  "), std::string::npos);

    EXPECT_EQ(run(setup, {"--silent", "--dir=C:\\Program Files\\My Games", "--no-elevate"}, {protect}).code, 5u);
    EXPECT_NE(installer_log().find(" error NEED_ADMIN Access is denied. (os error 5)"), std::string::npos);

    EXPECT_EQ(run(setup, {"--silent", "--dir=\"C:\\Program Files\\My Games\""}, {protect}).code, 1223u);
    EXPECT_NE(installer_log().find(" elevated exit 1223"), std::string::npos);
    EXPECT_FALSE(fs::exists(installed));

    ProgramRun accepted = run(setup, {"--silent", "--dir=\"C:\\Program Files\\My Games\""},
                       {protect, "VANTOREL_MACHINE_ELEVATION=accept"});
    EXPECT_EQ(accepted.code, 0u) << installer_log();
    EXPECT_EQ(read(installed / "Vantorel Vovezazid ER.exe"), setup_program_);
    EXPECT_EQ(registry()[kUninstallKey]["InstallLocation"], "C:\\Program Files\\My Games\\Vantorel Vovezazid ER");
    EXPECT_NE(installer_log().find(" elevated exit 0"), std::string::npos);
}

// Two setups started together (a double click) make one complete install: the second waits for
// the first, then installs again over it.
TEST_F(InstallEndToEnd, TwoSetupsStartedTogetherMakeOneCompleteInstall) {
    std::string setup = download("VantorelVovezazidER-Setup-1.0.74.exe");
    StartedProgram first(setup, {"--silent"});
    StartedProgram second(setup, {"--silent"});
    EXPECT_EQ(first.finish().code, 0u) << installer_log();
    EXPECT_EQ(second.finish().code, 0u) << installer_log();
    EXPECT_TRUE(read(folder("Vantorel Vovezazid ER.exe")) == setup_program_);
    EXPECT_EQ(snapshot_of(folder("resources/mod")), built_bundle());
    for (const char* leftover : {"resources/mod.vantorel-new", "resources/mod.vantorel-old",
                                 "Vantorel Vovezazid ER.exe.vantorel-new"}) {
        EXPECT_FALSE(fs::exists(folder(leftover))) << leftover;
    }
}

// While another setup holds the machine's setup lock, a setup touches nothing and says that it
// waits; it installs once the other one has ended.
TEST_F(InstallEndToEnd, ASetupWaitsWhileAnotherOneRuns) {
    ASSERT_TRUE(util::create_folder_tree(util::parent_dir(installer::setup_lock_path())));
    Win::HANDLE other = Win::CreateFile(installer::setup_lock_path(), Win::GENERIC_READ, 0, Win::OPEN_ALWAYS);
    ASSERT_NE(other, Win::INVALID_HANDLE_VALUE);
    StartedProgram waiting(download("VantorelVovezazidER-Setup-1.0.74.exe"), {"--silent"});
    ASSERT_TRUE(TestSupport::Eventually([&] {
        return installer_log().find(" another setup is running, waiting for it to end") != std::string::npos;
    }));
    EXPECT_FALSE(fs::exists(folder("Vantorel Vovezazid ER.exe")));
    Win::CloseHandle(other);
    EXPECT_EQ(waiting.finish().code, 0u) << installer_log();
    EXPECT_EQ(snapshot_of(folder("resources/mod")), built_bundle());
}

// A PowerShell beside a downloaded setup never runs, neither in the setup (the search for running
// copies, the elevation request) nor in the run it starts elevated: the setup calls the system's
// own by its full path.
TEST_F(InstallEndToEnd, APowerShellBesideTheSetupNeverRuns) {
    install_silently(download("VantorelVovezazidER-Setup-1.0.74.exe"));
    fs::path marks = sandbox_.at("planted-ran");
    fs::path planted = sandbox_.at("home/Downloads/powershell.exe");
    Sandbox::write(planted, "#!/bin/sh\necho ran >> '" + marks.string() + "'\n");
    fs::permissions(planted, fs::perms::owner_exec, fs::perm_options::add);
    std::string setup = download("VantorelVovezazidER-Setup-1.0.75.exe", "new build");
    const std::string protect = "VANTOREL_MACHINE_PROTECTED=" + folder_text();
    EXPECT_EQ(run(setup, {"--silent"}, {protect, "VANTOREL_MACHINE_ELEVATION=accept"}).code, 0u) << installer_log();
    EXPECT_NE(installer_log().find(" elevated exit 0"), std::string::npos);
    EXPECT_TRUE(read(folder("Vantorel Vovezazid ER.exe")) == setup_program_ + "new build");
    EXPECT_FALSE(fs::exists(marks)) << read(marks);
}

// A setup ended between the two renames of its bundle swap leaves the bundle set aside; the
// launcher's next start puts it back, so that Play finds it.
TEST_F(InstallEndToEnd, TheLaunchersStartPutsASetAsideBundleBack) {
    install_silently(download("VantorelVovezazidER-Setup-1.0.74.exe"));
    fs::rename(folder("resources/mod"), folder("resources/mod.vantorel-old"));
    expect_program_starts("after an interrupted setup");
    EXPECT_EQ(snapshot_of(folder("resources/mod")), built_bundle());
    EXPECT_FALSE(fs::exists(folder("resources/mod.vantorel-old")));
    EXPECT_NE(read(data("launcher.log")).find("the bundle that an interrupted setup set aside is back in "),
              std::string::npos);
}

// The release service: the manifest that `config.json` beside the installed launcher names, and
// the new setup.
class UpdateEndToEnd : public InstallEndToEnd {
protected:
    UpdateEndToEnd() {
        install_silently(download("VantorelVovezazidER-Setup-1.0.74.exe"));
        Sandbox::write(folder("config.json"),
                       util::Json{{"update", {{"mode", "manifest"}, {"manifestUrl", http_.url("/latest.json")}}}}.dump());
    }

    void publish(const util::Json& sha256, const std::string& path = "/setup.exe", const util::Json& size = nullptr) {
        util::Json manifest{{"version", "1.0.75"}, {"url", http_.url(path)}, {"notes", "New"}};
        if (!sha256.is_null()) manifest["sha256"] = sha256;
        if (!size.is_null()) manifest["size"] = size;
        manifest_ = manifest.dump();
    }

    // The launcher's memory while it downloads an endless body: its resident size once it has
    // asked for the body and before any byte came, and the most it held until it ended, in KiB.
    struct MemoryUse {
        std::uint64_t at_rest = 0;
        std::uint64_t most = 0;
    };
    MemoryUse update_against_endless_body(StartedProgram& updating) {
        MemoryUse use;
        EXPECT_TRUE(TestSupport::Eventually([&] { return endless_asked_.load(); }));
        use.at_rest = memory_kib(updating.id(), "VmRSS");
        endless_may_flow_ = true;
        EXPECT_TRUE(TestSupport::Eventually(
            [&] {
                use.most = std::max(use.most, memory_kib(updating.id(), "VmHWM"));
                return !updating.running();
            },
            std::chrono::seconds(120)));
        return use;
    }

    bool setup_left_in_temp() const {
        for (const fs::directory_entry& entry : fs::directory_iterator(sandbox_.at("tmp"))) {
            if (entry.path().filename().string().starts_with("VantorelVovezazidER-Setup")) return true;
        }
        return false;
    }

    const std::string new_setup_ = setup_program_ + std::string("\0launcher 1.0.75", 17);
    std::string manifest_;
    std::atomic<bool> endless_asked_{false};
    std::atomic<bool> endless_may_flow_{false};
    LoopbackHttp http_{[this](httplib::Server& server, const LoopbackHttp& http) {
        server.Get("/latest.json", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(manifest_, "application/json");
        });
        server.Get("/setup.exe", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(new_setup_, "application/octet-stream");
        });
        // 1 GiB without a length, from the moment the test lets it flow.
        server.Get("/endless.exe", [this, &http](const httplib::Request&, httplib::Response& res) {
            endless_asked_ = true;
            res.set_chunked_content_provider(
                "application/octet-stream",
                [this, &http, sent = std::size_t(0), block = std::string(1 << 20, 'e')](
                    std::size_t, httplib::DataSink& sink) mutable {
                    while (!endless_may_flow_) {
                        if (!http.pause_ms(5)) return false;
                    }
                    if (sent == std::size_t(1) << 30) {
                        sink.done();
                        return true;
                    }
                    sent += block.size();
                    return sink.write(block.data(), block.size());
                });
        });
        // One byte a minute.
        server.Get("/drip.exe", [&http](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream", [&http](std::size_t, httplib::DataSink& sink) {
                return sink.write("x", 1) && http.pause_ms(60000);
            });
        });
    }};
};

TEST_F(UpdateEndToEnd, InstalledLauncherUpdatesItselfAndStartsTheNewOne) {
    publish(projection::sha256_hex(new_setup_));
    ProgramRun checked = run(exe(), {"--update-check"});
    EXPECT_EQ(checked.code, 0u);
    EXPECT_EQ(checked.output, "{\"available\":true,\"version\":\"1.0.75\",\"notes\":\"New\"}\n");

    ProgramRun updated = run(exe(), {"--update-install"});
    EXPECT_NE(updated.output.find("event update-progress 0.01\n"), std::string::npos) << updated.output;
    EXPECT_NE(updated.output.find("event update-progress 1.0\n{\"ok\":true}\n"), std::string::npos) << updated.output;

    // The setup replaces the program and starts the new launcher, which notes its start.
    ASSERT_TRUE(TestSupport::Eventually([&] {
        return read(data("launcher.log")).find("started without a window: --app") != std::string::npos;
    })) << installer_log();
    EXPECT_EQ(read(folder("Vantorel Vovezazid ER.exe")), new_setup_);
    EXPECT_EQ(snapshot_of(folder("resources/mod")), built_bundle());
    EXPECT_EQ(read(sandbox_.at("tmp/VantorelVovezazidER-Setup-1.0.75.exe")), new_setup_);
    EXPECT_NE(installer_log().find(" install " + folder_text()), std::string::npos);
}

TEST_F(UpdateEndToEnd, UncheckedSetupIsNeitherWrittenNorStarted) {
    for (const util::Json& digest : {util::Json(std::string(64, 'f')), util::Json(nullptr)}) {
        publish(digest);
        ProgramRun refused = run(exe(), {"--update-install"});
        EXPECT_EQ(refused.code, 0u);
        EXPECT_TRUE(refused.output.ends_with("{\"ok\":false,\"reason\":\"checksum\"}\n")) << refused.output;
        EXPECT_FALSE(fs::exists(sandbox_.at("tmp/VantorelVovezazidER-Setup-1.0.75.exe")));
        EXPECT_EQ(read(folder("Vantorel Vovezazid ER.exe")), setup_program_);
    }
    EXPECT_EQ(installer_log().find(" install ", installer_log().find(" install ") + 1), std::string::npos);
}

TEST_F(UpdateEndToEnd, ASetupThatFailsStartsTheInstalledLauncherAgain) {
    publish(projection::sha256_hex(new_setup_));
    // The folder needs rights that the player does not give: the setup's install fails.
    const std::string protect = "VANTOREL_MACHINE_PROTECTED=" + folder_text();
    ProgramRun updated = run(exe(), {"--update-install"}, {protect});
    EXPECT_NE(updated.output.find("{\"ok\":true}"), std::string::npos) << updated.output;
    ASSERT_TRUE(TestSupport::Eventually([&] {
        return read(data("launcher.log")).find("started without a window: --app") != std::string::npos;
    })) << installer_log();
    EXPECT_NE(installer_log().find(" elevated exit 1223"), std::string::npos) << installer_log();
    EXPECT_NE(installer_log().find(" starting the installed launcher again"), std::string::npos);
    EXPECT_TRUE(read(folder("Vantorel Vovezazid ER.exe")) == setup_program_);
}

// A release server that sends 1 GiB without a length ends the update with "download" at the size
// the release announces (512 MiB when it announces none, which the unit tests cover), and the
// launcher never holds the body in memory; one that drips a byte a minute ends it once no byte has
// come for the wait (30 s, shortened here through the test-mode switch).
TEST_F(UpdateEndToEnd, ABodyBeyondItsBoundsEndsTheUpdateWithItsMemoryAtRest) {
    struct Case {
        const char* name;
        std::string path;
        util::Json size;
        std::string error;
        // The endless body is held while its memory at rest is measured, which may take long on a
        // loaded machine: only the drip is meant to meet the short wait.
        std::string stallMs;
    };
    const Case cases[] = {
        {"endless, its size announced", "/endless.exe", new_setup_.size(),
         "the answer's body is larger than " + std::to_string(new_setup_.size()) + " bytes", "30000"},
        {"a byte a minute", "/drip.exe", nullptr, "no data for 300 ms", "300"},
    };
    for (const Case& c : cases) {
        publish(projection::sha256_hex(new_setup_), c.path, c.size);
        endless_asked_ = false;
        endless_may_flow_ = false;
        StartedProgram updating(exe(), {"--update-install"}, {"VANTOREL_UPDATE_STALL_MS=" + c.stallMs});
        if (c.path == "/endless.exe") {
            MemoryUse use = update_against_endless_body(updating);
            EXPECT_GT(use.at_rest, 0u) << c.name;
            EXPECT_LT(use.most, use.at_rest + 100 * 1024) << c.name << ": at rest " << use.at_rest << " KiB";
        }
        ProgramRun ended = updating.finish();
        EXPECT_TRUE(ended.output.ends_with("{\"ok\":false,\"reason\":\"download\"}\n")) << c.name << ended.output;
        EXPECT_NE(read(data("launcher.log")).find("update download failed "), std::string::npos) << c.name;
        EXPECT_NE(read(data("launcher.log")).find(c.error), std::string::npos) << c.name;
        EXPECT_FALSE(setup_left_in_temp()) << c.name;
        EXPECT_TRUE(read(folder("Vantorel Vovezazid ER.exe")) == setup_program_) << c.name;
    }
}

class UninstallEndToEnd : public InstallEndToEnd {
protected:
    UninstallEndToEnd() { install_silently(download("VantorelVovezazidER-Setup-1.0.74.exe"), {"--silent", "--autostart"}); }
};

TEST_F(UninstallEndToEnd, SilentUninstallRestoresGameFoldersAndDeletesItselfAfterwards) {
    PlayedGameFolder played = testing_support::play_in_game_folder(sandbox_, "cyber");
    ASSERT_NE(snapshot_of(played.game_host), played.before);

    ProgramRun removed = run(exe(), {"--uninstall", "--silent"});
    EXPECT_EQ(removed.code, 0u) << installer_log();
    EXPECT_EQ(testing_support::snapshot_difference(snapshot_of(played.game_host), played.before), "");
    EXPECT_FALSE(registry().contains(kUninstallKey));
    EXPECT_FALSE(registry()[kRunKey].contains("electron.app.Vantorel Vovezazid ER"));
    EXPECT_FALSE(fs::exists(sandbox_.at("desktop/Vantorel Vovezazid ER.lnk")));
    EXPECT_NE(installer_log().find(" uninstall " + folder_text()), std::string::npos);

    EXPECT_TRUE(TestSupport::Eventually([&] { return !fs::exists(folder()) && !fs::exists(data()); }));
}

TEST_F(UninstallEndToEnd, UncleanGameFolderKeepsTheDataFolderAndItsJournal) {
    PlayedGameFolder played = testing_support::play_in_game_folder(sandbox_, "cyber");
    ProgramRun removed = run(exe(), {"--uninstall", "--silent"}, {"VANTOREL_MACHINE_PROTECTED=" + played.game});
    EXPECT_EQ(removed.code, 0u) << installer_log();
    EXPECT_TRUE(TestSupport::Eventually([&] { return !fs::exists(folder()); }));
    EXPECT_TRUE(fs::exists(data("installed-cyber.json")));
    EXPECT_TRUE(fs::exists(played.game_host / "red4ext/plugins/VantorelMP/Vantorel.Red4Ext.dll"));
    EXPECT_NE(installer_log().find("the game folder " + played.game + " still holds the bundle"), std::string::npos);
}

// A setup killed at one file change after another of an install over an existing one: each time
// the program that is there starts and a whole bundle is there (in place or set aside), and the
// next install completes. The two builds take turns, so that every run installs over the other
// one. The points grow threefold (1, 3, 9, 27, ...), so that the early steps, the program copy,
// the bundle and the commit at the end are each hit in a few runs; the in-process test covers
// every single change.
TEST_F(InstallEndToEnd, SetupKilledAtAnyFileChangeLeavesAWorkingLauncher) {
    const std::string builds[] = {download("VantorelVovezazidER-Setup-1.0.74.exe"),
                                  download("VantorelVovezazidER-Setup-1.0.75.exe", "new build")};
    const std::string programs[] = {setup_program_, setup_program_ + "new build"};
    FolderSnapshot bundle = built_bundle();
    install_silently(builds[0]);
    int completed_at = 0;
    int turn = 1;
    for (int n = 1; completed_at == 0; n *= 3, turn ^= 1) {
        std::string label = "killed before change " + std::to_string(n);
        ProgramRun killed = run(builds[turn], {"--silent"}, {"VANTOREL_CRASH_AT_FILE_CHANGE=" + std::to_string(n)});
        if (killed.code == 0) completed_at = n;
        std::string program = read(folder("Vantorel Vovezazid ER.exe"));
        EXPECT_TRUE(program == programs[0] || program == programs[1]) << label;
        FolderSnapshot unpacked = snapshot_of(folder("resources/mod"));
        if (unpacked.empty()) unpacked = snapshot_of(folder("resources/mod.vantorel-old"));
        EXPECT_EQ(unpacked, bundle) << label;
        expect_program_starts("after-" + std::to_string(n));
        EXPECT_EQ(snapshot_of(folder("resources/mod")), bundle) << label << ": the start puts a set-aside bundle back";

        install_silently(builds[turn]);
        EXPECT_EQ(read(folder("Vantorel Vovezazid ER.exe")), programs[turn]) << label;
        EXPECT_EQ(snapshot_of(folder("resources/mod")), bundle) << label;
        for (const char* leftover : {"resources/mod.vantorel-new", "resources/mod.vantorel-old",
                                     "Vantorel Vovezazid ER.exe.vantorel-new"}) {
            EXPECT_FALSE(fs::exists(folder(leftover))) << label << ": " << leftover;
        }
        if (HasFailure()) return;
    }
    EXPECT_GT(completed_at, 81);  // the last point lay past the install's end
}

}  // namespace
