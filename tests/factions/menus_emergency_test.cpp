// The emergency-call app on a bare canvas, as the optics hub hosts it: the service, the typed
// description and the call it sends.
#include "tests/factions/menus_fixture.h"

namespace Factions {
namespace {

// The app has no popup around it here, so the widget helpers get its canvas as their root instead
// of the top popup.
class EmergencyApp : public MenusSuite {
protected:
    void SetUp() override {
        MenusSuite::SetUp();
        canvas_ = Bundle().CallGlobal<Object>("Vantorel.Tests.Factions.Menus.TestMenusBuildApp");
        ASSERT_TRUE(canvas_);
    }
    // A plain pointer into the canvas that canvas_ holds; it is null if the probe's object is no
    // widget.
    Engine::InkWidget* App() { return dynamic_cast<Engine::InkWidget*>(canvas_.Get()); }
    void Describe(const std::string& text) {
        Bundle().CallGlobalVoid("Vantorel.Tests.Factions.Menus.TestMenusTypeCall", Engine::String(text));
    }
    void Send(const std::string& text) {
        Describe(text);
        Click(App(), "send");
    }
    // A missing status line reads the same as an empty one.
    std::string Status() {
        auto* status = dynamic_cast<Engine::InkText*>(ScriptFace::FindWidget(App(), "callstatus", true));
        return status ? status->text.c_str() : "";
    }

    Object canvas_;
};

TEST_F(EmergencyApp, ShowsThePoliceChosenTheFieldTheButtonAndTheNote) {
    for (const char* text : {"> NCPD  ·  911", "TRAUMA TEAM", "ЧТО СЛУЧИЛОСЬ", "Коротко: что и где", "> ОТПРАВИТЬ ВЫЗОВ",
                             "Ваша позиция уйдёт диспетчеру, на смене увидят метку на карте."}) {
        EXPECT_TRUE(Shows(App(), text)) << text;
    }
}

TEST_F(EmergencyApp, TheDescriptionTakes120Characters) {
    EXPECT_EQ(Bundle().CallGlobal<int32_t>("Vantorel.Tests.Factions.Menus.TestMenusCallLimit"), 120);
}

// The mark "> " moves with the choice, and each call goes to the service chosen at the moment of
// sending. The status names the service of the last call.
TEST_F(EmergencyApp, ChoosingAServiceMarksItAndSendsTheCallToIt) {
    Click(App(), "servicett");
    EXPECT_TRUE(Shows(App(), "> TRAUMA TEAM"));
    EXPECT_TRUE(Shows(App(), "NCPD  ·  911"));
    Send("Ранен у бара");
    Click(App(), "service911");
    EXPECT_TRUE(Shows(App(), "> NCPD  ·  911"));
    Send("Стрельба у бара");
    EXPECT_EQ(Sent(), (Lines{"/tt Ранен у бара", "/911 Стрельба у бара"}));
    EXPECT_EQ(Status(), "Вызов NCPD отправлен");
}

struct CallCase {
    const char* typed;
    const char* sent;  // null: refused
    const char* status;
};

// The length is counted in bytes after the outer blanks are cut. "  ab   " shrinks to 2 bytes and
// is refused, while "Ой" has two letters but 4 bytes in UTF-8 and passes.
TEST_F(EmergencyApp, ACallNeedsThreeBytesOfDescription) {
    const CallCase cases[] = {
        {"", nullptr, "Опишите, что случилось"},
        {"ab", nullptr, "Опишите, что случилось"},
        {"  ab   ", nullptr, "Опишите, что случилось"},
        {"abc", "/911 abc", "Вызов NCPD отправлен"},
        {"Ой", "/911 Ой", "Вызов NCPD отправлен"},
    };
    for (const CallCase& call : cases) {
        SCOPED_TRACE(call.typed);
        // Every case needs a new app and an empty command log. The framework also runs SetUp
        // before the body and TearDown after it, so both have to bear being repeated.
        SetUp();
        Send(call.typed);
        EXPECT_EQ(Sent(), call.sent ? Lines{call.sent} : Lines{});
        EXPECT_EQ(Status(), call.status);
        TearDown();
    }
}

TEST_F(EmergencyApp, ASentCallClearsTheField) {
    Send("Пожар на складе");
    // Nothing is typed before this second click, so the refusal proves that the first call emptied
    // the field and a double click sends one call.
    Click(App(), "send");
    EXPECT_EQ(Sent(), Lines{"/911 Пожар на складе"});
    EXPECT_EQ(Status(), "Опишите, что случилось");
}

}  // namespace
}  // namespace Factions
