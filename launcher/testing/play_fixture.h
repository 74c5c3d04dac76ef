#pragma once
// For tests of the Play road in one process: the launcher in test mode on a fresh machine, a
// configuration overlay served as the remote configuration, a Steam installation with its
// libraries in the test registry, and the game's program in a game folder of one of them.
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/app/config.h"
#include "launcher/app/folders.h"
#include "launcher/app/registry.h"
#include "launcher/app/settings.h"
#include "launcher/game/game_folder_fixture.h"
#include "launcher/testing/remote_config.h"
#include "launcher/testing/scripted_http.h"

namespace testing_support {

class PlayFixture {
public:
    ScriptedHttp http;
    // The player's game folder, the bundle and the journal of project "rp" (game_folder_fixture.h).
    GameFolderFixture folder;
    Sandbox& sandbox = folder.sandbox;

    // The launcher's data folder exists, as it does once the launcher has run.
    PlayFixture() {
        std::filesystem::create_directories(host("appdata/Vantorel Vovezazid ER"));
        use_config(util::Json::object());
    }
    ~PlayFixture() {
        use_config(util::Json::object());
        unsetenv("VANTOREL_MOD_DIR");
    }
    PlayFixture(const PlayFixture&) = delete;
    PlayFixture& operator=(const PlayFixture&) = delete;

    // Lays the overlay over the built-in configuration, as the remote configuration does.
    void use_config(const util::Json& overlay) { use_remote_config(http, overlay); }

    // The Windows text of a host path under the test root, and back.
    std::string windows(const std::string& relative) const { return sandbox.machine().Windows(sandbox.at(relative)); }
    std::filesystem::path host(const std::string& relative) const { return sandbox.at(relative); }

    void put(const std::string& relative, const std::string& bytes) const { Sandbox::write(host(relative), bytes); }

    // Steam in "steam" under the test root, with the libraries listed in its library file (each
    // a folder under the test root), written with doubled backslashes as Steam writes them.
    void install_steam(const std::vector<std::string>& libraries = {}) const {
        reg::test_set_value("HKCU\\Software\\Valve\\Steam", "SteamPath", windows("steam"));
        std::string vdf = "\"libraryfolders\"\n{\n";
        for (std::size_t i = 0; i < libraries.size(); ++i) {
            std::string path = windows(libraries[i]);
            std::string doubled;
            for (char c : path) {
                doubled += c == '\\' ? std::string("\\\\") : std::string(1, c);
            }
            vdf += "\t\"" + std::to_string(i + 1) + "\"\n\t{\n\t\t\"path\"\t\t\"" + doubled + "\"\n\t}\n";
        }
        put("steam/steamapps/libraryfolders.vdf", vdf + "}\n");
    }

    // The game in <library>\steamapps\common\Cyberpunk 2077 with its app manifest; returns the
    // game folder's relative host path.
    std::string install_game(const std::string& library, bool manifest = true) const {
        const std::string game = library + "/steamapps/common/Cyberpunk 2077";
        put(game + "/bin/x64/Cyberpunk2077.exe", "game program");
        if (manifest) {
            put(library + "/steamapps/appmanifest_1091500.acf",
                "\"AppState\"\n{\n\t\"appid\"\t\t\"1091500\"\n\t\"installdir\"\t\t\"Cyberpunk 2077\"\n}\n");
        }
        return game;
    }

    // The fixture's bundle as the bundle of project "cyber" (through VANTOREL_MOD_DIR), and the
    // fixture's player's game folder picked by the player.
    void use_players_game() const {
        folder.write_bundle();
        folder.write_players_game();
        std::filesystem::create_directories(host("mods"));
        std::filesystem::copy(folder.source_host(), host("mods/cyber"), std::filesystem::copy_options::recursive);
        setenv("VANTOREL_MOD_DIR", windows("mods").c_str(), 1);
        pick_game("game");
    }

    void pick_game(const std::string& relative) const {
        const std::string path = windows(relative);
        (void)config::update_settings([&path](config::Settings& settings) { settings["gamePaths"]["cyber"] = path; });
    }

    std::string game_windows() const { return folder.game(); }
    std::string bundle_windows() const { return windows("mods/cyber"); }

    std::string launcher_log() const { return Sandbox::read(host("appdata/Vantorel Vovezazid ER/launcher.log")); }

};

}  // namespace testing_support
