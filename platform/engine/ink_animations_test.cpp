/*
 * Plays ink animations on a widget, moves the engine's clock frame by frame and checks what the
 * widget shows. Each test builds a definition with the fixture's helpers, hands it to
 * PlayInkAnimation and calls FrameAt, since a widget changes at a frame's start and not before.
 * Times are absolute engine seconds, so the frames of one game instance have to run in rising
 * order.
 */
#include "platform/engine/ink_animations.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/engine/delay_system.h"
#include "platform/engine/engine_time.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/ink_easing.h"
#include "platform/engine/memory.h"

namespace Engine {
namespace {

constexpr auto kQuadraticOut =
    std::pair{static_cast<int32_t>(InkEasingType::Quadratic), static_cast<int32_t>(InkEasingMode::EasyOut)};
constexpr auto kSinusoidalInOut =
    std::pair{static_cast<int32_t>(InkEasingType::Sinusoidal), static_cast<int32_t>(InkEasingMode::EasyInOut)};

class InkAnimations : public testing::Test {
protected:
    void SetUp() override {
        StartEngine();
        CreateGameInstance();
        widget_ = MakeHandle<InkCompoundWidget>();
    }
    void TearDown() override { StopEngine(); }

    // Scale and translation fill the first two floats, and the rest stay 0. The default easing is
    // the pair (0, 0), Linear with EasyIn, so an interpolator without one moves evenly.
    static Handle<InkAnimInterpolator> Interpolator(InkAnimated what, std::array<float, 4> start, std::array<float, 4> end,
                                                    float duration, float delay = 0, std::pair<int32_t, int32_t> easing = {}) {
        Handle<InkAnimInterpolator> interpolator = MakeHandle<InkAnimInterpolator>();
        interpolator->animated = what;
        interpolator->start = start;
        interpolator->end = end;
        interpolator->duration = duration;
        interpolator->startDelay = delay;
        interpolator->type = easing.first;
        interpolator->mode = easing.second;
        return interpolator;
    }

    static Handle<InkAnimDef> Definition(std::initializer_list<Handle<InkAnimInterpolator>> interpolators) {
        Handle<InkAnimDef> definition = MakeHandle<InkAnimDef>();
        definition->interpolators = interpolators;
        return definition;
    }

    // One frame that ends at `seconds` on the engine's clock.
    static void FrameAt(double seconds) { BeginFrame(seconds - CurrentEngineTime().Seconds()); }

