/*
 * Holds the process-wide tables of types, global functions and script names, keyed by name hash
 * and guarded by one shared mutex. Lookups take it shared and changes take it exclusively. Array
 * and handle types are made the first time their name is resolved and then reused, so a type name
 * keeps leading to the same object. Registration callbacks are queued and run later in passes,
 * outside the lock, because they call back into these same tables.
 */
#include "platform/engine/type_system.h"

#include <algorithm>
#include <atomic>

#include "platform/engine/array_type.h"
#include "platform/engine/handle_type.h"
#include "platform/engine/name_pool.h"

namespace Engine {
namespace {

constexpr std::string_view kStrongPrefix = "handle:";
constexpr std::string_view kWeakPrefix = "whandle:";
constexpr std::string_view kArrayPrefix = "array:";

// Hash maps have no useful order, so the pairs are copied and sorted by first name, then second.
// The caller must hold the lock while the map is read.
template <class Map>
std::vector<std::pair<std::string, std::string>> SortedPairs(const Map& map) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& [hash, pair] : map) pairs.push_back(pair);
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

}  // namespace

TypeSystem& TypeSystem::Get() {
    // Lives as long as the process, like the engine's own: types are never unregistered.
    static TypeSystem* instance = new TypeSystem();
    return *instance;
}

// Runs while Get is still initialising its static, so nothing called from here may go through Get
// again.
TypeSystem::TypeSystem() { RegisterBuiltInTypes(); }

IType* TypeSystem::GetType(CName name) const {
    std::shared_lock lock(mutex_);
    auto found = types_.find(name);
    return found == types_.end() ? nullptr : found->second;
}

// A direct name wins over the script name map, and the map is followed for one step only. GetType
// has released its lock by the time the fallback takes it, which matters because the shared mutex
// must not be locked twice by one thread.
Class* TypeSystem::GetClass(CName name) const {
    IType* type = GetType(name);
    if (!type) {
        std::shared_lock lock(mutex_);
        auto mapped = scriptToNative_.find(name);
        if (mapped == scriptToNative_.end()) return nullptr;
        auto native = types_.find(CName(mapped->second.second));
        type = native == types_.end() ? nullptr : native->second;
    }
    // A name that belongs to a type of another kind, such as a plain value, gives null, which is
    // what permits the cast.
    return type && type->Kind() == TypeKind::Class ? static_cast<Class*>(type) : nullptr;
}

// Follows the same two steps as GetClass but accepts any kind of type, and does both lookups under
// a single lock.
IType* TypeSystem::FindType(CName name) const {
    std::shared_lock lock(mutex_);
    auto found = types_.find(name);
    if (found != types_.end()) return found->second;
    auto mapped = scriptToNative_.find(name);
    if (mapped == scriptToNative_.end()) return nullptr;
    auto native = types_.find(CName(mapped->second.second));
    return native == types_.end() ? nullptr : native->second;
}

// Peels off one prefix per call: "array:handle:X" first resolves "handle:X", which needs the class
// X, and then wraps the result in an array. An unknown innermost name makes the whole result null,
// and nothing is added for the outer names. No lock is held during the recursion, since each level
// takes its own.
IType* TypeSystem::ResolveTypeName(std::string_view name) {
    if (IType* known = GetType(CName(name))) return known;
    std::unique_ptr<IType> made;
    if (name.starts_with(kArrayPrefix)) {
        IType* element = ResolveTypeName(name.substr(kArrayPrefix.size()));
        if (!element) return nullptr;
        made = std::make_unique<ArrayType>(element);
    } else {
        bool strong = name.starts_with(kStrongPrefix);
        if (!strong && !name.starts_with(kWeakPrefix)) return nullptr;
        std::string_view className = name.substr(strong ? kStrongPrefix.size() : kWeakPrefix.size());
        IType* inner = GetType(CName(className));
        if (!inner || inner->Kind() != TypeKind::Class) return nullptr;
        made = std::make_unique<HandleType>(static_cast<Class*>(inner), !strong);
    }
    std::unique_lock lock(mutex_);
    auto& slot = types_[CName(name)];
    // Another thread may have added the same name since the first lookup. Its type then stays and
    // the one made here is discarded, so both callers receive the same pointer.
    if (!slot) {
        slot = made.get();
        ownedTypes_.push_back(std::move(made));
    }
    return slot;
}

// A second type of the same name replaces the first in the table, though pointers handed out
// earlier still lead to the old one.
void TypeSystem::RegisterType(IType* type, uint32_t) {
    NamePool::Add(type->Name());
    std::unique_lock lock(mutex_);
    types_[type->NameHash()] = type;
}

