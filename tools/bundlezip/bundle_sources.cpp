/*
 * Gathers the bundle's entries from a folder tree and a list of placeholder paths, and turns them
 * into one checked, sorted plan. collect_tree and read_placeholder_list supply the input, and
 * plan_bundle merges it and refuses anything that could not be unpacked as separate files. Every
 * refusal is thrown as a std::runtime_error, so a returned plan has passed all the checks.
 */
#include "tools/bundlezip/bundle_sources.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <stdexcept>

#include "tools/bundlezip/bundle_path.h"

namespace fs = std::filesystem;

namespace bundlezip {
namespace {

[[noreturn]] void fail(const std::string& message) {
    throw std::runtime_error(message);
}

void check_paths(const std::vector<BundleEntry>& entries) {
    for (const BundleEntry& entry : entries) {
        const std::string problem = path_problem(entry.path);
        if (!problem.empty())
            fail("\"" + entry.path + "\" " + problem);
        if (entry.path == kManifestName)
            fail("\"" + entry.path + "\" is written by the bundle itself");
    }
}

// Expects two entries whose paths fold to the same name. The placeholder case is tested first,
// since a placeholder and its real file may also have identical paths and need the more specific
// advice.
std::string clash_text(const BundleEntry& a, const BundleEntry& b) {
    if (a.placeholder != b.placeholder) {
        const std::string& path = a.placeholder ? a.path : b.path;
        return "\"" + path +
               "\" is listed as a placeholder but the real file is there: drop it from the list";
    }
    if (a.path == b.path)
        return "\"" + a.path + "\" is given twice";
    return "\"" + a.path + "\" and \"" + b.path + "\" differ only in case";
}

// Sorted entries that fold to one name would overwrite each other in a Windows folder.
void check_case_clashes(const std::vector<BundleEntry>& sorted) {
    // Comparing neighbours is enough, because bundle_path_less orders by folded path first and so
    // puts equal folded names side by side.
    for (size_t i = 1; i < sorted.size(); ++i) {
        if (fold_case(sorted[i - 1].path) == fold_case(sorted[i].path)) {
            fail(clash_text(sorted[i - 1], sorted[i]));
        }
    }
}

// Collects every parent folder, so "a/b/c" adds "a" and "a/b", and then looks each entry up among
// them. Neighbours would not do here: "a-b" sorts between "a" and "a/x".
void check_file_folder_clashes(const std::vector<BundleEntry>& entries) {
    std::set<std::string> folders;
    for (const BundleEntry& entry : entries) {
        const std::string folded = fold_case(entry.path);
        for (size_t slash = folded.find('/'); slash != std::string::npos;
             slash = folded.find('/', slash + 1)) {
            folders.insert(folded.substr(0, slash));
        }
    }
    for (const BundleEntry& entry : entries) {
        if (folders.count(fold_case(entry.path)))
            fail("\"" + entry.path + "\" is both a file and a folder");
    }
}

}  // namespace

std::vector<BundleEntry> collect_tree(const fs::path& tree) {
    if (!fs::is_directory(tree))
        fail("\"" + tree.string() + "\" is not a folder");
    std::vector<BundleEntry> entries;
    for (const fs::directory_entry& item : fs::recursive_directory_iterator(tree)) {
        // Folders get no entry of their own; they exist only through the paths of their files, so
        // an empty folder leaves no trace.
        if (item.is_directory())
            continue;
        if (!item.is_regular_file())
            fail("\"" + item.path().string() + "\" is not a regular file");
        // generic_string gives forward slashes on Windows too, where native backslashes would be
        // refused by path_problem.
        entries.push_back(
            {item.path().lexically_relative(tree).generic_string(), item.path(), false});
    }
    return entries;
}

std::vector<std::string> read_placeholder_list(const fs::path& list) {
    std::ifstream in(list);
    if (!in)
        fail("cannot read \"" + list.string() + "\"");
    std::vector<std::string> paths;
    std::string line;
    while (std::getline(in, line)) {
        // A list saved with Windows line ends can leave a '\r' on each line, which would otherwise
        // become part of the path.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        paths.push_back(line);
    }
    // getline also stops at the normal end of the file; only bad() tells a read error from that,
    // so a half-read list is not taken as complete.
    if (in.bad())
        fail("cannot read \"" + list.string() + "\"");
    return paths;
}

std::vector<BundleEntry> plan_bundle(std::vector<BundleEntry> files,
                                     const std::vector<std::string>& placeholders) {
    // Placeholders join before the checks, so they obey the same path rules and can clash with
    // real files; they have no source path.
    for (const std::string& path : placeholders)
        files.push_back({path, {}, true});
    check_paths(files);
    // The sort has to come before check_case_clashes, which looks only at neighbours.
    std::sort(files.begin(), files.end(), [](const BundleEntry& a, const BundleEntry& b) {
        return bundle_path_less(a.path, b.path);
    });
    check_case_clashes(files);
    check_file_folder_clashes(files);
    return files;
}

std::string placeholder_text(std::string_view path) {
    return "PLACEHOLDER, not the real file: " + std::string(path) +
           "\nThis machine cannot build or obtain it; it stands here so that the bundle's layout is"
           " complete.\nThe list of placeholders is bundle/placeholders.txt in the source tree.\n";
}

}  // namespace bundlezip
