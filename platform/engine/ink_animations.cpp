/*
 * Plays timed changes of opacity, position, scale and colour on widgets. Scripts fill a definition
 * with interpolators; playing it makes a proxy that carries the start time and joins one shared
 * list. AdvanceInkAnimations then samples each listed proxy from the current engine time, writes
 * the values straight into its widget and drops the proxies that have ended. Registration needs
 * "IScriptable" and "inkWidget" to exist, and fills the class pointers that the objects report as
 * their types.
 */
#include "platform/engine/ink_animations.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/engine/class_type.h"
#include "platform/engine/engine_time.h"
#include "platform/engine/enum_type.h"
#include "platform/engine/ink_easing.h"
#include "platform/engine/memory.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/struct_type.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

Class* interpolatorClass = nullptr;
Class* definitionClass = nullptr;
Class* proxyClass = nullptr;
// Indexed by the value of InkAnimated, so a further kind of animated property needs a larger
// array.
Class* animatedClasses[4] = {};

// The interpolators the scripts make with "new": a class each.
template <InkAnimated what>
class Interpolator final : public InkAnimInterpolator {
public:
    // Apply chooses the widget's field by this tag, not by the class.
    Interpolator() { animated = what; }
    Class* GetNativeType() override { return animatedClasses[static_cast<size_t>(what)]; }
};

// The animations playing, in the order started (a later one wins on the same property).
std::vector<Handle<InkAnimProxy>>& Playing() {
    static std::vector<Handle<InkAnimProxy>> playing;
    return playing;
}

// --- sampling ---

double PassSeconds(const InkAnimDef& definition) {
    // A pass lasts until the latest interpolator ends: a delay of 0.5 with a duration of 1 beside
    // a delay of 0 with a duration of 1.2 gives 1.5 seconds. Empty handles are skipped, and a
    // definition without interpolators has a pass of 0, which ends at its first advance.
    double length = 0;
    for (const auto& interpolator : definition.interpolators) {
        if (interpolator) length = std::max(length, double{interpolator->startDelay} + interpolator->duration);
    }
    return length;
}

// Both settings are needed: the infinite flag without a loop type, or a loop type without the
// flag, plays once.
bool Loops(const InkAnimOptions& options) {
    return options.loopInfinite && options.loopType != static_cast<int32_t>(InkLoopType::None);
}

// The time within its pass that an animation shows `elapsed` seconds after its start.
double TimeInPass(double elapsed, double pass, const InkAnimOptions& options) {
    // An endless pass never turns.
    if (!Loops(options) || !(pass > 0) || std::isinf(pass)) return std::min(elapsed, pass);
    // With a pass of 2 seconds, 2.5 seconds elapsed means one full pass and 0.5 within the next.
    // That second pass is odd, so PingPong shows 2 - 0.5 = 1.5 while another loop type shows 0.5.
    // The early return keeps zero and infinite passes away from here, where the product of zero
    // and infinity would give NaN.
    double passes = std::floor(elapsed / pass);
    double within = elapsed - passes * pass;
    bool backwards = options.loopType == static_cast<int32_t>(InkLoopType::PingPong) && std::fmod(passes, 2.0) == 1.0;
    return backwards ? pass - within : within;
}

