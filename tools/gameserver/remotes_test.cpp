/*
 * Checks how pose texts are read and what a pose does to a player's batch entries. The first test
 * runs PoseChangeOf over a table of texts, and the second compares positions decoded from
 * RemoteBatches with and without a standing player.
 */
#include "tools/gameserver/remotes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace GameServer {
namespace {

TEST(RemotePoses, TheServersPoseTextsStartAndEndAPose) {
    struct Case {
        const char* text;
        std::optional<uint64_t> netId;  // none: no pose change
        bool posing;
    };
    // The refused texts cover a missing id, a missing second bar, a non-digit, other prefixes, the
    // prefix in mid-text and a number of 20 digits.
    const Case cases[] = {
        {"EMOTE|1000|dance", 1000, true}, {"EMOTE|1001|", 1001, false}, {"EMOTE||dance", std::nullopt, false},
        {"EMOTE|1000", std::nullopt, false}, {"EMOTE|x1|dance", std::nullopt, false}, {"EMOTESELF|dance", std::nullopt, false},
        {"EMOTEMOVED|1000", std::nullopt, false}, {"CHAT|EMOTE|1000|dance", std::nullopt, false},
        {"EMOTE|99999999999999999999|dance", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<PoseChange> pose = PoseChangeOf(c.text);
        ASSERT_EQ(pose.has_value(), c.netId.has_value());
        if (!pose) continue;
        EXPECT_EQ(pose->netId, *c.netId);
        EXPECT_EQ(pose->posing, c.posing);
    }
}

// The x of each remote player's entry in the batches at that time, by network id.
std::map<uint64_t, double> Xs(uint32_t serverTimeMs, const std::map<uint64_t, uint32_t>& standing) {
    std::map<uint64_t, double> xs;
    for (const auto& batch : RemoteBatches(2, serverTimeMs, {}, {}, standing)) {
        nlohmann::json described = DescribeClientBound(batch);
        for (const nlohmann::json& entry : described["fields"]["entries"]) xs[entry["netId"]] = entry["x"];
    }
    return xs;
}

// Player 1000's pose begins at 1000 ms, where x is 4 cos 0.5 = 3.51. Walking on to 3000 ms would
// bring it to 4 cos 1.5 = 0.28, so the last check proves that the stand made the difference.
TEST(RemotePoses, APosingPlayerStandsWhereItsPoseBeganWhileTheOtherWalksOn) {
    const std::map<uint64_t, uint32_t> standing = {{1000, 1000}};
    std::map<uint64_t, double> began = Xs(1000, {}), later = Xs(3000, standing), walked = Xs(3000, {});
    EXPECT_NEAR(later[1000], began[1000], 0.01);
    EXPECT_GT(std::abs(later[1001] - began[1001]), 0.5);
    EXPECT_NEAR(later[1001], walked[1001], 0.01);
    EXPECT_GT(std::abs(walked[1000] - began[1000]), 0.5);
}

}  // namespace
}  // namespace GameServer
