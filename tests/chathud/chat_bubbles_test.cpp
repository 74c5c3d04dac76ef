// Speech bubbles over the speakers and the camera's projection they are placed by: shown only
// near, not right above the player, in front of the camera and on the screen; one per speaker;
// fading over the last half second; all gone on "DIM|"; the camera asked only while one is up.
#include <cmath>

#include "platform/engine/camera_system.h"
#include "tests/chathud/chat_fixture.h"

namespace ChatHud {
namespace {

// tan(40°): the edge of the 80° field of view at 1 m.
const double kHalfWidth = std::tan(40.0 * 3.14159265358979 / 180.0);

class BubbleSuite : public ChatSuite {
protected:
    // The probe's text is x, y, the depth in metres and a flag. x and y run from -1 to 1 between
    // the screen's edges; a refused point is four zeros, so the flag tells it from the screen's
    // centre.
    std::string Project(double x, double y, double z) {
        return Bundle()
            .CallGlobal<Engine::String>("Vantorel.Tests.Chat.TestProject", static_cast<float>(x), static_cast<float>(y),
                                        static_cast<float>(z))
            .c_str();
    }
    // A "say" line with a bubble, the speaker standing at x|y|z (the bubble 2.05 m higher).
    void Say(const std::string& speaker, const std::string& text, const std::string& position) {
        // The text goes in twice, as body and as bubble. The line id and name stay the same in
        // these calls; the speaker is what tells one bubble from another.
        Packet(Record(1, "say", "Ann", text, "", text, speaker, position));
    }
    // Gives the layer's children in order, hidden ones included. The pointers own nothing, so
    // fetch them again after frames or packets that may remove a bubble.
    std::vector<Engine::InkWidget*> Bubbles() {
        std::vector<Engine::InkWidget*> bubbles;
        auto* layer = dynamic_cast<Engine::InkCompoundWidget*>(Widget(Find(Root(), "bubbles")));
        if (!layer) return bubbles;
        for (const auto& child : layer->children) bubbles.push_back(child.Get());
        return bubbles;
    }
};

TEST_F(BubbleSuite, TheCameraProjectsPointsInFrontAndRefusesThoseBehind) {
    // At 10 m the half width is 10 * tan(40°), about 8.39 m, and the half height is 9/16 of that,
    // about 4.72 m. Points at exactly those offsets land on 1.000.
    const struct {
        const char* what;
        double x, y, z;
        const char* screen;
    } cases[] = {
        {"straight ahead", 0, 10, 0, "0.000 0.000 10.000 1.000"},
        {"the right edge", 10 * kHalfWidth, 10, 0, "1.000 0.000 10.000 1.000"},
        {"the top edge", 0, 10, 10 * kHalfWidth * 9 / 16, "0.000 1.000 10.000 1.000"},
        {"half left, half down", -5 * kHalfWidth, 10, -5 * kHalfWidth * 9 / 16, "-0.500 -0.500 10.000 1.000"},
        {"behind", 0, -10, 0, "0.000 0.000 0.000 0.000"},
        {"beside, on the camera's plane", 10, 0, 0, "0.000 0.000 0.000 0.000"},
    };
    for (const auto& c : cases) EXPECT_EQ(Project(c.x, c.y, c.z), c.screen) << c.what;
    // The camera now stands at x 100 and looks along +x, so x 110 is 10 m ahead, x 90 is behind,
    // and a smaller y lies to the right.
    Engine::SetCameraPosition({100, 0, 2, 1});
    Engine::SetCameraForward({1, 0, 0, 0});
    EXPECT_EQ(Project(110, 0, 2), "0.000 0.000 10.000 1.000") << "turned east and moved";
    EXPECT_EQ(Project(110, -10 * kHalfWidth, 2), "1.000 0.000 10.000 1.000") << "east's right is south";
    EXPECT_EQ(Project(90, 0, 2), "0.000 0.000 0.000 0.000");
}

TEST_F(BubbleSuite, ABubbleShowsOnlyNearInFrontAndOnTheScreen) {
    // A z of -2.05 cancels the bubble's height and puts it level with the camera. The last case is
    // about 31.6 m away, nearer than the 44 m one that shows, but 30 m sideways is far beyond the
    // 8.39 m half width, so the screen's edge hides it.
    const struct {
        const char* what;
        const char* position;
        bool shown;
    } cases[] = {
        {"10 m ahead", "0|10|-2.05", true},
        {"44 m ahead", "0|44|-2.05", true},
        {"50 m ahead", "0|50|-2.05", false},
        {"behind the camera", "0|-10|-2.05", false},
        {"right above the player", "0.5|0.3|0", false},
        {"far to the side", "30|10|-2.05", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Say("5", "привет", c.position);
        Wait(0.1);
        std::vector<Engine::InkWidget*> bubbles = Bubbles();
        // A bubble that may not be shown stays in the layer with visible off; it is not removed.
        // Each round reuses speaker 5, so the count remains one.
        ASSERT_EQ(bubbles.size(), 1u);
        EXPECT_EQ(bubbles[0]->visible, c.shown);
    }
    Say("5", "привет", "0|10|-2.05");
    Wait(0.1);
    Engine::InkWidget* bubble = Bubbles().at(0);
    // The centre of the 3840x2160 canvas, where a point straight ahead belongs.
    EXPECT_NEAR(bubble->margin.left, 1920, 0.5);
    EXPECT_NEAR(bubble->margin.top, 1080, 0.5);
    EXPECT_EQ(RowTexts(Object(bubble)), Lines{"привет"});
}

TEST_F(BubbleSuite, ASpeakersNewBubbleReplacesTheOld) {
    Say("5", "первый", "0|10|-2.05");
    Say("6", "другой", "1|10|-2.05");
    Say("5", "второй", "0|10|-2.05");
    Wait(0.1);
    std::vector<Engine::InkWidget*> bubbles = Bubbles();
    // The replaced bubble leaves its place and the new one joins at the end, so speaker 6 now
    // comes first.
    ASSERT_EQ(bubbles.size(), 2u);
    EXPECT_EQ(RowTexts(Object(bubbles[0])), Lines{"другой"});
    EXPECT_EQ(RowTexts(Object(bubbles[1])), Lines{"второй"});
}

TEST_F(BubbleSuite, ABubbleFadesOverItsLastHalfSecondAndGoes) {
    Say("5", "привет", "0|10|-2.05");
    Wait(3.4);
    ASSERT_EQ(Bubbles().size(), 1u);
    EXPECT_FLOAT_EQ(Bubbles()[0]->opacity, 1.0f);
    Wait(0.35);  // 3.75 s
    // The bubble lives 4 s and fades from 3.5 s, so half is left at 3.75 s. One frame of 0.05 s
    // changes the opacity by 0.1, which the tolerance has to allow for.
    EXPECT_NEAR(Bubbles()[0]->opacity, 0.5f, 0.12f);
    Wait(0.35);
    EXPECT_TRUE(Bubbles().empty());
}

TEST_F(BubbleSuite, DimTextsRemoveEveryBubble) {
    Say("5", "a", "0|10|-2.05");
    Say("6", "b", "1|10|-2.05");
    Wait(0.1);
    ASSERT_EQ(Bubbles().size(), 2u);
    EXPECT_TRUE(Packet("DIM|3"));
    // No frame has run since the packet, so the bubbles must go at once. The wait after it lets
    // the tick run over the emptied list and would bring up a script error.
    EXPECT_TRUE(Bubbles().empty());
    Wait(0.1);
    EXPECT_EQ(Bundle().Errors(), "");
}

TEST_F(BubbleSuite, TheCameraIsAskedOnlyWhileBubblesAreUp) {
    Packet(Record(1, "say", "Ann", "без пузыря"));
    Wait(0.5);
    EXPECT_TRUE(Bundle().EngineCallsOf("ProjectPoint").empty());
    Say("5", "привет", "0|10|-2.05");
    Wait(0.5);
    EXPECT_FALSE(Bundle().EngineCallsOf("ProjectPoint").empty());
    Lines traces = Traces();
    // The two chat lines wrote one trace each; the third belongs to the bubble and is not repeated
    // in the later frames.
    ASSERT_EQ(traces.size(), 3u) << "one trace for the bubble's first frame";
    EXPECT_EQ(traces[2], "[chat] bubble 5: 10.0 m, flat 10.0 m, ahead 10.0, screen 0.00 0.00, canvas 3840x2160");
    Wait(4.0);
    // By now 4.5 s have passed and the bubble is gone. The calls recorded during its life are
    // cleared first, so that what follows counts idle frames alone.
    Bundle().ClearEngineCalls();
    Wait(0.5);
    EXPECT_TRUE(Bundle().EngineCallsOf("ProjectPoint").empty());
}

}  // namespace
}  // namespace ChatHud
