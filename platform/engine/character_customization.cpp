/*
 * Turns a JSON description of the character's customization into a state object with a fixed
 * memory layout. ParseCustomization fills a plain description, and MakeCustomizationState copies
 * its names and keys into vectors owned by the state, then points the raw lists at them. Those
 * vectors must not change once their lists are taken. The class must be registered before a state
 * is asked for its type.
 */
#include "platform/engine/character_customization.h"

#include <cstddef>

#include <nlohmann/json.hpp>

#include "platform/engine/class_type.h"
#include "platform/engine/memory.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/native_class.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

// Does not own its items; the pointer takes 8 bytes, which puts the count at +12.
struct RawList {
    const void* items = nullptr;
    uint32_t capacity = 0;
    uint32_t count = 0;
};
static_assert(sizeof(RawList) == 16);

// The reserved bytes place the key at +24 and the name at +32.
struct RawAppearance {
    uint8_t reserved[24] = {};
    uint64_t key = 0;
    CName appearance;
};
static_assert(sizeof(RawAppearance) == 40);

struct RawMorph {
    uint8_t reserved[16] = {};
    CName target;
    CName region;
};
static_assert(sizeof(RawMorph) == 32);

// An 8-byte name and two 16-byte lists, 40 bytes in all.
struct RawOption {
    CName name;
    RawList appearances;
    RawList morphs;
};
static_assert(sizeof(RawOption) == 40);

Class* stateClass = nullptr;

class CustomizationState final : public IScriptable {
public:
    Class* GetNativeType() override { return stateClass; }

    // Fills the space after the base class so that the groups begin at +112 whatever the base's
    // size is.
    uint8_t reserved_[112 - sizeof(IScriptable)] = {};
    RawList groups[3];  // +112, +128, +144

    // Storage behind the lists.
    std::vector<RawOption> options[3];
    // One inner vector for each option, counted through all three groups.
    std::vector<std::vector<RawAppearance>> appearances;
    std::vector<std::vector<RawMorph>> morphs;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(CustomizationState, groups) == 112);
#pragma GCC diagnostic pop

// Call it once the vector is full: growth could move the items and leave the list pointing at
// freed memory. An empty vector gives a null pointer and zero counts.
template <class T>
RawList ListOf(const std::vector<T>& items) {
    auto count = static_cast<uint32_t>(items.size());
    return {items.empty() ? nullptr : items.data(), count, count};
}

}  // namespace

bool ParseCustomization(const std::string& json, CustomizationDescription& out, std::string& error) {
    // With exceptions off, bad text gives a discarded value; wrong shapes and missing keys further
    // down throw and are caught below.
    nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = "not a JSON object";
        return false;
    }
    try {
        out.male = root.value("male", true);
        const nlohmann::json& groups = root.at("groups");
        // Groups past the third are ignored, and missing ones stay empty.
        for (size_t g = 0; g < 3 && g < groups.size(); ++g) {
            for (const nlohmann::json& entry : groups[g]) {
                CustomizationOption option;
                option.name = entry.at("name").get<std::string>();
                for (const nlohmann::json& item : entry.value("appearances", nlohmann::json::array())) {
                    option.appearances.emplace_back(item.at(0).get<uint64_t>(), item.at(1).get<std::string>());
                }
                for (const nlohmann::json& item : entry.value("morphs", nlohmann::json::array())) {
                    option.morphs.emplace_back(item.at(0).get<std::string>(), item.at(1).get<std::string>());
                }
                option.info = entry.value("info", true);
                option.editable = entry.value("editable", true);
                option.active = entry.value("active", true);
                option.bodyPart = entry.value("bodyPart", static_cast<int32_t>(g));
                option.index = entry.value("index", -1);
                // Options are appended, so those read before an error remain in the description
                // although the parse returns false.
                out.groups[g].push_back(std::move(option));
            }
        }
    } catch (const nlohmann::json::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

Handle<IScriptable> MakeCustomizationState(const CustomizationDescription& description) {
    Handle<CustomizationState> state = MakeHandle<CustomizationState>();
    // Summed over the groups because they share the two vectors: sizes 2, 0 and 1 reserve 3.
    size_t total = 0;
    for (const auto& group : description.groups) total += group.size();
    // Reserved up front: the raw lists point into these vectors.
    state->appearances.reserve(total);
    state->morphs.reserve(total);
    for (size_t g = 0; g < 3; ++g) {
        for (const CustomizationOption& option : description.groups[g]) {
            std::vector<RawAppearance>& items = state->appearances.emplace_back();
            for (const auto& [key, name] : option.appearances) items.push_back({{}, key, NamePool::Add(name)});
            std::vector<RawMorph>& pairs = state->morphs.emplace_back();
            for (const auto& [target, region] : option.morphs) pairs.push_back({{}, NamePool::Add(target), NamePool::Add(region)});
            state->options[g].push_back({NamePool::Add(option.name), ListOf(items), ListOf(pairs)});
        }
        // Taken after the group's last option, because this vector has no reserved room and may
        // move while it grows.
        state->groups[g] = ListOf(state->options[g]);
    }
    return state;
}

void RegisterCustomizationTypes(TypeSystem& types) {
    stateClass = RegisterNativeClass<CustomizationState>(types, "gameuiCharacterCustomizationState", types.GetClass("IScriptable"));
}

}  // namespace Engine