uint32_t TypeSystem::NextAsyncTypeId() {
    std::atomic_ref<uint32_t> counter(asyncTypeIds_);
    // fetch_add returns the value before the addition, so the first id is 1 and simultaneous
    // callers get different ids.
    return counter.fetch_add(1) + 1;
}

// Creating a function does not make it findable; it is merely owned here.
Function* TypeSystem::CreateFunction(FunctionKind kind, Class* owner, std::string fullName, std::string shortName,
                                     NativeHandler handler, uint32_t flags) {
    NamePool::Add(fullName);
    NamePool::Add(shortName);
    auto function = std::make_unique<Function>(kind, owner, std::move(fullName), std::move(shortName), flags);
    function->handler = handler;
    std::unique_lock lock(mutex_);
    ownedFunctions_.push_back(std::move(function));
    // The raw pointer stays valid when the vector grows, because only the owning pointers move and
    // not the functions.
    return ownedFunctions_.back().get();
}

void TypeSystem::RegisterFunction(Function* global) {
    std::unique_lock lock(mutex_);
    globals_[global->FullNameHash()] = global;
}

// Removes just the table entry, so pointers to the function remain usable; an unknown name changes
// nothing.
void TypeSystem::UnregisterFunction(CName name) {
    std::unique_lock lock(mutex_);
    globals_.erase(name);
}

Function* TypeSystem::GetFunction(CName name) const {
    std::shared_lock lock(mutex_);
    auto found = globals_.find(name);
    return found == globals_.end() ? nullptr : found->second;
}

void TypeSystem::SetScriptToNative(std::string_view scriptName, std::string_view nativeName) {
    std::unique_lock lock(mutex_);
    // The key is only a hash, so both texts are stored for the sorted snapshots. Setting the same
    // script name again overwrites its target.
    scriptToNative_[CName(scriptName)] = {std::string(scriptName), std::string(nativeName)};
}

void TypeSystem::SetNativeToScript(std::string_view nativeName, std::string_view scriptName) {
    std::unique_lock lock(mutex_);
    nativeToScript_[CName(nativeName)] = {std::string(nativeName), std::string(scriptName)};
}

void TypeSystem::AddRegisterCallback(RegistrationCallback callback) {
    std::unique_lock lock(mutex_);
    registerCallbacks_.push_back(callback);
}

void TypeSystem::AddPostRegisterCallback(RegistrationCallback callback) {
    std::unique_lock lock(mutex_);
    postRegisterCallbacks_.push_back(callback);
}

size_t TypeSystem::RunRegisterPass() { return RunPass(registerCallbacks_); }

size_t TypeSystem::RunPostRegisterPass() { return RunPass(postRegisterCallbacks_); }

size_t TypeSystem::RunPass(std::vector<RegistrationCallback>& pending) {
    std::vector<RegistrationCallback> taken;
    {
        std::unique_lock lock(mutex_);
        // The swap empties the queue, so each callback runs once per time it was handed over. If
        // three are waiting and one adds itself again, the pass returns 3 and leaves one for the
        // next.
        taken.swap(pending);
    }
    // Outside the lock: callbacks register types and may hand themselves over again.
    for (RegistrationCallback callback : taken) callback();
    return taken.size();
}

// The vector is a copy, but the classes are shared: their contents are read later without this
// lock.
std::vector<Class*> TypeSystem::Classes() const {
    std::vector<Class*> classes;
    std::shared_lock lock(mutex_);
    for (const auto& [hash, type] : types_) {
        if (type->Kind() == TypeKind::Class) classes.push_back(static_cast<Class*>(type));
    }
    std::sort(classes.begin(), classes.end(), [](Class* a, Class* b) { return a->Name() < b->Name(); });
    return classes;
}

std::vector<Function*> TypeSystem::GlobalFunctions() const {
    std::vector<Function*> functions;
    std::shared_lock lock(mutex_);
    for (const auto& [hash, function] : globals_) functions.push_back(function);
    std::sort(functions.begin(), functions.end(),
              [](Function* a, Function* b) { return a->FullName() < b->FullName(); });
    return functions;
}

std::vector<std::pair<std::string, std::string>> TypeSystem::ScriptToNative() const {
    std::shared_lock lock(mutex_);
    return SortedPairs(scriptToNative_);
}

std::vector<std::pair<std::string, std::string>> TypeSystem::NativeToScript() const {
    std::shared_lock lock(mutex_);
    return SortedPairs(nativeToScript_);
}

// Takes no lock, so it suits only a time when no other thread can reach the tables, as during
// construction.
void TypeSystem::AddOwned(std::unique_ptr<IType> type) {
    NamePool::Add(type->Name());
    // The plain pointer is stored before the ownership moves on, since the unique pointer is null
    // afterwards.
    types_[type->NameHash()] = type.get();
    ownedTypes_.push_back(std::move(type));
}

}  // namespace Engine
