/*
 * Runs manifest texts through ReadResourceManifest and checks the verdict, the exact error message
 * and the fields that come out. A parameterized suite takes a table of small Lua texts, each
 * paired with its expected error, and feeds them through one test body. Separate tests then cover
 * the values read from an accepted manifest, the defaults for omitted fields and the size limit.
 * Most texts are put together from shared fragments, so a case usually differs from a good
 * manifest in one place. The messages are compared in full, so rewording one in the reader means
 * changing it here too.
 */
#include "plugin/packages/lua/resource_manifest.h"

#include <gtest/gtest.h>

#include "plugin/packages/lua/script_names.h"

namespace Vantorel::Scripting {
namespace {

// One row of the refusal table: a label, the manifest text and the message it must produce. The
// label also becomes part of the test's name, so it must stay unique after punctuation and spaces
// turn into underscores.
struct ManifestCase {
    const char* what;
    std::string source;
    std::string error;  // empty: accepted
};

// GoogleTest finds this by argument-dependent lookup and prints the label; otherwise it would fall
// back on dumping the bytes of the struct.
void PrintTo(const ManifestCase& c, std::ostream* out) { *out << c.what; }

// Keeps the whole text on one line, which is why the expected Lua errors begin with
// "resource.lua:1:".
std::string Manifest(const std::string& fields) { return "resource { " + fields + " }"; }

// Ends with a comma so that another field can follow directly: kName + kScripts is the smallest
// manifest used here that is accepted.
const std::string kName = "name = 'demo', api = 1, ";
const std::string kScripts = "scripts = { 'main.lua' }";

class ResourceManifestRefusal : public ::testing::TestWithParam<ManifestCase> {};

TEST_P(ResourceManifestRefusal, NamesTheProblem) {
    ResourceManifest manifest;
    // A stale value from an earlier read; the last check of this test shows that a refused read
    // clears it.
    manifest.name = "left over";
    std::string error;
    const bool read = ReadResourceManifest(GetParam().source, manifest, error);
    // An accepted case checks only the result. The field values are left to the tests further
    // down.
    if (GetParam().error.empty()) {
        EXPECT_TRUE(read) << error;
        return;
    }
    EXPECT_FALSE(read);
    EXPECT_EQ(error, GetParam().error);
    EXPECT_EQ(manifest.name, "") << "the output is reset";
}

// Limits are tested at their edge where it matters: 256 scripts pass and 257 do not. The 65
// permissions are all 'log', so entries are counted before duplicates merge into one bit. "api
// float" is refused although 1.0 equals 1, because Lua keeps integers and floats apart. In
// "memory" the string doubles each round and passes 1 MiB after about 20 rounds, long before the
// instruction limit. An unknown field is an error, while description and author are accepted with
// values of any type.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceManifestRefusal,
    ::testing::Values(
        ManifestCase{"endless loop", "while true do end", "the manifest runs for too long"},
        ManifestCase{"declared twice", Manifest(kName + kScripts) + " " + Manifest(kName + kScripts),
                     "resource is declared twice"},
        ManifestCase{"never declared", "local x = 1", "the manifest does not call resource { ... }"},
        ManifestCase{"no library", "resource { name = string.lower('DEMO'), api = 1, scripts = { 'main.lua' } }",
                     "resource.lua:1: attempt to index a nil value (global 'string')"},
        ManifestCase{"memory", "local s = 'x' while true do s = s .. s end", "not enough memory"},
        ManifestCase{"binary chunk", "\x1bLua", "binary chunks are not allowed"},
        ManifestCase{"syntax", "resource {", "resource.lua:1: unexpected symbol near <eof>"},
        ManifestCase{"not a table", "resource('demo')",
                     "resource.lua:1: bad argument #1 to 'resource' (table expected, got string)"},
        ManifestCase{"numeric key", Manifest(kName + kScripts + ", [1] = 2"),
                     "the manifest has a key that is not a string"},
        ManifestCase{"capital key", Manifest("Name = 'demo', api = 1, " + kScripts),
                     "unknown manifest field 'Name'"},
        ManifestCase{"bad name", Manifest("name = 'Demo', api = 1, " + kScripts),
                     "name must be 1..32 characters of a-z 0-9 _ -"},
        ManifestCase{"no name", Manifest("api = 1, " + kScripts), "name must be 1..32 characters of a-z 0-9 _ -"},
        ManifestCase{"version number", Manifest(kName + kScripts + ", version = 2"), "version must be a string"},
        ManifestCase{"version empty", Manifest(kName + kScripts + ", version = ''"),
                     "version must be 1..32 characters"},
        ManifestCase{"version long", Manifest(kName + kScripts + ", version = '" + std::string(33, '1') + "'"),
                     "version must be 1..32 characters"},
        ManifestCase{"version space", Manifest(kName + kScripts + ", version = '1.2 beta'"),
                     "version has forbidden characters"},
        ManifestCase{"version semver", Manifest(kName + kScripts + ", version = '1.2.0-beta+7'"), ""},
        ManifestCase{"api float", Manifest("name = 'demo', api = 1.0, " + kScripts),
                     "api must be a whole number starting at 1"},
        ManifestCase{"api zero", Manifest("name = 'demo', api = 0, " + kScripts),
                     "api must be a whole number starting at 1"},
        ManifestCase{"api missing", Manifest("name = 'demo', " + kScripts), "api must be a whole number starting at 1"},
        ManifestCase{"api 2", Manifest("name = 'demo', api = 2, " + kScripts),
                     "the resource needs script api 2, this client has 1"},
        ManifestCase{"no scripts", Manifest(kName + "scripts = {}"), "scripts must list at least one file"},
        ManifestCase{"scripts absent", Manifest("name = 'demo', api = 1"), "scripts must list at least one file"},
        ManifestCase{"scripts text", Manifest(kName + "scripts = 'main.lua'"), "scripts must be a list of strings"},
        ManifestCase{"scripts number", Manifest(kName + "scripts = { 'main.lua', 2 }"),
                     "scripts must be a list of strings"},
        ManifestCase{"257 scripts",
                     "local s = {} for i = 1, 257 do s[i] = 'f' .. i .. '.lua' end "
                     "resource { name = 'demo', api = 1, scripts = s }",
                     "scripts has too many entries"},
        ManifestCase{"256 scripts",
                     "local s = {} for i = 1, 256 do s[i] = 'f' .. i .. '.lua' end "
                     "resource { name = 'demo', api = 1, scripts = s }",
                     ""},
        ManifestCase{"nested script", Manifest(kName + "scripts = { 'main.lua', 'lib/util.lua' }"), ""},
        ManifestCase{"leading slash", Manifest(kName + "scripts = { '/main.lua' }"),
                     "script path '/main.lua' is not allowed"},
        ManifestCase{"empty segment", Manifest(kName + "scripts = { 'lib//x.lua' }"),
                     "script path 'lib//x.lua' is not allowed"},
        ManifestCase{"hidden", Manifest(kName + "scripts = { '.hidden.lua' }"),
                     "script path '.hidden.lua' is not allowed"},
        ManifestCase{"dot segment", Manifest(kName + "scripts = { 'lib/./x.lua' }"),
                     "script path 'lib/./x.lua' is not allowed"},
        ManifestCase{"not lua", Manifest(kName + "scripts = { 'main.txt' }"), "script path 'main.txt' is not allowed"},
        ManifestCase{"twice", Manifest(kName + "scripts = { 'main.lua', 'main.lua' }"),
                     "script 'main.lua' is listed twice or is the manifest itself"},
        ManifestCase{"the manifest", Manifest(kName + "scripts = { 'resource.lua' }"),
                     "script 'resource.lua' is listed twice or is the manifest itself"},
        ManifestCase{"permission", Manifest(kName + kScripts + ", permissions = { 'net', 'disk' }"),
                     "unknown permission 'disk'"},
        ManifestCase{"65 permissions",
                     "local p = {} for i = 1, 65 do p[i] = 'log' end "
                     "resource { name = 'demo', api = 1, scripts = { 'main.lua' }, permissions = p }",
                     "permissions has too many entries"},
        ManifestCase{"ignored fields", Manifest(kName + kScripts + ", description = {}, author = 7"), ""}),
    [](const ::testing::TestParamInfo<ManifestCase>& info) {
        // GoogleTest allows only letters, digits and underscores in a parameter name, so "257
        // scripts" becomes "257_scripts".
        std::string name = info.param.what;
        for (char& c : name) {
            // The cast matters because std::isalnum is undefined for negative values, which a
            // plain char can hold.
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

// Uses a text of several lines with a comment and trailing commas, as a real resource.lua would
// have.
TEST(ResourceManifest, ReadsEveryField) {
    ResourceManifest manifest;
    std::string error;
    ASSERT_TRUE(ReadResourceManifest(
        "-- the demo resource\n"
        "resource {\n"
        "  name = 'demo-1', version = '1.0', api = 1,\n"
        "  scripts = { 'main.lua', 'lib/util.lua' },\n"
        "  permissions = { 'net', 'command', 'net' },\n"
        "}\n",
        manifest, error))
        << error;
    EXPECT_EQ(manifest.name, "demo-1");
    EXPECT_EQ(manifest.version, "1.0");
    EXPECT_EQ(manifest.api, 1u);
    // The scripts keep the order of the manifest, which is the order they are compiled in later.
    EXPECT_EQ(manifest.scripts, (std::vector<std::string>{"main.lua", "lib/util.lua"}));
    // 'net' is listed twice but sets the same bit, so a repeated permission is harmless, unlike a
    // repeated script.
    EXPECT_EQ(manifest.permissions, kPermissionNet | kPermissionCommand);
}

// Only the version and the permissions may be left out without a refusal among the fields tested
// here: the version then reads "0" and no permission bit is set.
TEST(ResourceManifest, WithoutAVersionIsVersionZero) {
    ResourceManifest manifest;
    std::string error;
    ASSERT_TRUE(ReadResourceManifest(Manifest(kName + kScripts), manifest, error)) << error;
    EXPECT_EQ(manifest.version, "0");
    EXPECT_EQ(manifest.permissions, 0u);
}

// The limit counts bytes and includes its own value. Spaces pad the text because Lua skips them,
// so only the length differs between the two reads.
TEST(ResourceManifest, RefusesATextOverSixtyFourKibibytes) {
    const std::string body = Manifest(kName + kScripts);
    ResourceManifest manifest;
    std::string error;
    // Exactly 65536 bytes, the value of kMaxResourceManifestBytes, is still accepted.
    EXPECT_TRUE(ReadResourceManifest(body + std::string(65536 - body.size(), ' '), manifest, error)) << error;
    // One byte more is refused, although the Lua text itself is still valid.
    EXPECT_FALSE(ReadResourceManifest(body + std::string(65537 - body.size(), ' '), manifest, error));
    EXPECT_EQ(error, "the manifest is larger than 64 KiB");
}

}  // namespace
}  // namespace Vantorel::Scripting
