/*
 * Invokes the settings commands and compares three things: the answer the page gets, the text or
 * JSON in the settings file, and the calls that reach the scripted services. Tests that need
 * earlier settings write the file directly, as compact text. Every save writes indented text, so a
 * raw comparison also tells whether the file was written again.
 */
#include <gtest/gtest.h>

#include "launcher/app/command_fixture.h"
#include "launcher/app/folders.h"

namespace {

using testing_support::CommandTest;
using testing_support::Sandbox;
using util::Json;

class SettingsCommands : public CommandTest {
protected:
    std::filesystem::path settings_file() const { return sandbox.at("appdata/Vantorel Vovezazid ER/settings.json"); }
    // Reads the file itself and not settings_get, which would hide the login record and add the
    // defaults.
    Json stored() const { return Json::parse(Sandbox::read(settings_file())); }
    void store(const std::string& text) const { Sandbox::write(settings_file(), text); }
};

TEST_F(SettingsCommands, ASetOnAnEmptyDataFolderStoresOnlyThePatch) {
    EXPECT_EQ(value("settings_set", R"({"patch":{"lang":"en"}})"), Json::parse(R"({"lang":"en"})"));
    EXPECT_EQ(Sandbox::read(settings_file()), "{\n  \"lang\": \"en\"\n}");
    // The defaults are filled in for the page's view only; the file above holds nothing but
    // "lang".
    EXPECT_EQ(value("settings_get").dump(),
              R"({"lang":"en","autostart":false,"closeOnLaunch":false,"gamePaths":{},"project":"cyber"})");
}

TEST_F(SettingsCommands, TheLoginRecordIsNeitherWrittenNorShown) {
    store(R"({"auth":{"token":"secret"},"lang":"ru"})");
    // The patch loses its "auth" before the merge, so the stored token stays "secret", and the
    // answer leaves the record out as well.
    Json answer = value("settings_set", R"({"patch":{"auth":{"token":"forged"},"sound":false}})");
    EXPECT_EQ(answer, Json::parse(R"({"lang":"ru","sound":false})"));
    EXPECT_EQ(stored().dump(), R"({"auth":{"token":"secret"},"lang":"ru","sound":false})");
    EXPECT_FALSE(value("settings_get").contains("auth"));
}

TEST_F(SettingsCommands, PatchesReplaceTopLevelKeysInPlace) {
    store(R"({"gamePaths":{"cyber":"C:\\game.exe"},"lang":"ru","volume":60})");
    value("settings_set", R"({"patch":{"gamePaths":{},"lang":null,"extra":1}})");
    // "gamePaths" is replaced whole and not merged, so {} drops the stored path. A null is stored
    // as a value and does not remove its key, and a new key goes to the end.
    EXPECT_EQ(stored().dump(), R"({"gamePaths":{},"lang":null,"volume":60,"extra":1})");
}

TEST_F(SettingsCommands, PatchesThatAreNoObjectStoreNothingNewButRewriteTheFile) {
    // Each of these counts as an empty patch: the stored "lang" survives, and the indented text
    // shows that a write took place.
    for (const char* patch : {"[1,2]", "\"text\"", "null"}) {
        store("{\"lang\":\"en\"}");
        EXPECT_EQ(value("settings_set", std::string(R"({"patch":)") + patch + "}"), Json::parse(R"({"lang":"en"})"))
            << patch;
        EXPECT_EQ(Sandbox::read(settings_file()), "{\n  \"lang\": \"en\"\n}") << patch;
    }
}

TEST_F(SettingsCommands, OnlyAPatchNamingAutostartTouchesIt) {
    // The presence of the key decides, not its value: false still makes a call. "yes" is truthy
    // and gives "on"; the third patch has no such key, hence two calls.
    value("settings_set", R"({"patch":{"autostart":false}})");
    value("settings_set", R"({"patch":{"autostart":"yes"}})");
    value("settings_set", R"({"patch":{"lang":"en"}})");
    std::vector<std::string> changes = services.calls_of("set_autostart");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0], "off " + util::exe_path());
    EXPECT_EQ(changes[1], "on " + util::exe_path());
}

TEST_F(SettingsCommands, ABrowsedGameIsStoredUnderTheSelectedProject) {
    configure(R"({"defaultProject":"second","projects":[{"id":"cyber","disabled":true},{"id":"first"},{"id":"second"}]})");
    // A "gamePaths" that is no object is replaced by an empty one before the path goes in; "lang"
    // is kept.
    store(R"({"gamePaths":"broken","lang":"en"})");
    app.answer_file_dialog("D:\\Games\\Cyberpunk 2077\\bin\\x64\\Cyberpunk2077.exe");

    // An unknown id selects the default project, so this path is stored under "second" and not
    // under "nobody".
    EXPECT_EQ(value("game_browse", R"({"id":"nobody"})"), "D:\\Games\\Cyberpunk 2077\\bin\\x64\\Cyberpunk2077.exe");
    EXPECT_EQ(value("game_browse", R"({"id":"first"})"), "D:\\Games\\Cyberpunk 2077\\bin\\x64\\Cyberpunk2077.exe");
    EXPECT_EQ(stored()["gamePaths"].dump(),
              R"({"second":"D:\\Games\\Cyberpunk 2077\\bin\\x64\\Cyberpunk2077.exe",)"
              R"("first":"D:\\Games\\Cyberpunk 2077\\bin\\x64\\Cyberpunk2077.exe"})");
    ASSERT_EQ(app.dialogs().size(), 2u);
    // The record names the parent window, the filter and the default extension.
    EXPECT_EQ(app.dialogs()[0], "file main exe:*.exe; default exe");
}

TEST_F(SettingsCommands, ACancelledBrowseChangesNothing) {
    store(R"({"lang":"en"})");
    app.answer_file_dialog(std::nullopt);
    EXPECT_EQ(value("game_browse"), nullptr);
    // The text is still compact, so the file was not even rewritten with the same content.
    EXPECT_EQ(Sandbox::read(settings_file()), R"({"lang":"en"})");
}

TEST_F(SettingsCommands, ResettingAPathRemovesOnlyThatProjectsEntry) {
    configure(R"({"projects":[{"id":"cyber"},{"id":"other"}]})");
    store(R"({"gamePaths":{"cyber":"C:\\a.exe","other":"C:\\b.exe"}})");
    EXPECT_EQ(value("game_reset_path", R"({"id":"cyber"})"), nullptr);
    EXPECT_EQ(stored()["gamePaths"].dump(), R"({"other":"C:\\b.exe"})");
    // A project without a stored path: the file is written again, unchanged.
    EXPECT_EQ(value("game_reset_path", R"({"id":"cyber"})"), nullptr);
    EXPECT_EQ(stored()["gamePaths"].dump(), R"({"other":"C:\\b.exe"})");
}

TEST_F(SettingsCommands, TheConfigurationIsThePagesView) {
    Json config = value("config");
    EXPECT_EQ(config["version"], "1.0.74");
    EXPECT_EQ(config["projects"][0]["id"], "cyber");
    // "server" is the part of a project that can hold a password, so the page's view leaves it
    // out.
    EXPECT_FALSE(config["projects"][0].contains("server"));
}

}  // namespace
