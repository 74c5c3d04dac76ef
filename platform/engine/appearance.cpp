/*
 * Builds an entity's components from a template and lets callbacks step in on the way. BuildEntity
 * looks up the template by path hash and runs RunBuild on a worker thread, which raises
 * "Entity/Extract" with the builder, copies the components to the entity, and then raises
 * "Entity/Assemble" with the entity. Templates and callbacks sit in two shared tables, each behind
 * its own mutex. The native functions let scripts read and extend what a build holds.
 * RegisterAppearanceTypes must run before any build.
 */
#include "platform/engine/appearance.h"

#include <cstddef>
#include <initializer_list>
#include <thread>
#include <unordered_map>

#include "platform/engine/class_type.h"
#include "platform/engine/memory.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/native_class.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

// The class pointers, filled in by RegisterAppearanceTypes and null before it. GetNativeType
// returns them, and the IsA checks rely on them to choose a cast.
struct Classes {
    Class* transformBinding = nullptr;
    Class* hardBinding = nullptr;
    Class* skinningBinding = nullptr;
    Class* animated = nullptr;
    Class* visualController = nullptr;
    Class* morphManager = nullptr;
    Class* meshBase = nullptr;
    Class* skinnedMesh = nullptr;
    Class* garmentMesh = nullptr;
    Class* morphMesh = nullptr;
    Class* entityTemplate = nullptr;
    Class* appearanceDefinition = nullptr;
    Class* builder = nullptr;
    Class* lifecycleEvent = nullptr;
};
Classes classes;

// Template definitions under the hash of their path. The mutex covers the map alone: BuildEntity
// copies a definition out and works without the lock.
struct Templates {
    std::mutex mutex;
    std::unordered_map<uint64_t, TemplateDefinition> byPath;
};
Templates& TemplateTable() {
    static Templates* table = new Templates();  // lives as long as the process
    return *table;
}

// Callbacks by event name, kept in the order they were added, which is also the order Raise calls
// them in.
struct Callbacks {
    std::mutex mutex;
    std::unordered_map<CName, std::vector<LifecycleCallback>> byName;
};
Callbacks& CallbackTable() {
    // Not destroyed at exit, so the mutex and the map stay usable while the process shuts down.
    static Callbacks* table = new Callbacks();
    return *table;
}

void AddMethod(TypeSystem& types, Class* owner, const char* name, NativeHandler handler,
               std::initializer_list<const char*> parameters, const char* resultType) {
    Function* function = types.CreateFunction(FunctionKind::Member, owner, name, name, handler, kFunctionNative);
    // Parameters share one name, as the handlers read them by position.
    for (const char* parameter : parameters) function->AddParam(parameter, "arg");
    // An empty type name leaves the function without a return type.
    if (*resultType) function->SetReturnType(resultType);
    owner->AddFunction(function);
}

// The result pointer is null when the caller wants no value. T must be exactly the type behind the
// registered result type name, because the cast can't check it.
template <class T>
void Give(void* result, const T& value) {
    if (result) *static_cast<T*>(result) = value;
}

ComponentList ComponentsOf(IScriptable* context) {
    Class* type = context->GetType();
    // The functions are registered on three classes: the two component sources are recognised by
    // their runtime class, and what remains is an entity. A new holder class would need its own
    // branch here.
    if (type->IsA(classes.entityTemplate) || type->IsA(classes.appearanceDefinition)) {
        return static_cast<ComponentSource*>(context)->Components();
    }
    auto* entity = static_cast<Entity*>(context);
    // The list holds its own handles, so the components in it stay alive even if the entity lets
    // go of them.
    ComponentList list;
    for (uint32_t i = 0; i < entity->componentCount; ++i) {
        Component* component = entity->components[i];
        list.push_back(Handle<IScriptable>(component));
    }
    return list;
}

void GetComponents(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    // The script gets a copy of the list; adding to that copy changes nothing in the holder, which
    // is what AddComponent is for.
    Give(result, ComponentsOf(context));
}

