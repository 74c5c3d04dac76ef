/*
 * Checks the codec in both directions against bytes written out by hand. Server-bound messages go
 * from hex through DecodeServerBound, and the JSON is compared with the expected fields. Script
 * items and batch entries are encoded and compared as hex, or handed on to DescribeClientBound to
 * see that the log gives the same values back. A whole message in hex reads as channel, kind with
 * its low byte first, a zero byte and the record, whose numbers are little-endian as well.
 */
#include "tools/gameserver/codec.h"

#include <gtest/gtest.h>

#include "tools/gameserver/wire_bytes.h"

namespace GameServer {
namespace {

using nlohmann::json;

// The spaces in the tests' texts only group the fields, so FromHex has to accept them. A rejected
// text fails the test without ending it, because gtest's ASSERT macros need a function that
// returns void.
std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(FromHex(text, bytes)) << text;
    return bytes;
}

TEST(DecodeServerBound, LoginKeepsTheTokenOutOfTheLog) {
    // After the header: length 2 and "ab", version 9, then length 3 and "abc" as the token.
    json line = DecodeServerBound(Hex("00 0000 00  02000000 6162  09000000  03000000 616263"));
    EXPECT_EQ(line["kind"], 0);
    EXPECT_EQ(line["name"], "AuthServerBound");
    EXPECT_EQ(line["fields"]["userName"], "ab");
    EXPECT_EQ(line["fields"]["protocolVersion"], 9);
    EXPECT_EQ(line["fields"]["tokenLength"], 3);
    // SHA-256 of "abc".
    EXPECT_EQ(line["fields"]["tokenSha256"], "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Searched with its quotes, so that a token written as a JSON string value is what would be
    // found.
    EXPECT_EQ(line.dump().find("\"abc\""), std::string::npos);
}

TEST(DecodeServerBound, LocalStateFlags) {
    // The record is four floats, one flag byte, two aim floats and the time: 16 + 1 + 8 + 4 = 29
    // bytes, the size that the table of fixed records below gives for kind 3. The single byte 1d
    // carries crouch, gait and airborne together.
    json line = DecodeServerBound(
        Hex("01 0300 00  0000803f 00000040 00004040 0000003f 1d 000080bf 00008040 04030201"));
    EXPECT_EQ(line["channel"], 1);
    const json& f = line["fields"];
    EXPECT_EQ(f["x"], 1.0);
    EXPECT_EQ(f["z"], 3.0);
    EXPECT_EQ(f["yaw"], 0.5);
    EXPECT_EQ(f["crouch"], true);
    EXPECT_EQ(f["gait"], 2);
    EXPECT_EQ(f["airborne"], true);
    EXPECT_EQ(f["aimPitch"], -1.0);
    EXPECT_EQ(f["time"], 0x01020304);
}

TEST(DecodeServerBound, EveryFixedRecordOneByteShortIsFaulty) {
    // The sizes leave out the header: kind 3 passes with 4 + 29 = 33 bytes and is faulty with 32.
    struct Case {
        uint16_t kind;
        size_t size;
    } cases[] = {{1, 12}, {2, 13}, {3, 29}, {4, 24}, {7, 18}, {8, 44}, {9, 88}, {10, 30}};
    for (const Case& c : cases) {
        std::vector<uint8_t> whole = {0, static_cast<uint8_t>(c.kind), 0, 0};
        // The added bytes are zeros, so a record of zeros must decode; only the length may make it
        // faulty.
        whole.resize(4 + c.size);
        EXPECT_FALSE(DecodeServerBound(whole).contains("faulty")) << c.kind;
        whole.pop_back();
        EXPECT_TRUE(DecodeServerBound(whole).value("faulty", false)) << c.kind;
    }
}

TEST(DecodeServerBound, TextVoiceAndOddMessages) {
    EXPECT_EQ(DecodeServerBound(Hex("00 0b00 00 54537c3430"))["fields"]["text"], "TS|40");
    json voice = DecodeServerBound(Hex("02 0c00 00 01 ff aabb"));
    EXPECT_EQ(voice["fields"]["sequence"], 255);
    EXPECT_EQ(voice["fields"]["opusLength"], 2);
    EXPECT_TRUE(DecodeServerBound(Hex("00 0e00 00 09"))["faulty"]) << "a script event shorter than its names";
    // Kinds are numbered per direction: 5 is kVehicleTransformEntity towards the client but
    // nothing a client sends. 15 lies past the last kind.
    EXPECT_TRUE(DecodeServerBound(Hex("00 0500 00"))["unknown"]);
    EXPECT_TRUE(DecodeServerBound(Hex("00 0f00 00 01"))["unknown"]);
    // Two bytes do not even fill the header.
    EXPECT_TRUE(DecodeServerBound(Hex("00 01"))["faulty"]);
    EXPECT_TRUE(DecodeServerBound(Hex("00 0000 00  05000000 61"))["faulty"]) << "a name longer than the message";
}

TEST(DecodeServerBound, ScriptEventsGiveTheirNamesAndJsonText) {
    // Each name has a one-byte length before it; the JSON text has none and runs to the end of the
    // message. It is logged as a string, not parsed.
    json line = DecodeServerBound(Hex("00 0e00 00 04 64656d6f 04 706f6e67 5b372c2261225d"));
    EXPECT_EQ(line["name"], "ScriptEvent");
    EXPECT_EQ(line["fields"], (json{{"resource", "demo"}, {"event", "pong"}, {"json", "[7,\"a\"]"}}));
    // Nothing after the names is a valid event with an empty text, not a short record.
    EXPECT_EQ(DecodeServerBound(Hex("00 0e00 00 01 61 01 62"))["fields"]["json"], "");
    EXPECT_TRUE(DecodeServerBound(Hex("00 0e00 00 04 64656d6f 05 706f6e67"))["faulty"]);
}

TEST(DecodeServerBound, PackageMessagesGiveTheirType) {
    EXPECT_EQ(DecodeServerBound(Hex("00 0d00 00 01"))["fields"], (json{{"type", "ListRequest"}}));
    // The 64 letters are hex digits, so the hash is 32 bytes of 0xaa. The last field, 00000100, is
    // 0x00010000 = 65536.
    json range = DecodeServerBound(Hex("00 0d00 00 02 07000000" + std::string(64, 'a') + "ffff 1000000000000000 00000100"));
    EXPECT_EQ(range["name"], "PackageData");
    EXPECT_EQ(range["fields"], (json{{"type", "RangeRequest"},
                                     {"requestId", 7},
                                     {"manifestSha256", std::string(64, 'a')},
                                     {"part", 0xffff},
                                     {"offset", 16},
                                     {"length", 65536}}));
    EXPECT_TRUE(DecodeServerBound(Hex("00 0d00 00 02 07000000"))["faulty"]);
    // A package type without a layout is not faulty: its number is logged with the count of bytes
    // after it, here 2.
    EXPECT_EQ(DecodeServerBound(Hex("00 0d00 00 09 0102"))["fields"], (json{{"type", 9}, {"length", 2}}));
}

TEST(EncodeClientBound, RecordsByNameFollowTheTables) {
    std::string error;
    // 258 is 0x0102 and so starts with 02 01. The field order has to come from the codec, since
    // nlohmann::json sorts an object's keys by name.
    auto spawn = EncodeScriptItem(json::parse(R"({"kind":"SpawnEntity","netId":258,"record":17,"x":1,"y":2,"z":3})"), error);
    ASSERT_TRUE(spawn) << error;
    EXPECT_EQ(ToHex(*spawn), "00010000" "0201000000000000" "1100000000000000" "0000803f" "00000040" "00004040");

    // The kind may be a number too. The item leaves out the flag before "respawned", which goes
    // out as zero.
    auto health = EncodeScriptItem(json::parse(R"({"kind":8,"health":2,"maxHealth":100,"damage":0.5,"respawned":true})"), error);
    ASSERT_TRUE(health) << error;
    EXPECT_EQ(ToHex(*health), "00080000" "00000040" "0000c842" "0000003f" "00" "01");

    // "at" is the script's timing, which the encoder has to pass over without an error.
    auto event = EncodeScriptItem(
        json::parse(R"({"at":4,"kind":"ScriptEvent","resource":"demo","event":"ping","json":"[7]"})"), error);
    ASSERT_TRUE(event) << error;
    EXPECT_EQ(ToHex(*event), "000e0000" "04" "64656d6f" "04" "70696e67" "5b375d");

    auto text = EncodeScriptItem(json::parse(R"({"kind":"SyncText","text":"WV|1","channel":3})"), error);
    ASSERT_TRUE(text) << error;
    EXPECT_EQ(ToHex(*text), "030b0000" "57567c31");
}

TEST(EncodeClientBound, MalformedFormsOnPurpose) {
    std::string error;
    // The id takes 8 bytes; one cut off leaves the header and 7.
    auto cut = EncodeScriptItem(json::parse(R"({"kind":"DestroyEntity","netId":1,"truncate":1})"), error);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), 4u + 7);
    auto raw = EncodeScriptItem(json::parse(R"({"kind":2,"hex":"0102"})"), error);
    ASSERT_TRUE(raw);
    EXPECT_EQ(ToHex(*raw), "000200000102");
    auto bytes = EncodeScriptItem(json::parse(R"({"bytes":"0001"})"), error);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(ToHex(*bytes), "0001");
    // An unknown name and text that is not hex give no message, unlike the malformed forms above,
    // which are sent as asked.
    EXPECT_FALSE(EncodeScriptItem(json::parse(R"({"kind":"NoSuchRecord"})"), error));
    EXPECT_FALSE(EncodeScriptItem(json::parse(R"({"bytes":"zz"})"), error));
}

