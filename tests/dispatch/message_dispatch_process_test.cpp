// Message dispatch end to end: the game server plays a script of every client-bound kind to the
// stand-in game with the built plug-in, each a separate process on loopback. Remote copies are
// not spawned by anything yet, so entity records reach only the registry and its log lines; text
// lines, health and faulty records show in the scripts' calls and the log.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/game_folder.h"
#include "tests/support/game_server_process.h"

namespace {

using TestSupport::GameFolder;
using TestSupport::MissingInOrder;
using Vantorel::Testing::GameServerProcess;

constexpr const char* kScript = R"(# every kind, in order
{"at": 0.1, "kind": "SpawnEntity", "netId": 5, "record": 1, "x": 1, "y": 2, "z": 3}
{"at": 0.1, "kind": "TeleportEntity", "netId": 5, "x": 4, "y": 5, "z": 6, "yaw": 90}
{"at": 0.1, "kind": "EquipItemEntity", "netId": 5, "slot": 2, "item": 3}
{"at": 0.1, "kind": "VehicleTransformEntity", "netId": 5, "x": 1, "y": 2, "z": 3}
{"at": 0.1, "kind": "EntityShoot", "netId": 5}
{"at": 0.1, "kind": "EntityHealth", "netId": 5, "health": 10, "maxHealth": 100, "dead": true}
{"at": 0.1, "kind": "LocalPlayerHealth", "health": 40, "maxHealth": 100, "damage": 15.5, "respawned": true}
{"at": 0.1, "kind": "EntityTransformBatch", "serverTime": 100, "entries": [{"netId": 5, "x": 1}]}
{"at": 0.1, "kind": "EntityTransformBatch", "serverTime": 100, "count": 41}
{"at": 0.1, "kind": "DestroyEntity", "netId": 5}
{"at": 0.1, "kind": "SpawnEntity", "hex": "0500"}
{"at": 0.1, "bytes": "000f0000"}
{"at": 0.1, "kind": "CharacterText", "text": "CHAR|hello"}
{"at": 0.1, "kind": "CharacterText", "text": "WATCH|1"}
{"at": 0.1, "kind": "CharacterText", "text": "OBSERVE|7|p|1|nan|3"}
{"at": 0.1, "kind": "SyncText", "text": "WV|42|a|b|c|traffic|e|7"}
{"at": 0.1, "kind": "SyncText", "text": "WVPUSH|42|1|2|3"}
{"at": 0.1, "kind": "SyncText", "text": "TRV|5|vault"}
{"at": 0.1, "kind": "SyncText", "text": "PROFILE|5|f|x|W0"}
{"at": 0.1, "kind": "CharacterText", "text": "LAST|1"}
)";

TEST(MessageDispatchProcessTest, AScriptOfEveryKindReachesTheScriptsAndTheLog) {
    GameServerProcess server({"--script", GameServerProcess::WriteScript("every_kind.jsonl", kScript).string()});
    ASSERT_TRUE(server.started());
    std::string address = server.Address();
    GameFolder game;
    TestSupport::ChildResult result =
        game.Run({"--frames", "60", "--fps", "60", "--dt", "0.05"},
                 {"--vantorel-server-address=127.0.0.1", "--vantorel-server-port=" + address.substr(address.rfind(':') + 1),
                  "--vantorel-token=t"});
    const std::string& output = result.output;
    EXPECT_EQ(result.exitCode, 0) << output;
    EXPECT_EQ(MissingInOrder(output, {"Login accepted",
                                      "Entity Teleport packet for unknown networkedEntityId 5. Map size 0",
                                      "Health 40.000000/100.000000 (damage 15.500000, dead 0, respawned 1)",
                                      "ApplyLocalHealth #1", ": 40|100|15.5|0|1",
                                      "Faulty packet: EntityTransformBatch",
                                      "Faulty packet: SpawnEntity",
                                      "Message Type: 15",
                                      "OnCharacterPacket #1", ": CHAR|hello",
                                      "[watch] on",
                                      "Faulty packet: CharacterText",
                                      "OnSyncPacket #1", ": WV|42|a|b|c|traffic|e|7",
                                      "OnSyncPacket #2", ": PROFILE|5|f|x|W0",
                                      "OnCharacterPacket #2", ": LAST|1"}),
              "")
        << output;
    // Without spawned copies no entity call is made, and consumed sync lines stay native.
    for (const char* absent : {"RemoteShoot", "ApplyRemoteHealth", "TeleportVehicle", "DestroyTransientEntity",
                               "ApplyVehiclePush", ": WVPUSH|", ": TRV|", "OnSyncPacket #3"}) {
        EXPECT_EQ(output.find(absent), std::string::npos) << absent << "\n" << output;
    }
}

