// The local player's reports and the mod report end to end: the game server, the stand-in game
// and the plug-in as separate processes on loopback.
#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/support/eventually.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_server_process.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using TestSupport::GameFolder;
using Vantorel::Testing::GameServerProcess;

std::vector<std::string> GameArguments(const GameServerProcess& server) {
    std::string address = server.Address();
    return {"--vantorel-server-address=127.0.0.1", "--vantorel-server-port=" + address.substr(address.rfind(':') + 1),
            "--vantorel-token=tok-player"};
}

// Empty parts in the middle are kept, but an empty text gives no parts and a trailing separator
// adds none: "a,,b" gives three parts, "a,b," gives two.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    return parts;
}

// Works out the digest independently of the plug-in, so the reported hash is compared with the
// file itself. Binary mode keeps the bytes unchanged, and each byte becomes two lower-case digits,
// high half first: 0xAF gives "af".
std::string Sha256OfFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    unsigned char digest[32];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < size; ++i) text += {hex[digest[i] >> 4], hex[digest[i] & 15]};
    return text;
}

TEST(PlayerSessionProcessTest, TheTrackersReportsReachTheServerAsTheirRecords) {
    GameServerProcess server({});
    ASSERT_TRUE(server.started());
    GameFolder game;
    // An output stream creates no directories, so the folder has to exist before the events file
    // is opened.
    fs::create_directories(game.Path());
    fs::path events = game.Path() / "player-events.jsonl";
    std::ofstream(events) << R"(# shots before the login are neither sent nor counted
{"at": -1, "shoot": {"item": 171, "start": [9, 9, 9], "direction": [0, 0, 1]}}
{"at": 0, "player": [1.5, -2, 3]}
{"at": 0, "input": {"name": "TurnX", "type": 0, "value": -3}}
{"at": 0, "input": {"name": "Jump", "type": 0}}
{"at": 0, "input": {"name": "Jump", "type": 1}}
{"at": 1, "equip": {"slot": 12, "item": 555, "weapon": true}}
{"at": 1, "unequip": {"slot": 13, "item": 556}}
{"at": 2, "shoot": {"item": 171, "start": [1, 2, 3], "direction": [0, 1, 0]}}
{"at": 2, "shoot": {"item": 0, "start": [4, 5, 6], "direction": [1, 0, 0]}}
{"at": 3, "car": {"id": 300, "record": 99, "position": [5, 6, 7], "yaw": 90}}
{"at": 3, "mount": 300}
{"at": 4, "unmount": 300}
{"at": 5, "hit": {"entity": 900, "damage": 10, "position": [1, 2, 3], "bodyPart": 1}}
)";
    TestSupport::ChildResult result =
        game.Run({"--frames", "240", "--fps", "60", "--player-events", events.string()}, GameArguments(server));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    ASSERT_NE(result.output.find("Login accepted"), std::string::npos) << result.output;
    // The server is a separate process and may still be taking in records when the game has ended.
    // Polling until the kind 6 record is there gives it time before the other kinds are read once
    // each.
    ASSERT_TRUE(TestSupport::Eventually([&] { return server.Received(6).size() == 1; })) << result.output;

    // Three inputs were played, but only the Jump of type 0 gives a record. Its position comes
    // from the earlier player event, as the input itself carries none.
    std::vector<json> jumps = server.Received(2);
    ASSERT_EQ(jumps.size(), 1u);
    EXPECT_EQ(jumps[0]["fields"], (json{{"action", 0}, {"x", 1.5}, {"y", -2.0}, {"z", 3.0}}));
    EXPECT_EQ(jumps[0]["channel"], 1);

    // The unequip event has no weapon flag, so its record must say isWeapon 0 beside unequip 1.
    std::vector<json> equipment = server.Received(7);
    ASSERT_EQ(equipment.size(), 2u);
    EXPECT_EQ(equipment[0]["fields"], (json{{"slot", 12}, {"item", 555}, {"isWeapon", 1}, {"unequip", 0}}));
    EXPECT_EQ(equipment[1]["fields"], (json{{"slot", 13}, {"item", 556}, {"isWeapon", 0}, {"unequip", 1}}));
    EXPECT_NE(result.output.find("Item Equipped at slot 12 with item 555"), std::string::npos) << result.output;

    // The script fires three times, once before the login. That shot must not use up a number, so
    // the first one after the login is shot 1. A shot with item 0 is still reported.
    std::vector<json> shots = server.Received(8);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0]["fields"]["shot"], 1);
    EXPECT_EQ(shots[0]["fields"]["item"], 171);
    EXPECT_EQ(shots[0]["fields"]["start"], (json{{"x", 1.0}, {"y", 2.0}, {"z", 3.0}}));
    EXPECT_EQ(shots[0]["fields"]["direction"], (json{{"x", 0.0}, {"y", 1.0}, {"z", 0.0}}));
    EXPECT_EQ(shots[1]["fields"]["shot"], 2);
    EXPECT_EQ(shots[1]["fields"]["item"], 0);

    // The mount event names only entity 300; the record number 99 and the position must come from
    // the car event with that id. The yaw is compared with a tolerance, the position exactly.
    std::vector<json> mounts = server.Received(4);
    ASSERT_EQ(mounts.size(), 1u);
    EXPECT_EQ(mounts[0]["fields"]["vehicleRecord"], 99);
    EXPECT_EQ(mounts[0]["fields"]["x"], 5.0);
    EXPECT_NEAR(mounts[0]["fields"]["yaw"].get<double>(), 90, 1e-3);
    EXPECT_TRUE(server.Received(10).empty()) << "a hit on no remote copy is not reported";
}

