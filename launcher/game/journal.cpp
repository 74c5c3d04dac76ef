/*
 * Converts install journals between their JSON text and the Journal structure. Reading is strict
 * about most types: a wrong one throws WrongType, which abandons the whole parse, and read_journal
 * turns that into an empty result. A path that would leave the game folder is milder: it is
 * dropped from its list and collected in one refused list that parse passes to its helpers.
 * Writing builds the object in to_json, renders it in journal_text and stores it once the parent
 * folder exists.
 */
#include "launcher/game/journal.h"

#include <limits>

#include "launcher/app/files.h"
#include "launcher/app/json.h"
#include "launcher/app/json_values.h"
#include "launcher/app/path_text.h"
#include "launcher/game/relative_path.h"

namespace projection {
namespace {

using util::Json;

// Thrown inside the reader for a value of the wrong type; never leaves this file.
struct WrongType {};

// The fallback covers an absent key only; a value that is present but not a string throws instead
// of being replaced.
std::string text_or(const Json& object, std::string_view key, std::string fallback) {
    const Json* value = util::json_find(object, key);
    if (value == nullptr) {
        return fallback;
    }
    if (!value->is_string()) {
        throw WrongType{};
    }
    return value->get<std::string>();
}

std::int64_t read_version(const Json& object) {
    const Json* value = util::json_find(object, "version");
    if (value == nullptr) {
        return 1;
    }
    // Checked before the integer test because an unsigned number passes that one too.
    // 9223372036854775808, one above the signed maximum, would otherwise turn negative in the
    // conversion below.
    if (value->is_number_unsigned() && value->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
        throw WrongType{};
    }
    if (!value->is_number_integer()) {
        throw WrongType{};
    }
    return value->get<std::int64_t>();
}

// One element that is not a string rejects the whole list, and with it the journal, rather than
// being skipped.
std::vector<std::string> text_list(const Json& value) {
    if (!value.is_array()) {
        throw WrongType{};
    }
    std::vector<std::string> texts;
    for (const Json& element : value) {
        if (!element.is_string()) {
            throw WrongType{};
        }
        texts.push_back(element.get<std::string>());
    }
    return texts;
}

// Keeps the relative paths that stay inside the game folder; the others go to `refused`.
std::vector<std::string> contained(const std::vector<std::string>& texts, std::vector<std::string>& refused) {
    std::vector<std::string> kept;
    for (const std::string& text : texts) {
        if (std::optional<std::string> relative = contained_relative_path(text)) {
            // The kept entry is the form the containment check returned, while a refused one is
            // recorded exactly as it stood in the file.
            kept.push_back(*relative);
        } else {
            refused.push_back(text);
        }
    }
    return kept;
}

// A JSON null reads as an absent list.
std::optional<std::vector<std::string>> optional_paths(const Json& object, std::string_view key,
                                                       std::vector<std::string>& refused) {
    const Json* value = util::json_find(object, key);
    if (value == nullptr || value->is_null()) {
        return std::nullopt;
    }
    return contained(text_list(*value), refused);
}

// More lenient than text_list: a missing or mistyped value gives an empty list and elements that
// are not strings are skipped, so damaged digests do not cost the record of the file itself.
std::vector<std::string> digests(const Json* value) {
    std::vector<std::string> texts;
    if (value == nullptr || !value->is_array()) {
        return texts;
    }
    for (const Json& element : *value) {
        if (element.is_string()) {
            texts.push_back(element.get<std::string>());
        }
    }
    return texts;
}

// Two kinds of failure: an entry without a string rel throws and voids the journal, while a rel
// outside the game folder only drops this entry and is noted in refused.
std::optional<RawFile> read_file_entry(const Json& value, std::vector<std::string>& refused) {
    if (!value.is_object()) {
        throw WrongType{};
    }
    const Json* rel = util::json_find(value, "rel");
    if (rel == nullptr || !rel->is_string()) {
        throw WrongType{};
    }
    std::optional<std::string> relative = contained_relative_path(rel->get<std::string>());
    if (!relative) {
        refused.push_back(rel->get<std::string>());
        return std::nullopt;
    }
    const Json* backup = util::json_find(value, "backup");
    return RawFile{*relative, backup != nullptr && util::json_truthy(*backup), digests(util::json_find(value, "sha"))};
}

std::optional<Saves> read_saves(const Json& object, std::vector<std::string>& refused) {
    const Json* value = util::json_find(object, "saves");
    if (value == nullptr || value->is_null()) {
        return std::nullopt;
    }
    if (!value->is_object()) {
        throw WrongType{};
    }
    Saves saves{text_or(*value, "dir", ""), {}};
    const Json* names = util::json_find(*value, "names");
    for (const std::string& name : names == nullptr ? std::vector<std::string>{} : text_list(*names)) {
        std::optional<std::string> single = contained_relative_path(name);
        // Being contained is not enough here: a name such as slot\a stays inside the folder but is
        // two levels deep, so it is refused as well.
        if (single && single->find('\\') == std::string::npos) {
            saves.names.push_back(*single);
        } else {
            refused.push_back(name);
        }
    }
    return saves;
}

Journal parse(const Json& object) {
    if (!object.is_object()) {
        throw WrongType{};
    }
    // Presence is tested up front because text_or would quietly turn a missing root into an empty
    // string. The type of root is still checked by text_or further down.
    const Json* root = util::json_find(object, "root");
    const Json* files = util::json_find(object, "files");
    if (root == nullptr || files == nullptr || !files->is_array()) {
        throw WrongType{};
    }
    Journal journal;
    journal.version = read_version(object);
    // An absent key leaves the optional unset instead of false, and to_json then leaves the key
    // out again.
    if (const Json* legacy = util::json_find(object, "legacy")) {
        if (!legacy->is_boolean()) {
            throw WrongType{};
        }
        journal.legacy = legacy->get<bool>();
    }
    journal.root = text_or(object, "root", "");
    journal.src = text_or(object, "src", "");
    journal.created = text_or(object, "created", "");
    for (const Json& entry : *files) {
        if (std::optional<RawFile> file = read_file_entry(entry, journal.refused)) {
            journal.files.push_back(std::move(*file));
        }
    }
    // The refused list fills in the order files, dirs, runtime, trees, saves, so its entries
    // follow the order of these calls.
    journal.dirs = optional_paths(object, "dirs", journal.refused);
    journal.runtime = optional_paths(object, "runtime", journal.refused);
    journal.trees = optional_paths(object, "trees", journal.refused);
    journal.saves = read_saves(object, journal.refused);
    return journal;
}

Json to_json(const Journal& journal) {
    Json object = Json::object();
    object["version"] = journal.version;
    if (journal.legacy) {
        object["legacy"] = *journal.legacy;
    }
    object["root"] = journal.root;
    object["src"] = journal.src;
    object["created"] = journal.created;
    object["files"] = Json::array();
    for (const RawFile& file : journal.files) {
        Json entry = Json::object();
        entry["rel"] = file.rel;
        // Written only when true; the reader takes a missing key as false, so the value survives
        // the round trip.
        if (file.backup) {
            entry["backup"] = true;
        }
        entry["sha"] = file.sha;
        object["files"].push_back(std::move(entry));
    }
    // Unset lists are left out rather than written as [], because the reader would return an empty
    // list for that and the difference between absent and empty would be lost.
    if (journal.dirs) {
        object["dirs"] = *journal.dirs;
    }
    if (journal.runtime) {
        object["runtime"] = *journal.runtime;
    }
    if (journal.trees) {
        object["trees"] = *journal.trees;
    }
    if (journal.saves) {
        object["saves"] = Json{{"dir", journal.saves->dir}, {"names", journal.saves->names}};
    }
    return object;
}

}  // namespace

std::optional<Journal> read_journal(std::string_view path) {
    util::Result<std::string> bytes = util::read_file(path);
    if (!bytes) {
        return std::nullopt;
    }
    util::Result<Json> parsed = util::parse_json(bytes.value());
    if (!parsed) {
        return std::nullopt;
    }
    try {
        Journal journal = parse(parsed.value());
        // An empty root passes parse, since it is a valid string, so it has to be turned away
        // here.
        if (journal.root.empty()) {
            return std::nullopt;
        }
        return journal;
    } catch (const WrongType&) {
        return std::nullopt;
    }
}

std::string journal_text(const Journal& journal) {
    // The replace handler substitutes invalid UTF-8 bytes; with the library's default handler,
    // dump would throw on them and no journal would be written.
    return to_json(journal).dump(1, ' ', false, Json::error_handler_t::replace);
}

util::Status write_journal(std::string_view path, const Journal& journal) {
    // The folder has to exist before the file can be written into it; if creating it fails, that
    // status is returned and no write is attempted.
    if (util::Status created = util::create_folder_tree(util::parent_dir(path)); !created) {
        return created;
    }
    return util::write_file_atomic(path, journal_text(journal));
}

}  // namespace projection
