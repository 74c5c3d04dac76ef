/*
 * Gives scripts a way from the game instance to a canvas they can add widgets to, as a chain of
 * handles: the system owns one layer proxy, the proxy owns one window, and each getter answers the
 * next link. Proxy and window are made together with the system object, so repeated calls reach
 * the same window for as long as that system lives. HudLayerWindow follows the same chain for C++
 * callers. Registration has to run before a system is made, because the objects report their class
 * from the pointers it fills.
 */
#include "platform/engine/ink_layers.h"

#include "platform/engine/game_system_kit.h"
#include "platform/engine/name_pool.h"

namespace Engine {
namespace {

Class* windowClass = nullptr;
Class* layerClass = nullptr;

class VirtualWindow final : public InkCompoundWidget {
public:
    Class* GetNativeType() override { return windowClass; }
};

class LayerProxy final : public IScriptable {
public:
    Class* GetNativeType() override { return layerClass; }
    Handle<VirtualWindow> window = MakeHandle<VirtualWindow>();
};

class InkSystem final : public IGameSystem {
public:
    Class* GetNativeType() override { return SystemClass<InkSystem>(); }
    Handle<LayerProxy> hud = MakeHandle<LayerProxy>();
};

void GetInkSystem(IScriptable*, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(CurrentSystem<InkSystem>());
}

void GetLayer(IScriptable* context, StackFrame* frame, void* result, IType*) {
    CName name;
    frame->ReadArgument(&name);
    frame->SkipEndOfArguments();
    // Any other layer name leaves the result slot unwritten.
    if (!result || NamePool::Text(name) != "inkHUDLayer") return;
    *static_cast<Handle<IScriptable>*>(result) = static_cast<InkSystem*>(context)->hud;
}

void GetVirtualWindow(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<Handle<IScriptable>*>(result) = static_cast<LayerProxy*>(context)->window;
}

void RemoveChild(IScriptable* context, StackFrame* frame, void*, IType*) {
    Handle<IScriptable> child;
    frame->ReadArgument(&child);
    frame->SkipEndOfArguments();
    auto* widget = dynamic_cast<InkWidget*>(child.Get());
    // Takes out only a direct child of the widget the call was made on. A null handle, an object
    // that is no widget and a child of some other parent are passed over. The parent link is weak,
    // so it is locked for the comparison.
    if (widget && widget->parent.Lock().Get() == context) widget->Reparent(nullptr);
}

}  // namespace

Handle<InkCompoundWidget> HudLayerWindow() {
    auto* system = CurrentSystem<InkSystem>();
    return system ? Handle<InkCompoundWidget>(system->hud->window) : Handle<InkCompoundWidget>();
}

void RegisterInkLayerTypes(TypeSystem& types) {
    windowClass = RegisterNativeClass<VirtualWindow>(types, "inkVirtualWindow", types.GetClass("inkCanvas"));
    layerClass = RegisterNativeClass<LayerProxy>(types, "inkLayerProxy", types.GetClass("IScriptable"));
    Class* system = RegisterNativeClass<InkSystem>(types, "inkSystem", types.GetClass("gameIGameSystem"));
    SystemClass<InkSystem>() = system;
    AddNativeFunction(FunctionKind::Static, types.GetClass("ScriptGameInstance"), "GetInkSystem", &GetInkSystem, {},
                      "handle:inkSystem");
    AddNativeFunction(FunctionKind::Member, system, "GetLayer", &GetLayer, {"CName"}, "handle:inkLayerProxy");
    AddNativeFunction(FunctionKind::Member, types.GetClass("inkCompoundWidget"), "RemoveChild", &RemoveChild,
                      {"handle:inkWidget"}, "");
    AddNativeFunction(FunctionKind::Member, layerClass, "GetVirtualWindow", &GetVirtualWindow, {}, "handle:inkVirtualWindow");
}

void CreateInkSystem(GameInstance& instance) { AddGameSystem<InkSystem>(instance); }

}  // namespace Engine
