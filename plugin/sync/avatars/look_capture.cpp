// The look text's writer: the local player's choices read from the game's character-customization
// state, as the supported build lays it out (read only): three lists of option entries at +112,
// +128 and +144 (pointer, capacity, u32 count at +12). An option entry is 40 bytes: its name at +0,
// its appearances at +8 (count at +20), its morphs at +24 (count at +36). An appearance item is
// 40 bytes (key at +24, name at +32); a morph item 32 bytes (target at +16, region at +24).
#include <array>
#include <cinttypes>
#include <string>

#include "platform/engine/cname.h"
#include "platform/engine/name_pool.h"
#include "plugin/core/base/log.h"
#include "plugin/sync/avatars/look_copy.h"
#include "plugin/sync/avatars/look_text.h"
#include "plugin/sync/common/engine_objects.h"
#include "plugin/sync/common/raw_memory.h"

namespace Vantorel {
namespace {

constexpr size_t kGroupOffsets[3] = {112, 128, 144};
constexpr uint32_t kMaxEntries = 64;
constexpr uint32_t kMaxAppearances = 64;
constexpr uint32_t kMaxMorphs = 256;
constexpr size_t kEntrySize = 40;
constexpr size_t kAppearanceSize = 40;
constexpr size_t kMorphSize = 32;
constexpr int kLoggedCaptures = 3;

const std::array<std::array<const char*, 4>, 3> kWrittenOptions = {{
    {"TPP", "face", "hairs", "beards"},
    {"TPP_Body", "breast", nullptr, nullptr},
    {"nails", "holstered_default", "holstered_default_tpp", nullptr},
}};

int capturesLogged = 0;

struct RawList {
    const char* items = nullptr;
    uint32_t count = 0;
};

// A list (pointer, capacity, count at +12) at the offset; empty when unreadable.
RawList ListAt(const void* base, size_t offset) {
    RawList list;
    const char* items = nullptr;
    uint32_t count = 0;
    if (!ReadAt(base, offset, items) || !ReadAt(base, offset + 12, count)) return list;
    return {items, count};
}

bool ItemsReadable(const RawList& list, size_t itemSize) {
    return list.items && IsReadableMemory(list.items, static_cast<uint64_t>(list.count) * itemSize);
}

// The kept text of a name in memory: "" for an unknown or empty one.
std::string NameAt(const char* base, size_t offset) {
    Engine::CName name;
    std::memcpy(&name, base + offset, sizeof name);
    return name.IsNone() ? std::string() : Engine::NamePool::Text(name);
}

bool IsWritten(int group, const std::string& option) {
    for (const char* name : kWrittenOptions[group]) {
        if (name && option == name) return true;
    }
    return false;
}

struct Counts {
    int options = 0;
    int morphs = 0;
};

void WriteOption(int group, const std::string& option, const RawList& appearances, const RawList& morphs, std::string& text,
                 Counts& counts) {
    for (uint32_t i = 0; i < appearances.count; ++i) {
        const char* item = appearances.items + i * kAppearanceSize;
        uint64_t key = 0;
        std::memcpy(&key, item + 24, sizeof key);
        std::string appearance = NameAt(item, 32);
        if (key == 0 || !IsPlainIdentifier(appearance)) continue;
        text += ",k:" + std::to_string(group) + ":" + option + ":" + std::to_string(key) + ":" + appearance;
        ++counts.options;
    }
    for (uint32_t i = 0; i < morphs.count; ++i) {
        const char* item = morphs.items + i * kMorphSize;
        std::string target = NameAt(item, 16);
        std::string region = NameAt(item, 24);
        if (!IsPlainIdentifier(target) || !IsPlainIdentifier(region)) continue;
        text += ",f:" + target + ":" + region;
        ++counts.morphs;
    }
}

void WriteLookGroup(int group, const RawList& list, bool logGroups, std::string& text, Counts& counts) {
    if (!list.items || list.count == 0 || list.count > kMaxEntries || !ItemsReadable(list, kEntrySize)) return;
    for (uint32_t i = 0; i < list.count; ++i) {
        const char* entry = list.items + i * kEntrySize;
        std::string option = NameAt(entry, 0);
        RawList appearances = ListAt(entry, 8);
        RawList morphs = ListAt(entry, 24);
        if (!IsPlainIdentifier(option) || appearances.count > kMaxAppearances || morphs.count > kMaxMorphs) continue;
        if (appearances.count > 0 && !ItemsReadable(appearances, kAppearanceSize)) continue;
        if (morphs.count > 0 && !ItemsReadable(morphs, kMorphSize)) continue;
        bool written = IsWritten(group, option);
        if (logGroups) {
            Log::Info("[look] group %d %s: %u appearances, %u morphs, %s", group, option.c_str(), appearances.count,
                      morphs.count, written ? "sent" : "skipped");
        }
        if (written) WriteOption(group, option, appearances, morphs, text, counts);
    }
}

}  // namespace

std::string LookCapture(Engine::IScriptable* state, bool male) {
    std::string text = std::string("L:1:") + (male ? 'm' : 'f');
    bool logGroups = capturesLogged == 0;
    Counts counts;
    uint32_t listCounts[3] = {0, 0, 0};
    for (int group = 0; group < 3; ++group) {
        RawList list = ListAt(state, kGroupOffsets[group]);
        listCounts[group] = list.count;
        WriteLookGroup(group, list, logGroups, text, counts);
    }
    if (capturesLogged < kLoggedCaptures) {
        ++capturesLogged;
        Log::Info("[look] capture from %s: read %d, %d keys, %d morphs, group counts %u/%u/%u", ClassNameOf(state).c_str(), 1,
                  counts.options, counts.morphs, listCounts[0], listCounts[1], listCounts[2]);
    }
    return counts.options > 0 ? text : std::string();
}

void ResetLookCaptureLogs() { capturesLogged = 0; }

}  // namespace Vantorel
