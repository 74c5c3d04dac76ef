#pragma once
// For tests: a game folder with a player's mods, a bundle folder, a save folder and a journal
// path on a fresh test machine, and snapshots that compare folders byte for byte.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "launcher/app/folders.h"
#include "launcher/testing/sandbox.h"

namespace testing_support {

// Relative host path -> content; a folder is listed with a trailing "/" and no content.
using FolderSnapshot = std::map<std::string, std::string>;

inline FolderSnapshot snapshot_of(const std::filesystem::path& folder) {
    FolderSnapshot snapshot;
    if (!std::filesystem::exists(folder)) {
        return snapshot;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::string relative = std::filesystem::relative(entry.path(), folder).generic_string();
        if (entry.is_directory()) {
            snapshot[relative + "/"] = "";
        } else {
            snapshot[relative] = Sandbox::read(entry.path());
        }
    }
    return snapshot;
}

// What differs between two snapshots, one line per path, for failure messages.
inline std::string snapshot_difference(const FolderSnapshot& now, const FolderSnapshot& expected) {
    std::string lines;
    for (const auto& [path, bytes] : now) {
        auto found = expected.find(path);
        if (found == expected.end()) {
            lines += "  extra " + path + "\n";
        } else if (found->second != bytes) {
            lines += "  changed " + path + ": \"" + bytes + "\"\n";
        }
    }
    for (const auto& [path, bytes] : expected) {
        if (!now.contains(path)) {
            lines += "  missing " + path + "\n";
        }
    }
    return lines;
}

// The journal and the manifests are flushed to the disk on every write; on a memory-backed
// temporary folder that costs nothing, which keeps tests that place a bundle hundreds of times
// fast. Where there is none, the usual temporary folder is used.
struct MemoryBackedTemporaryFolder {
    MemoryBackedTemporaryFolder() {
        if (access("/dev/shm", W_OK) == 0) {
            setenv("TMPDIR", "/dev/shm", 1);
        }
    }
};

class GameFolderFixture {
    MemoryBackedTemporaryFolder memory_backed_;

public:
    Sandbox sandbox;

    // Windows texts of the four places.
    std::string game() const { return sandbox.root_text() + "\\game"; }
    std::string source() const { return sandbox.root_text() + "\\bundle"; }
    std::string saves() const { return sandbox.root_text() + "\\saves"; }
    std::string journal() const { return util::journal_path("rp"); }

    std::filesystem::path game_host(const std::string& relative = "") const { return sandbox.at("game/" + relative); }
    std::filesystem::path source_host(const std::string& relative = "") const {
        return sandbox.at("bundle/" + relative);
    }
    std::filesystem::path saves_host(const std::string& relative = "") const { return sandbox.at("saves/" + relative); }

    void put_game(const std::string& relative, const std::string& bytes) const {
        Sandbox::write(game_host(relative), bytes);
    }
    std::string read_game(const std::string& relative) const { return Sandbox::read(game_host(relative)); }

    // The bundle: the loader, a proxy library, one library a player may have too, the plug-in
    // folder, scripts, the compiler's set-up, an own archive and the base save.
    void write_bundle() const {
        const std::vector<std::pair<std::string, std::string>> files{
            {"red4ext/RED4ext.dll", "loader 1.25"},
            {"bin/x64/winmm.dll", "loader proxy"},
            {"bin/x64/version.dll", "shared library"},
            {"red4ext/plugins/VantorelMP/Vantorel.Red4Ext.dll", "plug-in"},
            {"red4ext/plugins/VantorelMP/vantorel.ini", "server=local\n"},
            {"red4ext/plugins/ArchiveXL/ArchiveXL.dll", "archive loader"},
            {"r6/scripts/VantorelMP/Core.reds", "module Vantorel.Core"},
            {"r6/config/cybercmd/scc.toml", "[scc]\n"},
            {"r6/config/redsUserHints/ArchiveXL.toml", ""},
            {"engine/config/base/scripts.ini", "[Scripts]\n"},
            {"archive/pc/mod/VantorelRP_ui.archive", "RDAR ui"},
            {"saves/VantorelRP-Base/sav.dat", "base save"},
            {"saves/VantorelRP-Base/metadata.9.json", "{}"},
        };
        std::string list = "[";
        for (const auto& [relative, bytes] : files) {
            Sandbox::write(source_host(relative), bytes);
            list += (list.size() > 1 ? ",\"" : "\"") + relative + "\"";
        }
        Sandbox::write(source_host("bundle-files.json"), list + "]");
        Sandbox::write(source_host("vantorel-mod.json"), R"({"name":"rp","version":"0.5.0"})");
    }

    // A player's game folder: foreign mods of every kind, an older loader, an own proxy library,
    // a library identical to the bundle's, the loader's settings, a stashed browser runtime and
    // an empty folder; a save folder with the player's save.
    void write_players_game() const {
        const std::vector<std::pair<std::string, std::string>> files{
            {"bin/x64/Cyberpunk2077.exe", "game"},
            {"bin/x64/winmm.dll", "player's proxy"},
            {"bin/x64/version.dll", "shared library"},
            {"bin/x64/fps.asi", "asi"},
            {"bin/x64/plugins/cyber_engine_tweaks/init.lua", "cet"},
            {"red4ext/RED4ext.dll", "loader 1.20"},
            {"red4ext/config.ini", "[loader]\nconsole=true\n"},
            {"red4ext/plugins/Bar/Bar.dll", "bar"},
            {"red4ext/plugins/Codeware/Codeware.dll", "codeware"},
            {"r6/scripts/Foo/foo.reds", "foo"},
            {"r6/cache/final.redscripts", "compiled"},
            {"archive/pc/content/basegame.archive", "content"},
            {"archive/pc/mod/other.archive", "other"},
            {"engine/config/platform/pc/user.ini", "[user]"},
            {"engine/config/platform/pc/rendering.ini", "[rendering]"},
            {"mods/SomeMod/info.json", "{}"},
            {"_vantorel_cache/cef/libcef.dll", "browser"},
            {"_vantorel_cache/cef/vantorel-cef.txt", "156"},
        };
        for (const auto& [relative, bytes] : files) {
            put_game(relative, bytes);
        }
        std::filesystem::create_directories(game_host("r6/tweaks"));
        Sandbox::write(saves_host("ManualSave-1/sav.dat"), "player's save");
    }

    // What the game and its loader leave behind while the bundle is in place.
    void play_session() const {
        put_game("red4ext/logs/red4ext.log", "log");
        put_game("red4ext/plugins/VantorelMP/boot.log", "boot");
        put_game("r6/cache/modded/final.redscripts", "modded");
        put_game("r6/logs/redscript.log", "log");
        put_game("archive/pc/mod/VantorelRP_loading.archive", "loading screens");
    }

    FolderSnapshot game_snapshot() const { return snapshot_of(game_host()); }
    FolderSnapshot saves_snapshot() const { return snapshot_of(saves_host()); }
};

}  // namespace testing_support
