/*
 * Pins down the rules by which an overlay is laid over a base configuration. The first test fixes
 * the built-in defaults, because several later ones use default_config_text() as their base; the
 * others start from small parsed literals. The merging tests look at the value that merge_config
 * returns, often through dump(), so that key order and the difference between an array and an
 * object count as well.
 */
#include "launcher/app/config_merge.h"

#include <gtest/gtest.h>

#include "launcher/app/json_values.h"

namespace config {
namespace {

// The reference points into `config`, so callers keep the merged value in a named local for as
// long as they use the project.
const util::Json& only_project(const Config& config) {
    EXPECT_EQ(config["projects"].size(), 1u);
    return config["projects"][0];
}

TEST(DefaultConfig, HoldsTheBuiltInProjectAndEndpoints) {
    Config config = default_config_text();
    EXPECT_EQ(config["brand"], "Vantorel");
    EXPECT_EQ(config["defaultProject"], "cyber");
    EXPECT_EQ(config["remoteConfigUrl"], "");
    const auto& project = only_project(config);
    EXPECT_EQ(project["id"], "cyber");
    EXPECT_EQ(project["server"]["port"], 1337);
    EXPECT_EQ(project["launch"]["args"][0], "--duskmere-server-address={ip}");
    // Endpoints point nowhere real until the service's values come with the build.
    for (const char* key : {"authUrl", "profileUrl", "statsUrl"}) {
        EXPECT_NE(config[key].get<std::string>().find(".invalid/"), std::string::npos) << key;
    }
    EXPECT_NE(project["server"]["statusUrl"].get<std::string>().find(".invalid:"),
              std::string::npos);
}

TEST(MergeConfig, AProjectOverlayChangesOnlyWhatItNames) {
    // The overlay repeats the id because that pairs it with the built-in project; the port goes
    // from 1337 to 7777 while its sibling keys and the name outside `server` stay.
    Config merged = merge_config(default_config_text(),
                                 util::Json::parse(R"({"projects":[{"id":"cyber",
                                     "server":{"port":7777}}]})"));
    const auto& project = only_project(merged);
    EXPECT_EQ(project["server"]["port"], 7777);
    EXPECT_EQ(project["server"]["ip"], default_config_text()["projects"][0]["server"]["ip"]);
    EXPECT_EQ(project["server"]["statusUrl"],
              default_config_text()["projects"][0]["server"]["statusUrl"]);
    EXPECT_EQ(project["name"], "Vantorel Vovezazid ER");
}

TEST(MergeConfig, ProjectsAreMatchedById) {
    // `disabled` counts by truthiness: true, 1 and "yes" are set, 0 is not. In the fourth case
    // "new" joins and "cyber" goes, which leaves ["new"]; a disabled id that the base lacks, such
    // as "ghost", adds nothing.
    struct Case {
        const char* overlay;
        const char* expected_ids;
    } cases[] = {
        {R"({"projects":[{"id":"cyber","disabled":true}]})", "[]"},
        {R"({"projects":[{"id":"new"}]})", R"(["cyber","new"])"},
        {R"({"projects":[{"id":"ghost","disabled":1}]})", R"(["cyber"])"},
        {R"({"projects":[{"id":"new"},{"id":"cyber","disabled":"yes"}]})", R"(["new"])"},
        {R"({"projects":[{"id":"cyber","disabled":0}]})", R"(["cyber"])"},
        // a projects value that is no array is dropped
        {R"({"projects":{"id":"new"},"brand":"X"})", R"(["cyber"])"},
        {R"({"projects":[]})", R"(["cyber"])"},
    };
    for (const auto& c : cases) {
        Config merged = merge_config(default_config_text(), util::Json::parse(c.overlay));
        util::Json ids = util::Json::array();
        for (const auto& project : merged["projects"]) {
            ids.push_back(project["id"]);
        }
        EXPECT_EQ(ids.dump(), c.expected_ids) << c.overlay;
    }
}

TEST(MergeConfig, TwoMissingIdsMatchEachOther) {
    Config base = util::Json::parse(R"({"projects":[{"name":"a"},{"id":"x"}]})");
    // The first base project and the overlay's project both lack an id, so they pair up and "a"
    // becomes "b" instead of a third project being added.
    Config merged = merge_config(base, util::Json::parse(R"({"projects":[{"name":"b"}]})"));
    EXPECT_EQ(merged["projects"].dump(), R"([{"name":"b"},{"id":"x"}])");
    // null is an id like any other value, not a missing one
    Config with_null = merge_config(base, util::Json::parse(R"({"projects":[{"id":null}]})"));
    EXPECT_EQ(with_null["projects"].size(), 3u);
}

TEST(MergeConfig, ArraysReplaceWholeAndObjectsOverArraysKeyByIndex) {
    Config merged = merge_config(default_config_text(), util::Json::parse(R"({"projects":[
        {"id":"cyber","launch":{"args":["-x"]},"wordmark":{"1":"ER"}}]})"));
    const auto& project = only_project(merged);
    EXPECT_EQ(project["launch"]["args"].dump(), R"(["-x"])");
    EXPECT_EQ(project["launch"]["method"], "mp-mod");
    // The base value is an array, so its elements take their indexes as keys and the overlay's "1"
    // is laid over them.
    EXPECT_EQ(project["wordmark"].dump(), R"({"0":"CYBERPUNK","1":"ER"})");
}

TEST(MergeConfig, AnObjectOverAStringKeysItByUtf16Unit) {
    Config base = util::Json::parse(R"({"tagline":"ab"})");
    Config merged = merge_config(base, util::Json::parse(R"({"tagline":{"en":"x"}})"));
    // The string turns into {"0":"a","1":"b"}, and the overlay's own key follows.
    EXPECT_EQ(merged["tagline"].dump(), R"({"0":"a","1":"b","en":"x"})");
}

TEST(MergeConfig, OverlaysThatAreNoTruthyObjectChangeNothing) {
    Config base = default_config_text();
    for (const char* overlay : {"null", "[1]", "\"text\"", "7", "true"}) {
        EXPECT_EQ(merge_config(base, util::Json::parse(overlay)), base) << overlay;
    }
}

TEST(MergeConfig, KeysKeepTheirPlacesAndNewOnesGoLast) {
    Config merged = merge_config(util::Json::parse(R"({"a":1,"projects":[],"b":2})"),
                                 util::Json::parse(R"({"c":3,"a":0,"projects":[{"id":"p"}]})"));
    // `a` keeps the first place though the overlay names it after `c`; `c` is new and lands behind
    // `b`.
    EXPECT_EQ(merged.dump(), R"({"a":0,"projects":[{"id":"p"}],"b":2,"c":3})");
}

}  // namespace
}  // namespace config
