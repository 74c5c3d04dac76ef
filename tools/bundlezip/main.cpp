// bundlezip: writes the game-side bundle ZIP from the shipped tree, files of the build and the
// placeholder list.
//   bundlezip --tree bundle/cyber --placeholders bundle/placeholders.txt
//             --file red4ext/plugins/VantorelMP/Vantorel.Red4Ext.dll=build/bin/Vantorel.Red4Ext.so
//             --out build/bundle.zip
// The archive's root folder is the tree's own folder name.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/bundlezip/bundle_sources.h"
#include "tools/bundlezip/bundle_zip_writer.h"

namespace fs = std::filesystem;
using namespace bundlezip;

namespace {

// The parsed command line. The tree and the output are required; an empty placeholder path means
// that no list was given.
struct Arguments {
    fs::path tree;
    fs::path placeholders;
    fs::path out;
    std::vector<BundleEntry> built_files;
};

// Splits at the first "=", so the source may contain more of them but the archive path cannot:
// "a/b.dll=out/x=1.so" gives "a/b.dll" and "out/x=1.so".
BundleEntry built_file(std::string_view argument) {
    const size_t equals = argument.find('=');
    if (equals == std::string_view::npos)
        throw std::runtime_error("--file wants PATH=SOURCE");
    return {std::string(argument.substr(0, equals)), fs::path(argument.substr(equals + 1)), false};
}

Arguments parse_arguments(int argc, char** argv) {
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        // Every option takes a value, so a lone last argument is reported as wanting one before
        // its name is even looked at.
        if (i + 1 >= argc)
            throw std::runtime_error("\"" + std::string(option) + "\" wants a value");
        const char* value = argv[++i];
        // Repeating --file adds another entry, while for the other options the last value wins.
        if (option == "--tree")
            args.tree = value;
        else if (option == "--placeholders")
            args.placeholders = value;
        else if (option == "--out")
            args.out = value;
        else if (option == "--file")
            args.built_files.push_back(built_file(value));
        else
            throw std::runtime_error("unknown option \"" + std::string(option) + "\"");
    }
    if (args.tree.empty() || args.out.empty())
        throw std::runtime_error("--tree and --out are required");
    return args;
}

size_t count_placeholders(const std::vector<BundleEntry>& entries) {
    size_t count = 0;
    for (const BundleEntry& entry : entries)
        count += entry.placeholder ? 1 : 0;
    return count;
}

void run(const Arguments& args) {
    const fs::path tree = fs::absolute(args.tree).lexically_normal();
    std::vector<BundleEntry> files = collect_tree(tree);
    for (const BundleEntry& file : args.built_files) {
        // Tested before planning, so a build output that is absent stops the run with its path in
        // the message and before anything is written.
        if (!fs::is_regular_file(file.source))
            throw std::runtime_error("\"" + file.source.string() + "\" is missing");
        files.push_back(file);
    }
    std::vector<std::string> placeholders;
    if (!args.placeholders.empty())
        placeholders = read_placeholder_list(args.placeholders);
    // Tree files and build files are planned together, so a clash between the two groups is found
    // as well.
    const std::vector<BundleEntry> entries = plan_bundle(std::move(files), placeholders);
    write_bundle_zip(args.out, tree.filename().string(), entries);
    std::printf("bundlezip: %s: %zu entries and the manifest", args.out.c_str(), entries.size());
    // A bundle with placeholders passes the layout check just like a complete one, so this message
    // is where the difference shows. A count of zero leaves it out.
    if (const size_t stand_ins = count_placeholders(entries)) {
        std::printf("; %zu of them are placeholders, not real files (listed in %s)", stand_ins,
                    args.placeholders.c_str());
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Bad arguments, refused plans and failed writes all arrive here as exceptions and end in exit
    // code 1. The success line is printed after the write, so it does not appear for a failed one.
    try {
        run(parse_arguments(argc, argv));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bundlezip: %s\n", error.what());
        return 1;
    }
}