void AddComponentTo(IScriptable* context, StackFrame* frame, void*, IType*) {
    Handle<IScriptable> component;
    frame->ReadArgument(&component);
    frame->SkipEndOfArguments();
    // Checked after the arguments are read, so a null component is ignored with the frame already
    // past them.
    if (!component) return;
    Class* type = context->GetType();
    if (type->IsA(classes.entityTemplate) || type->IsA(classes.appearanceDefinition)) {
        // Added to a source during "Entity/Extract", the component still reaches the entity,
        // because RunBuild copies the lists after that event.
        static_cast<ComponentSource*>(context)->Add(component);
        return;
    }
    static_cast<Entity*>(context)->AddComponent(Handle<Component>(static_cast<Component*>(component.Get())));
}

void GetCurrentAppearanceName(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    Give(result, static_cast<Entity*>(context)->appearance);
}

EntityBuilder* BuilderOf(IScriptable* context) { return static_cast<EntityBuilder*>(context); }
void GetAppearanceName(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    Give(result, BuilderOf(context)->appearanceName);
}
void HasAppearance(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    // False when the template doesn't list the requested name, although GetAppearanceName still
    // returns that name.
    Give(result, static_cast<bool>(BuilderOf(context)->appearance));
}
void GetTemplate(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    // This is the object RunBuild reads after the event, so what a callback adds to it becomes
    // part of the build.
    Give(result, BuilderOf(context)->templateObject);
}
void GetAppearance(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    Give(result, BuilderOf(context)->appearance);
}

