#pragma once
// Resources that scripts load by path or path hash ("ResourceDepot.LoadResource",
// "LoadResourceHash"): the answer is a token that finishes at the next frame, loaded or failed
// ("IsFinished", "IsFailed", "GetResource"). What a resource holds comes from the host: a
// morph-target mesh ("MorphTargetMesh") names its base mesh and that mesh's appearance; an
// appearance resource ("AppearanceResource") has named definitions with their parts and part
// overrides. "vantorelrp\avatar\avatar.app" is always there with the 32 empty definitions
// "slot_0" to "slot_31". A path nobody defined fails. Game thread.
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

class TypeSystem;

struct MorphTargetResource {
    uint64_t baseMesh = 0;  // 0: the resource names none
    std::string baseMeshAppearance;
};

struct AppearanceContent {
    std::string name;
    std::vector<std::string> parts;
    std::vector<std::string> overrides;
};

// Host side: what a path hash holds from now on.
void DefineMorphTargetResource(uint64_t pathHash, const MorphTargetResource& resource);
void DefineAppearanceResource(uint64_t pathHash, const std::vector<AppearanceContent>& definitions);
// Host side: only the avatar resource is left, and no load was asked for.
void ResetResourceLoads();
// The path hashes loads were asked for, in order.
std::vector<uint64_t> RequestedResourceLoads();

void RegisterResourceLoadTypes(TypeSystem& types);

}  // namespace Engine
