/*
 * Tests the bundle writer and the layout check, both against each other and against what libzip
 * reads back. Archives from write_bundle_zip are compared entry by entry and must also pass
 * check_bundle_zip. Archives that break the layout come from a raw writer that applies none of the
 * bundle's rules. Every test gets its own temporary folder with bundle.zip as the target path, and
 * some also look for the ".partial" file to see that a write cleaned up after itself.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "tools/bundlezip/bundle_zip_check.h"
#include "tools/bundlezip/bundle_zip_writer.h"
#include "tools/bundlezip/test_files.h"
#include "tools/bundlezip/zip_reading.h"

namespace bundlezip {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

// Used in both directions: filled from an archive that is read back, or handed to the raw writer,
// where the method is the compression to ask for.
struct StoredEntry {
    std::string name;
    zip_uint16_t method;
    std::string content;
};

// Problems are recorded as test failures and not thrown. An archive that does not open gives an
// empty list, and content that cannot be read becomes "<unreadable>", so callers check the size or
// use at() before relying on an index.
std::vector<StoredEntry> read_archive(const fs::path& path) {
    const ZipReader archive = open_zip_file(path);
    EXPECT_TRUE(archive);
    std::vector<StoredEntry> entries;
    // The archive is tested again here because EXPECT_TRUE does not leave the function, and
    // ASSERT_TRUE cannot be used in one that returns a value.
    for (zip_int64_t i = 0; archive && i < zip_get_num_entries(archive.get(), 0); ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), i, 0, &stat) != 0) {
            ADD_FAILURE() << "entry " << i << " of " << path << " cannot be read";
            break;
        }
        entries.push_back({stat.name, stat.comp_method,
                           read_zip_entry(archive.get(), i).value_or("<unreadable>")});
    }
    return entries;
}

// A raw archive writer for fixtures that break the bundle's layout on purpose.
void write_raw_zip(const fs::path& path, const std::vector<StoredEntry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_TRUE(archive);
    for (const StoredEntry& entry : entries) {
        // The final 0 leaves ownership of the bytes with the caller. They are read during
        // zip_close, so the entries must stay unchanged until then.
        zip_source_t* data =
            zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
        const zip_int64_t index = entry.name.back() == '/'
                                      ? zip_dir_add(archive, entry.name.c_str(), 0)
                                      : zip_file_add(archive, entry.name.c_str(), data, 0);
        // A folder entry takes no data, so its source was never handed to the archive and has to
        // be freed here.
        if (entry.name.back() == '/')
            zip_source_free(data);
        ASSERT_GE(index, 0) << entry.name;
        zip_set_file_compression(archive, index, entry.method, 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

class BundleZip : public ::testing::Test {
protected:
    // Must stay declared before the path below, because members are initialised in declaration
    // order and that path is built from this folder.
    TempFolder folder;
    fs::path zip = folder.path() / "bundle.zip";
};

TEST_F(BundleZip, WritesTheManifestFirstAndDeflatesEveryEntryEvenEmptyOnes) {
    // Listed in bundle order, since the writer keeps the order it is given and its own check would
    // refuse an unsorted list.
    const std::vector<BundleEntry> entries = {
        {"a/empty.toml", folder.write("src/empty", ""), false},
        {"a/one.txt", folder.write("src/one", "x"), false},
        {"b/stand-in.dll", {}, true},
        {"vantorel-mod.json", folder.write("src/mod", R"({"name":"Vantorel MP"})"), false},
    };
    write_bundle_zip(zip, "cyber", entries);

    const std::vector<StoredEntry> stored = read_archive(zip);
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored[0].name, "cyber/bundle-files.json");
    EXPECT_EQ(nlohmann::json::parse(stored[0].content),
              nlohmann::json({"a/empty.toml", "a/one.txt", "b/stand-in.dll", "vantorel-mod.json"}));
    EXPECT_EQ(stored[1].name, "cyber/a/empty.toml");
    EXPECT_EQ(stored[1].content, "");
    EXPECT_EQ(stored[2].content, "x");
    EXPECT_EQ(stored[3].content, placeholder_text("b/stand-in.dll"));
    EXPECT_EQ(stored[4].content, R"({"name":"Vantorel MP"})");
    // Deflating gains nothing for the empty and the one-byte file, so these two show that the
    // method is forced and not chosen by size.
    for (const StoredEntry& entry : stored)
        EXPECT_EQ(entry.method, ZIP_CM_DEFLATE) << entry.name;
    EXPECT_THAT(check_bundle_zip(zip, "cyber"), IsEmpty());
    EXPECT_FALSE(fs::exists(folder.path() / "bundle.zip.partial"));
}

TEST_F(BundleZip, AFailedWriteLeavesNoArchiveBehind) {
    // The source is never created. Whether that is noticed when the entry is added or when the
    // archive is closed, the writer must throw and clean up.
    const std::vector<BundleEntry> entries = {{"gone.dll", folder.path() / "missing", false}};
    EXPECT_THROW(write_bundle_zip(zip, "cyber", entries), std::runtime_error);
    EXPECT_FALSE(fs::exists(zip));
    EXPECT_FALSE(fs::exists(folder.path() / "bundle.zip.partial"));
}

TEST_F(BundleZip, AFailedWriteKeepsTheEarlierArchive) {
    write_bundle_zip(zip, "cyber", {{"a.txt", folder.write("src/a", "a"), false}});
    EXPECT_THROW(write_bundle_zip(zip, "cyber", {{"b.txt", folder.path() / "missing", false}}),
                 std::runtime_error);
    // Index 1 is the first entry after the manifest; at() throws if the archive holds fewer
    // entries.
    EXPECT_EQ(read_archive(zip).at(1).name, "cyber/a.txt");
}

// Each archive is built to give exactly one message, and ElementsAre with one matcher fails on a
// second. That is why the misordered archive carries a manifest in the same wrong order, and why
// the entry outside the root is listed under its full name.
TEST_F(BundleZip, CheckFindsEveryDepartureFromTheLayout) {
    const std::string manifest_ab = R"(["a.txt","b.txt"])";
    struct Case {
        std::vector<StoredEntry> entries;
        const char* problem;
    };
    const Case cases[] = {
        {{{"cyber/a.txt", ZIP_CM_DEFLATE, "a"},
          {"cyber/bundle-files.json", ZIP_CM_DEFLATE, R"(["a.txt"])"}},
         "first entry is not"},
        {{{"cyber/bundle-files.json", ZIP_CM_DEFLATE, manifest_ab},
          {"cyber/a.txt", ZIP_CM_STORE, "a"},
          {"cyber/b.txt", ZIP_CM_DEFLATE, "b"}},
         "\"cyber/a.txt\" is not deflated"},
        {{{"cyber/bundle-files.json", ZIP_CM_DEFLATE, R"(["b.txt","a.txt"])"},
          {"cyber/b.txt", ZIP_CM_DEFLATE, "b"},
          {"cyber/a.txt", ZIP_CM_DEFLATE, "a"}},
         "out of order"},
        {{{"cyber/bundle-files.json", ZIP_CM_DEFLATE, R"(["a.txt"])"},
          {"cyber/a.txt", ZIP_CM_DEFLATE, "a"},
          {"cyber/b.txt", ZIP_CM_DEFLATE, "b"}},
         "does not list the other entries"},
        {{{"cyber/bundle-files.json", ZIP_CM_DEFLATE, R"(["b.txt","a.txt"])"},
          {"cyber/a.txt", ZIP_CM_DEFLATE, "a"},
          {"cyber/b.txt", ZIP_CM_DEFLATE, "b"}},
         "does not list the other entries"},
        {{{"cyber/bundle-files.json", ZIP_CM_DEFLATE, R"(["d/"])"},
          {"cyber/d/", ZIP_CM_DEFLATE, ""}},
         "is a folder entry"},
        {{{"cyber/bundle-files.json", ZIP_CM_DEFLATE, R"(["other/x"])"},
          {"other/x", ZIP_CM_DEFLATE, "x"}},
         "is outside \"cyber/\""},
        {{{"cyber/bundle-files.json", ZIP_CM_DEFLATE, R"({"a.txt":1})"},
          {"cyber/a.txt", ZIP_CM_DEFLATE, "a"}},
         "not a JSON array"},
        {{{"cyber/bundle-files.json", ZIP_CM_DEFLATE, R"([1])"},
          {"cyber/a.txt", ZIP_CM_DEFLATE, "a"}},
         "something other than a path"},
    };
    for (const Case& c : cases) {
        write_raw_zip(zip, c.entries);
        EXPECT_THAT(check_bundle_zip(zip, "cyber"), ElementsAre(HasSubstr(c.problem))) << c.problem;
    }
}

TEST_F(BundleZip, CheckRefusesBytesThatAreNoArchive) {
    // The text begins with the signature of a ZIP local file header, so looking at the first four
    // bytes alone would not reject it.
    folder.write("bundle.zip", "PK\x03\x04 but not really");
    EXPECT_THAT(check_bundle_zip(zip, "cyber"), ElementsAre(HasSubstr("does not open")));
}

}  // namespace
}  // namespace bundlezip
