/*
 * Drives ensure_webview2 with fake steps that write down what they were asked to do, then checks
 * the order of the entries, the result and the launcher log. Journal holds both the settings that
 * steer the fakes and the entries they leave. The fixture supplies a sandbox with the log in it.
 * The last test uses the live steps instead, inside that sandbox.
 */
#include "launcher/app/webview2.h"

#include <gtest/gtest.h>

#include "launcher/testing/sandbox.h"
#include "platform/win/message_box.h"

namespace {

using testing_support::Sandbox;

// What the steps were asked to do, in order.
struct Journal {
    // One entry per step, a verb followed by its arguments. The probe makes no entry; it is only
    // counted in `looks`.
    std::vector<std::string> steps;
    int answer = Win::IDYES;
    // ensure_webview2 looks at most twice, so 1 means present from the start, 2 means present
    // after the install, and 99 means never.
    int present_from = 99;  // the probe finds the runtime from this look on
    bool download_works = true;
    bool signed_file = true;
    int looks = 0;

    // The fakes capture `this`, so the Journal must stay in place and outlive the steps made from
    // it.
    app::WebView2Steps steps_for(bool russian = false) {
        app::WebView2Steps fake;
        // Counted before the comparison, so the first look is number 1.
        fake.present = [this] { return ++looks >= present_from; };
        fake.russian = russian;
        fake.ask = [this](const std::string& text, unsigned buttons) {
            // The cut is at 30 bytes, not characters: enough to tell the texts apart without
            // repeating them here. The verb comes from the buttons, "ask" for Yes/No and "tell"
            // for the rest.
            steps.push_back((buttons == Win::MB_YESNO ? "ask " : "tell ") + text.substr(0, 30));
            return buttons == Win::MB_YESNO ? answer : Win::IDOK;
        };
        fake.download = [this](const std::string& url) -> util::Result<std::string> {
            steps.push_back("download " + url);
            // The "MZ" returned here turns up again in the save entry, which shows that the
            // downloaded bytes are the ones saved.
            return download_works ? util::Result<std::string>(std::string("MZ")) : util::Failure{"HTTP 404"};
        };
        fake.save = [this](const std::string& name, const std::string& bytes) -> util::Result<std::string> {
            steps.push_back("save " + name + " " + bytes);
            // The fixed path lets the verify, run and remove entries be compared word for word;
            // nothing is written to disk.
            return "C:\\Temp\\" + name;
        };
        fake.signed_by_publisher = [this](const std::string& path) {
            steps.push_back("verify " + path);
            return signed_file;
        };
        fake.run_bootstrapper = [this](const std::string& path) { steps.push_back("run " + path); };
        fake.remove = [this](const std::string& path) { steps.push_back("remove " + path); };
        fake.open_page = [this](const std::string& url) { steps.push_back("open " + url); };
        return fake;
    }
};

class WebView2 : public ::testing::Test {
protected:
    // The folder that log() reads from is made before the test body runs. GoogleTest builds a new
    // fixture for each test, so each starts with a sandbox of its own.
    WebView2() { std::filesystem::create_directories(sandbox.at("appdata/Vantorel Vovezazid ER")); }
    std::string log() const { return Sandbox::read(sandbox.at("appdata/Vantorel Vovezazid ER/launcher.log")); }
    Sandbox sandbox;
};

constexpr const char* kBootstrapper = "https://go.microsoft.com/fwlink/p/?LinkId=2124703";
constexpr const char* kPage = "https://developer.microsoft.com/microsoft-edge/webview2/";

TEST_F(WebView2, APresentRuntimeAsksNothing) {
    Journal journal;
    journal.present_from = 1;
    EXPECT_TRUE(app::ensure_webview2(journal.steps_for()));
    EXPECT_TRUE(journal.steps.empty());
    // Even the "is missing" line is written only after the first probe has failed, so the log
    // stays empty.
    EXPECT_EQ(log(), "");
}

TEST_F(WebView2, TheInstallFollowsThePlayersAnswerAndTheSignature) {
    // The first four settings go into the Journal; the rest is what must come out. last_log is the
    // end of a "webview2 runtime ..." line that the log must hold.
    struct Row {
        const char* name;
        int answer;
        bool download_works;
        bool signed_file;
        int present_from;
        bool result;
        std::vector<std::string> steps;
        const char* last_log;
    };
    const std::string saved = "save MicrosoftEdgeWebview2Setup.exe MZ";
    const std::string file = "C:\\Temp\\MicrosoftEdgeWebview2Setup.exe";
    const std::string fail_box = "tell WebView2 Runtime could not be ";
    // Each row stops the sequence at another point. "unsigned" has no run entry but still removes
    // the file, then shows the box and the page. "installed" has present_from 2: look 1 fails, the
    // bootstrapper runs, look 2 succeeds, so no box or page follows.
    const Row rows[] = {
        {"declined", Win::IDNO, true, true, 99, false, {"ask The launcher needs Microsoft E"}, "is missing"},
        {"no download", Win::IDYES, false, true, 99, false,
         {"ask The launcher needs Microsoft E", std::string("download ") + kBootstrapper, fail_box,
          std::string("open ") + kPage},
         "install failed"},
        {"unsigned", Win::IDYES, true, false, 99, false,
         {"ask The launcher needs Microsoft E", std::string("download ") + kBootstrapper, saved, "verify " + file,
          "remove " + file, fail_box, std::string("open ") + kPage},
         "install failed"},
        {"installed", Win::IDYES, true, true, 2, true,
         {"ask The launcher needs Microsoft E", std::string("download ") + kBootstrapper, saved, "verify " + file,
          "run " + file, "remove " + file},
         "installed"},
        {"runs but installs nothing", Win::IDYES, true, true, 99, false,
         {"ask The launcher needs Microsoft E", std::string("download ") + kBootstrapper, saved, "verify " + file,
          "run " + file, "remove " + file, fail_box, std::string("open ") + kPage},
         "install failed"},
    };
    for (const Row& row : rows) {
        // A new Journal for each row, as `looks` and the entries would otherwise carry over from
        // the row before.
        Journal journal;
        journal.answer = row.answer;
        journal.download_works = row.download_works;
        journal.signed_file = row.signed_file;
        journal.present_from = row.present_from;
        EXPECT_EQ(app::ensure_webview2(journal.steps_for()), row.result) << row.name;
        EXPECT_EQ(journal.steps, row.steps) << row.name;
        std::string lines = log();
        // The log belongs to the fixture and grows over the rows, so the line is searched for
        // instead of comparing the whole text.
        EXPECT_NE(lines.rfind(std::string("webview2 runtime ") + row.last_log + "\n"), std::string::npos) << row.name;
    }
}

TEST_F(WebView2, TheBoxesSpeakRussianToARussianInterface) {
    Journal journal;
    journal.answer = Win::IDYES;
    journal.download_works = false;
    app::ensure_webview2(journal.steps_for(true));
    // The entries are ask, download, tell and open. The assertion stops the test before the
    // indexes below could run past the end.
    ASSERT_EQ(journal.steps.size(), 4u);
    // Cyrillic letters take two bytes in UTF-8, so 30 bytes hold 14 letters and 2 spaces, and the
    // cut falls between two letters.
    EXPECT_EQ(journal.steps[0], "ask Для работы лаунч");
    EXPECT_EQ(journal.steps[2], "tell Не удалось устан");
}

TEST_F(WebView2, InTestModeAMissingRuntimeIsOnlyLogged) {
    Journal journal;
    app::WebView2Steps steps = journal.steps_for();
    // steps_for leaves test_mode at false, so it is switched on here.
    steps.test_mode = true;
    EXPECT_FALSE(app::ensure_webview2(steps));
    EXPECT_TRUE(journal.steps.empty());
    EXPECT_NE(log().find("webview2 runtime is missing\n"), std::string::npos);
    // Rules out both later lines, "installed" and "install failed".
    EXPECT_EQ(log().find("install"), std::string::npos);
}

TEST_F(WebView2, TheLiveProbeAndSignatureCheck) {
    EXPECT_TRUE(app::webview2_present());
    setenv("VANTOREL_FAKE_NO_WEBVIEW2", "1", 1);
    EXPECT_FALSE(app::webview2_present());
    unsetenv("VANTOREL_TEST_ROOT");  // the switch acts only in test mode
    EXPECT_TRUE(app::webview2_present());
    // Set again before the live steps are built, because they read the test mode at that moment
    // and the save below is expected under the sandbox root.
    setenv("VANTOREL_TEST_ROOT", sandbox.root_text().c_str(), 1);
    unsetenv("VANTOREL_FAKE_NO_WEBVIEW2");

    app::WebView2Steps live = app::live_webview2_steps();
    util::Result<std::string> saved = live.save("MicrosoftEdgeWebview2Setup.exe", "MZ");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved.value(), sandbox.root_text() + "\\tmp\\MicrosoftEdgeWebview2Setup.exe");
    // A file of two bytes carries no signature, so the live check has to refuse it.
    EXPECT_FALSE(live.signed_by_publisher(saved.value()));
    live.remove(saved.value());
    EXPECT_FALSE(std::filesystem::exists(sandbox.at("tmp/MicrosoftEdgeWebview2Setup.exe")));

    // Outside test mode, a missing runtime asks the player; the machine's boxes answer OK, so the
    // install is declined.
    setenv("VANTOREL_FAKE_NO_WEBVIEW2", "1", 1);
    app::WebView2Steps declined = app::live_webview2_steps();
    // The probe and the test mode are overridden to get past both early returns; the ask step
    // stays live, so its box is recorded.
    declined.present = [] { return false; };
    declined.test_mode = false;
    EXPECT_FALSE(app::ensure_webview2(declined));
    // Calling back() on an empty list is undefined, so the test stops here if no box was shown.
    ASSERT_FALSE(Win::RecordedMessageBoxes().empty());
    const Win::MessageBoxRecord box = Win::RecordedMessageBoxes().back();
    EXPECT_EQ(box.caption, "Vantorel Vovezazid ER");
    // MB_YESNO comes from ensure_webview2; the live ask step adds the other two flags.
    EXPECT_EQ(box.flags, Win::MB_YESNO | Win::MB_ICONWARNING | Win::MB_SETFOREGROUND);
}

}  // namespace
