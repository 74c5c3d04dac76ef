/*
 * Reopens a written bundle ZIP and reports layout problems as a list of messages. Entry names and
 * compression methods are read once into a list, and the later checks work on that list and the
 * manifest's text. An archive that does not open or does not begin with the manifest returns at
 * once with a single message. Past that point the entry check and the manifest check both run and
 * add to one list, the second relying on entry 0 being the manifest.
 */
#include "tools/bundlezip/bundle_zip_check.h"

#include <nlohmann/json.hpp>

#include "tools/bundlezip/bundle_path.h"
#include "tools/bundlezip/bundle_sources.h"
#include "tools/bundlezip/zip_reading.h"

namespace bundlezip {
namespace {

struct EntryFacts {
    std::string name;
    zip_uint16_t method = 0;
};

std::vector<EntryFacts> list_entries(zip_t* archive) {
    std::vector<EntryFacts> entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);  // an entry that cannot be read shows as unnamed and stored
        // The result needs no test here: an empty name lies outside the prefix and a stored entry
        // is not deflated, so check_entries reports such an entry on both counts.
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        entries.push_back({stat.name ? stat.name : "", stat.comp_method});
    }
    return entries;
}

void check_entries(const std::vector<EntryFacts>& entries, const std::string& prefix,
                   std::vector<std::string>& problems) {
    for (const EntryFacts& entry : entries) {
        // With a start position of 0, rfind can match only at the beginning, which makes this a
        // prefix test.
        if (entry.name.rfind(prefix, 0) != 0)
            problems.push_back("\"" + entry.name + "\" is outside \"" + prefix + "\"");
        if (!entry.name.empty() && entry.name.back() == '/')
            problems.push_back("\"" + entry.name + "\" is a folder entry");
        if (entry.method != ZIP_CM_DEFLATE)
            problems.push_back("\"" + entry.name + "\" is not deflated");
    }
    // Starts at 2, comparing entry 2 with entry 1, because the manifest at 0 comes first wherever
    // its name would sort.
    for (size_t i = 2; i < entries.size(); ++i) {
        if (!bundle_path_less(entries[i - 1].name, entries[i].name)) {
            problems.push_back("\"" + entries[i].name + "\" is out of order after \"" +
                               entries[i - 1].name + "\"");
        }
    }
}

std::vector<std::string> names_below(const std::vector<EntryFacts>& entries,
                                     const std::string& prefix) {
    std::vector<std::string> names;
    for (size_t i = 1; i < entries.size(); ++i) {
        const std::string& name = entries[i].name;
        // With the prefix "cyber/", "cyber/a.txt" becomes "a.txt", while "other/x" stays whole, so
        // a misplaced entry can still match the manifest and is reported only as outside.
        names.push_back(name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : name);
    }
    return names;
}

void check_manifest(zip_t* archive, const std::vector<EntryFacts>& entries,
                    const std::string& prefix, std::vector<std::string>& problems) {
    const std::optional<std::string> text = read_zip_entry(archive, 0);
    if (!text) {
        problems.push_back("the manifest cannot be read");
        return;
    }
    // The last argument turns parse exceptions off; malformed text gives a discarded value, which
    // is not an array and ends in the branch below.
    const nlohmann::json manifest = nlohmann::json::parse(*text, nullptr, false);
    if (!manifest.is_array()) {
        problems.push_back("the manifest is not a JSON array");
        return;
    }
    std::vector<std::string> listed;
    for (const nlohmann::json& item : manifest) {
        if (!item.is_string()) {
            problems.push_back("the manifest holds something other than a path");
            return;
        }
        listed.push_back(item.get<std::string>());
    }
    if (listed != names_below(entries, prefix)) {
        problems.push_back("the manifest does not list the other entries in the archive's order");
    }
}

}  // namespace

std::vector<std::string> check_bundle_zip(const std::filesystem::path& zip, std::string_view root) {
    const ZipReader archive = open_zip_file(zip);
    if (!archive)
        return {"\"" + zip.string() + "\" does not open as a ZIP archive"};
    const std::vector<EntryFacts> entries = list_entries(archive.get());
    const std::string prefix = std::string(root) + "/";
    if (entries.empty() || entries.front().name != prefix + std::string(kManifestName)) {
        return {"the first entry is not \"" + prefix + std::string(kManifestName) + "\""};
    }
    std::vector<std::string> problems;
    check_entries(entries, prefix, problems);
    check_manifest(archive.get(), entries, prefix, problems);
    return problems;
}

}  // namespace bundlezip
