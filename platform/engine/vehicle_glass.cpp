/*
 * Keeps a table of glass panes per vehicle record for scripts to query, sends float state values
 * to a car's vehicle component as a grid event, and notes on the car which glass has broken.
 * DescribeVehicleGlass fills the table that the four global functions read by record and index.
 * RaiseGridDestruction goes outward to the component, while OnGlassDestruction takes the other
 * event class on the car itself. RegisterVehicleGlassTypes must run before either event is
 * created, as it sets their class pointers and handlers.
 */
#include "platform/engine/vehicle_glass.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

#include "platform/engine/array_type.h"
#include "platform/engine/game_world.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"
#include "platform/engine/vehicle_component.h"

// Properties sit at fixed places of these classes, which have virtual functions.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Engine {
namespace {

Class* gridEventClass = nullptr;
Class* glassEventClass = nullptr;

// The name is resolved at each call, and the unchecked cast holds because the name denotes an
// array type.
ArrayType* FloatArray() { return static_cast<ArrayType*>(TypeSystem::Get().ResolveTypeName("array:Float")); }
ArrayType* IntArray() { return static_cast<ArrayType*>(TypeSystem::Get().ResolveTypeName("array:Int32")); }

class GridDestructionEvent final : public IScriptable {
public:
    // The engine's array type manages the storage of state, so the constructor and destructor must
    // call the matching pair; the type system has to be up for both.
    GridDestructionEvent() { FloatArray()->Construct(&state); }
    ~GridDestructionEvent() override { FloatArray()->Destruct(&state); }
    Class* GetNativeType() override { return gridEventClass; }
    ArrayValue state;
};

class GlassDestructionEvent final : public IScriptable {
public:
    Class* GetNativeType() override { return glassEventClass; }
    CName componentName;
};

// Built on first use, so the table does not depend on the order in which static objects are
// initialized.
std::unordered_map<uint64_t, std::vector<GlassPane>>& Panes() {
    static std::unordered_map<uint64_t, std::vector<GlassPane>> panes;
    return panes;
}

// The pointer leads into the table's own vector and is good only until that record is described
// again. With 6 panes, indexes 0 to 5 find one; -1 and 6 give null.
const GlassPane* PaneOf(TweakDBID record, int32_t index) {
    auto found = Panes().find(record.value);
    if (found == Panes().end() || index < 0 || index >= static_cast<int32_t>(found->second.size())) return nullptr;
    return &found->second[index];
}

// Shared by the three per-pane functions, whose registered parameters must stay in this order: the
// record, then the index.
const GlassPane* ReadPane(StackFrame* frame) {
    TweakDBID record{0};
    int32_t index = 0;
    frame->ReadArgument(&record);
    frame->ReadArgument(&index);
    frame->SkipEndOfArguments();
    return PaneOf(record, index);
}

void PaneCount(IScriptable*, StackFrame* frame, void* result, IType*) {
    TweakDBID record{0};
    frame->ReadArgument(&record);
    frame->SkipEndOfArguments();
    auto found = Panes().find(record.value);
    // An unknown record counts as 0 panes, so a script that loops up to the count does nothing for
    // it.
    int32_t count = found == Panes().end() ? 0 : static_cast<int32_t>(found->second.size());
    if (result) *static_cast<int32_t*>(result) = count;
}

void PaneThreshold(IScriptable*, StackFrame* frame, void* result, IType*) {
    const GlassPane* pane = ReadPane(frame);
    // A missing pane answers 0, which a script cannot tell from a pane whose threshold is 0.
    if (result) *static_cast<float*>(result) = pane ? pane->threshold : 0.0f;
}

void PaneCells(IScriptable*, StackFrame* frame, void* result, IType*) {
    const GlassPane* pane = ReadPane(frame);
    // For an unknown pane the result array is left as the caller passed it, neither resized nor
    // emptied.
    if (!result || !pane) return;
    ArrayType* type = IntArray();
    // Sized before the loop, because At addresses elements that must already exist.
    type->Resize(result, static_cast<uint32_t>(pane->cells.size()));
    for (size_t i = 0; i < pane->cells.size(); ++i) *static_cast<int32_t*>(type->At(result, static_cast<uint32_t>(i))) = pane->cells[i];
}

void PaneComponent(IScriptable*, StackFrame* frame, void* result, IType*) {
    const GlassPane* pane = ReadPane(frame);
    // A missing pane answers the empty name.
    if (result) *static_cast<CName*>(result) = pane ? pane->component : CName();
}

// The car's own answer to the event: the pane stays broken.
void OnGlassDestruction(IScriptable* context, StackFrame* frame, void*, IType*) {
    Handle<IScriptable> event;
    frame->ReadArgument(&event);
    frame->SkipEndOfArguments();
    auto* glass = dynamic_cast<GlassDestructionEvent*>(event.Get());
    // An event of another class or without a component name is dropped, so no empty name enters
    // the car's list.
    if (!glass || glass->componentName.IsNone()) return;
    std::vector<CName>& broken = static_cast<VehicleObject*>(context)->brokenGlass;
    // The list keeps the order in which panes first broke; a second event for the same component
    // adds nothing.
    if (std::find(broken.begin(), broken.end(), glass->componentName) == broken.end()) broken.push_back(glass->componentName);
}

}  // namespace