void Apply(InkWidget& widget, const InkAnimInterpolator& interpolator, double time) {
    // Until its delay is over an interpolator leaves the widget alone, so the property keeps
    // whatever it had, in a later pass also what the pass before left there.
    if (time < interpolator.startDelay) return;
    // A duration of zero or less jumps straight to the end. Progress is not limited here: in a
    // pass of 1.5 seconds an interpolator of 1 second reaches 1.5, and InkEase decides what is
    // shown past its end.
    double progress = interpolator.duration > 0 ? (time - interpolator.startDelay) / interpolator.duration : 1.0;
    float eased = InkEase(interpolator.type, interpolator.mode, static_cast<float>(progress));
    std::array<float, 4> value;
    for (size_t i = 0; i < value.size(); ++i) {
        // All four components are blended, though the switch uses just those its property has.
        // From 0.2 to 1.0 at an eased 0.5 gives 0.6.
        value[i] = interpolator.start[i] + (interpolator.end[i] - interpolator.start[i]) * eased;
    }
    switch (interpolator.animated) {
        case InkAnimated::Transparency: widget.opacity = value[0]; break;
        case InkAnimated::Translation: widget.translation = {value[0], value[1]}; break;
        case InkAnimated::Scale: widget.scale = {value[0], value[1]}; break;
        case InkAnimated::Color: widget.tint = {value[0], value[1], value[2], value[3]}; break;
    }
}

// Sets the widget's values for the current engine time; false once the animation has ended.
bool Advance(InkAnimProxy& proxy) {
    // The locked handle keeps the widget alive while it is written; a widget that is gone ends the
    // animation.
    Handle<InkWidget> widget = proxy.widget.Lock();
    if (!proxy.playing || !widget || !proxy.definition) return false;
    // Time is measured from the start rather than added up per frame, so uneven frames cause no
    // drift.
    double elapsed = static_cast<double>(CurrentEngineTime().micros - proxy.startMicros) / 1e6;
    double pass = PassSeconds(*proxy.definition.Get());
    double time = TimeInPass(elapsed, pass, proxy.options);
    for (const auto& interpolator : proxy.definition->interpolators) {
        if (interpolator) Apply(*widget.Get(), *interpolator.Get(), time);
    }
    // The values were applied above, so an animation that plays once writes its end state in the
    // same call that reports it as over. A loop with an empty pass falls through and ends as well.
    if (Loops(proxy.options) && pass > 0) return true;
    return elapsed < pass;
}

// --- natives ---

template <class T>
T ReadOne(StackFrame* frame) {
    // For natives with a single parameter: it also consumes the end of the arguments, so a second
    // read after it would be wrong.
    T value{};
    frame->ReadArgument(&value);
    frame->SkipEndOfArguments();
    return value;
}

template <class T>
void SetStart(IScriptable* context, StackFrame* frame, void*, IType*) {
    // The value is copied over the first floats of the array: one for Float, two for Vector2, four
    // for HDRColor. A larger type would write past the end. The components that are not covered
    // keep their value, and Apply does not use them for that property.
    static_assert(sizeof(T) <= sizeof(float) * 4);
    T value = ReadOne<T>(frame);
    std::memcpy(static_cast<InkAnimInterpolator*>(context)->start.data(), &value, sizeof(T));
}

template <class T>
void SetEnd(IScriptable* context, StackFrame* frame, void*, IType*) {
    T value = ReadOne<T>(frame);
    std::memcpy(static_cast<InkAnimInterpolator*>(context)->end.data(), &value, sizeof(T));
}

// The field is a template argument, so each setter is a plain function that can be registered by
// its address.
template <class T, T InkAnimInterpolator::*field>
void SetField(IScriptable* context, StackFrame* frame, void*, IType*) {
    static_cast<InkAnimInterpolator*>(context)->*field = ReadOne<T>(frame);
}

void AddInterpolator(IScriptable* context, StackFrame* frame, void*, IType*) {
    Handle<IScriptable> interpolator = ReadOne<Handle<IScriptable>>(frame);
    // An empty handle or an object of another class adds nothing.
    auto* typed = dynamic_cast<InkAnimInterpolator*>(interpolator.Get());
    if (typed) static_cast<InkAnimDef*>(context)->interpolators.emplace_back(typed);
}

