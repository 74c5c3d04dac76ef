/*
 * Checks the page views of configuration and settings against the built-in default and small JSON
 * texts. Many comparisons use the dumped text or a list of keys, so they fix the order of the keys
 * as well as their values. The first tests cover a full, a secret-bearing and a sparse
 * configuration; the later ones cover settings and the helpers that the views are built from.
 */
#include "launcher/app/public_config.h"

#include <gtest/gtest.h>

#include "launcher/app/config_merge.h"

namespace config {
namespace {

TEST(PublicView, OfTheBuiltInDefault) {
    util::Json view = public_view(default_config_text());
    std::vector<std::string> keys;
    // Walking the items yields the keys in output order, so swapping two assignments in
    // public_view fails the comparison below.
    for (const auto& [key, value] : view.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"brand", "links", "version", "defaultProject",
                                               "projects"}));
    EXPECT_EQ(view["brand"], "Vantorel");
    EXPECT_EQ(view["version"], "1.0.74");
    EXPECT_EQ(view["defaultProject"], "cyber");
    // Stops the test if the list is not of length one, so that index 0 below is valid.
    ASSERT_EQ(view["projects"].size(), 1u);
    const auto& project = view["projects"][0];
    std::vector<std::string> project_keys;
    for (const auto& [key, value] : project.items()) {
        project_keys.push_back(key);
    }
    EXPECT_EQ(project_keys,
              (std::vector<std::string>{"id", "name", "tagline", "engine", "accent", "banner",
                                        "links", "address", "hasPassword", "icon", "monogram",
                                        "wordmark", "engineLabel", "comingSoon", "map"}));
    EXPECT_EQ(project["address"], "game.vantorel.invalid:1337");
    EXPECT_EQ(project["hasPassword"], false);
    EXPECT_EQ(project["icon"], "");
    EXPECT_EQ(project["monogram"], "RP");
    EXPECT_EQ(project["wordmark"].dump(), R"(["CYBERPUNK","RP"])");
    EXPECT_EQ(project["comingSoon"], false);
    EXPECT_EQ(project["map"], "Night City");
    EXPECT_EQ(project["engine"], "cp2077");
    // the project's own site link goes over the top-level links, the others stay
    EXPECT_EQ(project["links"]["donate"], view["links"]["donate"]);
}

TEST(PublicView, NeverShowsSecretsOrInternals) {
    // The overlay gives the default project a password and a query port, so that there is
    // something to hide.
    Config config = merge_config(default_config_text(), util::Json::parse(R"({"projects":[
        {"id":"cyber","server":{"password":"hunter2","queryPort":27015}}]})"));
    // Searching the dumped text finds a leak at any depth, in keys and values alike. It matches
    // substrings, so a new page key that merely contains "launch" would fail too.
    std::string text = public_view(config).dump();
    for (const char* hidden : {"hunter2", "queryPort", "statusUrl", "launch", "newsUrl",
                               "newsFile", "authUrl", "profileUrl", "statsUrl", "manifestUrl"}) {
        EXPECT_EQ(text.find(hidden), std::string::npos) << hidden;
    }
    // The password still has to show as a flag, or hiding it would be satisfied by dropping it
    // altogether.
    EXPECT_EQ(public_view(config)["projects"][0]["hasPassword"], true);
}

TEST(PublicView, FillsGapsOfASparseProject) {
    // This project has no id, server or wordmark, and uses numbers where the view gives text or a
    // flag.
    Config config = util::Json::parse(R"({"links":{"site":"s"},"projects":[
        {"name":"Bare","monogram":0,"links":{"site":"own","extra":"e"},"comingSoon":1}]})");
    const auto project = public_view(config)["projects"][0];
    EXPECT_EQ(project["id"], nullptr);
    EXPECT_EQ(project["address"], "null:null");
    // The number 0 is falsy and becomes empty text, while the 1 at comingSoon becomes true.
    EXPECT_EQ(project["monogram"], "");
    EXPECT_EQ(project["wordmark"].dump(), R"(["Bare"])");
    // The project's site replaces the top-level one in its place, and extra is added after it.
    EXPECT_EQ(project["links"].dump(), R"({"site":"own","extra":"e"})");
    EXPECT_EQ(project["comingSoon"], true);
    EXPECT_EQ(project["map"], "");
    EXPECT_EQ(public_view(config)["brand"], nullptr);
}

TEST(SettingsView, LaysTheStoredSettingsOverTheDefaultsWithoutAuth) {
    // lang is stored last but is expected first, since it overwrites a default that already has
    // its position; volume has no default and goes to the end.
    Settings stored = util::Json::parse(R"({"auth":{"token":"secret"},"volume":40,"lang":"en"})");
    util::Json view = settings_view(default_config_text(), stored);
    EXPECT_EQ(view.dump(),
              R"({"lang":"en","autostart":false,"closeOnLaunch":false,"gamePaths":{},)"
              R"("project":"cyber","volume":40})");
}

TEST(SettingsView, TheProjectDefaultFollowsTheConfiguration) {
    // An empty configuration names no default project, so the key is present with null.
    util::Json view = settings_view(util::Json::object(), Settings::object());
    EXPECT_EQ(view["project"], nullptr);
}

TEST(SettingsWithoutAuth, DropsOnlyAuthAndTurnsNonObjectsIntoEmptyOnes) {
    EXPECT_EQ(settings_without_auth(util::Json::parse(R"({"auth":1,"x":2})")).dump(), R"({"x":2})");
    // Arrays and null have no auth to drop; they give an empty object, so callers can go through
    // the result as one.
    EXPECT_EQ(settings_without_auth(util::Json::parse("[1]")).dump(), "{}");
    EXPECT_EQ(settings_without_auth(util::Json(nullptr)).dump(), "{}");
}

TEST(CopyIfTruthy, GivesEmptyTextForFalsyOrMissingValues) {
    util::Json object = util::Json::parse(R"({"icon":"","monogram":0,"mark":"RP","list":[]})");
    EXPECT_EQ(copy_if_truthy(object, "icon"), "");
    EXPECT_EQ(copy_if_truthy(object, "monogram"), "");
    EXPECT_EQ(copy_if_truthy(object, "missing"), "");
    EXPECT_EQ(copy_if_truthy(object, "mark"), "RP");
    // An empty list counts as truthy, unlike empty text and 0, and is copied as it is.
    EXPECT_EQ(copy_if_truthy(object, "list"), util::Json::array());
}

}  // namespace
}  // namespace config