void DescribeVehicleGlass(TweakDBID record, std::vector<GlassPane> panes) {
    // Surplus panes are cut from the end before storing, so the count that scripts see stays
    // within kGlassPanes. A second description of the same record replaces the first one whole.
    if (panes.size() > kGlassPanes) panes.resize(kGlassPanes);
    Panes()[record.value] = std::move(panes);
}

bool RaiseGridDestruction(const Handle<Entity>& vehicle, const std::vector<float>& state) {
    Handle<GridDestructionEvent> event = MakeHandle<GridDestructionEvent>();
    ArrayType* type = FloatArray();
    // The event's array has kGridStateValues elements whatever the input's length: surplus input
    // is ignored, and a shorter input fills only the front.
    type->Resize(&event->state, kGridStateValues);
    for (uint32_t i = 0; i < kGridStateValues && i < state.size(); ++i) *static_cast<float*>(type->At(&event->state, i)) = state[i];
    // The caller gets the component raise's own answer.
    return RaiseOnVehicleComponent(vehicle, CName("OnGridDestruction"), Handle<IScriptable>(event));
}

void RegisterVehicleGlassTypes(TypeSystem& types) {
    gridEventClass = RegisterNativeClass<GridDestructionEvent>(types, "vehicleGridDestructionEvent", types.GetClass("redEvent"));
    // Scripts read the array through this offset, so the registered type must match the ArrayValue
    // built by FloatArray.
    gridEventClass->AddProperty("array:Float", "state", offsetof(GridDestructionEvent, state));
    types.SetScriptToNative("VehicleGridDestructionEvent", "vehicleGridDestructionEvent");
    types.SetNativeToScript("vehicleGridDestructionEvent", "VehicleGridDestructionEvent");
    glassEventClass = RegisterNativeClass<GlassDestructionEvent>(types, "vehicleGlassDestructionEvent", types.GetClass("redEvent"));
    glassEventClass->AddProperty("CName", "componentName", offsetof(GlassDestructionEvent, componentName));
    types.SetScriptToNative("VehicleGlassDestructionEvent", "vehicleGlassDestructionEvent");
    types.SetNativeToScript("vehicleGlassDestructionEvent", "VehicleGlassDestructionEvent");

    Class* car = types.GetClass("vehicleBaseObject");
    // Made with the event flag so that it serves as a handler, and added to the class once its
    // parameter is in place.
    Function* handler = types.CreateFunction(FunctionKind::Member, car, "OnVehicleGlassDestruction", "OnVehicleGlassDestruction",
                                             &OnGlassDestruction, kFunctionNative | kFunctionEvent);
    handler->AddParam("handle:vehicleGlassDestructionEvent", "evt");
    car->AddFunction(handler);

    // These functions have no owning class, so each is registered with the type system itself,
    // unlike the handler above, which is added to the car's class.
    types.RegisterFunction(AddNativeFunction(FunctionKind::Global, nullptr, "VehicleGlassPaneCount", &PaneCount, {"TweakDBID"}, "Int32"));
    types.RegisterFunction(AddNativeFunction(FunctionKind::Global, nullptr, "VehicleGlassPaneThreshold", &PaneThreshold,
                                             {"TweakDBID", "Int32"}, "Float"));
    types.RegisterFunction(AddNativeFunction(FunctionKind::Global, nullptr, "VehicleGlassPaneCells", &PaneCells,
                                             {"TweakDBID", "Int32"}, "array:Int32"));
    types.RegisterFunction(AddNativeFunction(FunctionKind::Global, nullptr, "VehicleGlassPaneComponent", &PaneComponent,
                                             {"TweakDBID", "Int32"}, "CName"));
}

}  // namespace Engine