    // Holds the widget for the test; a proxy has just a weak handle to it and would stop once the
    // widget ended.
    Handle<InkCompoundWidget> widget_;
};

// A scale from (1, 1) to (2, 0.5) over 1 s and a colour from black to (1, 0.5, 0.25, 0.5) over
// 0.5 s after 0.5 s, played at 1 s.
TEST_F(InkAnimations, InterpolatorsOfOneDefinitionEachKeepTheirOwnTimes) {
    FrameAt(1.0);
    auto proxy = PlayInkAnimation(*widget_.Get(),
                                  Definition({Interpolator(InkAnimated::Scale, {1, 1}, {2, 0.5f}, 1.0f, 0, kQuadraticOut),
                                              Interpolator(InkAnimated::Color, {0, 0, 0, 1}, {1, 0.5f, 0.25f, 0.5f}, 0.5f, 0.5f)}),
                                  {});
    // A tint that is neither the start nor the end colour shows whether the delay is kept: it must
    // still be there at 1.25 s and give way to black at 1.5 s.
    widget_->tint = {0.7f, 0.7f, 0.7f, 1};
    const struct {
        double at;
        float scaleX, scaleY;
        HDRColor tint;
        bool playing;
    } samples[] = {
        {1.25, 1.4375f, 0.78125f, {0.7f, 0.7f, 0.7f, 1}, true},  // the colour waits for its delay
        {1.5, 1.75f, 0.625f, {0, 0, 0, 1}, true},
        {1.75, 1.9375f, 0.53125f, {0.5f, 0.25f, 0.125f, 0.75f}, true},
        {2.0, 2, 0.5f, {1, 0.5f, 0.25f, 0.5f}, false},
        {9.0, 2, 0.5f, {1, 0.5f, 0.25f, 0.5f}, false},
    };
    // At 1.25 s a quarter of the scale's time has passed, and the quadratic ease-out gives 1 -
    // 0.75^2 = 0.4375. So X is 1 + 0.4375 = 1.4375 and Y is 1 - 0.5 * 0.4375 = 0.78125. The sample
    // at 9 s shows that the end values stay.
    for (const auto& s : samples) {
        FrameAt(s.at);
        EXPECT_NEAR(widget_->scale.X, s.scaleX, 1e-5) << s.at;
        EXPECT_NEAR(widget_->scale.Y, s.scaleY, 1e-5) << s.at;
        EXPECT_NEAR(widget_->tint.Red, s.tint.Red, 1e-5) << s.at;
        EXPECT_NEAR(widget_->tint.Green, s.tint.Green, 1e-5) << s.at;
        EXPECT_NEAR(widget_->tint.Blue, s.tint.Blue, 1e-5) << s.at;
        EXPECT_NEAR(widget_->tint.Alpha, s.tint.Alpha, 1e-5) << s.at;
        EXPECT_EQ(proxy->IsPlaying(), s.playing) << s.at;
    }
}

// An opacity from 0 to 1 over 1 s, looped from the start.
TEST_F(InkAnimations, LoopsRepeatTheirPassAndPingPongRunsEverySecondOneBackwards) {
    const struct {
        InkLoopType loop;
        bool infinite;
        double at;
        float opacity;
        bool playing;
    } cases[] = {
        {InkLoopType::Cycle, true, 1.25, 0.25f, true},
        {InkLoopType::Cycle, true, 7.5, 0.5f, true},
        {InkLoopType::PingPong, true, 1.25, 0.75f, true},
        {InkLoopType::PingPong, true, 2.25, 0.25f, true},
        {InkLoopType::PingPong, true, 7.75, 0.25f, true},
        {InkLoopType::PingPong, false, 1.25, 1.0f, false},  // not looping: one pass
        {InkLoopType::None, true, 1.25, 1.0f, false},
    };
    // The expected values count from zero, so each case gets a new game instance, while the widget
    // carries over. Ping-pong at 7.75 s is three quarters through its eighth pass, a backward one:
    // 1 - 0.75 = 0.25.
    for (const auto& c : cases) {
        DestroyGameInstance();
        CreateGameInstance();
        auto proxy = PlayInkAnimation(*widget_.Get(), Definition({Interpolator(InkAnimated::Transparency, {0}, {1}, 1.0f)}),
                                      {static_cast<int32_t>(c.loop), c.infinite});
        FrameAt(c.at);
        EXPECT_NEAR(widget_->opacity, c.opacity, 1e-5) << static_cast<int>(c.loop) << " at " << c.at;
        EXPECT_EQ(proxy->IsPlaying(), c.playing) << static_cast<int>(c.loop) << " at " << c.at;
    }
}

TEST_F(InkAnimations, AStoppedAnimationAWidgetGoneAndAGameEndedLeaveNothingPlaying) {
    auto translation = Definition({Interpolator(InkAnimated::Translation, {0, 0}, {10, 20}, 2.0f, 0, kSinusoidalInOut)});
    auto stopped = PlayInkAnimation(*widget_.Get(), translation, {static_cast<int32_t>(InkLoopType::PingPong), true});
    FrameAt(1.0);
    EXPECT_NEAR(widget_->translation.X, 5, 1e-5);
    stopped->Stop();
    // If it still played, three quarters of the pass would ease to about 0.854 and X would be
    // about 8.5.
    FrameAt(1.5);
    EXPECT_NEAR(widget_->translation.X, 5, 1e-5) << "stopped";

    auto other = MakeHandle<InkCompoundWidget>();
    auto orphaned = PlayInkAnimation(*other.Get(), translation, {static_cast<int32_t>(InkLoopType::PingPong), true});
    // The animation's weak handle does not keep the widget, so the next frame finds it gone.
    other = {};
    FrameAt(2.0);
    EXPECT_FALSE(orphaned->IsPlaying()) << "its widget is gone";

    auto ended = PlayInkAnimation(*widget_.Get(), translation, {static_cast<int32_t>(InkLoopType::PingPong), true});
    DestroyGameInstance();
    EXPECT_FALSE(ended->IsPlaying()) << "its game ended";
    CreateGameInstance();
    FrameAt(0.5);
    EXPECT_NEAR(widget_->translation.X, 5, 1e-5) << "nothing moves it in the next game";
}

TEST_F(InkAnimations, AnAnimationWithoutDurationShowsItsEndAtTheNextFrame) {
    // With a duration of 0 there is no progress to work out: the end value 0.1 has to appear at
    // once, and the start value 0.9 at no frame.
    auto proxy = PlayInkAnimation(*widget_.Get(), Definition({Interpolator(InkAnimated::Transparency, {0.9f}, {0.1f}, 0)}), {});
    EXPECT_EQ(widget_->opacity, 1.0f) << "nothing before a frame";
    FrameAt(0.016);
    EXPECT_FLOAT_EQ(widget_->opacity, 0.1f);
    EXPECT_FALSE(proxy->IsPlaying());
}

}  // namespace
}  // namespace Engine