void Play(IScriptable* context, const Handle<IScriptable>& definition, const InkAnimOptions& options, void* result) {
    // Without a valid definition nothing starts and the result is left as the caller set it.
    auto* typed = dynamic_cast<InkAnimDef*>(definition.Get());
    if (!typed) return;
    Handle<InkAnimProxy> proxy = PlayInkAnimation(*static_cast<InkWidget*>(context), Handle<InkAnimDef>(typed), options);
    // The result is a handle to the base class, so the proxy is converted before it is stored.
    if (result) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(proxy);
}

void PlayAnimation(IScriptable* context, StackFrame* frame, void* result, IType*) {
    Play(context, ReadOne<Handle<IScriptable>>(frame), {}, result);
}

void PlayAnimationWithOptions(IScriptable* context, StackFrame* frame, void* result, IType*) {
    Handle<IScriptable> definition;
    InkAnimOptions options;
    // Read in the order of the registered signature, the definition before the options.
    frame->ReadArgument(&definition);
    frame->ReadArgument(&options);
    frame->SkipEndOfArguments();
    Play(context, definition, options, result);
}

void IsPlaying(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<bool*>(result) = static_cast<InkAnimProxy*>(context)->IsPlaying();
}

void Stop(IScriptable* context, StackFrame* frame, void*, IType*) {
    frame->SkipEndOfArguments();
    static_cast<InkAnimProxy*>(context)->Stop();
}

// --- registration ---

void RegisterEnums(TypeSystem& types) {
    // Enumerations of 32-bit values; the scripts' declarations give the names.
    for (const char* name : {"inkanimInterpolationType", "inkanimInterpolationMode", "inkanimLoopType"}) {
        // The size of 4 bytes matches the int32_t fields that the setters fill. These types come
        // first because the options' fields and the setters' signatures below name them.
        types.RegisterType(NewTypeObject<EnumType>(name, uint8_t{4}), types.NextAsyncTypeId());
    }
    // The offsets come from the C++ struct, so a script's options can be read straight into an
    // InkAnimOptions.
    std::vector<Property> fields = {
        {"loopType", types.GetType("inkanimLoopType"), static_cast<uint32_t>(offsetof(InkAnimOptions, loopType))},
        {"loopInfinite", types.GetType("Bool"), static_cast<uint32_t>(offsetof(InkAnimOptions, loopInfinite))},
    };
    // Lives as long as the process.
    types.RegisterType(new StructType("inkAnimOptions", sizeof(InkAnimOptions), alignof(InkAnimOptions), std::move(fields)),
                       types.NextAsyncTypeId());
}

template <InkAnimated what, class T>
void RegisterInterpolator(TypeSystem& types, const char* name, const char* start, const char* end, const char* type) {
    // Registered under the common base, from which the class inherits the setters for timing and
    // easing. Start and end share one T, so the size check in SetStart covers SetEnd too.
    Class* owner = RegisterNativeClass<Interpolator<what>>(types, name, interpolatorClass);
    animatedClasses[static_cast<size_t>(what)] = owner;
    AddNativeFunction(FunctionKind::Member, owner, start, &SetStart<T>, {type}, "");
    AddNativeFunction(FunctionKind::Member, owner, end, &SetEnd<T>, {type}, "");
}

void RegisterInterpolators(TypeSystem& types) {
    // Has to come before the concrete interpolators, which take this class as their parent.
    interpolatorClass = RegisterNativeClass<InkAnimInterpolator>(types, "inkAnimInterpolator", types.GetClass("IScriptable"));
    AddNativeFunction(FunctionKind::Member, interpolatorClass, "SetDuration",
                      &SetField<float, &InkAnimInterpolator::duration>, {"Float"}, "");
    AddNativeFunction(FunctionKind::Member, interpolatorClass, "SetStartDelay",
                      &SetField<float, &InkAnimInterpolator::startDelay>, {"Float"}, "");
    AddNativeFunction(FunctionKind::Member, interpolatorClass, "SetType",
                      &SetField<int32_t, &InkAnimInterpolator::type>, {"inkanimInterpolationType"}, "");
    AddNativeFunction(FunctionKind::Member, interpolatorClass, "SetMode",
                      &SetField<int32_t, &InkAnimInterpolator::mode>, {"inkanimInterpolationMode"}, "");
    RegisterInterpolator<InkAnimated::Transparency, float>(types, "inkAnimTransparency", "SetStartTransparency",
                                                           "SetEndTransparency", "Float");
    RegisterInterpolator<InkAnimated::Translation, Vector2>(types, "inkAnimTranslation", "SetStartTranslation",
                                                            "SetEndTranslation", "Vector2");
    RegisterInterpolator<InkAnimated::Scale, Vector2>(types, "inkAnimScale", "SetStartScale", "SetEndScale", "Vector2");
    RegisterInterpolator<InkAnimated::Color, HDRColor>(types, "inkAnimColor", "SetStartColor", "SetEndColor", "HDRColor");
}

}  // namespace

