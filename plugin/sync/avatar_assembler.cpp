#include "plugin/sync/avatar_assembler.h"

#include "plugin/core/base/class_lookup.h"

namespace Vantorel {

Engine::Class* AvatarAssembler::GetNativeType() {
    static std::atomic<Engine::Class*> type{nullptr};
    return LookUpClassOnce(type, kNativeName);
}

// The avatar assembler work fills these; until then there is no instance and no plan.
Engine::Handle<Engine::IScriptable> AvatarAssembler::Instance() { return {}; }

void AvatarAssembler::SetPlan(Engine::CName, const Engine::String&) {}

void AvatarAssembler::ClearPlan(Engine::CName) {}

void AvatarAssembler::SetMorphMode(int32_t) {}

int32_t AvatarAssembler::Assembled(Engine::CName) { return 0; }

void AvatarAssembler::OnAssemble(const Engine::Handle<Engine::IScriptable>&) {}

void ReleaseAvatarAssembler() {}

}  // namespace Vantorel
