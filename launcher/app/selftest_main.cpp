// The launcher's foundation check: runs each shared service once in the environment it was
// started in (test mode included) and prints one JSON report on standard output. Started with
// "--echo TEXT" it only prints TEXT, so that the check can run a command of its own.
#include <cstdio>
#include <string>

#include "launcher/app/clock.h"
#include "launcher/app/config.h"
#include "launcher/app/files.h"
#include "launcher/app/folders.h"
#include "launcher/app/path_text.h"
#include "launcher/app/processes.h"
#include "launcher/app/product.h"
#include "launcher/app/registry.h"
#include "launcher/app/settings.h"
#include "launcher/game/launcher_log.h"

namespace {

util::Json folders_report() {
    util::Json folders = util::Json::object();
    folders["data"] = util::data_dir();
    folders["temp"] = util::temp_dir();
    folders["settings"] = util::settings_path();
    folders["desktop"] = util::desktop_dir();
    folders["saves"] = util::game_saves_dir();
    return folders;
}

util::Json settings_report() {
    // A missing counter reads as 0, so the first run stores 1 and a stored 4 becomes 5. The
    // settings are read for the report after this update, and "saveError" is null when the save
    // worked.
    util::Status saved = config::update_settings([](config::Settings& settings) {
        int runs = settings.value("selftestRuns", 0);
        settings["selftestRuns"] = runs + 1;
    });
    util::Json report = config::settings_for_ui();
    report["saveError"] = saved ? util::Json(nullptr) : util::Json(saved.error());
    return report;
}

// Writes a timestamp and reads it back under a name in other letters, so a text in the report
// shows that both the write and the case-insensitive lookup work. Null means that the value could
// not be read back. The key is left in place after the check.
util::Json registry_report() {
    constexpr const char* kKey = "HKCU\\Software\\Vantorel Vovezazid ER Selftest";
    reg::set_string(kKey, "LastRun", util::timestamp());
    std::optional<std::string> read = reg::get_value(kKey, "lastrun");
    return read ? util::Json(*read) : util::Json(nullptr);
}

// The command is this program itself, started with "--echo hello" and given 60 seconds. main()
// answers that form before it does anything else, so the child does not run the check again. The
// report is null when there is no result.
util::Json command_report() {
    auto result = util::run_with_timeout(util::exe_path(), {"--echo", "hello"},
                                         std::chrono::milliseconds(60000));
    if (!result) {
        return nullptr;
    }
    util::Json report = util::Json::object();
    report["output"] = result->output;
    // The exit code is optional on its own: output can be reported with a null code.
    report["code"] = result->code ? util::Json(*result->code) : util::Json(nullptr);
    report["success"] = result->success;
    return report;
}

// Gives the path when the file was written and the error text otherwise. Both are strings, so a
// reader has to tell them apart by their content.
util::Json file_report() {
    std::string path = util::path_join(util::temp_dir(), "vantorel-selftest.txt");
    util::Status written = util::write_file_atomic(path, "selftest");
    return written ? util::Json(path) : util::Json(written.error());
}

}  // namespace

int main(int argc, char** argv) {
    // Three arguments are the program, "--echo" and the text. This branch must stay ahead of the
    // rest, because command_report() relies on it and expects nothing but the text on standard
    // output.
    if (argc == 3 && std::string(argv[1]) == "--echo") {
        std::printf("%s\n", argv[2]);
        return 0;
    }
    config::fetch_remote_config();
    game::launcher_log("launcher " + std::string(app::kVersion) + " selftest, exe " + util::exe_path());

    util::Json report = util::Json::object();
    report["version"] = std::string(app::kVersion);
    report["exe"] = util::exe_path();
    // Null here tells the reader that the check ran outside test mode, so the settings and
    // registry steps below worked on the real ones.
    report["testRoot"] = util::test_root() ? util::Json(*util::test_root()) : util::Json(nullptr);
    report["remoteConfigUrl"] = config::remote_config_url();
    report["folders"] = folders_report();
    report["config"] = config::public_config();
    report["settings"] = settings_report();
    report["registry"] = registry_report();
    report["command"] = command_report();
    report["file"] = file_report();
    // Printed once at the end, so that standard output holds a single JSON document. The exit code
    // is 0 even when a step failed; failures show only in the report's entries.
    std::printf("%s\n", report.dump(2).c_str());
    return 0;
}
