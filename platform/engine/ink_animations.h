#pragma once
// The game's ink animations on the engine's clock. A definition ("inkAnimDef", "AddInterpolator")
// holds interpolators ("inkAnimTransparency", "inkAnimTranslation", "inkAnimScale",
// "inkAnimColor"), each with a start and an end value, a duration, a start delay and an easing
// (ink_easing.h). "PlayAnimation" (definition) or "PlayAnimationWithOptions" (definition,
// options) on a widget starts it at the current engine time and answers its proxy
// ("inkAnimProxy": "IsPlaying", "Stop"). At each frame's start (BeginFrame) every playing
// animation sets its widget's opacity, translation, scale or tint to its value at that time: an
// interpolator leaves the widget alone until its delay has passed, then eases from start to end
// over its duration. A pass lasts as long as its longest interpolator with its delay. Without
// options an animation plays one pass, ends with its end values (which the widget keeps) and
// stops playing; with "loopInfinite" and loop type "Cycle" or "PingPong" it repeats each pass,
// ping-pong running every second pass backwards, until stopped. An animation whose widget is
// gone stops, and so does every animation of a game instance that ends. Game thread only.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/engine/handle.h"
#include "platform/engine/ink_widgets.h"
#include "platform/engine/scriptable.h"

namespace Engine {

class TypeSystem;

enum class InkAnimated : uint8_t { Transparency, Translation, Scale, Color };

class InkAnimInterpolator : public IScriptable {
public:
    Class* GetNativeType() override;
    InkAnimated animated = InkAnimated::Transparency;
    // Opacity in [0], translation and scale in [0] and [1], colour in all four.
    std::array<float, 4> start{}, end{};
    float duration = 0;
    float startDelay = 0;
    int32_t type = 0;  // "inkanimInterpolationType"
    int32_t mode = 0;  // "inkanimInterpolationMode"
};

class InkAnimDef final : public IScriptable {
public:
    Class* GetNativeType() override;
    std::vector<Handle<InkAnimInterpolator>> interpolators;
};

enum class InkLoopType : int32_t { None = 0, Cycle = 1, PingPong = 2 };

// "inkAnimOptions" as far as the scripts set it.
struct InkAnimOptions {
    int32_t loopType = 0;  // "inkanimLoopType"
    bool loopInfinite = false;
};

class InkAnimProxy final : public IScriptable {
public:
    Class* GetNativeType() override;
    bool IsPlaying() const { return playing; }
    void Stop() { playing = false; }

    WeakHandle<InkWidget> widget;
    Handle<InkAnimDef> definition;
    InkAnimOptions options;
    int64_t startMicros = 0;
    bool playing = true;
};

Handle<InkAnimProxy> PlayInkAnimation(InkWidget& widget, Handle<InkAnimDef> definition, const InkAnimOptions& options);

// Engine side: part of each frame's start, after the delay system's callbacks.
void AdvanceInkAnimations();
void DropInkAnimations();

void RegisterInkAnimationTypes(TypeSystem& types);

}  // namespace Engine
