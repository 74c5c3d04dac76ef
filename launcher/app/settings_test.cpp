/*
 * Tests loading, saving and updating the settings against real files in a sandbox folder. The
 * cases follow the file's possible states: missing, healthy, damaged, unreadable, or in a folder
 * that cannot be created. Further tests run two writers at once and check the view that the page
 * gets. Most compare the file's text or its neighbour ".bad" and not only what load_settings
 * returns, since that is an empty object for a missing and a damaged file alike.
 */
#include "launcher/app/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "launcher/app/config.h"
#include "launcher/testing/sandbox.h"

namespace config {
namespace {

namespace fs = std::filesystem;
using testing_support::Sandbox;

class SettingsTest : public testing::Test {
protected:
    Sandbox sandbox;
    // Members are initialised in the order they are declared, so `sandbox` has to stay above the
    // two paths built from it.
    fs::path file = sandbox.at("appdata/Vantorel Vovezazid ER/settings.json");
    fs::path aside = sandbox.at("appdata/Vantorel Vovezazid ER/settings.json.bad");
};

TEST_F(SettingsTest, SavedSettingsReadBackInTheirOrderAndForm) {
    EXPECT_EQ(load_settings(), Settings::object());
    Settings settings = util::Json::parse(R"({"lang":"en","gamePaths":{"cyber":"C:\\G\\x.exe"},"volume":40})");
    ASSERT_TRUE(save_settings(settings));  // creates the data folder
    EXPECT_EQ(Sandbox::read(file),
              "{\n  \"lang\": \"en\",\n  \"gamePaths\": {\n    \"cyber\": \"C:\\\\G\\\\x.exe\"\n  },\n"
              "  \"volume\": 40\n}");
    // Compared as text, so that a changed order of keys would show.
    EXPECT_EQ(load_settings().dump(), settings.dump());
    // No temporary file may be left beside the settings once the write is done.
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
}

TEST_F(SettingsTest, UnusableFilesReadAsEmpty) {
    // In order: JSON that is no object, broken JSON, a good object behind a UTF-8 byte order mark,
    // a bare string and an empty file.
    for (const char* content : {"[1,2]", "{broken", "\xEF\xBB\xBF{\"lang\":\"en\"}", "\"text\"", ""}) {
        Sandbox::write(file, content);
        EXPECT_EQ(load_settings(), Settings::object()) << content;
        EXPECT_EQ(settings_for_ui()["lang"], "ru") << content;
    }
}

TEST_F(SettingsTest, ADamagedFileIsKeptAsideBeforeItIsReplaced) {
    Sandbox::write(file, "{\"auth\": {\"token\": \"hand-edited\"},");
    ASSERT_TRUE(update_settings([](Settings& settings) { settings["lang"] = "en"; }));
    EXPECT_EQ(Sandbox::read(aside), "{\"auth\": {\"token\": \"hand-edited\"},");
    // The new file starts from an empty object: the old "auth" is only in the file set aside.
    EXPECT_EQ(load_settings(), util::Json::parse(R"({"lang":"en"})"));
    // A healthy file is never put aside.
    Sandbox::write(aside, "older");
    // Putting the file aside would have replaced "older", so its survival shows that nothing was
    // moved.
    ASSERT_TRUE(save_settings(util::Json::parse(R"({"lang":"ru"})")));
    EXPECT_EQ(Sandbox::read(aside), "older");
}

TEST_F(SettingsTest, AnUnreadableFileIsKeptAsideToo) {
    // A folder under the file's name exists but gives no text, which counts as damaged; the move
    // then renames the folder as a whole.
    fs::create_directories(file);  // something that cannot be read as a file
    EXPECT_EQ(load_settings(), Settings::object());
    ASSERT_TRUE(save_settings(util::Json::parse(R"({"lang":"en"})")));
    EXPECT_TRUE(fs::is_directory(aside));
    EXPECT_EQ(load_settings()["lang"], "en");
}

TEST_F(SettingsTest, AFailedWriteIsReported) {
    fs::create_directories(sandbox.at("appdata"));
    // No settings file exists below a plain file, so nothing counts as damaged and the failure
    // comes from creating the folder.
    Sandbox::write(sandbox.at("appdata/Vantorel Vovezazid ER"), "a file where the folder goes");
    util::Status saved = save_settings(Settings::object());
    EXPECT_FALSE(saved);
    EXPECT_FALSE(saved.error().empty());
}

TEST_F(SettingsTest, WritersOnTwoThreadsLoseNothing) {
    constexpr int kWrites = 60;
    auto writer = [](const std::string& prefix) {
        for (int i = 0; i < kWrites; ++i) {
            // ASSERT_TRUE returns from the enclosing function, here the lambda: a failure ends
            // this writer only, and the joins below still run.
            ASSERT_TRUE(update_settings([&](Settings& settings) {
                // Each write adds a key of its own. If the lock did not span both the read and the
                // write, one thread could write back an older copy without the other's newest key,
                // and the total would fall short of 120.
                settings[prefix + std::to_string(i)] = i;
            }));
        }
    };
    std::thread first(writer, "a");
    std::thread second(writer, "b");
    first.join();
    second.join();
    Settings stored = load_settings();
    EXPECT_EQ(stored.size(), std::size_t(2 * kWrites));
    for (int i = 0; i < kWrites; ++i) {
        EXPECT_EQ(stored["a" + std::to_string(i)], i);
        EXPECT_EQ(stored["b" + std::to_string(i)], i);
    }
}

TEST_F(SettingsTest, ThePagesViewHidesTheLogin) {
    ASSERT_TRUE(save_settings(util::Json::parse(R"({"auth":{"token":"t"},"volume":40})")));
    util::Json view = settings_for_ui();
    // The keys with defaults come first, and a stored key without one, such as "volume", follows
    // them.
    EXPECT_EQ(view.dump(), R"({"lang":"ru","autostart":false,"closeOnLaunch":false,"gamePaths":{},)"
                           R"("project":"cyber","volume":40})");
    EXPECT_EQ(load_settings()["auth"]["token"], "t");  // kept in the file as it is
}

}  // namespace
}  // namespace config
