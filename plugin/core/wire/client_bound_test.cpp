/*
 * Feeds hand-written hex messages to ReadClientBoundMessage and checks which alternative of the
 * returned variant comes back and what its fields hold. Accepted records come first, then the
 * refusals: a fixed record cut short, a float that is not finite, a message without a full header
 * and a kind above the known range. Where the output of a refusal matters, the result also goes to
 * ReportRefusal, and the fixture's log sink catches what is written. Each message's bytes stay in
 * a named vector until its result has been checked.
 */
#include "plugin/core/wire/client_bound.h"

#include "plugin/core/base/log.h"
#include "plugin/core/wire/hex_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantorel::Wire {
namespace {

using namespace ClientBound;

// Float bytes: 1 = 0000803f, 2 = 00000040, 3 = 00004040, 0.5 = 0000003f, 100 = 0000c842.
// The header's channel (07) and reserved byte (09) are deliberately odd: the client ignores them.
const std::string kId = "0807060504030201";  // 0x0102030405060708

// Keeps log lines in memory, each with its level in front, so one string comparison covers both
// level and text. Any level but Error becomes "other: ", which makes a line logged at the wrong
// level fail the comparison.
class LogLines : public testing::Test {
protected:
    void SetUp() override {
        // The sink holds this fixture's pointer, so it must not outlive the test; TearDown
        // replaces it with an empty one before lines is destroyed.
        Log::SetSink([this](Log::Level level, std::string_view line) {
            lines.push_back((level == Log::Level::Error ? "error: " : "other: ") + std::string(line));
        });
    }
    void TearDown() override { Log::SetSink({}); }
    std::vector<std::string> lines;
};

using ClientBoundRecords = LogLines;

// The fixed part is five bytes, a result byte and a 32-bit version: 02, then 09000000 for 9. The
// two ff bytes behind it are surplus, and the record is still accepted, so the size is a minimum
// and not an exact match.
TEST_F(ClientBoundRecords, AuthResult) {
    std::vector<uint8_t> bytes = HexBytes("07 0000 09  02  09000000  ffff");
    auto message = ReadClientBoundMessage(bytes);
    auto* record = std::get_if<AuthResultClientBound>(&message);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->result, 2);
    EXPECT_EQ(record->serverVersion, 9u);
}

// The kind bytes 0100 are 1, low byte first. The payload is 28 bytes: two 64-bit ids and three
// floats. Three different coordinates make a swapped axis show.
TEST_F(ClientBoundRecords, SpawnEntity) {
    std::vector<uint8_t> bytes = HexBytes("07 0100 09" + kId + "1100000000000000 0000803f 00000040 00004040");
    auto message = ReadClientBoundMessage(bytes);
    auto* record = std::get_if<SpawnEntity>(&message);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->netId, 0x0102030405060708u);
    EXPECT_EQ(record->record, 0x11u);
    EXPECT_EQ(record->position.x, 1);
    EXPECT_EQ(record->position.y, 2);
    EXPECT_EQ(record->position.z, 3);
}

// The yaw follows the position directly, which gives 8 + 12 + 4 = 24 payload bytes.
TEST_F(ClientBoundRecords, TeleportEntity) {
    std::vector<uint8_t> bytes = HexBytes("00 0200 00" + kId + "0000803f 00000040 00004040 0000c842");
    auto message = ReadClientBoundMessage(bytes);
    auto* record = std::get_if<TeleportEntity>(&message);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->netId, 0x0102030405060708u);
    EXPECT_EQ(record->position.z, 3);
    EXPECT_EQ(record->yaw, 100);
}

TEST_F(ClientBoundRecords, DestroyEntity) {
    std::vector<uint8_t> bytes = HexBytes("00 0300 00" + kId);
    auto message = ReadClientBoundMessage(bytes);
    ASSERT_TRUE(std::holds_alternative<DestroyEntity>(message));
    EXPECT_EQ(std::get<DestroyEntity>(message).netId, 0x0102030405060708u);
}