EntityLifecycleEvent* EventOf(IScriptable* context) { return static_cast<EntityLifecycleEvent*>(context); }
void GetEventName(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    Give(result, EventOf(context)->eventName);
}
void GetEntityBuilder(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    // Set for "Entity/Extract"; in "Entity/Assemble" the builder is null.
    Give(result, EventOf(context)->builder);
}
void GetEntity(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    // The reverse of the builder: set for "Entity/Assemble" and empty in "Entity/Extract", where
    // the entity has none of this build's components yet.
    Give(result, EventOf(context)->entity);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Publishes the fields by their C++ offsets. It dereferences the class pointers, so it has to run
// after the classes are registered, and the array type names it uses must be known by then too.
void AddProperties() {
    Class* component = TypeSystem::Get().GetClass("entIComponent");
    component->AddProperty("CName", "name", offsetof(Component, name));
    component->AddProperty("Uint64", "id", offsetof(Component, id));
    component->AddProperty("Bool", "isEnabled", offsetof(Component, isEnabled));
    classes.transformBinding->AddProperty("CName", "bindName", offsetof(TransformBinding, bindName));
    classes.hardBinding->AddProperty("CName", "slotName", offsetof(HardTransformBinding, slotName));
    classes.animated->AddProperty("raRef:CResource", "rig", offsetof(AnimatedComponent, rig));
    classes.animated->AddProperty("raRef:CResource", "graph", offsetof(AnimatedComponent, graph));
    classes.animated->AddProperty("handle:entITransformBinding", "parentTransform",
                                  offsetof(AnimatedComponent, parentTransform));
    classes.visualController->AddProperty(kDependencyArrayType, "appearanceDependency",
                                          offsetof(VisualControllerComponent, appearanceDependency));
    classes.meshBase->AddProperty("CName", "meshAppearance", offsetof(MeshComponentBase, meshAppearance));
    classes.meshBase->AddProperty("Uint64", "chunkMask", offsetof(MeshComponentBase, chunkMask));
    classes.meshBase->AddProperty("handle:entSkinningBinding", "skinning", offsetof(MeshComponentBase, skinning));
    classes.meshBase->AddProperty("handle:entITransformBinding", "parentTransform",
                                  offsetof(MeshComponentBase, parentTransform));
    classes.skinnedMesh->AddProperty("raRef:CResource", "mesh", offsetof(SkinnedMeshComponent, mesh));
    classes.morphMesh->AddProperty("raRef:CResource", "morphResource",
                                   offsetof(MorphTargetSkinnedMeshComponent, morphResource));
}
#pragma GCC diagnostic pop

void AddFunctions(TypeSystem& types) {
    // One pair of handlers serves the three holders; ComponentsOf and AddComponentTo tell them
    // apart at run time.
    for (Class* holder : {classes.entityTemplate, classes.appearanceDefinition, types.GetClass("entEntity")}) {
        AddMethod(types, holder, "GetComponents", &GetComponents, {}, kComponentArrayType);
        AddMethod(types, holder, "AddComponent", &AddComponentTo, {"handle:entIComponent"}, "");
    }
    AddMethod(types, types.GetClass("entEntity"), "GetCurrentAppearanceName", &GetCurrentAppearanceName, {}, "CName");
    AddMethod(types, classes.builder, "GetAppearanceName", &GetAppearanceName, {}, "CName");
    AddMethod(types, classes.builder, "HasAppearance", &HasAppearance, {}, "Bool");
    AddMethod(types, classes.builder, "GetTemplate", &GetTemplate, {}, "handle:entEntityTemplate");
    AddMethod(types, classes.builder, "GetAppearance", &GetAppearance, {}, "handle:appearanceAppearanceDefinition");
    AddMethod(types, classes.lifecycleEvent, "GetEventName", &GetEventName, {}, "CName");
    AddMethod(types, classes.lifecycleEvent, "GetEntityBuilder", &GetEntityBuilder, {}, "handle:entEntityBuilder");
    // The signature says a weak handle, so a script that keeps the result doesn't keep the entity
    // alive.
    AddMethod(types, classes.lifecycleEvent, "GetEntity", &GetEntity, {}, "whandle:entEntity");
}

Handle<IScriptable> Named(Handle<IScriptable> component, const char* name) {
    // A null component passes through unnamed.
    if (component) static_cast<Component*>(component.Get())->name = NamePool::Add(name);
    return component;
}

// Fresh components of a template, as each build gets them.
Handle<IScriptable> FreshTemplate(const TemplateDefinition& definition) {
    // New objects for each build: a callback that changes a mesh or adds a component affects one
    // entity and not the next one built from the same path.
    auto templateObject = MakeHandle<EntityTemplate>();
    templateObject->Add(CreateComponent("entAnimatedComponent", "root"));
    templateObject->Add(CreateComponent("entSkinnedMeshComponent", "body_mesh"));
    templateObject->Add(CreateComponent("entMorphTargetSkinnedMeshComponent", "head_mesh"));
    templateObject->Add(CreateComponent("entVisualControllerComponent", "visual_controller"));
    if (definition.morphManager) {
        templateObject->Add(CreateComponent("entMorphTargetManagerComponent", "morph_target_manager"));
    }
    return templateObject;
}

void Raise(const Handle<IScriptable>& event, CName name) {
    // Copied under the lock and called without it. A callback may thus add or clear callbacks
    // without locking the mutex twice; one added during a raise is first called at the next.
    std::vector<LifecycleCallback> callbacks;
    {
        Callbacks& table = CallbackTable();
        std::lock_guard lock(table.mutex);
        // Uses find, since operator[] would leave an empty entry for an event nobody listens to.
        auto found = table.byName.find(name);
        if (found != table.byName.end()) callbacks = found->second;
    }
    for (const LifecycleCallback& callback : callbacks) callback(event);
}

Handle<IScriptable> NewEvent(const char* name) {
    auto event = MakeHandle<EntityLifecycleEvent>();
    event->eventName = NamePool::Add(name);
    return event;
}

// The worker thread's part of a build.
void RunBuild(const Handle<Entity>& entity, const TemplateDefinition& definition, CName appearance) {
    auto builder = MakeHandle<EntityBuilder>();
    builder->appearanceName = appearance;
    builder->templateObject = FreshTemplate(definition);
    // The appearance object exists just for a listed name: with "slot_0" to "slot_31" defined,
    // "slot_3" gets one and "slot_40" leaves it null. A request without a name gets none either.
    for (const std::string& name : definition.appearances) {
        if (CName(name) == appearance && !appearance.IsNone()) builder->appearance = MakeHandle<AppearanceDefinition>();
    }
    // Raised before anything is copied to the entity, which gives callbacks their chance to alter
    // the template and the appearance.
    Handle<IScriptable> extract = NewEvent("Entity/Extract");
    static_cast<EntityLifecycleEvent*>(extract.Get())->builder = builder;
    Raise(extract, CName("Entity/Extract"));

    // Template components go in before those of the appearance. Components() returns a copy, so
    // the source's mutex isn't held while the entity takes them.
    for (auto* source : {builder->templateObject.Get(), builder->appearance.Get()}) {
        if (!source) continue;
        for (const Handle<IScriptable>& component : static_cast<ComponentSource*>(source)->Components()) {
            entity->AddComponent(Handle<Component>(static_cast<Component*>(component.Get())));
        }
    }
    // Set before "Entity/Assemble", so that a callback asking for the current appearance gets the
    // new one. It takes the requested name even if the template doesn't list it.
    entity->appearance = appearance;

    Handle<IScriptable> assemble = NewEvent("Entity/Assemble");
    static_cast<EntityLifecycleEvent*>(assemble.Get())->entity = Handle<IScriptable>(entity);
    Raise(assemble, CName("Entity/Assemble"));
}

}  // namespace