TEST(EncodeClientBound, TransformBatchWithAimVehicleAndTrailer) {
    BatchEntry player;
    player.netId = 5;
    player.time = 1000;
    player.x = 1.5;
    player.y = -2.5;
    player.yaw = 90;
    player.interval = 0.05;
    player.crouch = true;
    player.gait = 3;
    player.vertical = true;
    player.aim = std::pair{-10.0, 180.0};
    player.velocity = std::array<double, 3>{1, -2, 0.5};
    BatchEntry car;
    car.netId = 7;
    car.vehicle = BatchEntry::Vehicle{};
    car.vehicle->rpm = 3000;
    car.velocity = std::array<double, 3>{9, 9, 9};  // a vehicle's velocity never goes to the trailer
    std::vector<uint8_t> message = EncodeTransformBatch(0x12345678, {player, car});
    // Positions are centimetres: 1.5 is 150 (96), -2.5 is -250 (06ffffff). A turn has 65536 steps,
    // so yaw 90 is 0x4000 and aim yaw 180 is 0x8000. The interval is in milliseconds (50 is 0x32)
    // and the aim pitch in hundredths of a degree (-1000 is 18fc). The car's quaternion w of 1
    // becomes 0x7fff. The trailer holds the player's velocity in hundredths: 100, -200, 50.
    EXPECT_EQ(ToHex(message),
              "00090000" "78563412" "02"
              "05000000" "e8030000" "96000000" "06ffffff" "00000000" "0040" "3200" "fe" "18fc" "0080"
              "07000000" "00000000" "00000000" "00000000" "00000000" "0000" "3200" "01"
              "0000" "0000" "0000" "ff7f" "0000" "0000" "0000" "0000" "0000" "0000" "00" "00" "00" "b80b"
              "56" "01" "00" "6400" "38ff" "3200");
}

