/*
 * Builds the launcher's readiness list as one JSON object. Every key gets its starting value
 * first, so a game that is not found, or has no program path, returns a complete object early.
 * Otherwise the game root is derived from the program's path, files are looked up there and in the
 * mod source folder, and the product version is asked last, through a PowerShell process.
 */
#include "launcher/game/readiness.h"

#include "launcher/app/ascii.h"
#include "launcher/app/config.h"
#include "launcher/app/encodings.h"
#include "launcher/app/files.h"
#include "launcher/app/folders.h"
#include "launcher/app/json_values.h"
#include "launcher/app/path_text.h"
#include "launcher/app/processes.h"
#include "launcher/game/game_search.h"

namespace game {
std::string query_product_version(const std::string& exe) {
    // The path becomes part of script text, so it goes through ps_quote; -LiteralPath keeps
    // brackets in a folder name from being read as wildcards.
    std::string script = "(Get-Item -LiteralPath " + util::ps_quote(exe) + ").VersionInfo.ProductVersion";
    std::optional<util::CommandResult> result =
        util::run_with_timeout(util::system_program(util::kPowerShell), {"-NoProfile", "-Command", script},
                               kVersionQueryTimeout);
    if (!result || !result->success) {
        return {};
    }
    return std::string(util::trim_ascii_space(result->output));
}

Readiness readiness(const std::optional<std::string>& project_id) {
    config::Project project = config::project(project_id);
    GameInstall install = find_game(project);
    Readiness ready = util::Json::object();
    ready["game"] = util::json_truthy(install.value("installed", util::Json()));
    ready["version"] = "";
    ready["versionOk"] = false;
    ready["dlc"] = false;
    ready["red4ext"] = false;
    ready["mod"] = false;
    ready["modVersion"] = "";
    const std::string exe = util::json_string_at(install, {"exe"});
    if (!ready["game"].get<bool>() || exe.empty()) {
        return ready;
    }
    const std::string root = game_root_of_exe(exe);
    const std::string source = mod_source_dir(project);
    const bool mod = util::path_exists(root + "\\red4ext\\plugins\\VantorelMP\\Vantorel.Red4Ext.dll");
    ready["dlc"] = util::path_exists(root + "\\archive\\pc\\ep1");
    // Either place is enough: a loader that so far lies only in the mod source counts too.
    ready["red4ext"] = util::path_exists(root + "\\red4ext\\RED4ext.dll") ||
                       util::path_exists(source + "\\red4ext\\RED4ext.dll");
    ready["mod"] = mod;
    // The marker lies in the mod source, so its version is reported only when the plug-in is in
    // the game as well.
    if (std::optional<util::Json> marker = config::read_json_file(source + "\\vantorel-mod.json"); mod && marker) {
        const util::Json* version = util::json_find(*marker, "version");
        ready["modVersion"] = version != nullptr ? *version : util::Json("");
    }
    const std::string version = query_product_version(exe);
    ready["version"] = version;
    const std::string required = util::json_string_at(project, {"game", "requiredVersion"});
    // A prefix match: "2.5" accepts "2.5" and "2.51" but not "2.1". Without a requirement even a
    // failed query, which gives "", passes.
    ready["versionOk"] = required.empty() || version.starts_with(required);
    return ready;
}

}  // namespace game
