#pragma once
// For tests: the launcher installed in test mode from programs and bundles of a test's own
// making, so that an install is quick and every file it writes is known.
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "launcher/app/folders.h"
#include "launcher/game/game_folder_fixture.h"
#include "launcher/game/install_launcher.h"
#include "launcher/game/projection.h"
#include "launcher/game/quarantine.h"
#include "launcher/testing/sandbox.h"

namespace testing_support {

// Entry name -> content; a name ending in "/" is a folder entry.
using ZipEntries = std::vector<std::pair<std::string, std::string>>;

// The entries written as a ZIP archive, in order. libzip writes no bytes at all for an archive
// without entries.
inline std::string zip_bytes(const ZipEntries& entries) {
    if (entries.empty()) return "";
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    zip_source_keep(buffer);
    std::list<std::string> contents;
    for (const auto& [name, bytes] : entries) {
        if (name.ends_with("/")) {
            zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        const std::string& kept = contents.emplace_back(bytes);
        zip_source_t* data = zip_source_buffer(archive, kept.data(), kept.size(), 0);
        zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8);
    }
    zip_close(archive);
    zip_source_open(buffer);
    zip_source_seek(buffer, 0, SEEK_END);
    zip_int64_t size = std::max<zip_int64_t>(zip_source_tell(buffer), 0);
    zip_source_seek(buffer, 0, SEEK_SET);
    std::string bytes(std::size_t(size), '\0');
    zip_source_read(buffer, bytes.data(), zip_uint64_t(size));
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

// What a bundle looks like unpacked: relative host path -> content, folders with a trailing "/".
inline FolderSnapshot unpacked(const ZipEntries& entries) {
    FolderSnapshot files;
    for (const auto& [name, bytes] : entries) {
        std::string path = name;
        if (path.ends_with("/")) {
            files[path] = "";
        } else {
            files[path] = bytes;
        }
        for (std::size_t slash = path.find('/'); slash != std::string::npos && slash + 1 < path.size();
             slash = path.find('/', slash + 1)) {
            files[path.substr(0, slash + 1)] = "";
        }
    }
    return files;
}

// A game folder of project `id` under the test root as a session leaves it while the game runs:
// the player's mods parked in the quarantine and the bundle placed under the project's journal.
struct PlayedGameFolder {
    std::string game;                 // Windows text
    std::filesystem::path game_host;
    FolderSnapshot before;            // the folder before the session
};

inline PlayedGameFolder play_in_game_folder(const Sandbox& sandbox, const std::string& id) {
    PlayedGameFolder played;
    played.game_host = sandbox.at("games/" + id);
    played.game = sandbox.machine().Windows(played.game_host);
    std::filesystem::path source = sandbox.at("bundles/" + id);
    for (const auto& [relative, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"bin/x64/Cyberpunk2077.exe", "game"},
             {"red4ext/RED4ext.dll", "player's loader"},
             {"mods/SomeMod/info.json", "{}"},
             {"r6/scripts/Foo/foo.reds", "foo"}}) {
        Sandbox::write(played.game_host / relative, bytes);
    }
    Sandbox::write(source / "red4ext/RED4ext.dll", "loader");
    Sandbox::write(source / "red4ext/plugins/VantorelMP/Vantorel.Red4Ext.dll", "plug-in");
    Sandbox::write(source / "r6/scripts/VantorelMP/Core.reds", "module Vantorel.Core");
    Sandbox::write(source / "bundle-files.json",
                   R"(["red4ext/RED4ext.dll","red4ext/plugins/VantorelMP/Vantorel.Red4Ext.dll","r6/scripts/VantorelMP/Core.reds"])");
    played.before = snapshot_of(played.game_host);
    (void)quarantine::quarantine_conflicts(played.game);
    (void)projection::project_bundle(sandbox.machine().Windows(source), played.game, util::journal_path(id),
                                     sandbox.machine().Windows(sandbox.at("saves")));
    return played;
}

class InstallFixture {
    MemoryBackedTemporaryFolder memory_backed_;

public:

    // A program file of the test's making, as a Windows path text.
    std::string program(const std::string& name, const std::string& bytes) const {
        std::filesystem::path host = sandbox.machine().Scratch() / "programs" / name;
        Sandbox::write(host, bytes);
        return sandbox.machine().Windows(host);
    }

    installer::InstallSources sources(const std::string& program_path, const ZipEntries& bundle) const {
        auto bytes = std::make_shared<const std::string>(zip_bytes(bundle));
        return {program_path, [bytes] {
                    return installer::open_zip_in_memory(std::span<const unsigned char>(
                        reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size()));
                }};
    }

    // The default install folder of test mode.
    std::filesystem::path folder(const std::string& relative = "") const {
        std::filesystem::path base = sandbox.at("localappdata/Programs/Vantorel Vovezazid ER");
        return relative.empty() ? base : base / relative;
    }
    std::string folder_text() const { return sandbox.machine().Windows(folder()); }

    FolderSnapshot installed_bundle() const { return snapshot_of(folder("resources/mod")); }
    std::string installed_program() const { return Sandbox::read(folder("Vantorel Vovezazid ER.exe")); }

    Sandbox sandbox;
};

}  // namespace testing_support
