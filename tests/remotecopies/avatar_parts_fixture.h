#pragma once
// Remote sync in parts mode with bodies whose entries the test builds (the probes stand in for
// the body parser), and what a spawn spec and an entity's own components hold.
#include <string>

#include "platform/engine/appearance.h"
#include "platform/engine/class_type.h"
#include "platform/engine/delay_system.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/resource_loads.h"
#include "tests/remotecopies/remote_sync_fixture.h"

namespace RemoteCopies {

// A morph head's resource and the base mesh it names.
inline constexpr uint64_t kFace = 300;
inline constexpr uint64_t kFaceBase = 301;
// A customization appearance resource of choices.
inline constexpr uint64_t kChoices = 500;

struct TestPart {
    const char* kind;
    const char* name;
    uint64_t hash = 0;
    uint64_t hash2 = 0;
    const char* app = "";
    const char* bind = "";
    const char* slot = "";
    uint64_t chunks = 0;
};

class AvatarBodies : public RemoteSync {
protected:
    void SetUp() override {
        moreProbes_ = {"tests/remotecopies/probes"};
        RemoteSync::SetUp();
        Engine::ResetResourceLoads();
    }

    void Body(const std::string& body, std::initializer_list<TestPart> parts) {
        for (const TestPart& part : parts) {
            CallGlobalVoid("Vantorel.Tests.Parts.TestPart", Engine::String(body), Engine::String(part.kind), Engine::String(part.name),
                           part.hash, part.hash2, Engine::String(part.app), Engine::String(part.bind), Engine::String(part.slot),
                           part.chunks);
        }
    }

    // A frame passes: loads asked for before it are done.
    static void NextFrame() { Engine::BeginFrame(0.016); }

    // The slots' resource asked for and loaded.
    void LoadSlots() {
        CallGlobal<bool>("Vantorel.Tests.Parts.TestSlotsLoaded");
        NextFrame();
    }

    template <class T>
    static T SpecField(const Engine::Handle<Engine::IScriptable>& spec, const char* name) {
        const Engine::Property* property = spec->GetType()->FindProperty(name);
        return *reinterpret_cast<const T*>(reinterpret_cast<const char*>(spec.Get()) + property->offset);
    }

    Engine::Handle<Engine::IScriptable> AvatarSpec(const std::string& netId) {
        return CallMethod<Engine::Handle<Engine::IScriptable>>(Sync(), "AvatarSpec", Engine::String(netId));
    }

    // The appearance a spec names; "" for no spec.
    std::string SpecSlot(const std::string& netId) {
        Engine::Handle<Engine::IScriptable> spec = AvatarSpec(netId);
        return spec ? Engine::NamePool::Text(SpecField<Engine::CName>(spec, "appearanceName")) : "";
    }
};

}  // namespace RemoteCopies
