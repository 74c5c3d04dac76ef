// The player's development as the game's scripts keep it: a fresh character's attributes, levels
// and points until set, and the reset of a new character's progression.
#include <string>
#include <vector>

#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/scriptvm/game_api_test.h"

namespace ScriptVM {
namespace {

// Reads every value, then resets as a new character's start does and reads them again.
const char* kDevelopmentScript = R"~(
module Test.Development

public static native func Note(text: String);

public func Read(data: ref<PlayerDevelopmentData>) {
  Note("reflexes " + FloatToStringPrec(data.GetAttribute(gamedataStatType.Reflexes), 0) + " strength " + FloatToStringPrec(data.GetAttribute(gamedataStatType.Strength), 0)
    + " level " + IntToString(data.GetProficiencyLevel(gamedataProficiencyType.Level)) + " cred " + IntToString(data.GetProficiencyLevel(gamedataProficiencyType.StreetCred))
    + " points " + IntToString(data.GetDevelopmentPoints(gamedataDevelopmentPointType.Attribute)) + "/" + IntToString(data.GetDevelopmentPoints(gamedataDevelopmentPointType.Primary))
    + " perks " + IntToString(data.GetPerkCount()) + " xp " + IntToString(data.GetExperience()));
}

public func Play() {
  let data = PlayerDevelopmentSystem.GetData(GetPlayer(GetGameInstance()));
  Read(data);
  data.SetAttribute(gamedataStatType.Strength, 12.0);
  data.SetLevel(gamedataProficiencyType.Level, 30, telemetryLevelGainReason.Gameplay);
  data.SetLevel(gamedataProficiencyType.Assault, 9, telemetryLevelGainReason.Gameplay);
  data.SetDevelopmentPoints(gamedataDevelopmentPointType.Primary, 4);
  data.BuyNewPerk(n"Perk", true);
  data.AddExperience(500, gamedataProficiencyType.Level, true);
  Read(PlayerDevelopmentSystem.GetData(GetPlayer(GetGameInstance())));
}

public func Reset() {
  let data = PlayerDevelopmentSystem.GetData(GetPlayer(GetGameInstance()));
  data.ResetNewPerks();
  data.SetAttribute(gamedataStatType.Strength, 3.0);
  data.ResetAllProficiencies();
  data.SetLevel(gamedataProficiencyType.Level, 1, telemetryLevelGainReason.Ignore);
  data.SetDevelopmentPoints(gamedataDevelopmentPointType.Attribute, 7);
  data.SetDevelopmentPoints(gamedataDevelopmentPointType.Primary, 0);
  Read(data);
  Note("assault " + IntToString(data.GetProficiencyLevel(gamedataProficiencyType.Assault)));
}
)~";

// Starts the game's scripts together with the test module and puts a local player into the world.
class PlayerDevelopment : public Testing::GameApiTest {
protected:
    void SetUp() override {
        StartWith("r6/scripts/development.reds", kDevelopmentScript);
        // A fatal assertion inside a called function returns from that function only, so SetUp has
        // to check for it before it goes on.
        ASSERT_FALSE(HasFatalFailure());
        // Play and Reset both find the development data through GetPlayer, so the player must
        // exist before either is called.
        Engine::SpawnLocalPlayer({77}, {});
    }
};

// Both calls work on the same player: Reset starts from what Play left behind, so its result shows
// values being put back and not merely a fresh start.
TEST_F(PlayerDevelopment, AFreshCharacterUntilSetAndTheResetBringsItBack) {
    ASSERT_TRUE(CallVoid("Test.Development.Play"));
    ASSERT_TRUE(CallVoid("Test.Development.Reset"));
    // The first line is the untouched character. Play then raises strength to 12, level to 30 and
    // primary points to 4, and adds one perk and 500 experience; reflexes, street cred and the 7
    // attribute points stay, so setting a level hands out no points. The third line must equal the
    // first. The last covers Assault, which Play set to 9 and which Reset brings to 1 only through
    // ResetAllProficiencies, as it never sets that level itself.
    EXPECT_EQ(Notes(), (std::vector<std::string>{"reflexes 3 strength 3 level 1 cred 1 points 7/0 perks 0 xp 0",
                                                 "reflexes 3 strength 12 level 30 cred 1 points 7/4 perks 1 xp 500",
                                                 "reflexes 3 strength 3 level 1 cred 1 points 7/0 perks 0 xp 0", "assault 1"}));
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace ScriptVM
