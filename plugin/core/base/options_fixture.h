#pragma once
// For the options tests: a machine of its own per test, with the plug-in folder, an APPDATA
// folder and drive C: with the user's profile, all under one temporary folder that goes with the
// test, and a store of options to load from them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/win/environment.h"
#include "platform/win/known_folders.h"
#include "platform/win/paths.h"
#include "platform/win/temporary_machine.h"
#include "plugin/core/base/options.h"

namespace Vantorel::Testing {

namespace fs = std::filesystem;

class OptionsFiles : public testing::Test {
protected:
    void SetUp() override {
        root = machine.Scratch();
        plugin = root / "game" / "red4ext" / "plugins" / "VantorelMP";
        appData = root / "appdata";
        fs::create_directories(plugin);
        fs::create_directories(appData / "Vantorel Vovezazid ER");
        SetAppData(Win::ToWindowsPath(appData));
    }
    void TearDown() override { unsetenv("APPDATA"); }

    // The process's variable, as the game's process would set or remove it.
    static void SetAppData(std::optional<std::string_view> value) { Win::SetEnvironmentVariable("APPDATA", value); }

    std::string PluginFolder() { return Win::ToWindowsPath(plugin) + "\\"; }
    fs::path ShellLocalIni() {
        return root / "machine" / "drive_c" / "users" / Win::GetUserName() / "AppData" / "Roaming" /
               "Vantorel Vovezazid ER" / "vantorel.local.ini";
    }

    static void Write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    void WriteIni(const std::string& text) { Write(plugin / "vantorel.ini", text); }
    void WriteLocalIni(const std::string& text) { Write(plugin / "vantorel.local.ini", text); }
    void WriteAppDataIni(const std::string& text) { Write(appData / "Vantorel Vovezazid ER" / "vantorel.local.ini", text); }

    // A new write time, as an editor saving the file gives it.
    static void Touch(const fs::path& path) {
        fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
    }

    void Load() { store.LoadFromFolder(PluginFolder()); }
    const OptionsRecord& Record() { return store.Current(); }

    Win::TemporaryMachine machine;
    fs::path root, plugin, appData;
    OptionStore store;
};

}  // namespace Vantorel::Testing
