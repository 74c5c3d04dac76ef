// The character channel's texts: the walking style, then the feature systems in their fixed
// order, the first that takes a text ending its way.
#include <string>
#include <vector>

#include "tests/characters/characters_fixture.h"

namespace Characters {
namespace {

// Sends texts down the character channel and checks which features were asked, in which order, and
// where the asking stopped. The test features leave notes when a text reaches them, and a
// programmed answer names the one that takes it. A text that a feature takes goes no further, and
// the character system comes after them all.
class CharacterRoutes : public CharacterSuite {
protected:
    // The features that a text reached, in order.
    std::vector<std::string> Reached() {
        std::vector<std::string> features;
        for (const std::string& note : Notes()) {
            // A note starts with the feature's name, so the part before the first space is kept.
            // Notes of the character system itself are skipped.
            if (!note.starts_with("characters ")) features.push_back(note.substr(0, note.find(' ')));
        }
        return features;
    }
};

TEST_F(CharacterRoutes, EachFeatureIsAskedInOrderAndTheFirstThatTakesTheTextEndsItsWay) {
    const std::vector<std::string> order = {"turf", "civil", "vehicles", "places", "shops", "wardrobe", "jobs", "rp"};
    for (size_t taker = 0; taker < order.size(); ++taker) {
        ForgetCalls();
        Program("TestTakingFeature", ScriptVM::Answer::Value(order[taker]));
        Server("ZONE|7|on");
        // The expected list is the order up to and including the taker: with vehicles taking the
        // text it is turf, civil, vehicles.
        EXPECT_EQ(Reached(), std::vector<std::string>(order.begin(), order.begin() + static_cast<long>(taker) + 1)) << order[taker];
        EXPECT_TRUE(Sent().empty());
    }
    ForgetCalls();
    Program("TestTakingFeature", ScriptVM::Answer::Value(""));
    Server("ZONE|7|on");
    EXPECT_EQ(Reached(), order) << "a text nobody takes is asked of all";
}

TEST_F(CharacterRoutes, AFeatureTakingACharacterAnswerKeepsItFromTheCharacterSystem) {
    Program("TestTakingFeature", ScriptVM::Answer::Value("shops"));
    // The same line is sent twice with a different taker, so the list's absence the first time is
    // due to the feature, not to the line.
    Server("LIST|5~1|Ann|Lee|f||||");
    EXPECT_FALSE(Ask("IsListReceived"));
    Program("TestTakingFeature", ScriptVM::Answer::Value(""));
    Server("LIST|5~1|Ann|Lee|f||||");
    EXPECT_TRUE(Ask("IsListReceived"));
    EXPECT_EQ(Number("GetMaxSlots"), 5);
}

TEST_F(CharacterRoutes, TheNormalWalkingStyleSwitchesSlowWalkOnAndAnyOtherOffAndOnlyTheOpticsHearOfIt) {
    const struct {
        const char* line;
        bool slow;
    } cases[] = {{"WALK|normal", true}, {"WALK|fast", false}, {"WALK|", false}, {"WALK|Normal", false}};
    // The word has to match exactly: Normal with a capital and an empty style both switch slow
    // walk off. The style still makes one call in each case, and none of the features in the fixed
    // order is asked.
    for (const auto& c : cases) {
        ForgetCalls();
        Server(c.line);
        auto calls = Bundle().CallsOf("NetworkGameSystem.SetSlowWalk");
        ASSERT_EQ(calls.size(), 1u) << c.line;
        EXPECT_EQ(calls[0].arguments[0].get<bool>(), c.slow) << c.line;
        EXPECT_EQ(Reached(), std::vector<std::string>{"phone"}) << c.line;
    }
}

}  // namespace
}  // namespace Characters