// Slot and item differ, as do the two closing flag bytes, so reading either pair in the wrong
// order fails here.
TEST_F(ClientBoundRecords, EquipItemEntity) {
    std::vector<uint8_t> bytes = HexBytes("00 0400 00" + kId + "0200000000000000 0300000000000000 01 00");
    auto message = ReadClientBoundMessage(bytes);
    auto* record = std::get_if<EquipItemEntity>(&message);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->slot, 2u);
    EXPECT_EQ(record->item, 3u);
    EXPECT_TRUE(record->isWeapon);
    EXPECT_FALSE(record->unequip);
}

// The quaternion is sent as x, y, z, w. The 0.5 in second place and the 1 in last place tell this
// order from one that starts with w.
TEST_F(ClientBoundRecords, VehicleTransformEntity) {
    std::vector<uint8_t> bytes =
        HexBytes("00 0500 00" + kId + "0000803f 00000040 00004040  00000000 0000003f 00000000 0000803f");
    auto message = ReadClientBoundMessage(bytes);
    auto* record = std::get_if<VehicleTransformEntity>(&message);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->position.x, 1);
    EXPECT_EQ(record->orientation.y, 0.5f);
    EXPECT_EQ(record->orientation.w, 1);
}

TEST_F(ClientBoundRecords, EntityShoot) {
    // Sixty-four digits give 32 filler bytes of 0xee, which with the 8-byte id make up the 40
    // bytes this record needs. Only the shooter is checked.
    std::vector<uint8_t> bytes = HexBytes("00 0600 00" + kId + std::string(64, 'e'));
    auto message = ReadClientBoundMessage(bytes);
    ASSERT_TRUE(std::holds_alternative<EntityShoot>(message));
    EXPECT_EQ(std::get<EntityShoot>(message).shooter, 0x0102030405060708u);
}

TEST_F(ClientBoundRecords, EntityHealth) {
    std::vector<uint8_t> bytes = HexBytes("00 0700 00" + kId + "00000040 0000c842 01");
    auto message = ReadClientBoundMessage(bytes);
    auto* record = std::get_if<EntityHealth>(&message);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->health, 2);
    EXPECT_EQ(record->maxHealth, 100);
    EXPECT_TRUE(record->dead);
}

// This record has no entity id: three floats come right after the header, then the dead and
// respawned bytes, 14 bytes in all.
TEST_F(ClientBoundRecords, LocalPlayerHealth) {
    std::vector<uint8_t> bytes = HexBytes("00 0800 00  00000040 0000c842 0000003f 00 01");
    auto message = ReadClientBoundMessage(bytes);
    auto* record = std::get_if<LocalPlayerHealth>(&message);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->health, 2);
    EXPECT_EQ(record->maxHealth, 100);
    EXPECT_EQ(record->damage, 0.5f);
    EXPECT_FALSE(record->dead);
    EXPECT_TRUE(record->respawned);
}

// These four kinds carry no length; their payload is whatever follows the header. The text is
// handed over unsplit, with its bar still in it, and a leading zero byte in the package data
// counts like any other, so 00ff has size 2.
TEST_F(ClientBoundRecords, TextsAndRawPayloadsKeepTheirBytes) {
    std::vector<uint8_t> character = HexBytes("00 0a00 00 4b49434b7c6279");  // "KICK|by"
    auto message = ReadClientBoundMessage(character);
    ASSERT_TRUE(std::holds_alternative<CharacterText>(message));
    EXPECT_EQ(std::get<CharacterText>(message).text, "KICK|by");

    std::vector<uint8_t> sync = HexBytes("00 0b00 00 57567c31");  // "WV|1"
    message = ReadClientBoundMessage(sync);
    ASSERT_TRUE(std::holds_alternative<SyncText>(message));
    EXPECT_EQ(std::get<SyncText>(message).text, "WV|1");

    std::vector<uint8_t> package = HexBytes("00 0d00 00 00ff");
    message = ReadClientBoundMessage(package);
    ASSERT_TRUE(std::holds_alternative<PackageData>(message));
    EXPECT_EQ(std::get<PackageData>(message).bytes.size(), 2u);

    std::vector<uint8_t> script = HexBytes("00 0e00 00 05");
    message = ReadClientBoundMessage(script);
    ASSERT_TRUE(std::holds_alternative<ScriptEvent>(message));
    EXPECT_EQ(std::get<ScriptEvent>(message).bytes[0], 5);
}

