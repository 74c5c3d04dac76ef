/*
 * Feeds hand-written hex payloads to DecodeTransformBatch and checks the decoded fields, the
 * limits and the faulty forms. Most payloads are put together from the shared time stamp, a count
 * byte and plain entries, so a case differs from a good batch in one chosen place. Multi-byte
 * values are written low byte first, as the decoder loads them.
 */
#include "plugin/core/wire/transform_batch.h"

#include "plugin/core/wire/hex_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantorel::Wire {
namespace {

// serverTime 0x12345678.
const std::string kStamp = "78563412";

// A plain player entry of 25 bytes with the given id byte and flags byte.
std::string PlainEntry(const char* idByte, const char* flags = "00") {
    // Time 1000, position and yaw 0, interval 0x0032 = 50 ms. The flags come last, so blocks or a
    // trailer can simply be appended to the result.
    return std::string(idByte) + "000000 e8030000 00000000 00000000 00000000 0000 3200 " + flags;
}

// Each call decodes into the caller's batch without resetting it, which lets tests reuse one batch
// across payloads.
bool Decode(const std::string& hex, TransformBatch& batch) { return DecodeTransformBatch(HexBytes(hex), batch); }

TEST(TransformBatchDecode, ReadsEveryFieldOfPlayerAndVehicleEntries) {
    // 0x96 = 150 gives x 1.5, 0xffffff06 = -250 gives y -2.5 and 0x4000 gives yaw 90. Flags 0xfe
    // set every bit except the vehicle bit. In the aim block 0xfc18 = -1000 gives pitch -10 and
    // 0x8000 gives yaw 180.
    const std::string player =
        "05000000 e8030000 96000000 06ffffff 00000000 0040 3200 fe"  // fixed part
        "18fc 0080";                                                 // aim block
    // Flags 0xdd set the vehicle and aim bits, and also the gait, gait-sent and velocity bits,
    // which a vehicle must ignore. In the vehicle block 0xff9c = -100 gives vy -1, the signed byte
    // 0x81 = -127 gives steer -1, and 0x0bb8 gives rpm 3000.
    const std::string vehicle =
        "07000000 d0070000 64000000 c8000000 2c010000 0000 6400 dd"  // fixed part
        "f401 0000"                                                  // aim block
        "0000 0000 ff7f 0180  e803 9cff 0000  e803 0000 18fc  81 7f ff b80b";  // vehicle block
    // For entry 0, 0x0064 = 100 gives vx 1, 0xff38 = -200 gives vy -2 and 0x0032 = 50 gives vz
    // 0.5. The record for entry 1 would give 100 on each axis, so applying it by mistake would
    // show against the vehicle's own 10.
    const std::string trailer =
        "56 03"
        "00 6400 38ff 3200"   // entry 0
        "01 1027 1027 1027"   // entry 1 is a vehicle: skipped
        "05 0100 0100 0100";  // past the count: skipped
    TransformBatch batch;
    ASSERT_TRUE(Decode(kStamp + "02" + player + vehicle + trailer, batch));
    EXPECT_EQ(batch.serverTime, 0x12345678u);
    ASSERT_EQ(batch.count, 2u);

    const TransformEntry& p = batch.entries[0];
    EXPECT_EQ(p.netId, 5u);
    EXPECT_EQ(p.time, 1000u);
    EXPECT_FLOAT_EQ(p.x, 1.5f);
    EXPECT_FLOAT_EQ(p.y, -2.5f);
    EXPECT_FLOAT_EQ(p.z, 0);
    EXPECT_FLOAT_EQ(p.yaw, 90);
    EXPECT_FLOAT_EQ(p.interval, 0.05f);
    EXPECT_EQ(p.isVehicle, 0);
    EXPECT_EQ(p.crouch, 1);
    EXPECT_EQ(p.aimSent, 1);
    EXPECT_EQ(p.gaitSent, 1);
    EXPECT_EQ(p.gait, 3);
    EXPECT_EQ(p.vertical, 1);
    EXPECT_EQ(p.velocitySent, 1);
    EXPECT_FLOAT_EQ(p.aimPitch, -10);
    EXPECT_FLOAT_EQ(p.aimYaw, 180);
    // No vehicle block was sent, so the identity quaternion from the entry's reset remains.
    EXPECT_EQ(p.qw, 1);
    EXPECT_FLOAT_EQ(p.vx, 1);
    EXPECT_FLOAT_EQ(p.vy, -2);
    EXPECT_FLOAT_EQ(p.vz, 0.5f);
    EXPECT_EQ(p.rpm, 0);

    const TransformEntry& v = batch.entries[1];
    EXPECT_EQ(v.netId, 7u);
    EXPECT_FLOAT_EQ(v.x, 1);
    EXPECT_FLOAT_EQ(v.y, 2);
    EXPECT_FLOAT_EQ(v.z, 3);
    EXPECT_FLOAT_EQ(v.interval, 0.1f);
    EXPECT_EQ(v.isVehicle, 1);
    EXPECT_EQ(v.crouch, 0);
    EXPECT_EQ(v.aimSent, 1);
    // A vehicle reads only flag bits 0 to 2, whatever the others say.
    EXPECT_EQ(v.gaitSent, 0);
    EXPECT_EQ(v.gait, 0);
    EXPECT_EQ(v.velocitySent, 0);
    EXPECT_FLOAT_EQ(v.aimPitch, 5);
    EXPECT_FLOAT_EQ(v.qx, 0);
    EXPECT_FLOAT_EQ(v.qz, 1);
    EXPECT_FLOAT_EQ(v.qw, -1);
    EXPECT_FLOAT_EQ(v.vx, 10);  // from its block; the trailer record for it was skipped
    EXPECT_FLOAT_EQ(v.vy, -1);
    EXPECT_FLOAT_EQ(v.extra[0], 1);
    EXPECT_FLOAT_EQ(v.extra[2], -1);
    EXPECT_FLOAT_EQ(v.steer, -1);
    EXPECT_FLOAT_EQ(v.throttle, 1);
    EXPECT_FLOAT_EQ(v.brake, 1);
    EXPECT_FLOAT_EQ(v.rpm, 3000);
}

// Flags 0x38 set bits 3 to 5 only. ApplyFlags returns before reading them when bit 6 is clear, so
// they must not leak into the entry.
TEST(TransformBatchDecode, GaitAndVerticalNeedTheGaitSentBit) {
    TransformBatch batch;
    ASSERT_TRUE(Decode(kStamp + "01" + PlainEntry("01", "38"), batch));  // gait 3 and vertical, bit 6 clear
    EXPECT_EQ(batch.entries[0].gaitSent, 0);
    EXPECT_EQ(batch.entries[0].gait, 0);
    EXPECT_EQ(batch.entries[0].vertical, 0);
}

// A batch without entries is valid, not faulty: the call succeeds and still delivers the server
// time.
TEST(TransformBatchDecode, CountZeroIsReadAndAppliesNothing) {
    TransformBatch batch;
    ASSERT_TRUE(Decode(kStamp + "00", batch));
    EXPECT_EQ(batch.count, 0u);
    EXPECT_TRUE(batch.Entries().empty());
    EXPECT_EQ(batch.serverTime, 0x12345678u);
}

// Counts 0x28 and 0x29 are 40 and 41. The 41st entry is really there, so the second decode can
// fail only on the count limit. It reuses the batch, which shows the count falling from 40 back to
// 0.
TEST(TransformBatchDecode, FortyEntriesAreReadAndFortyOneAreFaulty) {
    std::string forty;
    for (int i = 0; i < 40; ++i) forty += PlainEntry("01");
    TransformBatch batch;
    EXPECT_TRUE(Decode(kStamp + "28" + forty, batch));
    EXPECT_EQ(batch.count, 40u);
    EXPECT_FALSE(Decode(kStamp + "29" + forty + PlainEntry("01"), batch));
    EXPECT_EQ(batch.count, 0u);
}

// The first entry is complete in every case, so a decoder that published entries as it read them
// would leave a count of 1.
TEST(TransformBatchDecode, AnEntryCutShortAnywhereMakesTheWholeBatchFaulty) {
    const std::string first = PlainEntry("01");
    // Two hex digits are one byte, so dropping the last two characters of this entry removes just
    // its flags.
    const std::string last = PlainEntry("02");
    const std::string cases[] = {
        kStamp + "02" + first + last.substr(0, last.size() - 2),              // no final flags byte
        kStamp + "02" + first + PlainEntry("02", "04") + "18",                // half an aim block
        kStamp + "02" + first + PlainEntry("02", "01") + std::string(48, '0'),  // vehicle block one byte short
        kStamp + "02" + first,                                                // second entry missing
    };
    for (const std::string& hex : cases) {
        TransformBatch batch;
        EXPECT_FALSE(Decode(hex, batch)) << hex;
        EXPECT_EQ(batch.count, 0u) << "no entry of a faulty batch may be applied";
    }
}

// Three bytes cannot hold the server time, so it stays 0. Four bytes are enough for it, and it is
// set although the missing count byte still fails the call.
TEST(TransformBatchDecode, HeaderFaults) {
    TransformBatch batch;
    EXPECT_FALSE(Decode("785634", batch));
    EXPECT_EQ(batch.serverTime, 0u);
    EXPECT_FALSE(Decode(kStamp, batch));  // no count byte
    EXPECT_EQ(batch.serverTime, 0x12345678u);
}

// Every form must decode successfully; only the velocities differ. 0x0064 = 100 gives 1 and 0x00c8
// = 200 gives 2. In the cut case two bytes are left after the first record, fewer than the seven a
// record needs, so the loop ends there.
TEST(TransformBatchDecode, TrailerForms) {
    const std::string entries = kStamp + "02" + PlainEntry("01") + PlainEntry("02");
    struct Case {
        const char* trailer;
        float firstVx, secondVx;
    } cases[] = {
        {"", 0, 0},                              // none
        {"56", 0, 0},                            // one byte: not a trailer
        {"58 01 00 6400 0000 0000", 0, 0},       // wrong mark
        {"56 01 00 6400 0000 0000", 1, 0},       // one record
        {"56 02 01 c800 0000 0000 00 64", 0, 2},  // second record cut short: the first still applies
        {"56 05 01 c800 0000 0000", 0, 2},        // fewer records than announced
        {"56 01 02 6400 0000 0000", 0, 0},        // index equal to the count: skipped
    };
    for (const Case& c : cases) {
        TransformBatch batch;
        ASSERT_TRUE(Decode(entries + c.trailer, batch)) << c.trailer;
        EXPECT_FLOAT_EQ(batch.entries[0].vx, c.firstVx) << c.trailer;
        EXPECT_FLOAT_EQ(batch.entries[1].vx, c.secondVx) << c.trailer;
    }
}

// The bad index comes first on purpose: 5 is not below the count of 3, and the decoder must go on
// to the record for entry 2 instead of stopping.
TEST(TransformBatchDecode, ATrailerRecordPastTheCountIsSkippedAndTheOthersApply) {
    TransformBatch batch;
    ASSERT_TRUE(Decode(kStamp + "03" + PlainEntry("01") + PlainEntry("02") + PlainEntry("03") +
                           "56 02  05 6400 6400 6400  02 c800 0000 0000",
                       batch));
    EXPECT_EQ(batch.count, 3u);
    EXPECT_FLOAT_EQ(batch.entries[2].vx, 2);
    EXPECT_FLOAT_EQ(batch.entries[0].vx, 0);
}

// The second payload announces one entry but holds none. The decoder fails before it touches the
// slot, so it is the cleared count, not a cleared array, that hides the earlier entry.
TEST(TransformBatchDecode, ADecoderReusedForAFaultyBatchKeepsNothingOfTheLastOne) {
    TransformBatch batch;
    ASSERT_TRUE(Decode(kStamp + "01" + PlainEntry("01"), batch));
    ASSERT_EQ(batch.count, 1u);
    EXPECT_FALSE(Decode(kStamp + "01", batch));
    EXPECT_EQ(batch.count, 0u);
}

}  // namespace
}  // namespace Vantorel::Wire
