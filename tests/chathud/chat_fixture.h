#pragma once
// The RP core's text chat in the bundle's scripts: loaded once per suite (with the probes of
// tests/chathud/probes); each test starts with a fresh, empty chat, a played character at the
// origin, no page, no staff, and the camera at the origin looking north.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/entity.h"
#include "platform/engine/ink_widgets.h"
#include "tests/scriptface/suite_bundle.h"

namespace ChatHud {

using Object = Engine::Handle<Engine::IScriptable>;
using Lines = std::vector<std::string>;

class LoadedChat final : public ScriptFace::SuiteBundle {
public:
    void Start() { SuiteBundle::Start("tests/chathud/probes"); }
};

// A text's black copy under it, at 0.85 and moved by (2, 2).
bool IsShadow(const Engine::InkText& text);

class ChatSuite : public testing::Test {
protected:
    static constexpr double kFrame = 0.05;

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static LoadedChat& Bundle() { return *bundle_; }
    // No recorded calls; the page, staff, admin menu and server script answers all no.
    void Defaults();
    void Answer(const std::string& member, nlohmann::json value) { Bundle().Program(member, ScriptVM::Answer::Value(std::move(value))); }

    // A "CHAT|" text to the RP core, which hands it to the chat; true when taken.
    bool Packet(const std::string& text);
    // "CHAT|id|channel|speaker|x|y|z|badge|name|bubble|replyName|replyText|flags|body".
    static std::string Record(int id, const std::string& channel, const std::string& name, const std::string& body,
                              const std::string& flags = "", const std::string& bubble = "", const std::string& speaker = "1",
                              const std::string& position = "0|0|0");
    void Local(const std::string& text, const std::string& channel);
    // Frames of the engine: the chat's tick runs every 0.033 s.
    void Wait(double seconds);
    std::string LastLine() { return Method<Engine::String>(hud_, "TestLastLine").c_str(); }
    // The newest line's parts: id, channel, text, badge, reply, quote, "ping" or "quiet", name,
    // body, flags, time.
    Lines LastFields();
    std::string Visible(int count) { return Method<Engine::String>(hud_, "TestVisible", count).c_str(); }
    // The lines the chat wrote to the plug-in's log.
    Lines Traces();

    // The ink box: Enter opens it (attached at the next frame); Page Up and Down page it.
    void Key(int32_t key);
    Object Box();
    void OpenBox();
    // The chat's root on the HUD layer; empty before its first tick.
    Object Root() { return Method<Object>(hud_, "TestRoot"); }
    // The box's screen, or the HUD's root without a box.
    Object Screen();
    void Click(const std::string& name);

    // The visible widget of that name under the widget; empty when none.
    static Object FindVisible(const Object& widget, const std::string& name);
    static Object Find(const Object& widget, const std::string& name);
    // The texts of the visible widgets under the widget, in tree order.
    static Lines VisibleTexts(const Object& widget);
    // The coloured texts of the rows under the list (each text's black copy left out).
    static Lines RowTexts(const Object& list);

    static Engine::InkWidget* Widget(const Object& object) { return dynamic_cast<Engine::InkWidget*>(object.Get()); }

    template <class Result, class... Values>
    Result Method(const Object& object, const std::string& name, Values... values) {
        return Bundle().CallMethod<Result>(object, name, values...);
    }
    template <class... Values>
    void Call(const Object& object, const std::string& name, Values... values) {
        Bundle().CallMethodVoid(object, name, values...);
    }

    static inline LoadedChat* bundle_ = nullptr;
    Object rp_;
    Object hud_;
};

}  // namespace ChatHud