// The ten bytes are the 8-byte speaker id, the flags and the sequence number. With one more byte,
// aa, the frame is read and opus has size 1; with none, the result is EmptyPayload and not
// FaultyRecord.
TEST_F(ClientBoundRecords, VoiceFrameNeedsOpusAfterItsTenBytes) {
    std::vector<uint8_t> frame = HexBytes("02 0c00 00" + kId + "03 7f aa");
    auto message = ReadClientBoundMessage(frame);
    auto* record = std::get_if<VoiceFrame>(&message);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->speaker, 0x0102030405060708u);
    EXPECT_EQ(record->flags, 3);
    EXPECT_EQ(record->sequence, 0x7f);
    ASSERT_EQ(record->opus.size(), 1u);
    EXPECT_EQ(record->opus[0], 0xaa);

    std::vector<uint8_t> bare = HexBytes("02 0c00 00" + kId + "03 7f");
    EXPECT_TRUE(std::holds_alternative<EmptyPayload>(ReadClientBoundMessage(bare)));
}

TEST_F(ClientBoundRecords, EmptyTextAndRawPayloadsAreDroppedSilently) {
    for (const char* hex : {"00 0a00 00", "00 0b00 00", "00 0d00 00", "00 0e00 00"}) {
        std::vector<uint8_t> bytes = HexBytes(hex);
        auto message = ReadClientBoundMessage(bytes);
        EXPECT_TRUE(std::holds_alternative<EmptyPayload>(message)) << hex;
        // An empty payload counts as refused, so a caller that tests IsRefused drops it, yet
        // ReportRefusal logs nothing for it. The log is checked after the loop and so covers all
        // four kinds.
        EXPECT_TRUE(IsRefused(message));
        ReportRefusal(message);
    }
    EXPECT_TRUE(lines.empty());
}

// One row of the size table. The name serves both as the text expected in the log and as the
// test's name, so it may hold only letters, digits and underscores. The size counts payload bytes
// without the 4-byte header.
struct FixedRecord {
    const char* name;
    uint16_t kind;
    size_t size;
};

// Without this, gtest would print the parameter as raw bytes. It finds the function by argument
// lookup, so it has to stay in the namespace of FixedRecord.
void PrintTo(const FixedRecord& r, std::ostream* out) { *out << r.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in testing::Test a second
// time beside the one from LogLines.
class FixedRecordRefusal : public LogLines, public testing::WithParamInterface<FixedRecord> {};

// A record one byte short of its fixed part is refused with its name; a whole one is read.
TEST_P(FixedRecordRefusal, ShortByOneIsFaulty) {
    const FixedRecord& r = GetParam();
    // The header is built by hand with the kind in its low byte and zero in the high one, which is
    // enough for kinds below 256. The payload is all zeros, and zero is a finite float, so only
    // the length can cause a refusal.
    std::vector<uint8_t> whole = {0, static_cast<uint8_t>(r.kind), 0, 0};
    whole.resize(4 + r.size, 0);
    EXPECT_FALSE(IsRefused(ReadClientBoundMessage(whole)));

    // For AuthResultClientBound this leaves 8 of 9 bytes: a whole header and four of the five
    // payload bytes.
    std::vector<uint8_t> shortByOne(whole.begin(), whole.end() - 1);
    auto message = ReadClientBoundMessage(shortByOne);
    ASSERT_TRUE(std::holds_alternative<FaultyRecord>(message));
    ReportRefusal(message);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::string("error: Faulty packet: ") + r.name);
}

