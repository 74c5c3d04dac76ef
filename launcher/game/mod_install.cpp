/*
 * Prepares the game folder in a fixed order: check the bundle's marker, move old mods aside, edit
 * the loader's configuration, place the bundle, build the loading archive. A missing marker, a
 * failed move or a failed placement ends the run with a JSON reason, while the configuration edit
 * and the archive cannot stop it. The edit itself is a function from text to text, and a thin
 * wrapper around it reads and writes the file.
 */
#include "launcher/game/mod_install.h"

#include <optional>

#include "launcher/app/ascii.h"
#include "launcher/app/config.h"
#include "launcher/app/file_changes.h"
#include "launcher/app/files.h"
#include "launcher/app/folders.h"
#include "launcher/app/path_text.h"
#include "launcher/game/game_search.h"
#include "launcher/game/launcher_log.h"
#include "launcher/game/loading_archive.h"
#include "launcher/game/projection.h"
#include "platform/win/text.h"

namespace game {
namespace {

// Without an error text the "error" key is still present, as JSON null.
util::Json install_failed(const std::optional<std::string>& error) {
    util::Json result = util::Json::object();
    result["ok"] = false;
    result["reason"] = "mod_install_failed";
    result["error"] = error ? util::Json(*error) : util::Json();
    return result;
}

// Where the first "ignored = [...]" list lies: the line it starts on (white space, blank lines
// too, may come before "ignored"), its inner text and its closing bracket.
struct IgnoredList {
    // Offset just past the opening bracket, so [inner, close) is the text between the brackets.
    std::size_t inner = 0;
    // Offset of the bracket itself, so text copied from here on keeps it.
    std::size_t close = 0;
};

std::optional<IgnoredList> find_ignored_list(std::string_view text) {
    // The check at the end of the loop body returns when no newline is left. Without it, npos + 1
    // would wrap to 0 and the search would start over without end.
    for (std::size_t line = 0;; line = text.find('\n', line) + 1) {
        std::size_t at = line;
        auto skip_space = [&] {
            while (at < text.size() && util::is_ascii_space(text[at])) {
                ++at;
            }
        };
        auto take = [&](std::string_view word) {
            skip_space();
            // at stays at or below text.size(), so substr cannot throw; at the end of the text it
            // yields an empty view that matches no word.
            if (text.substr(at, word.size()) != word) {
                return false;
            }
            at += word.size();
            return true;
        };
        // The words are taken left to right from the line's start. A line that begins with "#"
        // fails at the first word, and ignored = "x" fails at the bracket.
        if (take("ignored") && take("=") && take("[")) {
            // The closing bracket may stand on a later line, so a list can span several lines.
            std::size_t close = text.find(']', at);
            if (close != std::string_view::npos) {
                return IgnoredList{at, close};
            }
        }
        if (text.find('\n', line) == std::string_view::npos) {
            return std::nullopt;
        }
    }
}

// Malformed bytes do not survive the trip to UTF-16 and back, so only valid UTF-8 compares equal.
bool is_utf8(const std::string& text) { return Win::Narrow(Win::Widen(text)) == text; }

// Takes at most one quote mark off each end: ""VantorelMP"" becomes "VantorelMP", still quoted.
// The second test sees what the first one left, so a lone quote mark ends up empty.
std::string_view unquoted(std::string_view entry) {
    if (entry.starts_with('"')) {
        entry.remove_prefix(1);
    }
    if (entry.ends_with('"')) {
        entry.remove_suffix(1);
    }
    return entry;
}

std::string bundle_summary(const projection::ProjectOutcome& outcome) {
    std::string line = "bundle sync: ok " + std::string(outcome.ok ? "true" : "false") + ", copied " +
                       std::to_string(outcome.copied) + ", originals backed up " + std::to_string(outcome.backed_up) +
                       ", untouched " + std::to_string(outcome.untouched);
    if (outcome.adopted) {
        line += ", old install adopted";
    }
    if (outcome.error) {
        line += ", error " + *outcome.error;
    }
    return line;
}

}  // namespace

const std::vector<OldModMove>& old_mod_moves() {
    static const std::vector<OldModMove> moves{
        {"red4ext\\plugins\\Morrow", "red4ext\\_disabled_by_vantorel", "red4ext\\_disabled_by_vantorel\\Morrow"},
        {"r6\\scripts\\Morrow", "r6\\_disabled_by_vantorel", "r6\\_disabled_by_vantorel\\Morrow_scripts"},
    };
    return moves;
}

util::Status migrate_old_mods(std::string_view game) {
    for (const OldModMove& move : old_mod_moves()) {
        const std::string older = util::path_join(game, move.older);
        // Tested before the parking folder is created, so a game without old mods gains no empty
        // folder.
        if (!util::path_exists(older)) {
            continue;
        }
        const std::string moved_to = util::path_join(game, move.moved_to);
        util::Status step = util::create_folder_tree(util::path_join(game, move.parking));
        if (step) {
            // The earlier parked copy goes first, so the target holds just this move's files and
            // not a mix of two runs.
            step = util::remove_path(moved_to);
        }
        if (step) {
            step = util::rename_path(older, moved_to);
        }
        // Moves already done are not undone. A later run skips them, because their older folder is
        // gone.
        if (!step) {
            return step;
        }
    }
    return {};
}

std::vector<std::string> split_config_ignored(std::string_view list) {
    std::vector<std::string> kept;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = list.find(',', start);
        std::string_view piece =
            util::trim_ascii_space(list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        std::string_view name = unquoted(piece);
        // The name is compared without its quotes, but the piece is kept as written, quotes
        // included. For "A",, "B" the pieces are "A", an empty one and "B", and the empty one is
        // dropped.
        if (!piece.empty() && name != "Codeware" && name != "VantorelMP") {
            kept.emplace_back(piece);
        }
        // Checked after the piece is handled, so the last entry, which no comma follows, is not
        // lost.
        if (comma == std::string_view::npos) {
            return kept;
        }
        start = comma + 1;
    }
}

std::string patched_loader_config(const std::string& text) {
    std::optional<IgnoredList> list = find_ignored_list(text);
    if (!list) {
        return text;
    }
    std::string joined;
    for (const std::string& entry : split_config_ignored(std::string_view(text).substr(list->inner, list->close - list->inner))) {
        joined += (joined.empty() ? "" : ", ") + entry;
    }
    // Text outside the brackets is kept byte for byte, while the list is rejoined with ", ".
    // Spaces and line breaks inside it therefore disappear, and spacing alone can make the result
    // differ from the input.
    return text.substr(0, list->inner) + joined + text.substr(list->close);
}

void patch_loader_config(std::string_view game) {
    const std::string path = util::path_join(game, "red4ext\\config.ini");
    util::Result<std::string> text = util::read_file(path);
    if (!text || !is_utf8(text.value())) {
        return;
    }
    std::string patched = patched_loader_config(text.value());
    if (patched != text.value()) {
        (void)util::write_file_atomic(path, patched);  // the loader then skips our plug-ins; not fatal
    }
}

util::Json ensure_mod(const config::Project& project, std::string_view exe) {
    const std::string game = game_root_of_exe(exe);
    const std::string source = mod_source_dir(project);
    // Comes before the first change to the game folder, so a missing bundle leaves the game as it
    // was.
    if (!util::path_exists(util::path_join(source, "vantorel-mod.json"))) {
        util::Json missing = util::Json::object();
        missing["ok"] = false;
        missing["reason"] = "mod_missing";
        return missing;
    }
    if (util::Status migrated = migrate_old_mods(game); !migrated) {
        return install_failed(migrated.error());
    }
    patch_loader_config(game);
    projection::ProjectOutcome outcome = projection::project_bundle(
        source, game, util::journal_path(config::project_id(project)), util::game_saves_dir());
    // Logged before the outcome is tested, so a failed placement leaves its counts and error in
    // the log too.
    launcher_log(bundle_summary(outcome));
    if (!outcome.ok) {
        return install_failed(outcome.error);
    }
    util::Json archive = loading_archive::ensure_loading_archive(game);
    // With the replace handler, invalid UTF-8 in a text is substituted; the default handler would
    // throw from dump.
    launcher_log("loading_archive " + archive.dump(-1, ' ', false, util::Json::error_handler_t::replace));
    util::Json done = util::Json::object();
    done["ok"] = true;
    done["copied"] = outcome.copied;
    return done;
}

}  // namespace game
