// The small animations of the optics and the chat as the bundle's scripts start them, sampled at
// chosen times of the engine's clock.
#include <string>
#include <vector>

#include "platform/engine/delay_system.h"
#include "platform/engine/engine_time.h"
#include "tests/scriptface/bundle_fixture.h"
#include "tests/sessionframe/ink_lines.h"

namespace SessionFrame {
namespace {

using Object = Engine::Handle<Engine::IScriptable>;

constexpr const char* kGlUi = "Vantorel.Rp.GlUi";

// What the widget shows at an engine time (seconds since the animation started).
struct Sample {
    double at;
    float x;
    float y = 0;  // a translation's; unused for opacity
};

// Each test starts one animation on the same widget, then moves the engine's clock to chosen times
// and reads the widget's values. Times in the tests count from start_, taken after the clock has
// already moved.
class UiAnimations : public ScriptFace::BundleScripts {
protected:
    void SetUp() override {
        // The base fixture must be set up before Load, and the frames must run before start_ is
        // read. With start_ at 0, an animation timed from the clock's zero would pass unnoticed.
        BundleScripts::SetUp();
        Load();
        RunFrames(3, 0.05);  // animations start at the time they are played, not at 0
        start_ = Engine::CurrentEngineTime().Seconds();
        widget_ = Engine::MakeHandle<Engine::InkCompoundWidget>();
        // Opacity and translation get values from which none of the animations starts, so a start
        // value that is not applied shows, and so does a change to the property an animation
        // should leave alone.
        widget_->opacity = 0.33f;
        widget_->translation = {-7, 9};
    }

    Object Widget() { return Object(widget_); }

    // One frame that ends at `seconds` after the start.
    void FrameAt(double seconds) { Engine::BeginFrame(start_ + seconds - Engine::CurrentEngineTime().Seconds()); }

    bool Playing(const Object& proxy) { return CallMethod<bool>(proxy, "IsPlaying"); }

    void ExpectOpacities(const std::vector<Sample>& samples, const char* what) {
        // Samples must be in order of time: FrameAt steps by the difference to the current time,
        // so an earlier sample would ask for a negative step.
        for (const Sample& sample : samples) {
            FrameAt(sample.at);
            EXPECT_NEAR(widget_->opacity, sample.x, 1e-4) << what << " at " << sample.at;
        }
    }

    void ExpectTranslations(const std::vector<Sample>& samples, const char* what) {
        for (const Sample& sample : samples) {
            FrameAt(sample.at);
            // The tolerance is wider than for opacity because translations reach 100, where a
            // float is coarser.
            EXPECT_NEAR(widget_->translation.X, sample.x, 1e-3) << what << " at " << sample.at;
            EXPECT_NEAR(widget_->translation.Y, sample.y, 1e-3) << what << " at " << sample.at;
        }
    }

