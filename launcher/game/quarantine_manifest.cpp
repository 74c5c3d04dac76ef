/*
 * Turns the list of parked items into JSON text and back, and derives the same list from the
 * folder tree when that text cannot be used. Writing builds one JSON object and hands it to an
 * atomic write; reading rejects a broken outer shape but lets odd moves through with empty paths.
 * The rebuild walks "files" recursively, and the container roots decide where the walk stops and
 * an entry becomes one move.
 */
#include "launcher/game/quarantine_manifest.h"

#include <algorithm>

#include "launcher/app/ascii.h"
#include "launcher/app/files.h"
#include "launcher/app/json_values.h"
#include "launcher/app/path_text.h"

namespace quarantine {
namespace {

// A missing key, a number or null gives "", where a typed get on a value that is no string would
// throw.
std::string text_at(const util::Json& object, std::string_view key) {
    const util::Json* value = util::json_find(object, key);
    return value != nullptr && value->is_string() ? value->get<std::string>() : std::string();
}

bool is_container_root(std::string_view rel) {
    std::string lower = util::ascii_lowercase(rel);
    const auto& roots = container_roots();
    return std::any_of(roots.begin(), roots.end(), [&](const std::string& root) { return util::ascii_lowercase(root) == lower; });
}

// `prefix` is the walked path relative to `files`, "" at the top. Outside a container each folder
// is entered, so r6 leads to r6\scripts. Inside one, only a folder that is itself a container is
// entered: under bin\x64, plugins is walked further, while r6\scripts\Foo becomes one move with
// all it holds.
void collect_moves(std::string_view files, const std::string& prefix, std::vector<Move>& moves) {
    bool in_container = is_container_root(prefix);
    for (const util::FolderEntry& entry : util::list_dir(prefix.empty() ? std::string(files) : util::path_join(files, prefix))) {
        std::string rel = prefix.empty() ? entry.name : prefix + "\\" + entry.name;
        bool walk_into = entry.is_dir && (!in_container || is_container_root(rel));
        if (walk_into) {
            collect_moves(files, rel, moves);
        } else {
            moves.push_back(Move{rel, parked_path_of(rel)});
        }
    }
}

}  // namespace

const std::vector<std::string>& container_roots() {
    static const std::vector<std::string> roots{
        "bin\\x64\\plugins", "bin\\x64", "r6\\scripts", "red4ext\\plugins",
        "archive\\pc\\mod",  "r6\\tweaks", "mods",     "engine\\config\\platform\\pc"};
    return roots;
}

std::string parked_path_of(std::string_view rel) { return "files\\" + std::string(rel); }

util::Status write_manifest(std::string_view path, const Manifest& manifest) {
    util::Json moves = util::Json::array();
    for (const Move& move : manifest.moves) {
        util::Json entry = util::Json::object();
        entry["rel"] = move.rel;
        entry["to"] = move.to;
        moves.push_back(std::move(entry));
    }
    util::Json object = util::Json::object();
    object["created"] = manifest.created;
    object["root"] = manifest.root;
    object["moves"] = std::move(moves);
    // The replace handler writes U+FFFD for bytes that are not valid UTF-8; the default handler
    // would throw on such a path.
    return util::write_file_atomic(path, object.dump(2, ' ', false, util::Json::error_handler_t::replace));
}

std::optional<Manifest> read_manifest(std::string_view path) {
    util::Result<std::string> bytes = util::read_file(path);
    if (!bytes) {
        return std::nullopt;
    }
    util::Result<util::Json> parsed = util::parse_json(bytes.value());
    if (!parsed || !parsed.value().is_object()) {
        return std::nullopt;
    }
    const util::Json* moves = util::json_find(parsed.value(), "moves");
    if (moves == nullptr || !moves->is_array()) {
        return std::nullopt;
    }
    const util::Json* created = util::json_find(parsed.value(), "created");
    Manifest manifest{created != nullptr ? *created : util::Json(nullptr), text_at(parsed.value(), "root"), {}};
    for (const util::Json& move : *moves) {
        // An element that is no object still takes its slot, with both paths empty, so count and
        // order match the file.
        manifest.moves.push_back(move.is_object() ? Move{text_at(move, "rel"), text_at(move, "to")} : Move{});
    }
    return manifest;
}

std::vector<Move> moves_from_files(std::string_view parking_folder) {
    std::vector<Move> moves;
    collect_moves(util::path_join(parking_folder, "files"), "", moves);
    return moves;
}

}  // namespace quarantine
