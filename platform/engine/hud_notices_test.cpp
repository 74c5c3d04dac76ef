// The HUD's notices of the player's gains as the game raises them: an item given to him, each
// change of his money with the new total, and a proficiency's progress at the next frame.
#include <string>
#include <vector>

#include "platform/engine/delay_system.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/player_hud.h"
#include "platform/engine/player_items.h"
#include "platform/engine/tweak_db.h"
#include "platform/scriptvm/game_api_test.h"

namespace ScriptVM {
namespace {

// The wrappers leave one note per call and then run the wrapped method, so the queue's own count
// of shown notices can be checked beside the notes. The helpers go through the transaction and
// development systems, so the notices are raised by the gain itself and not by the test.
const char* kNoticesScript = R"~(
module Test.Notices

public static native func Note(text: String);

@wrapMethod(ItemsNotificationQueue)
public func PushCurrencyNotification(diff: Int32, total: Uint32) {
  Note("money " + IntToString(diff) + " to " + IntToString(Cast<Int32>(total)));
  wrappedMethod(diff, total);
}

@wrapMethod(ItemsNotificationQueue)
public func PushItemNotification(itemID: ItemID, itemRarity: CName) {
  Note("item " + (ItemID.GetTDBID(itemID) == t"Items.Jacket" ? "jacket" : "other"));
  wrappedMethod(itemID, itemRarity);
}

@wrapMethod(ItemsNotificationQueue)
protected cb func OnCharacterProficiencyUpdated(evt: ref<ProficiencyProgressEvent>) -> Bool {
  Note("proficiency");
  return wrappedMethod(evt);
}

public func Give(record: TweakDBID, amount: Int32) -> Bool {
  let game = GetGameInstance();
  return GameInstance.GetTransactionSystem(game).GiveItem(GetPlayer(game), ItemID.FromTDBID(record), amount);
}

public func TakeMoney(amount: Int32) -> Bool {
  let game = GetGameInstance();
  return GameInstance.GetTransactionSystem(game).RemoveItem(GetPlayer(game), MarketSystem.Money(), amount);
}

public func Gain(amount: Int32) {
  PlayerDevelopmentSystem.GetData(GetPlayer(GetGameInstance())).AddExperience(amount, gamedataProficiencyType.Level, false);
}
)~";

// Keeps the two records the tests give, looked up after the scripts have started.
class HudNotices : public Testing::GameApiTest {
protected:
    void SetUp() override {
        StartWith("r6/scripts/notices.reds", kNoticesScript);
        ASSERT_FALSE(HasFatalFailure());
        jacket_ = Engine::TweakDBIdOf("Items.Jacket");
        money_ = Engine::MoneyItem().tdbid;
    }
    bool Give(Engine::TweakDBID record, int32_t amount) { return Call<bool>("Test.Notices.Give", record, amount); }
    int32_t Shown() { return CallMethod<int32_t>(Engine::PlayerItemNotices(), "GetShownNotices"); }

    template <class Result>
    Result CallMethod(const Engine::Handle<Engine::IScriptable>& object, const char* method) {
        // The result starts at its default and is filled through the out argument. A failed call
        // is reported by the EXPECT and still returns that default, so the test goes on.
        Result result{};
        Engine::ScriptArgument out = Engine::Arg(result);
        EXPECT_TRUE(Engine::CallMethod(&Engine::ExecuteFunction, object.Get(), Engine::CName(method), &out, {})) << method;
        return result;
    }

    Engine::TweakDBID jacket_;
    Engine::TweakDBID money_;
};

// Two jackets given at once make one note. Of 100 money 30 are taken, leaving 70; asking for 500
// then takes just the 70 that are left and reports -70 to 0. Asking for 5 more fails and leaves no
// note.
TEST_F(HudNotices, EachGainOfThePlayerShowsItsNotice) {
    Engine::SpawnLocalPlayer({0x51}, {});
    ASSERT_TRUE(Engine::PlayerItemNotices());
    ASSERT_TRUE(Give(jacket_, 2));
    ASSERT_TRUE(Give(money_, 100));
    ASSERT_TRUE(Call<bool>("Test.Notices.TakeMoney", 30));
    ASSERT_TRUE(Call<bool>("Test.Notices.TakeMoney", 500));
    EXPECT_FALSE(Call<bool>("Test.Notices.TakeMoney", 5)) << "no money left";
    ASSERT_TRUE(CallVoid("Test.Notices.Gain", 50));
    // Checked before the next frame begins: the experience is already gained, but its event is
    // still queued and must not be among the notes yet.
    EXPECT_EQ(Notes(), (std::vector<std::string>{"item jacket", "money 100 to 100", "money -30 to 70", "money -70 to 0"}));
    Engine::BeginFrame(0.05);
    EXPECT_EQ(Notes().back(), "proficiency") << "the UI system's event arrives at the next frame";
    // One item, three money changes and one proficiency event make 5.
    EXPECT_EQ(Shown(), 5);
    EXPECT_EQ(Errors(), "");
}

// A zero amount, an empty record and zero experience are each tried. The frame is begun so that a
// wrongly queued event would have arrived before the notes are read.
TEST_F(HudNotices, NothingGainedShowsNothing) {
    Engine::SpawnLocalPlayer({0x51}, {});
    EXPECT_FALSE(Give(jacket_, 0));
    EXPECT_FALSE(Give({}, 1));
    ASSERT_TRUE(CallVoid("Test.Notices.Gain", 0));
    Engine::BeginFrame(0.05);
    EXPECT_EQ(Notes(), std::vector<std::string>{});
    EXPECT_EQ(Shown(), 0);
}

// No player is spawned, so there is no notice queue. Money can still be given and taken, and the
// 40 asked for come back in full.
TEST_F(HudNotices, BeforeTheHudIsUpNoNoticeIsRaised) {
    Engine::GivePlayerMoney(100);
    EXPECT_EQ(Engine::TakePlayerMoney(40), 40);
    EXPECT_FALSE(Engine::PlayerItemNotices());
    EXPECT_EQ(Notes(), std::vector<std::string>{});
}

}  // namespace
}  // namespace ScriptVM