Class* TransformBinding::GetNativeType() { return classes.transformBinding; }
Class* HardTransformBinding::GetNativeType() { return classes.hardBinding; }
Class* SkinningBinding::GetNativeType() { return classes.skinningBinding; }
Class* AnimatedComponent::GetNativeType() { return classes.animated; }
Class* VisualControllerComponent::GetNativeType() { return classes.visualController; }
Class* MorphTargetManagerComponent::GetNativeType() { return classes.morphManager; }
Class* MeshComponentBase::GetNativeType() { return classes.meshBase; }
Class* SkinnedMeshComponent::GetNativeType() { return classes.skinnedMesh; }
Class* GarmentSkinnedMeshComponent::GetNativeType() { return classes.garmentMesh; }
Class* MorphTargetSkinnedMeshComponent::GetNativeType() { return classes.morphMesh; }
Class* EntityTemplate::GetNativeType() { return classes.entityTemplate; }
Class* AppearanceDefinition::GetNativeType() { return classes.appearanceDefinition; }
Class* EntityBuilder::GetNativeType() { return classes.builder; }
Class* EntityLifecycleEvent::GetNativeType() { return classes.lifecycleEvent; }

void MorphTargetManagerComponent::Apply(CName region, CName target) {
    std::lock_guard lock(mutex_);
    // Appends without looking for an earlier entry, so applying a region twice keeps both pairs in
    // order.
    applied_.emplace_back(region, target);
}

std::vector<std::pair<CName, CName>> MorphTargetManagerComponent::Applied() const {
    // The copy is made under the lock, and the caller can walk through it while another thread
    // applies more.
    std::lock_guard lock(mutex_);
    return applied_;
}

void ComponentSource::Add(const Handle<IScriptable>& component) {
    std::lock_guard lock(mutex_);
    components_.push_back(component);
}

ComponentList ComponentSource::Components() const {
    // Returning a copy means an Add during the caller's loop can't invalidate its iterators; the
    // loop just doesn't see the new component.
    std::lock_guard lock(mutex_);
    return components_;
}

CName BindNameOf(IScriptable* component) {
    if (!component) return {};
    auto bindOf = [](const Handle<IScriptable>& binding) {
        // A missing binding gives the empty name, so the callers below need no null checks.
        return binding ? static_cast<TransformBinding*>(binding.Get())->bindName : CName();
    };
    Class* type = component->GetType();
    if (type->IsA(classes.meshBase)) {
        auto* mesh = static_cast<MeshComponentBase*>(component);
        // Skinning wins whenever it is set, even if its bind name is empty; the parent transform
        // counts just for a mesh without skinning.
        return mesh->skinning ? bindOf(mesh->skinning) : bindOf(mesh->parentTransform);
    }
    if (type->IsA(classes.animated)) return bindOf(static_cast<AnimatedComponent*>(component)->parentTransform);
    return {};
}

Handle<IScriptable> CreateComponent(const char* className, const char* name) {
    Class* type = TypeSystem::Get().GetClass(CName(className));
    // The class must derive from entIComponent, because Named writes the name through a cast to
    // Component. An unknown class name gives an empty handle.
    if (!type || !type->IsA(TypeSystem::Get().GetClass("entIComponent"))) return {};
    IScriptable* object = type->CreateInstance();
    if (!object) return {};
    return Named(Handle<IScriptable>(object), name);
}

void DefineEntityTemplate(const TemplateDefinition& definition) {
    Templates& table = TemplateTable();
    std::lock_guard lock(table.mutex);
    // Defining a path again replaces the whole definition. A build already under way keeps the
    // copy it took.
    table.byPath[ResourcePathHash(definition.path)] = definition;
}

// The callback will run on a build's worker thread while the thread that called BuildEntity waits,
// so it must not wait for that thread itself.
void AddLifecycleCallback(CName eventName, LifecycleCallback callback) {
    Callbacks& table = CallbackTable();
    std::lock_guard lock(table.mutex);
    table.byName[eventName].push_back(std::move(callback));
}

