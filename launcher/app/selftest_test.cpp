/*
 * Checks the self-test's report and the file it leaves behind, with scripted services in place of
 * the live ones. The fixture's constructor sets one configuration and one set of answers for every
 * test. A test then builds the report or runs the whole self-test, and compares the result and the
 * calls the services recorded.
 */
#include "launcher/app/selftest.h"

#include <gtest/gtest.h>

#include "launcher/app/command_fixture.h"

namespace {

using testing_support::CommandTest;
using testing_support::Sandbox;
using util::Json;

class Selftest : public CommandTest {
protected:
    Selftest() {
        configure(R"({"projects":[{"id":"cyber","disabled":true},)"
                  R"({"id":"a","launch":{"method":"mp-mod"},"server":{"password":"hunter2"}},{"id":"b"}]})");
        services.answer("find_game", Json::parse(R"({"installed":false})"));
        // The password stands inside one argument and twice in another: each occurrence is masked,
        // so hunter2hunter2 becomes ******, and the number 7 passes through.
        services.answer("launch_args a", Json::parse(R"(["--pass=hunter2","x","hunter2hunter2",7])"));
        services.answer("server_status", Json::parse(R"({"online":false})"));
        services.answer("news a", Json::parse(R"({"items":[1,2,3],"remote":true})"));
        // The report counts the items of an array: project a gives 3, while the object here gives
        // 0.
        services.answer("news b", Json::parse(R"({"items":{},"remote":false})"));
        services.answer("update_check", Json::parse(R"({"available":false})"));
    }

    // Keeps the order of the object, so that the comparisons also fix the order of the report's
    // entries.
    static std::vector<std::string> keys(const Json& object) {
        std::vector<std::string> names;
        for (const auto& [key, value] : object.items()) {
            names.push_back(key);
        }
        return names;
    }
};

TEST_F(Selftest, TheReportHoldsEveryProjectInOrderWithPasswordsMasked) {
    Json report = app::selftest_report();
    EXPECT_EQ(keys(report), (std::vector<std::string>{"version", "projects", "update"}));
    EXPECT_EQ(report["version"], "1.0.74");
    ASSERT_EQ(report["projects"].size(), 2u);
    EXPECT_EQ(report["projects"][0].dump(),
              R"({"id":"a","game":{"installed":false},"method":"mp-mod","args":["--pass=***","x","******",7],)"
              R"("status":{"online":false},"news":3})");
    EXPECT_EQ(report["projects"][1].dump(),
              R"({"id":"b","game":{"installed":false},"method":null,"args":[],"status":{"online":false},"news":0})");
    // Searches the whole report, so that a password in an entry not compared above would be found
    // too.
    EXPECT_EQ(report.dump().find("hunter2"), std::string::npos);
    EXPECT_TRUE(services.calls_of("game_launch").empty());
}

TEST_F(Selftest, TheLaunchTestAddsItsEntriesInTestModeOnly) {
    setenv("VANTOREL_SELFTEST_LAUNCH", "1", 1);
    Json report = app::selftest_report();
    EXPECT_EQ(keys(report), (std::vector<std::string>{"version", "projects", "update", "config", "settings",
                                                      "readiness", "profile", "updateInstall", "launch"}));
    EXPECT_EQ(report["config"], "1.0.74");
    EXPECT_EQ(report["settings"]["lang"], "ru");
    // "-" is the record of a call without a project id.
    EXPECT_EQ(services.calls_of("game_launch"), std::vector<std::string>{"-"});
    EXPECT_EQ(services.calls_of("game_readiness"), std::vector<std::string>{"-"});

    // The launch variable is still set here: without the test root it adds nothing, and the report
    // has its three usual entries.
    unsetenv("VANTOREL_TEST_ROOT");
    EXPECT_EQ(keys(app::selftest_report()), (std::vector<std::string>{"version", "projects", "update"}));
    // The environment outlives the test, so both variables are put back for the tests that follow.
    setenv("VANTOREL_TEST_ROOT", sandbox.root_text().c_str(), 1);
    unsetenv("VANTOREL_SELFTEST_LAUNCH");
}

TEST_F(Selftest, ARunChecksTheStartThenWritesTheReport) {
    std::filesystem::create_directories(sandbox.at("appdata/Vantorel Vovezazid ER"));
    app::run_selftest();
    EXPECT_EQ(services.calls_of("check_running_games"), std::vector<std::string>{"at start"});
    std::string written = Sandbox::read(sandbox.at("tmp/vantorel-launcher-selftest.json"));
    // 26 characters reach just into the second key's line: enough to fix the first key and the
    // two-space indentation.
    EXPECT_EQ(written.substr(0, 26), "{\n  \"version\": \"1.0.74\",\n ");
    EXPECT_EQ(Json::parse(written), app::selftest_report());
    EXPECT_NE(Sandbox::read(sandbox.at("appdata/Vantorel Vovezazid ER/launcher.log")).find("launcher 1.0.74 selftest, exe "),
              std::string::npos);
}

}  // namespace