TEST(DescribeClientBound, SentMessagesCarryTheScriptItemsFieldNames) {
    json spawn = DescribeClientBound(EncodeSpawn(1001, 77, 1.5f, -2, 3));
    EXPECT_EQ(spawn["name"], "SpawnEntity");
    EXPECT_EQ(spawn["fields"], (json{{"netId", 1001}, {"record", 77}, {"x", 1.5}, {"y", -2.0}, {"z", 3.0}}));
    json text = DescribeClientBound(EncodeText(kSyncText, "PROFILE|1|m"));
    EXPECT_EQ(text["name"], "SyncText");
    EXPECT_EQ(text["fields"]["text"], "PROFILE|1|m");

    BatchEntry walker;
    walker.netId = 1002;
    walker.x = 3.25;
    walker.y = -1;
    walker.yaw = 90;
    // The aim lengthens this entry, so the car after it is read correctly only if the aim's bytes
    // are stepped over.
    walker.aim = std::pair{10.0, 20.0};
    BatchEntry car;
    car.netId = 1003;
    car.z = 2;
    car.vehicle = BatchEntry::Vehicle{};
    json batch = DescribeClientBound(EncodeTransformBatch(4321, {walker, car}));
    EXPECT_EQ(batch["name"], "EntityTransformBatch");
    EXPECT_EQ(batch["fields"]["serverTime"], 4321);
    ASSERT_EQ(batch["fields"]["entries"].size(), 2u);
    // These values survive the rounding to centimetres and yaw steps unchanged, so they can be
    // compared exactly.
    EXPECT_EQ(batch["fields"]["entries"][0], (json{{"netId", 1002}, {"x", 3.25}, {"y", -1.0}, {"z", 0.0}, {"yaw", 90.0}}));
    EXPECT_EQ(batch["fields"]["entries"][1]["netId"], 1003);
    EXPECT_EQ(batch["fields"]["entries"][1]["z"], 2.0);

    std::string error;
    std::optional<std::vector<uint8_t>> destroy = EncodeScriptItem(json{{"kind", "DestroyEntity"}, {"netId", 1004}}, error);
    ASSERT_TRUE(destroy);
    EXPECT_EQ(DescribeClientBound(*destroy), (json{{"name", "DestroyEntity"}, {"fields", {{"netId", 1004}}}}));
    EXPECT_EQ(DescribeClientBound(Hex("0001"))["name"], "bytes");
}

}  // namespace
}  // namespace GameServer
