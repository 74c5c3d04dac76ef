/*
 * Drives VoiceRelay without a network and checks the returned deliveries down to their byte
 * offsets. The expected order of deliveries relies on the relay keeping its clients in a map
 * sorted by connection number.
 */
#include "tools/gameserver/voice_relay.h"

#include <gtest/gtest.h>

#include <cstring>

namespace GameServer {
namespace {

struct Spawn {
    uint32_t to;
    uint64_t id;
    float x, y, z;
};

Spawn ReadSpawn(const VoiceRelay::Delivery& d) {
    // A 4-byte frame header, the 8-byte id, 8 bytes not looked at here and three 4-byte floats
    // make 32, so the id starts at 4 and the place at 20.
    EXPECT_EQ(d.message.size(), 4u + 8 + 8 + 12);
    EXPECT_EQ(d.message[1], 1) << "SpawnEntity";
    EXPECT_TRUE(d.reliable);
    Spawn s{d.to, 0, 0, 0, 0};
    std::memcpy(&s.id, &d.message[4], 8);
    std::memcpy(&s.x, &d.message[20], 4);
    std::memcpy(&s.y, &d.message[24], 4);
    std::memcpy(&s.z, &d.message[28], 4);
    return s;
}

TEST(VoiceRelay, LoginsAreAnnouncedBothWaysAtThePeersPlace) {
    VoiceRelay relay({110, 200, 10});
    EXPECT_TRUE(relay.Join(7).empty()) << "alone: nobody to tell";
    std::vector<VoiceRelay::Delivery> second = relay.Join(9);
    ASSERT_EQ(second.size(), 2u);
    Spawn toFirst = ReadSpawn(second[0]);
    Spawn toSecond = ReadSpawn(second[1]);
    EXPECT_EQ(toFirst.to, 7u);
    EXPECT_EQ(toFirst.id, 2002u);
    EXPECT_EQ(toSecond.to, 9u);
    EXPECT_EQ(toSecond.id, 2001u);
    EXPECT_EQ(toSecond.x, 110);
    EXPECT_EQ(toSecond.y, 200);
    EXPECT_EQ(toSecond.z, 10);
    // The repeat must not raise the login counter either, or the id checked last would be 2004.
    EXPECT_TRUE(relay.Join(9).empty()) << "a second login of one client changes nothing";
    relay.Leave(7);
    std::vector<VoiceRelay::Delivery> third = relay.Join(11);
    ASSERT_EQ(third.size(), 2u);
    EXPECT_EQ(ReadSpawn(third[0]).id, 2003u) << "logins count on";
}

TEST(VoiceRelay, FramesGoToEveryOtherClientAsTheSendersVoice) {
    VoiceRelay relay({110, 200, 10});
    relay.Join(1);
    relay.Join(2);
    relay.Join(3);
    const uint8_t payload[] = {5, 77, 0xAA, 0xBB};  // a non-zero radio byte, sequence 77, packet
    std::vector<VoiceRelay::Delivery> out = relay.Relay(2, payload);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].to, 1u);
    EXPECT_EQ(out[1].to, 3u);
    // The sender is the second login, so its id is 2002, or 0x07D2, written low byte first over
    // eight bytes. The radio byte 5 becomes flag 1.
    const std::vector<uint8_t> expected = {2, 12, 0, 0, 0xD2, 0x07, 0, 0, 0, 0, 0, 0, 1, 77, 0xAA, 0xBB};
    EXPECT_EQ(out[0].message, expected);
    EXPECT_FALSE(out[0].reliable);
    const uint8_t quiet[] = {0, 3, 0x01};
    // Byte 12 is the flag: it follows the 4-byte header and the 8-byte id.
    EXPECT_EQ(relay.Relay(1, quiet)[0].message[12], 0) << "no radio";
    EXPECT_TRUE(relay.Relay(9, payload).empty()) << "not logged in";
    const uint8_t empty[] = {0, 3};
    EXPECT_TRUE(relay.Relay(1, empty).empty()) << "no packet bytes";
}

}  // namespace
}  // namespace GameServer
