#pragma once
// How the engine builds an entity's looks. An entity spawned from a record is built from fresh
// copies of its template's components and, when the spawn names one, of an appearance's. While
// it builds, the engine raises "Entity/Extract" (the event carries a builder) and then
// "Entity/Assemble" (the event carries the entity only) on a worker thread to every callback
// registered for that name; several builds run at once. An entity answers
// "GetCurrentAppearanceName" with the appearance it was built with. Callbacks may add components to the
// template, the appearance or the entity through "AddComponent"; what the template and the
// appearance hold at the end becomes the entity's.
//
// Classes and their properties, by name: components ("entIComponent": name, id, isEnabled),
// "entAnimatedComponent" (rig, graph, parentTransform), "entVisualControllerComponent"
// (appearanceDependency), "entMorphTargetManagerComponent", "entSkinnedMeshComponent" and its
// "entGarmentSkinnedMeshComponent" (mesh), "entMorphTargetSkinnedMeshComponent" (morphResource);
// mesh components also have meshAppearance, chunkMask, skinning and parentTransform. Bindings:
// "entHardTransformBinding" (bindName, slotName) and "entSkinningBinding" (bindName).
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/cname.h"
#include "platform/engine/entity.h"
#include "platform/engine/handle.h"
#include "platform/engine/tweak_db.h"

namespace Engine {

class TypeSystem;

// A visual controller's dependency: a resource shown under an appearance by a component.
struct AppearanceDependency {
    ResourceReference resource;
    CName appearance;
    CName component;
};
using AppearanceDependencies = std::vector<AppearanceDependency>;  // "array:appearanceAppearancePartDependency"
using ComponentList = std::vector<Handle<IScriptable>>;           // "array:handle:entIComponent"
inline constexpr const char* kDependencyArrayType = "array:appearanceAppearancePartDependency";
inline constexpr const char* kComponentArrayType = "array:handle:entIComponent";

class TransformBinding : public IScriptable {  // "entITransformBinding"
public:
    Class* GetNativeType() override;
    CName bindName;
};
class HardTransformBinding final : public TransformBinding {
public:
    Class* GetNativeType() override;
    CName slotName;
};
class SkinningBinding final : public TransformBinding {
public:
    Class* GetNativeType() override;
};

class AnimatedComponent final : public Component {
public:
    Class* GetNativeType() override;
    ResourceReference rig;
    ResourceReference graph;
    Handle<IScriptable> parentTransform;
};

class VisualControllerComponent final : public Component {
public:
    Class* GetNativeType() override;
    AppearanceDependencies appearanceDependency;
};

// Keeps the (region, target) pairs the morph function applied to it, in order.
class MorphTargetManagerComponent final : public Component {
public:
    Class* GetNativeType() override;
    void Apply(CName region, CName target);
    std::vector<std::pair<CName, CName>> Applied() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<CName, CName>> applied_;
};

// What every mesh component has ("entIVisualComponent" here).
class MeshComponentBase : public Component {
public:
    Class* GetNativeType() override;
    CName meshAppearance;
    uint64_t chunkMask = 0;
    Handle<IScriptable> skinning;
    Handle<IScriptable> parentTransform;
    bool appearanceLoaded = false;  // a script asked for its mesh appearance to be loaded
};
class SkinnedMeshComponent : public MeshComponentBase {
public:
    Class* GetNativeType() override;
    ResourceReference mesh;
};
class GarmentSkinnedMeshComponent final : public SkinnedMeshComponent {
public:
    Class* GetNativeType() override;
};
class MorphTargetSkinnedMeshComponent final : public MeshComponentBase {
public:
    Class* GetNativeType() override;
    ResourceReference morphResource;
};

// A template ("entEntityTemplate") or an appearance ("appearanceAppearanceDefinition"): the
// components an entity is built from. Scripts reach them through "GetComponents" and
// "AddComponent".
class ComponentSource : public IScriptable {
public:
    void Add(const Handle<IScriptable>& component);
    ComponentList Components() const;

private:
    mutable std::mutex mutex_;
    ComponentList components_;
};
class EntityTemplate final : public ComponentSource {
public:
    Class* GetNativeType() override;
};
class AppearanceDefinition final : public ComponentSource {
public:
    Class* GetNativeType() override;
};

// "entEntityBuilder": GetAppearanceName, HasAppearance, GetTemplate, GetAppearance.
class EntityBuilder final : public IScriptable {
public:
    Class* GetNativeType() override;
    CName appearanceName;
    Handle<IScriptable> templateObject;
    Handle<IScriptable> appearance;  // empty: the spawn named none, or the template has no such one
};

// "entEntityLifecycleEvent": GetEventName, GetEntityBuilder (empty for "Entity/Assemble") and
// GetEntity (a weak reference).
class EntityLifecycleEvent final : public IScriptable {
public:
    Class* GetNativeType() override;
    CName eventName;
    Handle<IScriptable> builder;
    WeakHandle<IScriptable> entity;
};

// What a component hangs from: its skinning binding's bindName, else its parent transform
// binding's, else the empty name.
CName BindNameOf(IScriptable* component);

// A new component of the named class with the engine's defaults, or empty.
Handle<IScriptable> CreateComponent(const char* className, const char* name);

// The template of a path hash: "base\characters\..." templates carry a "root" animated
// component, a body and a head mesh and a visual controller with an empty dependency array; the
// look templates also a morph-target manager. Its 32 appearances "slot_0" to "slot_31" of the
// avatar template are empty.
struct TemplateDefinition {
    std::string path;
    bool morphManager = false;
    std::vector<std::string> appearances;
};
void DefineEntityTemplate(const TemplateDefinition& definition);

// Callbacks for an event name ("Entity/Extract", "Entity/Assemble"); they run on worker threads.
using LifecycleCallback = std::function<void(const Handle<IScriptable>& event)>;
void AddLifecycleCallback(CName eventName, LifecycleCallback callback);
void ClearLifecycleCallbacks();

// Builds the entity from its template path and the appearance (none: the template alone),
// raising the two events on a worker thread; returns when the build is done. An unknown template
// builds nothing and raises nothing.
void BuildEntity(Entity& entity, uint64_t templatePath, CName appearance);

// Registers the classes above; part of the game's own classes.
void RegisterAppearanceTypes(TypeSystem& types);

}  // namespace Engine
