/*
 * Gives a vehicle a paint component on demand and lets script calls fill in its CarPaint.
 * GetVisualCustomizationComponent finds or makes the component, the two setters write into the
 * component they are called on, and CarPaintOf copies the state out for the host.
 * RegisterVehiclePaintTypes has to run first, because it sets the class pointer that GetNativeType
 * answers with and attaches the functions to their classes.
 */
#include "platform/engine/vehicle_paint.h"

#include "platform/engine/array_type.h"
#include "platform/engine/entity.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

Class* paintComponentClass = nullptr;

class PaintComponent final : public Component {
public:
    Class* GetNativeType() override { return paintComponentClass; }
    CarPaint paint;
};

// Matches by C++ type, so the first paint component in list order wins; nullptr when the vehicle
// has none.
PaintComponent* FindPaintComponent(Entity& vehicle) {
    for (uint32_t i = 0; i < vehicle.componentCount; ++i) {
        if (auto* component = dynamic_cast<PaintComponent*>(vehicle.components[i])) return component;
    }
    return nullptr;
}

// Every car of the game has the component; here it is made the first time a script asks.
void GetVisualCustomizationComponent(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    auto& vehicle = *static_cast<Entity*>(context);
    PaintComponent* component = FindPaintComponent(vehicle);
    if (!component) {
        Handle<PaintComponent> made = MakeHandle<PaintComponent>();
        vehicle.AddComponent(made);
        // The local handle ends with this block, so the raw pointer kept past it relies on the
        // vehicle holding the component.
        component = made.Get();
    }
    if (result) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(component);
}

void SetDefaultDecalsEnabled(IScriptable* context, StackFrame* frame, void*, IType*) {
    bool enabled = true;
    frame->ReadArgument(&enabled);
    frame->SkipEndOfArguments();
    static_cast<PaintComponent*>(context)->paint.defaultDecals = enabled;
}

void SetGenericCustomization(IScriptable* context, StackFrame* frame, void*, IType*) {
    // The array is built, read and torn down through its reflected type, so Construct comes before
    // ReadArgument and Destruct after the last At.
    auto* names = static_cast<ArrayType*>(TypeSystem::Get().ResolveTypeName("array:CName"));
    ArrayValue excluded;
    names->Construct(&excluded);
    CarPaint& paint = static_cast<PaintComponent*>(context)->paint;
    // The reads follow the parameter list given at registration; a change to one needs the same
    // change to the other.
    frame->ReadArgument(&excluded);
    frame->ReadArgument(&paint.mask);
    frame->ReadArgument(&paint.primaryColor);
    frame->ReadArgument(&paint.secondaryColor);
    frame->ReadArgument(&paint.paintRims);
    frame->SkipEndOfArguments();
    // A new call replaces the list: two names and then one name leave one entry, not three.
    paint.excludedComponents.clear();
    for (uint32_t i = 0; i < ArrayType::Length(&excluded); ++i) paint.excludedComponents.push_back(*static_cast<const CName*>(names->At(&excluded, i)));
    names->Destruct(&excluded);
    ++paint.setups;
}

}  // namespace

std::optional<CarPaint> CarPaintOf(const Handle<Entity>& vehicle) {
    // Looks without creating, so the host can tell a car no script has asked about (nullopt) from
    // one with default paint.
    PaintComponent* component = vehicle ? FindPaintComponent(*vehicle.Get()) : nullptr;
    if (!component) return std::nullopt;
    return component->paint;
}

void RegisterVehiclePaintTypes(TypeSystem& types) {
    // The class comes first: the calls below take it as owner and name it in a return type.
    paintComponentClass =
        RegisterNativeClass<PaintComponent>(types, "vehicleVisualCustomizationComponent", types.GetClass("entIComponent"));
    AddNativeFunction(FunctionKind::Member, paintComponentClass, "SetDefaultDecalsEnabled", &SetDefaultDecalsEnabled, {"Bool"}, "");
    AddNativeFunction(FunctionKind::Member, paintComponentClass, "SetGenericCustomization", &SetGenericCustomization,
                      {"array:CName", "CName", "Float", "Float", "Bool"}, "");
    AddNativeFunction(FunctionKind::Member, types.GetClass("vehicleBaseObject"), "GetVisualCustomizationComponent",
                      &GetVisualCustomizationComponent, {}, "handle:vehicleVisualCustomizationComponent");
}

}  // namespace Engine