Class* InkAnimInterpolator::GetNativeType() { return interpolatorClass; }
Class* InkAnimDef::GetNativeType() { return definitionClass; }
Class* InkAnimProxy::GetNativeType() { return proxyClass; }

Handle<InkAnimProxy> PlayInkAnimation(InkWidget& widget, Handle<InkAnimDef> definition, const InkAnimOptions& options) {
    Handle<InkAnimProxy> proxy = MakeHandle<InkAnimProxy>();
    // The weak handle lets the widget go while its animation is still listed; the next advance
    // then drops the proxy.
    proxy->widget = WeakHandle<InkWidget>(Handle<InkWidget>(&widget));
    // The definition is shared, not copied, and it is read at each advance, so an interpolator
    // added to it later also affects animations already playing.
    proxy->definition = std::move(definition);
    proxy->options = options;
    // Nothing is written to the widget yet; the first values appear at the next
    // AdvanceInkAnimations.
    proxy->startMicros = CurrentEngineTime().micros;
    Playing().push_back(proxy);
    return proxy;
}

void AdvanceInkAnimations() {
    // Advancing runs no script, so nothing starts an animation while the list is walked.
    std::erase_if(Playing(), [](const Handle<InkAnimProxy>& proxy) {
        if (Advance(*proxy.Get())) return false;
        // A script may still hold the proxy after the list lets go of it, so it is stopped first.
        proxy->Stop();
        return true;
    });
}

void DropInkAnimations() {
    // Stopped before the list is cleared, since proxies held elsewhere outlive it. The widgets
    // keep the values last written.
    for (const Handle<InkAnimProxy>& proxy : Playing()) proxy->Stop();
    Playing().clear();
}

void RegisterInkAnimationTypes(TypeSystem& types) {
    // The enumerations go first, then the interpolators, because later signatures refer to types
    // by name.
    RegisterEnums(types);
    RegisterInterpolators(types);
    definitionClass = RegisterNativeClass<InkAnimDef>(types, "inkAnimDef", types.GetClass("IScriptable"));
    AddNativeFunction(FunctionKind::Member, definitionClass, "AddInterpolator", &AddInterpolator,
                      {"handle:inkAnimInterpolator"}, "");
    proxyClass = RegisterNativeClass<InkAnimProxy>(types, "inkAnimProxy", types.GetClass("IScriptable"));
    AddNativeFunction(FunctionKind::Member, proxyClass, "IsPlaying", &IsPlaying, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, proxyClass, "Stop", &Stop, {}, "");
    Class* widget = types.GetClass("inkWidget");
    AddNativeFunction(FunctionKind::Member, widget, "PlayAnimation", &PlayAnimation, {"handle:inkAnimDef"},
                      "handle:inkAnimProxy");
    AddNativeFunction(FunctionKind::Member, widget, "PlayAnimationWithOptions", &PlayAnimationWithOptions,
                      {"handle:inkAnimDef", "inkAnimOptions"}, "handle:inkAnimProxy");
}

}  // namespace Engine