void ClearLifecycleCallbacks() {
    Callbacks& table = CallbackTable();
    std::lock_guard lock(table.mutex);
    table.byName.clear();
}

void BuildEntity(Entity& entity, uint64_t templatePath, CName appearance) {
    TemplateDefinition definition;
    {
        Templates& table = TemplateTable();
        std::lock_guard lock(table.mutex);
        auto found = table.byPath.find(templatePath);
        // An unknown path leaves the entity as it was, and no event is raised.
        if (found == table.byPath.end()) return;
        definition = found->second;
    }
    // Holds the entity for the length of the build, whatever the callbacks release.
    Handle<Entity> held(&entity);
    // Capturing locals by reference works because of the join below: none of them goes away before
    // the worker ends. For the caller the build is synchronous, with components and appearance in
    // place on return.
    std::thread worker([&] { RunBuild(held, definition, appearance); });
    worker.join();
}

void RegisterAppearanceTypes(TypeSystem& types) {
    // The array types come first, since the properties and functions added below refer to them by
    // name.
    types.RegisterType(NewTypeObject<ValueType<AppearanceDependencies>>(kDependencyArrayType), types.NextAsyncTypeId());
    types.RegisterType(NewTypeObject<ValueType<ComponentList>>(kComponentArrayType), types.NextAsyncTypeId());
    Class* scriptable = types.GetClass("IScriptable");
    Class* component = types.GetClass("entIComponent");
    // Parents are registered before their children, as each call takes the parent's pointer:
    // transformBinding has to be set before hardBinding can use it.
    classes.transformBinding = RegisterNativeClass<TransformBinding>(types, "entITransformBinding", scriptable);
    classes.hardBinding = RegisterNativeClass<HardTransformBinding>(types, "entHardTransformBinding", classes.transformBinding);
    classes.skinningBinding = RegisterNativeClass<SkinningBinding>(types, "entSkinningBinding", classes.transformBinding);
    classes.animated = RegisterNativeClass<AnimatedComponent>(types, "entAnimatedComponent", component);
    classes.visualController = RegisterNativeClass<VisualControllerComponent>(types, "entVisualControllerComponent", component);
    classes.morphManager = RegisterNativeClass<MorphTargetManagerComponent>(types, "entMorphTargetManagerComponent", component);
    classes.meshBase = RegisterNativeClass<MeshComponentBase>(types, "entIVisualComponent", component);
    classes.skinnedMesh = RegisterNativeClass<SkinnedMeshComponent>(types, "entSkinnedMeshComponent", classes.meshBase);
    classes.garmentMesh =
        RegisterNativeClass<GarmentSkinnedMeshComponent>(types, "entGarmentSkinnedMeshComponent", classes.skinnedMesh);
    // A child of the mesh base and not of the skinned mesh, so it has a morphResource property but
    // no mesh property.
    classes.morphMesh =
        RegisterNativeClass<MorphTargetSkinnedMeshComponent>(types, "entMorphTargetSkinnedMeshComponent", classes.meshBase);
    classes.entityTemplate = RegisterNativeClass<EntityTemplate>(types, "entEntityTemplate", scriptable);
    classes.appearanceDefinition = RegisterNativeClass<AppearanceDefinition>(types, "appearanceAppearanceDefinition", scriptable);
    classes.builder = RegisterNativeClass<EntityBuilder>(types, "entEntityBuilder", scriptable);
    classes.lifecycleEvent = RegisterNativeClass<EntityLifecycleEvent>(types, "entEntityLifecycleEvent", scriptable);
    AddProperties();
    AddFunctions(types);

    std::vector<std::string> slots;
    // Makes the 32 names "slot_0" to "slot_31".
    for (int i = 0; i < 32; ++i) slots.push_back("slot_" + std::to_string(i));
    // The two look templates have a morph target manager and no appearances, so a build from them
    // has no appearance object. The two avatar templates are the opposite: no manager, but 32
    // slots to choose from.
    DefineEntityTemplate({"vantorelrp\\avatar\\look_ma.ent", true, {}});
    DefineEntityTemplate({"vantorelrp\\avatar\\look_wa.ent", true, {}});
    DefineEntityTemplate({"vantorelrp\\avatar\\avatar_ma.ent", false, slots});
    DefineEntityTemplate({"vantorelrp\\avatar\\avatar_wa.ent", false, slots});
}

}  // namespace Engine
