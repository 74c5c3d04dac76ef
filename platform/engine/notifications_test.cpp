// The HUD's on-screen message as the scripts write it to the notifications blackboard: the
// variant keeps the whole message, and the stand-in HUD logs each one it shows.
#include <string>
#include <vector>

#include "platform/engine/game_instance.h"
#include "platform/engine/notifications.h"
#include "platform/engine/script_systems.h"
#include "platform/scriptvm/script_test_fixture.h"

namespace ScriptVM {
namespace {

// Holds only signatures and fields with no bodies, so each call made by kHudScript reaches the
// engine's own code. OtherField is missing here on purpose of the cases: kHudScript adds it to the
// definition itself.
const char* kNotificationsApi = R"~(
public native struct GameInstance {
  public static native func GetBlackboardSystem(self: GameInstance) -> ref<BlackboardSystem>;
}
public native class IGameSystem extends IScriptable {}
public native class IBlackboard extends IScriptable {
  public final native func SetVariant(id: BlackboardID_Variant, value: Variant, forceFire: Bool);
}
public native class BlackboardSystem extends IGameSystem {
  public final native func Get(definition: ref<BlackboardDefinition>) -> ref<IBlackboard>;
}
public native struct BlackboardID_Variant {
  native let name: CName;
}
public native class BlackboardDefinition extends IScriptable {}
public native class DebugDataDef extends BlackboardDefinition {}
public native class UI_NotificationsDef extends BlackboardDefinition {
  public native let OnscreenMessage: BlackboardID_Variant;
}
public native class AllBlackboardDefinitions extends IScriptable {
  public native let DebugData: ref<DebugDataDef>;
  public native let UI_Notifications: ref<UI_NotificationsDef>;
}
public static native func GetAllBlackboardDefs() -> ref<AllBlackboardDefinitions>;
public native struct SimpleScreenMessage {
  native let isShown: Bool;
  native let duration: Float;
  native let message: String;
}
public native struct Variant {}
public static native func ToVariant(value: SimpleScreenMessage) -> Variant;
public static native func GetGameInstance() -> GameInstance;
)~";

// The variant lives in a local and in the blackboard, so both copies must end cleanly.
const char* kHudScript = R"~(
module Test.Hud

@addField(UI_NotificationsDef)
public let OtherField: BlackboardID_Variant;

@addField(DebugDataDef)
public let OnscreenMessage: BlackboardID_Variant;

// To the notifications or else the debug board, its "OnscreenMessage" or else another field.
public func Write(notifications: Bool, onscreen: Bool, text: String, seconds: Float, force: Bool) {
  let message: SimpleScreenMessage;
  message.isShown = true;
  message.duration = seconds;
  message.message = text;
  let value = ToVariant(message);
  let defs = GetAllBlackboardDefs();
  let boards = GameInstance.GetBlackboardSystem(GetGameInstance());
  if !notifications {
    boards.Get(defs.DebugData).SetVariant(defs.DebugData.OnscreenMessage, value, force);
    return;
  }
  let field = onscreen ? defs.UI_Notifications.OnscreenMessage : defs.UI_Notifications.OtherField;
  boards.Get(defs.UI_Notifications).SetVariant(field, value, force);
}
)~";

// Runs each test on a started engine with both sources loaded and a game instance present. The
// HUD's log lines are gathered in shown_, which is how a test sees what the HUD would have
// displayed.
class OnscreenMessages : public Testing::ScriptMachineTest {
protected:
    void SetUp() override {
        Engine::StartEngine();
        // Both sources go into one load because the second uses the types declared by the first. A
        // failed assertion here ends SetUp, and GoogleTest then skips the test body but still runs
        // TearDown.
        LoadReport report = Load({{"r6/scripts/api.reds", kNotificationsApi, false}, {"r6/scripts/hud.reds", kHudScript, false}});
        ASSERT_EQ(report.leftOut, 0u) << Errors();
        Engine::CreateGameInstance();
        // The listener captures this fixture and drops lines of other channels, so unrelated
        // script logging can't upset the comparison.
        Engine::SetScriptLogListener([this](Engine::CName channel, const std::string& text) {
            if (channel == Engine::CName("HUD")) shown_.push_back(text);
        });
    }
    void TearDown() override {
        // Cleared first, since the listener holds a pointer to this fixture and must not be called
        // once the fixture is gone.
        Engine::SetScriptLogListener(nullptr);
        Engine::StopEngine();
        ScriptMachineTest::TearDown();
    }

    // Turns the names of a case into the two switches of the script function. With the debug board
    // the script returns before it looks at the second switch, so there the field is always that
    // board's own OnscreenMessage.
    void Write(const char* board, const char* field, const std::string& text, float seconds, bool force) {
        bool notifications = std::string(board) == "UI_Notifications";
        bool onscreen = std::string(field) == "OnscreenMessage";
        EXPECT_TRUE(CallVoid("Test.Hud.Write", notifications, onscreen, Engine::String(text), seconds, force));
    }

    // Lines in the order they were logged, since the last clear.
    std::vector<std::string> shown_;
};

TEST_F(OnscreenMessages, TheHudShowsAForcedOrChangedMessageOfTheNotificationsField) {
    // Has 25 Cyrillic letters of two bytes each and 4 spaces, 54 bytes in UTF-8, so a length
    // counted in characters instead of bytes would cut the text and fail the comparison.
    const std::string saved = "Сохранено в ячейке номер семь";
    // The order matters, because all cases write to the same running game. The first write is
    // forced and shown; the same text unforced is not; forced again it is; a new text is shown
    // without force. The last two are forced and still show nothing, as one uses another field and
    // the other another board with a field of the same name.
    const struct {
        const char* board;
        const char* field;
        std::string text;
        bool force;
        std::vector<std::string> shown;
    } cases[] = {
        {"UI_Notifications", "OnscreenMessage", saved, true, {"on-screen message for 4.5 s: " + saved}},
        {"UI_Notifications", "OnscreenMessage", saved, false, {}},
        {"UI_Notifications", "OnscreenMessage", saved, true, {"on-screen message for 4.5 s: " + saved}},
        {"UI_Notifications", "OnscreenMessage", "Другое сообщение без принуждения", false,
         {"on-screen message for 4.5 s: Другое сообщение без принуждения"}},
        {"UI_Notifications", "OtherField", saved, true, {}},
        {"DebugData", "OnscreenMessage", saved, true, {}},
    };
    for (const auto& c : cases) {
        // Without this, a case would also be compared against the lines of the cases before it.
        shown_.clear();
        // 4.5 has an exact binary form, so it prints as 4.5 and can be compared for equality
        // below.
        Write(c.board, c.field, c.text, 4.5f, c.force);
        EXPECT_EQ(shown_, c.shown) << c.board << " " << c.field << " " << c.text << " " << c.force;
    }
    // The last two cases wrote the saved text elsewhere, so the message held must still be the
    // fourth case's.
    std::optional<Engine::SimpleScreenMessage> held = Engine::OnscreenMessage();
    ASSERT_TRUE(held);
    EXPECT_EQ(*held, (Engine::SimpleScreenMessage{true, 4.5f, "Другое сообщение без принуждения"}));
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace ScriptVM