// A game folder with mods of every kind the report names.
void PrepareMods(const fs::path& root) {
    auto file = [&root](const fs::path& relative) {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << "mod";
    };
    // The comma would split this name in two within the report's list, so it is expected back as
    // "a_b".
    fs::create_directories(root / "red4ext" / "plugins" / "a,b");
    file("red4ext/plugins/ImmersiveThirdPerson/ImmersiveThirdPerson.dll");
    file("red4ext/plugins/loose.txt");  // a file: not a plug-in folder
    // With the archive added below this makes 201 files, more than the 150 names the report is
    // expected to carry.
    for (int i = 0; i < 200; ++i) file("archive/pc/mod/mod" + std::to_string(i) + ".archive");
    file("archive/pc/mod/IMMERSIVE_THIRD_PERSON_v2.archive");
    // This name holds the characters "=", "~" and "|", two of which also separate the report's
    // fields and keys. Each must arrive as an underscore.
    file("r6/scripts/x=y~z|w.reds");
    fs::create_directories(root / "mods" / "redmodOne");
    // The upper-case extension checks that the search for these files ignores case; the next one
    // lies in the plugins subfolder.
    file("bin/x64/one.ASI");
    file("bin/x64/plugins/two.asi");
    fs::create_directories(root / "bin/x64/plugins/cyber_engine_tweaks/mods/jb_third_person_mod");
}

TEST(PlayerSessionProcessTest, AfterTheLoginTheServerReceivesTheModReport) {
    GameServerProcess server({});
    ASSERT_TRUE(server.started());
    GameFolder game;
    PrepareMods(game.Path());
    TestSupport::ChildResult result = game.Run({"--frames", "120", "--fps", "60"}, GameArguments(server));
    ASSERT_EQ(result.exitCode, 0) << result.output;

    std::vector<json> reports;
    // The list is cleared on each attempt, since Received is read afresh and earlier matches would
    // otherwise be added twice. Records of kind 11 are filtered by their prefix, so other texts of
    // that kind do not count.
    ASSERT_TRUE(TestSupport::Eventually([&] {
        reports.clear();
        for (json& line : server.Received(11)) {
            if (line["fields"]["text"].get<std::string>().starts_with("MODS|")) reports.push_back(line);
        }
        return !reports.empty();
    })) << result.output;
    std::string report = reports[0]["fields"]["text"];
    std::vector<std::string> fields = Split(report, '|');
    std::vector<std::string> keys;
    std::map<std::string, std::string> values;
    // Field 0 is the "MODS" tag, so the pairs start at 1. Each is cut at its first equals sign:
    // "cet=1" gives the key "cet" and the value "1". The vector keeps the order of the keys, which
    // the map would lose.
    for (size_t i = 1; i < fields.size(); ++i) {
        size_t equals = fields[i].find('=');
        ASSERT_NE(equals, std::string::npos) << fields[i];
        keys.push_back(fields[i].substr(0, equals));
        values[keys.back()] = fields[i].substr(equals + 1);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"plugins", "scripts", "archives", "tweaks", "redmod", "asi", "cet",
                                              "modules", "tpp", "hash"}));
    std::vector<std::string> plugins = Split(values["plugins"], ',');
    // Compared as a set because the order in which a folder is listed is not fixed. The loose text
    // file must not appear, while the plug-in's own folder does.
    EXPECT_EQ(std::set<std::string>(plugins.begin(), plugins.end()),
              (std::set<std::string>{"a_b", "ImmersiveThirdPerson", "VantorelMP"}));
    EXPECT_EQ(values["scripts"], "x_y_z_w.reds");
    EXPECT_EQ(Split(values["archives"], ',').size(), 150u);
    EXPECT_EQ(values["tweaks"], "");
    EXPECT_EQ(values["redmod"], "redmodOne");
    EXPECT_EQ(values["asi"], "one.ASI,two.asi");
    EXPECT_EQ(values["cet"], "1");
    std::vector<std::string> tpp = Split(values["tpp"], ',');
    EXPECT_EQ(std::set<std::string>(tpp.begin(), tpp.end()),
              (std::set<std::string>{"itp:IMMERSIVE_THIRD_PERSON_v2.archive", "itp:ImmersiveThirdPerson",
                                     "jb:jb_third_person_mod", "itp:ImmersiveThirdPerson.dll"}));
    EXPECT_EQ(values["hash"], Sha256OfFile(game.PluginFolder() / "Vantorel.Red4Ext.dll"));
    EXPECT_EQ(values["hash"].size(), 64u);
}

}  // namespace
