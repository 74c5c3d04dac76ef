/*
 * Plays resource loading for scripts without reading files: the host defines what a path hash
 * holds, and a script's load looks it up in a shared catalogue. StartLoad serves both load
 * functions and returns a token that already carries its resource, but the token reveals it only
 * once the engine's frame number has moved on. Scripts then query the loaded mesh or appearance
 * resource through member functions. RegisterResourceLoadTypes fills the class pointers these
 * objects report and ends by resetting the catalogue to the avatar resource.
 */
#include "platform/engine/resource_loads.h"

#include <map>
#include <string_view>

#include "platform/engine/array_type.h"
#include "platform/engine/engine_time.h"
#include "platform/engine/handle.h"
#include "platform/engine/memory.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/native_result.h"
#include "platform/engine/resource_path.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/value_types.h"

namespace Engine {
namespace {

constexpr std::string_view kAvatarResource = "vantorelrp\\avatar\\avatar.app";
constexpr int kAvatarSlots = 32;

// Filled once by RegisterResourceLoadTypes; GetNativeType of the classes below answers from here,
// so it is null for objects asked before that.
struct ResourceClasses {
    Class* resource = nullptr;
    Class* morphMesh = nullptr;
    Class* appearances = nullptr;
    Class* token = nullptr;
    Class* depot = nullptr;
};
ResourceClasses classes;

class Resource : public IScriptable {
public:
    Class* GetNativeType() override { return classes.resource; }
};

class MorphTargetMesh final : public Resource {
public:
    Class* GetNativeType() override { return classes.morphMesh; }
    MorphTargetResource content;
};

class AppearanceResource final : public Resource {
public:
    Class* GetNativeType() override { return classes.appearances; }
    // A linear search in definition order: if two definitions share a name, the first one wins.
    // The pointer refers into the vector and holds only as long as that is not changed.
    const AppearanceContent* Find(CName name) const {
        for (const AppearanceContent& definition : definitions) {
            if (CName(definition.name) == name) return &definition;
        }
        return nullptr;
    }
    std::vector<AppearanceContent> definitions;
};

// The scripts' face of the depot's loads: only its statics are used.
class DepotLoads final : public IScriptable {
public:
    Class* GetNativeType() override { return classes.depot; }
};

class ResourceToken final : public IScriptable {
public:
    Class* GetNativeType() override { return classes.token; }
    // Strictly later than the request: a token asked for in frame 10 is unfinished throughout
    // frame 10 and finished from frame 11 on.
    bool Finished() const { return CurrentEngineTime().frame > requestedFrame; }
    uint64_t requestedFrame = 0;
    Handle<IScriptable> resource;  // empty: the load fails
};

// The handles keep defined resources alive. The request list has one entry per load, so repeated
// loads of a path appear repeatedly.
struct Catalogue {
    std::map<uint64_t, Handle<IScriptable>> byPath;
    std::vector<uint64_t> requested;
};
Catalogue& Resources() {
    static Catalogue catalogue;
    return catalogue;
}

Handle<IScriptable> AvatarAppearances() {
    auto resource = MakeHandle<AppearanceResource>();
    // The names run from "slot_0" to "slot_31", each with empty parts and overrides, so
    // HasAppearance is true for them while their lists are empty.
    for (int slot = 0; slot < kAvatarSlots; ++slot) resource->definitions.push_back({"slot_" + std::to_string(slot), {}, {}});
    return Handle<IScriptable>(resource);
}

Handle<IScriptable> StartLoad(uint64_t pathHash) {
    Catalogue& catalogue = Resources();
    // Noted before the lookup, so a load that is going to fail is listed too.
    catalogue.requested.push_back(pathHash);
    auto token = MakeHandle<ResourceToken>();
    token->requestedFrame = CurrentEngineTime().frame;
    auto found = catalogue.byPath.find(pathHash);
    // The outcome is settled at the request. Defining the path later does not rescue this token,
    // and replacing or clearing the entry does not take its resource away, because the token has
    // its own handle.
    if (found != catalogue.byPath.end()) token->resource = found->second;
    return Handle<IScriptable>(token);
}

void LoadResource(IScriptable*, StackFrame* frame, void* result, IType*) {
    String path;
    frame->ReadArgument(&path);
    frame->SkipEndOfArguments();
    // The text is normalized by the hash, so differences in case or slash direction reach the same
    // resource. An empty path becomes hash 0, which fails unless something was defined under 0.
    GiveResult(result, StartLoad(ResourcePathHash(path)));
}

void LoadResourceHash(IScriptable*, StackFrame* frame, void* result, IType*) {
    uint64_t hash = 0;
    frame->ReadArgument(&hash);
    frame->SkipEndOfArguments();
    GiveResult(result, StartLoad(hash));
}

// An unchecked cast: it relies on the functions using it being registered as members of the token
// class.
ResourceToken* TokenOf(IScriptable* context) { return static_cast<ResourceToken*>(context); }

void IsFinished(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    GiveResult(result, TokenOf(context)->Finished());
}

void IsFailed(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    // A failure shows only after finishing. For an undefined path asked for in frame 10,
    // IsFinished and IsFailed are both false in frame 10 and both true in frame 11.
    GiveResult(result, TokenOf(context)->Finished() && !TokenOf(context)->resource);
}

// Nothing until the load finished.
void GetResource(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    // A failed load also gives an empty handle, so an empty answer alone does not tell "not yet"
    // from "failed"; IsFailed does.
    GiveResult(result, TokenOf(context)->Finished() ? TokenOf(context)->resource : Handle<IScriptable>());
}

// Unchecked like TokenOf: the context must be a MorphTargetMesh, which registration on that class
// provides for.
MorphTargetMesh* MorphOf(IScriptable* context) { return static_cast<MorphTargetMesh*>(context); }

void GetBaseMesh(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    GiveResult(result, MorphOf(context)->content.baseMesh);
}

void GetBaseMeshAppearance(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    const std::string& appearance = MorphOf(context)->content.baseMeshAppearance;
    // An empty text becomes the default CName directly, without going through the name pool.
    GiveResult(result, appearance.empty() ? CName() : NamePool::Add(appearance));
}

void HasAppearance(IScriptable* context, StackFrame* frame, void* result, IType*) {
    CName name;
    frame->ReadArgument(&name);
    frame->SkipEndOfArguments();
    GiveResult(result, static_cast<AppearanceResource*>(context)->Find(name) != nullptr);
}

// The definition's parts or overrides as the scripts' strings; none for an unknown name.
template <std::vector<std::string> AppearanceContent::*list>
void GetDefinitionList(IScriptable* context, StackFrame* frame, void* result, IType*) {
    CName name;
    frame->ReadArgument(&name);
    frame->SkipEndOfArguments();
    // Without a place for the result there is nothing to do, but the argument has been read by
    // now, so the frame is in order.
    if (!result) return;
    const AppearanceContent* definition = static_cast<AppearanceResource*>(context)->Find(name);
    auto* type = static_cast<ArrayType*>(TypeSystem::Get().ResolveTypeName("array:String"));
    uint32_t count = definition ? static_cast<uint32_t>((definition->*list).size()) : 0;
    // Sizes the caller's array to exactly the count, so elements it held beyond that are dropped;
    // an unknown name gives count 0 and leaves it empty.
    type->Resize(result, count);
    for (uint32_t i = 0; i < count; ++i) *static_cast<String*>(type->At(result, i)) = (definition->*list)[i];
}

}  // namespace

// Puts a new object under the hash and leaves the previous one unedited, so tokens that already
// hold the old mesh keep seeing its old content.
void DefineMorphTargetResource(uint64_t pathHash, const MorphTargetResource& resource) {
    auto mesh = MakeHandle<MorphTargetMesh>();
    mesh->content = resource;
    Resources().byPath[pathHash] = Handle<IScriptable>(mesh);
}

void DefineAppearanceResource(uint64_t pathHash, const std::vector<AppearanceContent>& definitions) {
    auto resource = MakeHandle<AppearanceResource>();
    resource->definitions = definitions;
    Resources().byPath[pathHash] = Handle<IScriptable>(resource);
}

// Tokens handed out earlier survive this with their resources, since they hold handles of their
// own.
void ResetResourceLoads() {
    Catalogue& catalogue = Resources();
    catalogue.byPath.clear();
    catalogue.requested.clear();
    // Clearing removed the avatar resource as well, so it is built anew, which also undoes a
    // definition the host put over it.
    catalogue.byPath[ResourcePathHash(kAvatarResource)] = AvatarAppearances();
}

// Returns a copy, so later loads or a reset do not alter the caller's list.
std::vector<uint64_t> RequestedResourceLoads() { return Resources().requested; }

void RegisterResourceLoadTypes(TypeSystem& types) {
    Class* scriptable = types.GetClass("IScriptable");
    // Registered ahead of the mesh and appearance classes, which take it as their parent.
    classes.resource = RegisterNativeClass<Resource>(types, "CResource", scriptable);
    classes.morphMesh = RegisterNativeClass<MorphTargetMesh>(types, "MorphTargetMesh", classes.resource);
    classes.appearances = RegisterNativeClass<AppearanceResource>(types, "appearanceAppearanceResource", classes.resource);
    // The class is known to scripts under a shorter name than its native one; the two calls map
    // the name in both directions.
    types.SetScriptToNative("AppearanceResource", "appearanceAppearanceResource");
    types.SetNativeToScript("appearanceAppearanceResource", "AppearanceResource");
    classes.token = RegisterNativeClass<ResourceToken>(types, "ResourceToken", scriptable);
    classes.depot = RegisterNativeClass<DepotLoads>(types, "ResourceDepot", scriptable);
    AddNativeFunction(FunctionKind::Static, classes.depot, "LoadResource", &LoadResource, {"String"}, "handle:ResourceToken");
    AddNativeFunction(FunctionKind::Static, classes.depot, "LoadResourceHash", &LoadResourceHash, {"Uint64"}, "handle:ResourceToken");
    AddNativeFunction(FunctionKind::Member, classes.token, "IsFinished", &IsFinished, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, classes.token, "IsFailed", &IsFailed, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, classes.token, "GetResource", &GetResource, {}, "handle:CResource");
    AddNativeFunction(FunctionKind::Member, classes.morphMesh, "GetBaseMesh", &GetBaseMesh, {}, "Uint64");
    AddNativeFunction(FunctionKind::Member, classes.morphMesh, "GetBaseMeshAppearance", &GetBaseMeshAppearance, {}, "CName");
    AddNativeFunction(FunctionKind::Member, classes.appearances, "HasAppearance", &HasAppearance, {"CName"}, "Bool");
    // One template serves both list functions; the member pointer picks parts here and overrides
    // in the next registration.
    AddNativeFunction(FunctionKind::Member, classes.appearances, "GetPartsValues",
                      &GetDefinitionList<&AppearanceContent::parts>, {"CName"}, "array:String");
    AddNativeFunction(FunctionKind::Member, classes.appearances, "GetPartsOverrides",
                      &GetDefinitionList<&AppearanceContent::overrides>, {"CName"}, "array:String");
    // Comes last because it creates an AppearanceResource, whose class pointer has to be set by
    // then.
    ResetResourceLoads();
}

}  // namespace Engine
