/*
 * Compares the output of every server-bound writer with hand-written hex, then checks payload
 * sizes and finally sends through in-memory sockets. The golden table fixes bytes, channel and
 * send mode for each record, so a reordered or resized field fails there. The last group checks
 * what EnqueueMessage returns, what reaches the sockets and what is logged.
 */
#include "plugin/core/wire/server_bound.h"

#include "platform/net/memory_sockets.h"
#include "plugin/core/base/log.h"
#include "plugin/core/wire/hex_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantorel::Wire {
namespace {

using namespace ServerBound;

// Float bytes, little-endian: 1 = 00 00 80 3f, 2 = 00 00 00 40, 3 = 00 00 40 40, -1 = 00 00 80 bf,
// 0.5 = 00 00 00 3f, 4 = 00 00 80 40, 10 = 00 00 20 41, 100 = 00 00 c8 42.
constexpr const char* k123 = "0000803f 00000040 00004040";

// The message is already built when the row is made. Channel and sendFlags are stated again by
// hand, so a wrong constant in a record does not confirm itself.
struct GoldenCase {
    const char* name;
    OutgoingMessage message;
    std::string hex;
    Channel channel;
    int sendFlags;
};

// Keeps a failure report to the case name instead of a dump of the whole struct's bytes.
void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

std::vector<GoldenCase> GoldenCases() {
    // A std::string, because the rows join it to literals with +, which two character pointers do
    // not allow.
    const std::string p = k123;
    // The last number in each row is the library's send flag: 8 reliable, 0 unreliable, 5
    // unreliable without delay. Both login rows rely on the default protocol version, so raising
    // kProtocolVersion changes their 09000000. LocalStateStanding passes a gait of 7 to show that
    // only its low two bits are sent, giving flags 16. In VoiceFrame, 255 is the highest sequence
    // number a byte can hold.
    return {
        {"AuthServerBound", WriteMessage(AuthServerBound{.userName = "ab", .token = ""}),
         "00 0000 00  02000000 6162  09000000  00000000", Channel::Session, 8},
        {"AuthServerBoundWithToken", WriteMessage(AuthServerBound{.userName = "", .token = "t0k"}),
         "00 0000 00  00000000  09000000  03000000 74306b", Channel::Session, 8},
        {"PlayerRestored", WriteMessage(PlayerRestored{.position = {1, 2, -1}}),
         "00 0100 00  0000803f 00000040 000080bf", Channel::Session, 8},
        {"PlayerAction", WriteMessage(PlayerAction{.position = {1, 2, 3}}), "01 0200 00  00 " + p,
         Channel::PlayerState, 8},
        {"LocalState",
         WriteMessage(LocalState{.position = {1, 2, 3}, .yaw = 0.5f, .crouching = true, .gait = 2, .airborne = true,
                                 .aimPitch = -1, .aimYaw = 4, .timeMs = 0x01020304}),
         "01 0300 00 " + p + " 0000003f  1d  000080bf 00008040  04030201", Channel::PlayerState, 0},
        {"LocalStateStanding", WriteMessage(LocalState{.gait = 7}),
         "01 0300 00  00000000 00000000 00000000 00000000  16  00000000 00000000 00000000", Channel::PlayerState, 0},
        {"MountVehicle",
         WriteMessage(MountVehicle{.position = {1, 2, 3}, .yaw = 4, .vehicleRecord = 0x1122334455667788}),
         "00 0400 00 " + p + " 00008040  8877665544332211", Channel::Session, 8},
        {"UnmountVehicle", WriteMessage(UnmountVehicle{}), "00 0600 00", Channel::Session, 8},
        {"ItemEquip",
         WriteMessage(ItemEquip{.slot = 0x0102030405060708, .item = 0xa1a2a3a4a5a6a7a8, .isWeapon = true}),
         "00 0700 00  0807060504030201 a8a7a6a5a4a3a2a1 01 00", Channel::Session, 8},
        {"Shoot",
         WriteMessage(Shoot{.item = 7, .start = {1, 2, 3}, .direction = {0.5f, -1, 4}, .value = 10, .shot = 3,
                            .timeMs = 0x1000}),
         "00 0800 00  0700000000000000 " + p + " 0000003f 000080bf 00008040  0a000000 03000000 00100000",
         Channel::Session, 8},
        {"LocalTransform",
         WriteMessage(LocalTransform{.position = {1, 2, 3}, .qx = 0, .qy = 0, .qz = 0, .qw = 1, .speed = 10,
                                     .velocity = {0.5f, -1, 4}, .angularVelocity = {1, 2, 3}, .steer = -1,
                                     .throttle = 0.5f, .brake = 1, .rpm = 100, .timeMs = 5, .ownerEpoch = 6,
                                     .worldCarId = 0x0102030405060708}),
         "01 0900 00 " + p + " 00000000 00000000 00000000 0000803f  00002041  0000003f 000080bf 00008040 " + p +
             " 000080bf 0000003f 0000803f 0000c842  05000000 06000000 0807060504030201",
         Channel::PlayerState, 0},
        {"PuppetDamaged",
         WriteMessage(PuppetDamaged{.target = 0x10, .damage = 10, .shot = 0, .hit = {1, 2, 3}, .bodyPart = 2,
                                    .melee = true}),
         "00 0a00 00  1000000000000000 00002041 00000000 " + p + " 02 01", Channel::Session, 8},
        {"CharacterText", WriteCharacterText("TS|40"), "00 0b00 00  54537c3430", Channel::Session, 8},
        {"VoiceFrame", WriteVoiceFrame(1, 255, HexBytes("aabb")), "02 0c00 00  01 ff aabb", Channel::Voice, 5},
        {"PackageData", WritePackageData(HexBytes("0102")), "00 0d00 00  0102", Channel::Session, 8},
        {"ScriptEvent", WriteScriptEvent(HexBytes("09")), "00 0e00 00  09", Channel::Session, 8},
    };
}

class ServerBoundGolden : public testing::TestWithParam<GoldenCase> {};

TEST_P(ServerBoundGolden, WritesTheRecordByteForByte) {
    const GoldenCase& c = GetParam();
    EXPECT_TRUE(c.message.writable);
    // HexBytes ignores the spaces that group the fields and aborts on a bad digit, so a typo in
    // the table cannot turn into different bytes.
    EXPECT_EQ(c.message.bytes, HexBytes(c.hex));
    EXPECT_EQ(c.message.channel, c.channel);
    EXPECT_EQ(c.message.sendFlags, c.sendFlags);
    // Stops the test here if the header is incomplete, since the lines below index into it.
    ASSERT_GE(c.message.bytes.size(), 4u);
    EXPECT_EQ(c.message.bytes[0], static_cast<uint8_t>(c.channel));
    // Rebuilds the kind with the low byte first; the shift binds tighter than the bar. For
    // PuppetDamaged, 0a and 00 give 10.
    EXPECT_EQ(c.message.bytes[1] | c.message.bytes[2] << 8, static_cast<int>(c.message.kind));
}

// The case names become test names, so they must be unique and without spaces or punctuation;
// hence the two different names for the login rows.
INSTANTIATE_TEST_SUITE_P(Records, ServerBoundGolden, testing::ValuesIn(GoldenCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The 4 is the header and the rest is the sum of the fields: LocalState has 12 + 4 + 1 + 4 + 4 + 4
// = 29. Default records are enough, because no value changes these sizes. AuthServerBound is
// absent since its strings vary in length.
TEST(ServerBoundSizes, PayloadsHaveTheirFixedSizes) {
    EXPECT_EQ(WriteMessage(PlayerRestored{}).bytes.size(), 4u + 12);
    EXPECT_EQ(WriteMessage(PlayerAction{}).bytes.size(), 4u + 13);
    EXPECT_EQ(WriteMessage(LocalState{}).bytes.size(), 4u + 29);
    EXPECT_EQ(WriteMessage(MountVehicle{}).bytes.size(), 4u + 24);
    EXPECT_EQ(WriteMessage(ItemEquip{}).bytes.size(), 4u + 18);
    EXPECT_EQ(WriteMessage(Shoot{}).bytes.size(), 4u + 44);
    EXPECT_EQ(WriteMessage(LocalTransform{}).bytes.size(), 4u + 88);
    EXPECT_EQ(WriteMessage(PuppetDamaged{}).bytes.size(), 4u + 30);
}

// Gives each test its own sockets, an open connection and a captured log, so a forced failure or a
// logged line does not carry over into the next test.
class EnqueueMessageTest : public testing::Test {
protected:
    void SetUp() override {
        Log::SetSink([this](Log::Level level, std::string_view line) {
            lines.emplace_back(std::string(level == Log::Level::Error ? "error: " : "other: ") + std::string(line));
        });
        // EnqueueMessage turns the invalid handle away before it touches the sockets, so the tests
        // need a real one from here.
        connection = sockets.ConnectByIPAddress(SteamNetworkingIPAddr{}, 0, nullptr);
    }
    // The sink captured this fixture, so it has to go before the fixture does.
    void TearDown() override { Log::SetSink({}); }

    Net::MemorySockets sockets;
    HSteamNetConnection connection = 0;
    std::vector<std::string> lines;
};

TEST_F(EnqueueMessageTest, SendsWithTheRecordsModeAndReportsSuccess) {
    EXPECT_TRUE(EnqueueMessage(&sockets, connection, 1, WriteMessage(LocalState{})));
    std::vector<Net::SentMessage> sent = sockets.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].sendFlags, k_nSteamNetworkingSend_Unreliable);
    // Writing an equal record again must give the same bytes, which shows that the message went
    // out unchanged, header included.
    EXPECT_EQ(sent[0].bytes, WriteMessage(LocalState{}).bytes);
    EXPECT_TRUE(lines.empty());
}

TEST_F(EnqueueMessageTest, ARefusalLogsTheTagAndTheResult) {
    // Makes the sockets refuse the message, so the failure comes from the library and not from the
    // checks in front of it. That is the case that gets logged.
    sockets.FailSends(k_EResultLimitExceeded);
    EXPECT_FALSE(EnqueueMessage(&sockets, connection, 7, WriteMessage(UnmountVehicle{})));
    ASSERT_EQ(lines.size(), 1u);
    // The tag 7 is the caller's, 25 is the numeric value of k_EResultLimitExceeded, and the line
    // reaches the sink with its newline.
    EXPECT_EQ(lines[0], "error: NetworkGameSystem::EnqueueMessage(7) => Error 25\n");
}

TEST_F(EnqueueMessageTest, NoSocketsOrNoConnectionIsFalseWithoutALog) {
    // Each call lacks just one of the two, so both conditions are tested separately.
    EXPECT_FALSE(EnqueueMessage(nullptr, connection, 0, WriteMessage(UnmountVehicle{})));
    EXPECT_FALSE(EnqueueMessage(&sockets, k_HSteamNetConnection_Invalid, 0, WriteMessage(UnmountVehicle{})));
    EXPECT_TRUE(sockets.TakeSent().empty());
    EXPECT_TRUE(lines.empty());
}

TEST_F(EnqueueMessageTest, AnUnwritableMessageIsNeverSent) {
    // The flag is cleared by hand on a message whose bytes are good, so the flag alone must stop
    // it. EnqueueMessage only returns false, while SendMessage gives the reason.
    OutgoingMessage broken = WriteMessage(UnmountVehicle{});
    broken.writable = false;
    EXPECT_FALSE(EnqueueMessage(&sockets, connection, 0, broken));
    EXPECT_EQ(SendMessage(&sockets, connection, broken), k_EResultInvalidParam);
    EXPECT_TRUE(sockets.TakeSent().empty());
}

}  // namespace
}  // namespace Vantorel::Wire