// Kinds 0 to 8 have a fixed size that follows from their fields; EquipItemEntity, for one, is 8 +
// 8 + 8 + 1 + 1 = 26. The later kinds have payloads of varying length and their own tests.
INSTANTIATE_TEST_SUITE_P(Table, FixedRecordRefusal,
                         testing::Values(FixedRecord{"AuthResultClientBound", 0, 5}, FixedRecord{"SpawnEntity", 1, 28},
                                         FixedRecord{"TeleportEntity", 2, 24}, FixedRecord{"DestroyEntity", 3, 8},
                                         FixedRecord{"EquipItemEntity", 4, 26},
                                         FixedRecord{"VehicleTransformEntity", 5, 36},
                                         FixedRecord{"EntityShoot", 6, 40}, FixedRecord{"EntityHealth", 7, 17},
                                         FixedRecord{"LocalPlayerHealth", 8, 14}),
                         [](const auto& info) { return std::string(info.param.name); });

using ClientBoundRefusals = LogLines;

TEST_F(ClientBoundRefusals, NonFiniteNumbersAreFaulty) {
    const char* nan = "0000c07f";
    const char* inf = "0000807f";
    // Every case has its full length, so the bad number is the only reason to refuse it. Between
    // them they place it in a position, a yaw, an orientation, a health and a damage. The last
    // case wraps nan in a std::string because two character pointers cannot be added.
    std::vector<std::string> cases = {
        "00 0100 00" + kId + "1100000000000000 " + nan + " 00000040 00004040",
        "00 0200 00" + kId + "0000803f 00000040 00004040 " + inf,
        "00 0500 00" + kId + "0000803f 00000040 00004040  00000000 " + nan + " 00000000 0000803f",
        "00 0700 00" + kId + inf + " 0000c842 01",
        "00 0800 00  00000040 0000c842 " + std::string(nan) + " 00 01",
    };
    for (const std::string& hex : cases) {
        std::vector<uint8_t> bytes = HexBytes(hex);
        EXPECT_TRUE(std::holds_alternative<FaultyRecord>(ReadClientBoundMessage(bytes))) << hex;
    }
}

TEST_F(ClientBoundRefusals, AMessageUnderFourBytesIsFaulty) {
    // Three bytes hold the channel and the kind but not the reserved byte. The result is
    // ShortMessage even though the kind could be made out, and its log line names no record.
    std::vector<uint8_t> bytes = HexBytes("00 0100");
    auto message = ReadClientBoundMessage(bytes);
    ASSERT_TRUE(std::holds_alternative<ShortMessage>(message));
    ReportRefusal(message);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "error: Faulty packet");
}

TEST_F(ClientBoundRefusals, AKindAbove14IsPrintedAndDropped) {
    std::vector<uint8_t> bytes = HexBytes("00 0f00 00 01020304");
    auto message = ReadClientBoundMessage(bytes);
    ASSERT_TRUE(std::holds_alternative<UnknownKind>(message));
    // The unknown kind goes to standard output and not to the log, so the capture has to start
    // before ReportRefusal runs. The bytes 0f00 are 15, one above kLastKind.
    testing::internal::CaptureStdout();
    ReportRefusal(message);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Message Type: 15\n");
    EXPECT_TRUE(lines.empty());

    // Both kind bytes count: 3412 is 0x1234, where a reader that kept only the low byte would
    // report 0x34.
    std::vector<uint8_t> high = HexBytes("00 3412 00");
    message = ReadClientBoundMessage(high);
    ASSERT_TRUE(std::holds_alternative<UnknownKind>(message));
    EXPECT_EQ(std::get<UnknownKind>(message).kind, 0x1234);
}

// A batch is not decoded at this stage. Of the nine bytes, the five behind the header come back as
// they are.
TEST_F(ClientBoundRefusals, TheBatchIsHandedOverAsItsPayload) {
    std::vector<uint8_t> bytes = HexBytes("00 0900 00 0a000000 00");
    auto message = ReadClientBoundMessage(bytes);
    ASSERT_TRUE(std::holds_alternative<EntityTransformBatch>(message));
    EXPECT_EQ(std::get<EntityTransformBatch>(message).payload.size(), 5u);
}

}  // namespace
}  // namespace Vantorel::Wire
