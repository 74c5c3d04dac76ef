/*
 * Provides script natives for looking up an entity by its network id and for turning hexadecimal
 * text into a record id, and installs them on the network game system's class. Each handler reads
 * its one text argument from the script's stack frame, steps past the end of the argument list,
 * and writes through the result pointer if it got one.
 */
#include "tests/remotecopies/remote_natives.h"

#include <charconv>

#include "platform/engine/entity.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/type_system.h"
#include "platform/engine/world.h"

namespace RemoteCopies {
namespace {

void ResolveRemoteEntity(Engine::IScriptable*, Engine::StackFrame* frame, void* result, Engine::IType*) {
    Engine::String netId;
    frame->ReadArgument(&netId);
    frame->SkipEndOfArguments();
    Engine::EntityID found{0};
    for (const Engine::Handle<Engine::Entity>& entity : Engine::WorldEntities()) {
        // The loop runs on after a match, so of several entities under one network id the last in
        // world order wins; without a match the id stays 0.
        if (entity->networkId == netId) found = entity->entityId;
    }
    if (result) *static_cast<Engine::EntityID*>(result) = found;
}

// As the plug-in reads record ids: hexadecimal, 0 for anything else.
void ParseHexTweakDBID(Engine::IScriptable*, Engine::StackFrame* frame, void* result, Engine::IType*) {
    Engine::String hex;
    frame->ReadArgument(&hex);
    frame->SkipEndOfArguments();
    uint64_t value = 0;
    auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    // The parser stops at the first character that is no hex digit, so "12zz" yields 0x12 without
    // an error; only the end check turns it into 0. Empty text and values beyond 64 bits set the
    // error instead.
    bool whole = error == std::errc() && end == hex.data() + hex.size();
    if (result) *static_cast<Engine::TweakDBID*>(result) = Engine::TweakDBID{whole ? value : 0};
}

// A native of the one text argument; one the loaded scripts already bound to the recording engine
// takes this body instead.
void SetNative(Engine::Class* network, const char* name, Engine::NativeHandler body, const char* result) {
    if (Engine::Function* bound = network->FindFunction(Engine::CName(name))) {
        bound->handler = body;
        return;
    }
    Engine::AddNativeFunction(Engine::FunctionKind::Member, network, name, body, {"String"}, result);
}

}  // namespace

void AddRemoteLookups() {
    Engine::Class* network = Engine::TypeSystem::Get().GetClass("NetworkGameSystem");
    SetNative(network, "ResolveRemoteEntity", &ResolveRemoteEntity, "entEntityID");
    SetNative(network, "ParseHexTweakDBID", &ParseHexTweakDBID, "TweakDBID");
}

}  // namespace RemoteCopies
