// The type table that the stand-in game writes after the plug-in registered, against the
// contract written by hand in expected_types.json: every class, method, parameter and result
// type, property, global function and script name the game-side scripts are declared against.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/support/game_folder.h"

namespace {

using nlohmann::json;

// A dumped function in the contract's form: [name, parameter types, result, flags].
json Compact(const json& function) {
    // The parameter names, the short name and the script flag have no place in the compact form,
    // so they are checked here, while they are still at hand.
    json types = json::array();
    for (const json& parameter : function["params"]) {
        EXPECT_EQ(parameter["name"], "arg") << function["name"];
        types.push_back(parameter["type"]);
    }
    EXPECT_EQ(function["name"], function["shortName"]);
    EXPECT_FALSE(function["script"].get<bool>()) << function["name"];
    // The name comes first because SortedByName orders the lists by element 0.
    return json::array({function["name"], types, function["return"], function["flags"]});
}

// Keeps the order of the dump; the class test compares methods position by position.
json CompactList(const json& functions) {
    json list = json::array();
    for (const json& function : functions) list.push_back(Compact(function));
    return list;
}

json CompactClass(const json& type) {
    json properties = json::array();
    // A property becomes a pair such as ["name", "type"], in the order of the dump.
    for (const json& property : type["properties"]) properties.push_back(json::array({property["name"], property["type"]}));
    return {{"parent", type["parent"]},
            {"flags", type["flags"]},
            {"methods", CompactList(type["methods"])},
            {"staticMethods", CompactList(type["staticMethods"])},
            {"properties", properties}};
}

// Works on its own copy, so the caller's list stays as it was. Only names are compared, so
// functions sharing a name would have no fixed order between them.
json SortedByName(json list) {
    std::sort(list.begin(), list.end(), [](const json& a, const json& b) { return a[0] < b[0]; });
    return list;
}

class TypeTableTest : public testing::Test {
protected:
    // Runs once for all tests of the suite, so the game is started a single time. The dump lies in
    // the game folder, which lasts only as long as this function, so it is parsed before
    // returning.
    static void SetUpTestSuite() {
        TestSupport::GameFolder game;
        std::filesystem::path file = game.Path() / "types.json";
        TestSupport::ChildResult result =
            game.Run({"--frames", "1", "--no-scripts", "--dump-types", file.string()}, {"--vantorel-token=t"});
        ASSERT_EQ(result.exitCode, 0) << result.output;
        std::ifstream dumped(file);
        table_ = json::parse(dumped);
        std::ifstream contract(std::string(VANTOREL_SOURCE_DIR) + "/tests/session/expected_types.json");
        expected_ = json::parse(contract);
    }

    static inline json table_;
    static inline json expected_;
};

TEST_F(TypeTableTest, TheClassesAreAsTheContractSays) {
    // The contract leads the loop: classes found only in the dump are passed over, and a class the
    // dump lacks stops the test.
    for (const auto& [name, expected] : expected_["classes"].items()) {
        SCOPED_TRACE(name);
        auto found = std::find_if(table_["classes"].begin(), table_["classes"].end(),
                                  [&](const json& type) { return type["name"] == name; });
        ASSERT_NE(found, table_["classes"].end());
        json actual = CompactClass(*found);
        EXPECT_EQ(actual["parent"], expected["parent"]);
        EXPECT_EQ(actual["flags"], expected["flags"]);
        EXPECT_EQ(actual["properties"], expected["properties"]);
        // One line a method, so that a difference names the method.
        ASSERT_EQ(actual["methods"].size(), expected["methods"].size());
        // The sizes are known to be equal here, so the index is valid in both lists. The order of
        // the methods counts.
        for (size_t i = 0; i < expected["methods"].size(); ++i) EXPECT_EQ(actual["methods"][i], expected["methods"][i]);
        EXPECT_EQ(actual["staticMethods"], expected["staticMethods"]);
    }
}

TEST_F(TypeTableTest, TheGlobalFunctionsAreAsTheContractSays) {
    json ours = json::array();
    for (const json& function : table_["globals"]) {
        // The dump also lists global functions of other origin; the prefix picks out those the
        // contract speaks of.
        if (function["name"].get<std::string>().starts_with("Vantorel")) ours.push_back(Compact(function));
    }
    // Both sides are sorted by name, so unlike the methods, global functions may be registered in
    // any order.
    json expected = SortedByName(expected_["globals"]);
    ASSERT_EQ(ours.size(), expected.size());
    json actual = SortedByName(ours);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(actual[i], expected[i]);
}

TEST_F(TypeTableTest, TheScriptNamesFindTheClasses) {
    for (const char* map : {"scriptToNative", "nativeToScript"}) {
        for (const auto& [from, to] : expected_[map].items()) {
            // A name missing from the dump gives an empty string, which shows as an ordinary
            // difference with the map and the name beside it.
            EXPECT_EQ(table_[map].value(from, ""), to) << map << " " << from;
        }
    }
}

}  // namespace
