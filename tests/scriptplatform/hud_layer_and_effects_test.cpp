// The HUD layer's window, taking a widget out of its parent, a controller's interface sounds and
// status effects, called from scripts; and a game method raised from a worker thread.
#include "platform/engine/game_world.h"
#include "platform/engine/ink_layers.h"
#include "platform/engine/session_state.h"
#include "platform/engine/status_effects.h"
#include "platform/engine/worker_raise.h"
#include "tests/scriptplatform/game_api_scripts.h"

namespace ScriptPlatform {
namespace {

const char* kScript = R"~(
module Test.Layers

func Window() -> ref<inkCompoundWidget> { return GameInstance.GetInkSystem().GetLayer(n"inkHUDLayer").GetVirtualWindow(); }

func OtherLayerIsNone() -> Bool { return !IsDefined(GameInstance.GetInkSystem().GetLayer(n"inkMenuLayer")); }

// Two rectangles on the HUD layer; the first taken out, then a widget that is no child of it.
func AddAndRemove() -> Int32 {
  let first = new inkRectangle();
  first.Reparent(Window());
  let second = new inkRectangle();
  second.Reparent(Window());
  Window().RemoveChild(first);
  let stranger = new inkCanvas();
  let inner = new inkRectangle();
  inner.Reparent(stranger);
  Window().RemoveChild(inner);
  return Window().GetNumChildren() * 10 + stranger.GetNumChildren();
}

func Press() { SimpleButton.Create().PlaySound(n"Button", n"OnPress"); }

func Effects(id: EntityID) -> String {
  let effects = GameInstance.GetStatusEffectSystem(GetGameInstance());
  let before = effects.HasStatusEffect(id, t"GameplayRestriction.NoMovement");
  effects.ApplyStatusEffect(id, t"GameplayRestriction.NoMovement");
  let on = effects.HasStatusEffect(id, t"GameplayRestriction.NoMovement");
  let other = effects.HasStatusEffect(id, t"GameplayRestriction.NoSprint");
  effects.RemoveStatusEffect(id, t"GameplayRestriction.NoMovement");
  let after = effects.HasStatusEffect(id, t"GameplayRestriction.NoMovement");
  return (before ? "1" : "0") + (on ? "1" : "0") + (other ? "1" : "0") + (after ? "1" : "0");
}

func Calls(probe: ref<WorkerProbe>) -> Int32 { return probe.calls; }

class WorkerProbe extends GameObject {
  public let calls: Int32;
  protected cb func OnGameAttached() -> Bool {
    this.calls += 1;
    return true;
  }
}
)~";

class HudLayerAndEffects : public GameApiScripts {
protected:
    void SetUp() override {
        GameApiScripts::SetUp();
        LoadGame(kScript);
    }
};

TEST_F(HudLayerAndEffects, TheHudLayerHasOneWindowWhereAWidgetIsTakenOutOnlyByItsParent) {
    EXPECT_TRUE(Call<bool>("Test.Layers.OtherLayerIsNone"));
    // The tens count the window's children and the units the stranger's. Two rectangles go on the
    // window and the first comes off, which leaves 1; the window then refuses to take out a child
    // of another parent, so 1 * 10 + 1 = 11. Had the stranger lost its child, the answer would be
    // 10.
    EXPECT_EQ(Call<int32_t>("Test.Layers.AddAndRemove"), 11) << "one rectangle left on the layer, the stranger's kept";
    ASSERT_EQ(Engine::HudLayerWindow()->children.size(), 1u);
    CallVoid("Test.Layers.Press");
    EXPECT_EQ(Engine::PlayedSoundEvents(), std::vector<std::string>{"Button.OnPress"});
    EXPECT_EQ(Errors(), "");
}

TEST_F(HudLayerAndEffects, AStatusEffectIsOnFromItsApplyToItsRemovalForItsEntityOnly) {
    // The digits are before, on, other and after: the effect is absent, present once applied, a
    // different effect stays absent, and the removal clears it.
    EXPECT_EQ(Call<Engine::String>("Test.Layers.Effects", kPlayer), Engine::String("0100"));
    CallVoid("Test.Layers.Effects", kPlayer);
    // The engine is asked directly here, so the removal is confirmed without going through the
    // script's own query.
    EXPECT_FALSE(Engine::HasStatusEffect(kPlayer, Engine::TweakDBIdOf("GameplayRestriction.NoMovement")));
    EXPECT_EQ(Errors(), "");
}

TEST_F(HudLayerAndEffects, AGameMethodRaisedOnAWorkerRunsThereAndReturnsOnceItRan) {
    // The handle keeps the probe alive while the raises below work on its raw pointer.
    Engine::Handle<Engine::IScriptable> probe(Engine::TypeSystem::Get().GetClass("Test.Layers.WorkerProbe")->CreateInstance());
    EXPECT_TRUE(Engine::RaiseGameMethodOnWorker(Engine::GameMethod::EntityAttached, probe.Get()));
    EXPECT_TRUE(Engine::RaiseMethodByNameOnWorker(probe.Get(), Engine::CName("OnGameAttached")));
    EXPECT_FALSE(Engine::RaiseMethodByNameOnWorker(probe.Get(), Engine::CName("NoSuchMethod")));
    // Both successful raises, one by event and one by name, ran the same callback on this probe,
    // hence 2; the unknown name returned false and added nothing.
    EXPECT_EQ(Call<int32_t>("Test.Layers.Calls", probe), 2);
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace ScriptPlatform