    double start_ = 0;
    Engine::Handle<Engine::InkCompoundWidget> widget_;
};

// Quadratic ease-out: 1 - (1 - p)^2 of the way at progress p.
TEST_F(UiAnimations, AFadeShowsItsStartAtOnceWaitsItsDelayAndEasesOut) {
    // From 0.2 to 1.0 in 0.5 s after a delay of 0.25 s. At 0.35 s the progress is 0.1 / 0.5 = 0.2,
    // the eased way 1 - 0.8^2 = 0.36, and the opacity 0.2 + 0.8 * 0.36 = 0.488.
    Object proxy = CallStatic<Object>(kGlUi, "Fade", Widget(), 0.2f, 1.0f, 0.5f, 0.25f);
    ASSERT_TRUE(proxy);
    EXPECT_FLOAT_EQ(widget_->opacity, 0.2f) << "before any frame";
    EXPECT_TRUE(Playing(proxy));
    ExpectOpacities({{0.1, 0.2f}, {0.25, 0.2f}, {0.35, 0.488f}, {0.5, 0.8f}, {0.625, 0.95f}, {0.75, 1.0f}}, "fade");
    EXPECT_FALSE(Playing(proxy)) << "one pass";
    // A value the fade would not set at its end: if the ended animation still wrote to the widget,
    // the next frame would bring back 1.0.
    widget_->opacity = 0.6f;
    FrameAt(3.0);
    EXPECT_FLOAT_EQ(widget_->opacity, 0.6f) << "an ended fade no longer sets the widget";
    EXPECT_EQ(Errors(), "");
}

TEST_F(UiAnimations, AMoveShowsItsStartAtOnceAndEndsAtItsTarget) {
    Object proxy = CallStatic<Object>(kGlUi, "Move", Widget(), Engine::Vector2{0, 40}, Engine::Vector2{100, -20}, 1.0f, 0.0f);
    ASSERT_TRUE(proxy);
    EXPECT_EQ(widget_->translation.X, 0.0f);
    EXPECT_EQ(widget_->translation.Y, 40.0f);
    // At a quarter of the time 1 - 0.75^2 = 0.4375 of the way is done: X is 43.75 and Y is 40 - 60
    // * 0.4375 = 13.75. The sample at 4.0, long after the end, shows that the target is held.
    ExpectTranslations({{0.25, 43.75f, 13.75f}, {0.5, 75, -5}, {1.0, 100, -20}, {4.0, 100, -20}}, "move");
    EXPECT_FALSE(Playing(proxy));
    EXPECT_FLOAT_EQ(widget_->opacity, 0.33f) << "a move leaves the opacity alone";
    EXPECT_EQ(Errors(), "");
}

// Sinusoidal ease-in-out: (1 - cos(pi p)) / 2; each second pass runs backwards.
TEST_F(UiAnimations, ADriftGoesOutAndBackForEver) {
    Object proxy = CallStatic<Object>(kGlUi, "Drift", Widget(), Engine::Vector2{30, -12}, 2.0f);
    ASSERT_TRUE(proxy);
    // A pass takes 2 s, so the motion repeats every 4 s. At 0.5 s the progress is 0.25 and the way
    // (1 - cos 45°) / 2 = 0.1464, giving X = 4.3934. 101.5 s is 25 rounds and 1.5 s, so the
    // progress is 0.75 and X = 25.6066.
    ExpectTranslations({{0.0, 0, 0},
                        {0.5, 4.3934f, -1.7574f},
                        {1.0, 15, -6},
                        {2.0, 30, -12},
                        {2.5, 25.6066f, -10.2426f},
                        {3.5, 4.3934f, -1.7574f},
                        {4.0, 0, 0},
                        {5.0, 15, -6},
                        {101.5, 25.6066f, -10.2426f}},
                       "drift");
    EXPECT_TRUE(Playing(proxy));
    CallMethodVoid(proxy, "Stop");
    EXPECT_FALSE(Playing(proxy));
    // A running drift would be at its far end at 102 s, with X at 30, so the unchanged 25.6066
    // shows that Stop took hold.
    FrameAt(102.0);
    EXPECT_NEAR(widget_->translation.X, 25.6066f, 1e-3) << "a stopped drift stays where it was";
    EXPECT_EQ(Errors(), "");
}

TEST_F(UiAnimations, AFlickerRunsLinearlyFromHighToLowAndBack) {
    Object proxy = CallStatic<Object>(kGlUi, "Flicker", Widget(), 0.3f, 0.9f, 0.8f);
    ASSERT_TRUE(proxy);
    // Starts at the high value and falls by 0.6 in 0.8 s: at 0.2 s it is 0.9 - 0.6 / 4 = 0.75. A
    // full round is 1.6 s, so 80.2 s is 50 rounds and 0.2 s and gives 0.75 again, reached in a
    // single long frame from 2.0.
    ExpectOpacities({{0.0, 0.9f}, {0.2, 0.75f}, {0.4, 0.6f}, {0.8, 0.3f}, {1.0, 0.45f}, {1.6, 0.9f}, {2.0, 0.6f}, {80.2, 0.75f}},
                    "flicker");
    EXPECT_TRUE(Playing(proxy));
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace SessionFrame
