// Codeware's input callbacks as the scripts register them: the mouse's buttons through
// "Input/Key" and its relative moves through "Input/Axis", each to the targets registered for
// that name only, in registration order, until unregistered.
#include "platform/engine/input_callbacks.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/game_instance.h"
#include "platform/scriptvm/game_api_test.h"

namespace ScriptVM {
namespace {

// Two listeners: a drag that follows the left button and the horizontal axis, and one that
// hears keys only.
const char* kInputScript = R"~(
module Test.Input

public static native func Note(text: String);

// The names the scripts test the keys and actions against.
public func KeyName(key: EInputKey) -> String {
  if Equals(key, EInputKey.IK_LeftMouse) {
    return "IK_LeftMouse";
  }
  if Equals(key, EInputKey.IK_MouseX) {
    return "IK_MouseX";
  }
  return IntToString(EnumInt(key));
}

public func ActionName(action: EInputAction) -> String {
  return Equals(action, EInputAction.IACT_Press) ? "IACT_Press" : "IACT_Release";
}

public class Drag extends IScriptable {
  public let label: String;
  protected cb func OnKey(evt: ref<KeyInputEvent>) -> Bool {
    Note(this.label + " key " + KeyName(evt.GetKey()) + " " + ActionName(evt.GetAction()));
    return false;
  }
  protected cb func OnAxis(evt: ref<AxisInputEvent>) -> Bool {
    Note(this.label + " axis " + KeyName(evt.GetKey()) + " " + FloatToStringPrec(evt.GetValue(), 1));
    return false;
  }
}

public class InputProbe extends ScriptableSystem {
  public let drag: ref<Drag>;
  public let keys: ref<Drag>;
}

public func Probe() -> ref<InputProbe> {
  return GameInstance.GetScriptableSystemsContainer(GetGameInstance()).Get(n"Test.Input.InputProbe") as InputProbe;
}

public func Listen() {
  let probe = Probe();
  let callbacks = GameInstance.GetCallbackSystem(GetGameInstance());
  probe.drag = new Drag();
  probe.drag.label = "drag";
  probe.keys = new Drag();
  probe.keys.label = "keys";
  callbacks.RegisterCallback(n"Input/Key", probe.drag, n"OnKey");
  callbacks.RegisterCallback(n"Input/Axis", probe.drag, n"OnAxis");
  callbacks.RegisterCallback(n"Input/Key", probe.keys, n"OnKey");
}

public func StopDrag() {
  GameInstance.GetCallbackSystem(GetGameInstance()).UnregisterCallback(n"Input/Axis", Probe().drag);
}
)~";

// Starts each test with the script above loaded, so its functions can be called by their full
// names.
class InputCallbacks : public Testing::GameApiTest {
protected:
    void SetUp() override {
        StartWith("r6/scripts/input.reds", kInputScript);
        // A fatal failure inside StartWith ends only that function, so it is checked again here;
        // GoogleTest then skips the test's body.
        ASSERT_FALSE(HasFatalFailure());
    }
};

// Follows one drag from press to release, then removes one of the drag listener's two
// registrations and checks that the other still works.
TEST_F(InputCallbacks, TheLeftButtonComesAsAKeyAndRelativeMovesAsTheAxisToTheirOwnListeners) {
    // Registers three callbacks in this order: drag for keys, drag for the axis, keys for keys.
    ASSERT_TRUE(CallVoid("Test.Input.Listen"));
    Engine::RaiseKeyInput(1, true);
    Engine::RaiseAxisInput(Engine::kMouseX, 12.5f);
    Engine::RaiseAxisInput(Engine::kMouseX, -3.0f);
    Engine::RaiseKeyInput(1, false);
    // Four inputs give six notes: each key event reaches both listeners, drag first because it
    // registered first, and each move reaches drag alone. The script prints values with one
    // decimal, so -3.0f reads "-3.0".
    EXPECT_EQ(Notes(), (std::vector<std::string>{"drag key IK_LeftMouse IACT_Press", "keys key IK_LeftMouse IACT_Press",
                                                 "drag axis IK_MouseX 12.5", "drag axis IK_MouseX -3.0",
                                                 "drag key IK_LeftMouse IACT_Release", "keys key IK_LeftMouse IACT_Release"}));

    // Unregisters drag from "Input/Axis" only, so its "Input/Key" callback remains.
    ASSERT_TRUE(CallVoid("Test.Input.StopDrag"));
    Engine::RaiseAxisInput(Engine::kMouseX, 4.0f);
    Engine::RaiseKeyInput(1, true);
    // The notes are not cleared in between: the six from before, none for the move by 4, and two
    // for the new press make eight.
    EXPECT_EQ(Notes().size(), 8u) << "the axis no more, the keys still";
    // The keys listener registered after drag, so its note comes last.
    EXPECT_EQ(Notes().back(), "keys key IK_LeftMouse IACT_Press");
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace ScriptVM
