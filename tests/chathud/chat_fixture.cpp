/*
 * Drives the chat's scripts from C++ and reads back what they made. The scripts are loaded once
 * per suite, and SetUp() gives each test a new world, camera and chat; packets, local lines and
 * keys then go in through rp_, hud_ and the engine. Most widget changes appear only after Wait()
 * has run frames, so a test acts, waits and then looks. Results come from the probe methods, the
 * recorded calls or the widget tree, where Screen() picks the open box before the HUD.
 */
#include "tests/chathud/chat_fixture.h"

#include "platform/engine/camera_system.h"
#include "platform/engine/game_world.h"
#include "platform/engine/ink_callbacks.h"
#include "platform/engine/ink_popups.h"
#include "platform/engine/input_callbacks.h"
#include "platform/engine/script_systems.h"
#include "platform/engine/world.h"
#include "tests/scriptface/ink_tree.h"

namespace ChatHud {
namespace {

constexpr Engine::EntityID kPlayer{0x7};
constexpr int32_t kEnter = 13;

}  // namespace

void ChatSuite::SetUpTestSuite() {
    bundle_ = new LoadedChat();
    bundle_->Start();
}

// The pointer is static and shared by the suites built on this class, so it is reset for the next
// suite to fill.
void ChatSuite::TearDownTestSuite() {
    bundle_->Stop();
    delete bundle_;
    bundle_ = nullptr;
}

void ChatSuite::SetUp() {
    ASSERT_NE(bundle_, nullptr);
    Engine::ClearWorldEntities();
    Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1});
    Engine::SetCameraPosition({0, 0, 0, 1});
    Engine::SetCameraForward({0, 1, 0, 0});
    // Needed before the first frames, as the scripts ask for these answers while they run. The
    // second call at the end drops what those frames recorded, so a test's traces and engine calls
    // start from nothing.
    Defaults();
    rp_ = Engine::FindScriptableSystem(Engine::CName("Vantorel.Rp.VantorelRpSystem"));
    ASSERT_TRUE(rp_);
    hud_ = Method<Object>(rp_, "TestFreshChat");
    ASSERT_TRUE(hud_);
    // Past the quarter second after the last test's box, and the chat's widgets made.
    Wait(1.0);
    EXPECT_EQ(Bundle().Errors(), "");
    Defaults();
}

void ChatSuite::Defaults() {
    Bundle().Forget();
    for (const char* no : {"TestChatOnPage", "TestChatPageOpen", "TestChatStaff", "TestChatAdminMenu", "VantorelUI_IsFocused",
                           "TestChatLinked", "TestVoiceTakes", "TestAdminTakes", "TestMenuTakes", "TestIsAdmin", "TestPageToast",
                           "TestPageCommand", "VantorelLua_Command"}) {
        Answer(no, false);
    }
    Answer("TestChatPlaying", true);
    Answer("TestChatText", "");
    Answer("TestChatReplyId", 0);
    Answer("NetworkGameSystem.SendCharacterPacket", true);
}

void ChatSuite::TearDown() {
    // Makes a script error during any test fail that test, even when its own checks passed.
    EXPECT_EQ(Bundle().Errors(), "");
    hud_ = {};
    rp_ = {};
    Engine::ClearWorldEntities();
}

// False does not mean that nothing happened: an "ANNOUNCE|" text gives false and still adds a
// line.
bool ChatSuite::Packet(const std::string& text) { return Method<bool>(rp_, "OnPacket", Engine::String(text)); }

std::string ChatSuite::Record(int id, const std::string& channel, const std::string& name, const std::string& body,
                              const std::string& flags, const std::string& bubble, const std::string& speaker,
                              const std::string& position) {
    // Always 14 fields or more. The position brings its own two bars, while the badge and both
    // reply fields are left empty. A bar inside the body makes further fields, which the chat
    // joins again with "/".
    return "CHAT|" + std::to_string(id) + "|" + channel + "|" + speaker + "|" + position + "||" + name + "|" + bubble + "|||" + flags +
           "|" + body;
}

void ChatSuite::Local(const std::string& text, const std::string& channel) {
    Call(hud_, "AddLine", Engine::String(text), Engine::CName(channel));
}

void ChatSuite::Wait(double seconds) {
    // Rounds to the nearest frame. 0.35 / 0.05 may come out just under 7, and plain truncation
    // would then run six frames.
    int frames = static_cast<int>(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) Engine::BeginFrame(kFrame);
}

Lines ChatSuite::LastFields() {
    Lines fields;
    std::string line = LastLine();
    size_t at = 0;
    // Empty fields are kept, so n bars give n + 1 fields and the indexes in the tests stay fixed.
    // The "none" of an empty chat gives one field.
    for (size_t bar = line.find('|'); bar != std::string::npos; bar = line.find('|', at)) {
        fields.push_back(line.substr(at, bar - at));
        at = bar + 1;
    }
    fields.push_back(line.substr(at));
    return fields;
}

Lines ChatSuite::Traces() {
    Lines lines;
    for (const nlohmann::json& line : Bundle().FirstArguments("NetworkGameSystem.Log")) {
        if (line.get<std::string>().starts_with("[chat] ")) lines.push_back(line.get<std::string>());
    }
    return lines;
}

void ChatSuite::Key(int32_t key) { Engine::RaiseKeyInput(key, false); }

Object ChatSuite::Box() {
    for (const Engine::Handle<Engine::InkPopup>& popup : Engine::AttachedPopups()) {
        // Compares the end of the type's name, so a namespace before it does not matter.
        if (popup->GetType()->Name().ends_with("VantorelRpChat")) return Object(popup.Get());
    }
    return {};
}

void ChatSuite::OpenBox() {
    Key(kEnter);
    Wait(0.1);
    // Leaves this helper only, so a test whose box did not open still runs on, with Screen()
    // giving the HUD's root.
    ASSERT_TRUE(Box()) << "the box did not open";
}

Object ChatSuite::Screen() {
    Object box = Box();
    if (!box) return Root();
    auto* popup = dynamic_cast<Engine::InkPopup*>(box.Get());
    return Object(&popup->Container());
}

void ChatSuite::Click(const std::string& name) {
    Object widget = FindVisible(Screen(), name);
    ASSERT_TRUE(widget) << name;
    Engine::Click(*dynamic_cast<Engine::InkWidget*>(widget.Get()));
}

bool IsShadow(const Engine::InkText& text) {
    // 0.85 has no exact float value, hence the narrow range. The colour and the shift are needed
    // too, so that black text without a shift still counts as text.
    return text.tint.Red == 0 && text.tint.Green == 0 && text.tint.Blue == 0 && text.translation.X == 2 && text.opacity > 0.84f &&
           text.opacity < 0.86f;
}

Object ChatSuite::FindVisible(const Object& widget, const std::string& name) {
    return Object(ScriptFace::FindWidget(Widget(widget), name, true));
}

Object ChatSuite::Find(const Object& widget, const std::string& name) {
    return Object(ScriptFace::FindWidget(Widget(widget), name, false));
}

Lines ChatSuite::VisibleTexts(const Object& widget) {
    return ScriptFace::VisibleTexts(Widget(widget));
}

Lines ChatSuite::RowTexts(const Object& list) {
    // Without the filter a row's text would be listed twice, once for its black copy.
    return ScriptFace::VisibleTexts(Widget(list), IsShadow);
}

}  // namespace ChatHud
