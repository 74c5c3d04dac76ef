// The game's API for upper-body actions, called from scripts: the item records' type and tags
// that tell a blade from fists or a gun, and the values of the features and events the scripts
// hand the engine, as the engine's call record keeps them.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/item_records.h"
#include "platform/engine/tweak_db.h"
#include "tests/scriptplatform/game_api_scripts.h"

namespace ScriptPlatform {
namespace {

using Engine::Handle;
using Engine::IScriptable;

// Swing casts the entity to GameObject to reach its animation controller, and its false result
// tells a missing controller apart from a feature that was handed over. The second test looks up
// the values set in Swing and Look in the call record, so the two must change together.
const char* kActionScript = R"~(
module Test.Actions

func TypeOf(record: TweakDBID) -> CName { return TweakDBInterface.GetItemTypeName(record); }

func TypeIndexOf(record: TweakDBID) -> Int32 { return TweakDBInterface.GetItemTypeAnimFeatureIndex(record); }

func Tagged(record: TweakDBID, tag: CName) -> Bool { return TweakDBInterface.ItemRecordHasTag(record, tag); }

func Swing(entity: ref<Entity>) -> Bool {
  let anim = (entity as GameObject).GetAnimationControllerComponent();
  if !IsDefined(anim) {
    return false;
  }
  let clip = new animAnimFeature_AIActionAnimation();
  clip.state = 3;
  clip.stateDuration = 1.059;
  clip.animVariation = 2;
  clip.animationName = n"Combo01MeleeAttackLight02";
  anim.ApplyFeature(n"ActionAnimation", clip);
  return true;
}

func Look(entity: ref<Entity>) {
  let provider = IPositionProvider.CreateEntityPositionProvider(entity, new Vector4(0.0, 0.0, 1.6, 0.0));
  provider.SetWorldOffset(new Vector4(-10.0, 0.0, 0.0, 0.0));
  let look = new LookAtAddEvent();
  look.targetPositionProvider = provider;
  look.bodyPart = n"Eyes";
  look.style = animLookAtStyle.Fast;
  entity.QueueEvent(look);
}
)~";

class ActionApi : public GameApiScripts {
protected:
    // Item descriptions are cleared before and after each test, so a record nobody described has
    // no type or tags, whatever ran earlier.
    void SetUp() override {
        GameApiScripts::SetUp();
        Engine::ForgetItemRecords();
        LoadGame(kActionScript);
        // The sink is set after loading, so calls_ holds only what the scripts call from here on.
        machine_->SetEngineCallSink([this](const nlohmann::json& call) { calls_.push_back(call); });
    }
    void TearDown() override {
        Engine::ForgetItemRecords();
        GameApiScripts::TearDown();
    }
    // Answers the argument lists of the calls with exactly this name, in the order they were made,
    // or an empty list when there were none. The receiver is not among the arguments: for
    // ApplyFeature, item 0 is the feature's name and item 1 the feature itself.
    std::vector<nlohmann::json> ArgumentsOf(const std::string& function) const {
        std::vector<nlohmann::json> found;
        for (const nlohmann::json& call : calls_) {
            if (call["function"] == function) found.push_back(call["args"]);
        }
        return found;
    }
    std::vector<nlohmann::json> calls_;
};

TEST_F(ActionApi, AnItemRecordAnswersItsTypeAndTagsAsDescribed) {
    Engine::TweakDBID katana = Engine::TweakDBIdOf("Items.Preset_Katana_Default");
    Engine::TweakDBID pistol = Engine::TweakDBIdOf("Items.Preset_Pistol_Default");
    Engine::DescribeItemRecord(katana, {"Wea_Katana", {"MeleeWeapon", "Blade"}});
    Engine::DescribeItemRecord(pistol, {"Wea_Handgun", {"RangedWeapon"}});
    const struct {
        const char* what;
        Engine::TweakDBID record;
        Engine::CName type;
        bool melee;
    } cases[] = {
        {"a katana", katana, Engine::CName("Wea_Katana"), true},
        {"a pistol", pistol, Engine::CName("Wea_Handgun"), false},
        {"a record nobody described", Engine::TweakDBIdOf("Items.Unknown"), Engine::CName("None"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Call<Engine::CName>("Test.Actions.TypeOf", c.record), c.type) << c.what;
        EXPECT_EQ(Call<bool>("Test.Actions.Tagged", c.record, Engine::CName("MeleeWeapon")), c.melee) << c.what;
        // The expected index comes from the engine's own function, so this line shows that script
        // and engine agree. The checks after the loop look at the values: the katana's and the
        // handgun's types differ, and no type gives -1.
        EXPECT_EQ(Call<int32_t>("Test.Actions.TypeIndexOf", c.record), Engine::ItemTypeAnimFeatureIndex(c.type)) << c.what;
    }
    EXPECT_NE(Engine::ItemTypeAnimFeatureIndex("Wea_Katana"), Engine::ItemTypeAnimFeatureIndex("Wea_Handgun"));
    EXPECT_EQ(Engine::ItemTypeAnimFeatureIndex("None"), -1) << "a record without a type has no anim feature";
    // Describing a record again replaces its tags instead of adding to them: the type stays
    // Wea_Katana, but with an empty list MeleeWeapon is gone.
    Engine::DescribeItemRecord(katana, {"Wea_Katana", {}});
    EXPECT_FALSE(Call<bool>("Test.Actions.Tagged", katana, Engine::CName("MeleeWeapon"))) << "described anew";
    EXPECT_EQ(Errors(), "");
}

TEST_F(ActionApi, TheCallRecordKeepsTheValuesOfAFeatureAndOfAnEventWithItsProvider) {
    Handle<Engine::Entity> copy = SpawnCopy();
    // The copy is used without a world step, so it need not be attached to take a feature. A
    // failure here ends the test before the recorded arguments are read.
    ASSERT_TRUE(Call<bool>("Test.Actions.Swing", Handle<IScriptable>(copy.Get())));
    auto applied = ArgumentsOf("ApplyFeature");
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0][0], "ActionAnimation");
    const nlohmann::json& clip = applied[0][1]["fields"];
    EXPECT_EQ(clip["state"], 3);
    EXPECT_NEAR(clip["stateDuration"].get<double>(), 1.059, 1e-6);
    EXPECT_EQ(clip["animVariation"], 2);
    EXPECT_EQ(clip["animationName"], "Combo01MeleeAttackLight02");

    // No frame runs after this call: the event is recorded when the script queues it, not when it
    // is raised.
    EXPECT_TRUE(CallVoid("Test.Actions.Look", Handle<IScriptable>(copy.Get())));
    auto queued = ArgumentsOf("QueueEvent");
    ASSERT_EQ(queued.size(), 1u);
    const nlohmann::json& look = queued[0][0]["fields"];
    EXPECT_EQ(look["style"], "Fast");
    EXPECT_EQ(look["bodyPart"], "Eyes");
    const nlohmann::json& provider = look["targetPositionProvider"];
    EXPECT_EQ(provider["class"], "EntityPositionProvider");
    EXPECT_EQ(provider["fields"]["worldOffset"]["X"], -10.0);
    // 1.6 has no exact binary form, so the expected value is the float 1.6f, widened as the
    // record's is; -10 above is exact either way.
    EXPECT_EQ(provider["fields"]["localOffset"]["Z"], 1.6f);
    EXPECT_EQ(provider["fields"]["entity"]["id"], copy->entityId.hash) << "an entity by its id only";
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace ScriptPlatform