// A server that floods the client with unreliable messages in one burst while the game thread is
// busy in a load: the client keeps what its receive buffer holds (1000 messages, 1 MiB), drops
// the rest and says how many, and its session goes on. Its memory is held against the same
// session without the flood.
constexpr long kFloodAllowanceKiB = 8 * 1024;
constexpr int kFloodMessages = 20000;  // of 1000 bytes each: more than twice the allowance

TestSupport::ChildResult PlayWithScript(const std::string& name, const std::string& script) {
    GameServerProcess server({"--script", GameServerProcess::WriteScript(name, script).string()});
    EXPECT_TRUE(server.started());
    std::string address = server.Address();
    // Freed blocks that the sanitizer keeps aside would count as resident memory.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    std::string asan = "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") + ":quarantine_size_mb=1";
    GameFolder game;
    // 10 s of frames after the stall: the server sends the flood in one loop before its next line,
    // and on a busy machine that loop alone takes several seconds.
    return game.Run({"--frames", "600", "--fps", "60"},
                    {"--vantorel-server-address=127.0.0.1",
                     "--vantorel-server-port=" + address.substr(address.rfind(':') + 1), "--vantorel-token=t"},
                    {asan});
}

TEST(MessageDispatchProcessTest, AFloodLeavesTheClientsMemoryBoundedAndTheSessionRunning) {
    const std::string stall = R"({"at": 0.2, "kind": "CharacterText", "text": "STALL|3"})"
                              "\n";
    const std::string after = R"({"at": 4.5, "kind": "CharacterText", "text": "AFTER|flood"})"
                              "\n";
    // EquipItemEntity records for no entity, padded to 1000 bytes: carried out without a trace.
    const std::string flood = R"({"at": 0.3, "reliable": false, "kind": 4, "repeat": )" +
                              std::to_string(kFloodMessages) + R"(, "hex": ")" + std::string(2 * 996, '0') + "\"}\n";
    TestSupport::ChildResult quiet = PlayWithScript("quiet.jsonl", stall + after);
    TestSupport::ChildResult flooded = PlayWithScript("flood.jsonl", stall + flood + after);

    ASSERT_EQ(quiet.exitCode, 0) << quiet.output;
    ASSERT_EQ(flooded.exitCode, 0) << flooded.output;
    EXPECT_EQ(MissingInOrder(flooded.output, {"Login accepted", ": STALL|3", "unreliable messages dropped so far",
                                              "OnCharacterPacket #2", ": AFTER|flood"}),
              "")
        << flooded.output;
    EXPECT_EQ(flooded.output.find("Connection Status Changed (5)"), std::string::npos) << flooded.output;
    EXPECT_LT(flooded.peakMemoryKiB, quiet.peakMemoryKiB + kFloodAllowanceKiB)
        << "without the flood " << quiet.peakMemoryKiB << " KiB";
    std::printf("peak resident memory: %ld KiB with the flood, %ld KiB without\n", flooded.peakMemoryKiB,
                quiet.peakMemoryKiB);
}

}  // namespace
