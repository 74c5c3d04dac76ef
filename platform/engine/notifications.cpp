/*
 * Carries on-screen messages from scripts to the log. A script wraps a message with ToVariant and
 * stores it on a blackboard with SetVariant, which logs it if it landed in the HUD's field and is
 * new or forced. OnscreenMessage reads the stored message back from the same field. Registration
 * must come first, since it sets the type by which messages are recognised inside variants.
 */
#include "platform/engine/notifications.h"

#include <cstddef>
#include <cstdio>

#include "platform/engine/blackboard_definitions.h"
#include "platform/engine/native_function.h"
#include "platform/engine/script_systems.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/struct_type.h"
#include "platform/engine/variant.h"

namespace Engine {
namespace {

constexpr CName kNotifications("UI_NotificationsDef");
constexpr CName kOnscreenMessage("OnscreenMessage");
constexpr CName kHudChannel("HUD");

StructType* messageType = nullptr;

// The result points at the variant's own data, so it is good only while that value stays in place;
// callers treat null as no message.
const SimpleScreenMessage* MessageIn(const Variant& value) {
    return static_cast<const SimpleScreenMessage*>(value.As(messageType));
}

void Show(const SimpleScreenMessage& message) {
    if (!message.isShown) return;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", message.duration);
    WriteScriptLog(kHudChannel, "on-screen message for " + std::string(seconds) + " s: " + message.message);
}

void ToVariant(IScriptable*, StackFrame* frame, void* result, IType*) {
    SimpleScreenMessage message;
    frame->ReadArgument(&message);
    frame->SkipEndOfArguments();
    if (result) *static_cast<Variant*>(result) = Variant(messageType, &message);
}

// Works for any blackboard and any variant; only the showing at the end is particular to on-screen
// messages. Arguments must be read in the order they are registered in: field, value, force.
void SetVariant(IScriptable* context, StackFrame* frame, void*, IType*) {
    BlackboardFieldId id;
    Variant value;
    bool force = false;
    frame->ReadArgument(&id);
    frame->ReadArgument(&value);
    frame->ReadArgument(&force);
    frame->SkipEndOfArguments();
    CName name = id.name;
    auto& board = *static_cast<Blackboard*>(context);
    const SimpleScreenMessage* before = MessageIn(board.GetVariant(name));
    // Copied before the write below, which replaces the value that `before` points at.
    std::optional<SimpleScreenMessage> previous = before ? std::optional(*before) : std::nullopt;
    board.SetVariant(name, value);
    const SimpleScreenMessage* message = MessageIn(value);
    bool onHud = name == kOnscreenMessage && &board == GlobalBlackboard(kNotifications).Get();
    // An empty `previous` differs from every message, so the first one shows. Sending an equal
    // message again with force false stores it but logs nothing; with force true it is logged
    // again.
    if (onHud && message && (force || previous != *message)) Show(*message);
}

}  // namespace

std::optional<SimpleScreenMessage> OnscreenMessage() {
    Handle<Blackboard> board = GlobalBlackboard(kNotifications);
    const SimpleScreenMessage* message = board ? MessageIn(board->GetVariant(kOnscreenMessage)) : nullptr;
    return message ? std::optional(*message) : std::nullopt;
}

void RegisterNotificationTypes(TypeSystem& types) {
    RegisterVariantType(types);
    // Static because the type system and messageType keep its address after this function returns.
    static StructType message("SimpleScreenMessage", sizeof(SimpleScreenMessage), alignof(SimpleScreenMessage),
                              {{"isShown", types.GetType(CName("Bool")), offsetof(SimpleScreenMessage, isShown)},
                               {"duration", types.GetType(CName("Float")), offsetof(SimpleScreenMessage, duration)},
                               {"message", types.GetType(CName("String")), offsetof(SimpleScreenMessage, message)}});
    types.RegisterType(&message, types.NextAsyncTypeId());
    messageType = &message;
    types.RegisterFunction(AddNativeFunction(FunctionKind::Global, nullptr, "ToVariant", &ToVariant, {"SimpleScreenMessage"}, "Variant"));
    // The blackboard class must be registered by now: adding a member function dereferences its
    // owner.
    AddNativeFunction(FunctionKind::Member, types.GetClass(CName("gameIBlackboard")), "SetVariant", &SetVariant,
                      {"BlackboardID_Variant", "Variant", "Bool"}, "");
}

}  // namespace Engine
