// The death screen: the page's updates and its fallback to ink when it stops answering, and the ink
// screen's pulse, ECG, Trauma Team panel and key hints as the server's numbers set them.
#include <cmath>
#include <iterator>
#include <vector>

#include "tests/factions/downed_fixture.h"

namespace Factions {
namespace {

// With no page ready the screen is drawn in ink from the first text. Tests of the page turn it on
// first and call Shown for every update that it should count as answered.
class DeathScreen : public DownedSuite {
protected:
    // The page answers an update, through the page pump.
    void Shown() { Call(System("Vantorel.WebUI.VantorelWebUISystem"), "Dispatch", Engine::String("death:shown|1")); }
};

// Compares the colour without its alpha. A missing widget gives false, so in the hint tests it
// would pass for an inactive one.
bool SameTint(const Engine::InkWidget* a, const Engine::InkWidget* b) {
    return a && b && a->tint.Red == b->tint.Red && a->tint.Green == b->tint.Green && a->tint.Blue == b->tint.Blue;
}

TEST_F(DeathScreen, ThePageGetsEachUpdateAsJson) {
    PageReady(true);
    // The first text puts quotes and a backslash in the medic's name, which must be escaped to
    // reach the page as valid JSON. The second leaves the distance empty, which becomes -1 for
    // unknown, and the third sends letters, which become 0.
    for (const char* text : {R"(DOWNED|120|2|2|Dr "Q" \ Lee|35|Raven|1)", "DOWNED|119|0|1||||", "DOWNED|118|0|0||abc||"}) {
        Packet(text);
        // Answered each time, since three updates without an answer would close the page and bring
        // up the ink screen.
        Shown();
    }
    Lines updates = Emitted("death:update");
    ASSERT_EQ(updates.size(), 3u);
    EXPECT_EQ(nlohmann::json::parse(updates[0]),
              (nlohmann::json{{"left", 120}, {"medics", 2}, {"call", 2}, {"medic", R"(Dr "Q" \ Lee)"}, {"dist", 35}, {"killer", "Raven"}, {"reported", true}}));
    EXPECT_EQ(nlohmann::json::parse(updates[1]),
              (nlohmann::json{{"left", 119}, {"medics", 0}, {"call", 1}, {"medic", ""}, {"dist", -1}, {"killer", ""}, {"reported", false}}));
    EXPECT_EQ(nlohmann::json::parse(updates[2])["dist"], 0) << "a distance that is no number";
    EXPECT_FALSE(InkScreen());
}

TEST_F(DeathScreen, ThreeUnansweredUpdatesCloseThePageForInk) {
    PageReady(true);
    Packet("DOWNED|120|2|0|||Raven|0");
    Packet("DOWNED|119|2|0|||Raven|0");
    EXPECT_EQ(Emitted("death:close"), Lines{});
    EXPECT_FALSE(InkScreen());
    // The third update in a row without an answer. It still goes to the page, then the page is
    // closed and the ink screen takes over with the same numbers, so no update is lost in the
    // change.
    Packet("DOWNED|118|2|0|||Raven|0");
    EXPECT_EQ(Emitted("death:close"), Lines{""});
    ASSERT_TRUE(InkScreen());
    // The pulse is 40 beats at 300 s and falls in proportion, rounded down: 118 * 40 / 300 is
    // 15.7, shown as 15.
    EXPECT_EQ(TextOf("pulse"), "Пульс 15   NRN.FAILURE 0118") << "the ink shows the third update";
    Packet("DOWNED|117|2|0|||Raven|0");
    EXPECT_EQ(Emitted("death:update").size(), 3u) << "the ink screen stays";
    EXPECT_EQ(TextOf("pulse"), "Пульс 15   NRN.FAILURE 0117");
}

TEST_F(DeathScreen, AnAnsweringPageKeepsTheScreenAndClosesItAtTheEnd) {
    PageReady(true);
    // Ten updates are well past the three that close a silent page, so each answer must start the
    // count again.
    for (int left = 120; left > 110; --left) {
        Packet("DOWNED|" + std::to_string(left) + "|2|0|||Raven|0");
        Shown();
    }
    EXPECT_EQ(Emitted("death:update").size(), 10u);
    EXPECT_EQ(Emitted("death:close"), Lines{});
    Packet("DOWNED_END");
    EXPECT_EQ(Emitted("death:close"), Lines{""});
    EXPECT_FALSE(InkScreen());
}

TEST_F(DeathScreen, TheInkScreenShowsTheArtworkAndFlickers) {
    Packet("DOWNED|120|2|0|||Raven|0");
    ASSERT_TRUE(InkScreen());
    EXPECT_FALSE(InkScreen()->interactive);
    EXPECT_EQ(TextOf("optics"), "KIROSHI OPTICS: СБОЙ");
    // Pairs of a widget's name and its part of the texture. They differ only for the ECG.
    const std::pair<const char*, const char*> parts[] = {{"flatline", "flatline"}, {"f1", "f1"}, {"sync", "sync"}, {"ecg", "all sec"}};
    for (auto [name, part] : parts) {
        auto* image = dynamic_cast<Engine::InkImage*>(Part(name));
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->texturePart, Engine::CName(part));
    }
    // The bounds start crossed over, so the first frame sets them both. The limits allow for
    // rounding, and the spread of 0.3 rules out an opacity that stands still.
    float low = 1, high = 0;
    for (int frame = 0; frame < 40; ++frame) {
        Wait(kFrame);
        low = std::min(low, Part("flatline")->opacity);
        high = std::max(high, Part("flatline")->opacity);
    }
    EXPECT_GE(low, 0.35f - 1e-3f);
    EXPECT_LE(high, 0.9f + 1e-3f);
    EXPECT_GT(high - low, 0.3f) << "it flickers";
}

TEST_F(DeathScreen, ThePulseFallsWithTheSecondsLeftAndFlattensTheEcg) {
    struct Case {
        const char* left;
        const char* line;
        float scale;
    };
    // The ECG's height is the share of 300 s left: 150 gives 0.5. It stops at 0.08, so at zero the
    // line is flat but still drawn. The failure counter is a 0 put before the number as it came,
    // without padding, hence 00 and 0-20.
    const Case cases[] = {
        {"300", "Пульс 40   NRN.FAILURE 0300", 1.0f},
        {"150", "Пульс 20   NRN.FAILURE 0150", 0.5f},
        {"0", "Пульс 0   NRN.FAILURE 00", 0.08f},
        {"-20", "Пульс 0   NRN.FAILURE 0-20", 0.08f},
    };
    for (const Case& c : cases) {
        Packet(std::string("DOWNED|") + c.left + "|1|0||||");
        EXPECT_EQ(TextOf("pulse"), c.line) << c.left;
        ASSERT_TRUE(Part("ecg"));
        EXPECT_NEAR(Part("ecg")->scale.Y, c.scale, 1e-4) << c.left;
    }
}

TEST_F(DeathScreen, TheTraumaTeamPanelFollowsTheCall) {
    struct Case {
        const char* downed;
        bool shown;
        Lines texts;
    };
    // An accepted call names the medic, with the distance when there is one: 0 is a distance, an
    // empty field is none. A call not yet accepted reads differently with medics on duty and
    // without. With no call and no medics the panel has nothing to say and hides.
    const Case cases[] = {
        {"DOWNED|60|3|2|Ann Lee|35||", true, {"TRAUMA TEAM INTERNATIONAL", "Вызов принят", "Ann Lee, 35 м"}},
        {"DOWNED|60|3|2|Ann Lee|0||", true, {"TRAUMA TEAM INTERNATIONAL", "Вызов принят", "Ann Lee, 0 м"}},
        {"DOWNED|60|3|2|Ann Lee|||", true, {"TRAUMA TEAM INTERNATIONAL", "Вызов принят", "Ann Lee"}},
        {"DOWNED|60|2|1||||", true, {"TRAUMA TEAM INTERNATIONAL", "В пути", "Медиков на смене: 2"}},
        {"DOWNED|60|0|1||||", true, {"TRAUMA TEAM INTERNATIONAL", "Вызов отправлен", "Медиков на смене: 0"}},
        {"DOWNED|60|3|0||||", true, {"TRAUMA TEAM INTERNATIONAL", "На смене", "Медиков: 3"}},
        {"DOWNED|60|0|0||||", false, {}},
    };
    // The same screen is updated from case to case, so the last one also shows that a visible
    // panel is hidden again.
    for (const Case& c : cases) {
        Packet(c.downed);
        Engine::InkWidget* panel = Part("tti");
        ASSERT_TRUE(panel) << c.downed;
        EXPECT_EQ(panel->visible, c.shown) << c.downed;
        if (c.shown) {
            EXPECT_EQ(ScriptFace::VisibleTexts(panel), c.texts) << c.downed;
        }
    }
}

TEST_F(DeathScreen, TheKeyHintsFollowTheCallTheKillerAndTheSecondsLeft) {
    struct Case {
        const char* downed;
        bool callActive, reportShown, reportActive, respawnActive;
        std::string note;
    };
    // The call hint is active only while no call was made. The report hint shows only with a
    // killer named and is active until the report is made. Respawning becomes active at 0 s, and
    // then its countdown goes: 125 s reads as 02:05, 0 s as nothing.
    const Case cases[] = {
        {"DOWNED|125|2|0|||Raven|0", true, true, true, false, "02:05"},
        {"DOWNED|45|2|1|||Raven|1", false, true, false, false, "00:45"},
        {"DOWNED|0|2|2|Ann||Raven|0", false, true, true, true, ""},
        {"DOWNED|30|2|0|", true, false, true, false, "00:30"},
    };
    for (const Case& c : cases) {
        Packet(c.downed);
        // The pulse line serves as the sample of the active colour, so the test holds no colour
        // values of its own.
        const Engine::InkWidget* cyan = Part("pulse");
        EXPECT_EQ(SameTint(ScriptFace::FindWidget(Part("hint_call"), "label", false), cyan), c.callActive) << c.downed;
        EXPECT_EQ(Part("hint_report")->visible, c.reportShown) << c.downed;
        EXPECT_EQ(SameTint(ScriptFace::FindWidget(Part("hint_report"), "label", false), cyan), c.reportActive) << c.downed;
        EXPECT_EQ(SameTint(ScriptFace::FindWidget(Part("hint_respawn"), "label", false), cyan), c.respawnActive) << c.downed;
        auto* note = dynamic_cast<Engine::InkText*>(ScriptFace::FindWidget(Part("hint_respawn"), "note", false));
        ASSERT_TRUE(note);
        EXPECT_EQ(note->visible, !c.note.empty()) << c.downed;
        if (!c.note.empty()) {
            EXPECT_EQ(std::string(note->text.c_str()), c.note) << c.downed;
        }
    }
    // These checks read the screen as the last case left it, with 30 s to go and the report hint
    // hidden.
    EXPECT_EQ(ScriptFace::VisibleTexts(Part("hint_respawn")), (Lines{"00:30", "ENTER", "Возродиться в больнице"}));
    EXPECT_EQ(ScriptFace::VisibleTexts(Part("hint_call")), (Lines{"E", "Вызвать Trauma Team"}));
    EXPECT_FLOAT_EQ(ScriptFace::FindWidget(Part("hint_call"), "key", false)->size.X, 56) << "a key box grows with its key";
    // ENTER has five letters: 56 for the first and 22 for each of the other four make 144.
    EXPECT_FLOAT_EQ(ScriptFace::FindWidget(Part("hint_respawn"), "key", false)->size.X, 56 + 22 * 4);
    // The report hint is hidden at this point, yet the respawn row stays at 1980. The rows are
    // fixed 80 apart and do not close up.
    const float rows[] = {Part("hint_call")->margin.top, Part("hint_report")->margin.top, Part("hint_respawn")->margin.top};
    EXPECT_EQ(std::vector<float>(std::begin(rows), std::end(rows)), (std::vector<float>{1820, 1900, 1980}));
    EXPECT_FLOAT_EQ(Part("hint_call")->margin.right, 120);
}

TEST_F(DeathScreen, AFiveFieldDownedShowsNoKillerAndNoReport) {
    PageReady(true);
    // The bar at the end makes an empty fifth field, the medic. The distance, killer and report
    // are absent and must come out the same as empty ones.
    Packet("DOWNED|60|1|0|");
    nlohmann::json update = nlohmann::json::parse(Emitted("death:update").at(0));
    EXPECT_EQ(update["killer"], "");
    EXPECT_EQ(update["reported"], false);
    EXPECT_EQ(update["dist"], -1);
    PageReady(false);
    Packet("DOWNED|59|1|0|");
    // With the update to the page above, this is the third one that nobody answered, so the ink
    // screen is due by now.
    Packet("DOWNED|58|1|0|");
    ASSERT_TRUE(InkScreen());
    EXPECT_FALSE(Part("hint_report")->visible);
}

}  // namespace
}  // namespace Factions
