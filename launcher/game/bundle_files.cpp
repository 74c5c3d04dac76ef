/*
 * Turns an unpacked bundle folder into the relative paths to install. The texts come from the
 * bundle's list or, failing that, from a walk of the folder, and both pass the same filter in
 * read_bundle_files. The save helpers then take such a path apart; path_in_saves looks for
 * backslashes only, so it needs the normalised form.
 */
#include "launcher/game/bundle_files.h"

#include "launcher/app/ascii.h"
#include "launcher/app/files.h"
#include "launcher/app/json.h"
#include "launcher/app/json_values.h"
#include "launcher/app/path_text.h"
#include "launcher/game/relative_path.h"

namespace projection {
namespace {

// No value means that there is no usable list and sends the caller to the folder walk. An empty
// JSON array is a usable list: it gives an empty vector, and no file is taken.
std::optional<std::vector<std::string>> listed_files(std::string_view source) {
    util::Result<std::string> bytes = util::read_file(util::path_join(source, "bundle-files.json"));
    if (!bytes) {
        return std::nullopt;
    }
    util::Result<util::Json> parsed = util::parse_json(bytes.value());
    if (!parsed || !parsed.value().is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> texts;
    for (const util::Json& element : parsed.value()) {
        texts.push_back(util::json_to_text(element));
    }
    return texts;
}

// Depth first, with `prefix` carrying the path from the bundle's root, so names come out relative
// to the root and not to the folder being listed. An entry that is neither folder nor file is
// passed over.
void collect_files(std::string_view folder, const std::string& prefix, std::vector<std::string>& out) {
    for (const util::FolderEntry& entry : util::list_dir(folder)) {
        std::string relative = prefix.empty() ? entry.name : prefix + "\\" + entry.name;
        if (entry.is_dir) {
            collect_files(util::path_join(folder, entry.name), relative, out);
        } else if (entry.is_file) {
            out.push_back(relative);
        }
    }
}

// Compares the whole relative path, so only manifests at the bundle's root match; a file of the
// same name in a subfolder is installed like any other.
bool is_manifest(std::string_view relative) {
    std::string lower = util::ascii_lowercase(relative);
    return lower == "vantorel-mod.json" || lower == "bundle-files.json";
}

}  // namespace

std::vector<std::string> read_bundle_files(std::string_view source) {
    std::optional<std::vector<std::string>> texts = listed_files(source);
    if (!texts) {
        texts.emplace();
        collect_files(source, "", *texts);
    }
    std::vector<std::string> files;
    for (const std::string& text : *texts) {
        std::optional<std::string> relative = contained_relative_path(text);
        // The containment check has to come first, as the other two use its result. A bad entry is
        // dropped alone without failing the list, and duplicates are not merged.
        if (!relative || is_manifest(*relative) || !util::path_exists(util::path_join(source, *relative))) {
            continue;
        }
        files.push_back(std::move(*relative));
    }
    return files;
}

bool is_save_path(std::string_view relative) {
    std::vector<std::string_view> parts = components(relative);
    return !parts.empty() && util::ascii_lowercase(parts.front()) == "saves";
}

// The first component is not checked here, so ask is_save_path first: "r6\saves\x" would give
// "saves".
std::optional<std::string> save_folder_name(std::string_view relative) {
    std::vector<std::string_view> parts = components(relative);
    if (parts.size() < 2) {
        return std::nullopt;
    }
    return std::string(parts[1]);
}

std::string path_in_saves(std::string_view relative) {
    std::size_t separator = relative.find('\\');
    return separator == std::string_view::npos ? std::string() : std::string(relative.substr(separator + 1));
}

}  // namespace projection
