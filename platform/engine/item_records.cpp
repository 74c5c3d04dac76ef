#include "platform/engine/item_records.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/engine/game_system_kit.h"

namespace Engine {
namespace {

struct ItemRecordFacts {
    CName itemType;
    std::vector<CName> tags;
};

struct ItemRecords {
    std::mutex mutex;
    std::unordered_map<uint64_t, ItemRecordFacts> facts;
};

ItemRecords& Records() {
    static ItemRecords records;
    return records;
}

ItemRecordFacts FactsOf(TweakDBID record) {
    ItemRecords& records = Records();
    std::lock_guard lock(records.mutex);
    auto found = records.facts.find(record.value);
    return found == records.facts.end() ? ItemRecordFacts{} : found->second;
}

void GetItemTypeName(IScriptable*, StackFrame* frame, void* result, IType*) {
    TweakDBID record{};
    frame->ReadArgument(&record);
    frame->SkipEndOfArguments();
    ItemRecordFacts facts = FactsOf(record);
    if (result) *static_cast<CName*>(result) = facts.itemType;
}

void ItemRecordHasTag(IScriptable*, StackFrame* frame, void* result, IType*) {
    TweakDBID record{};
    CName tag;
    frame->ReadArgument(&record);
    frame->ReadArgument(&tag);
    frame->SkipEndOfArguments();
    std::vector<CName> tags = FactsOf(record).tags;
    if (result) *static_cast<bool*>(result) = std::find(tags.begin(), tags.end(), tag) != tags.end();
}

}  // namespace

void DescribeItemRecord(TweakDBID record, const std::string& itemType, const std::vector<std::string>& tags) {
    ItemRecordFacts facts{CName(itemType.c_str()), {}};
    for (const std::string& tag : tags) facts.tags.emplace_back(tag.c_str());
    ItemRecords& records = Records();
    std::lock_guard lock(records.mutex);
    records.facts[record.value] = std::move(facts);
}

void ForgetItemRecords() {
    ItemRecords& records = Records();
    std::lock_guard lock(records.mutex);
    records.facts.clear();
}

void RegisterItemRecordFunctions(TypeSystem& types) {
    Class* records = NewTypeObject<AbstractClass>("gamedataTweakDBInterface", types.GetClass("IScriptable"));
    types.RegisterType(records, types.NextAsyncTypeId());
    types.SetScriptToNative("TweakDBInterface", "gamedataTweakDBInterface");
    types.SetNativeToScript("gamedataTweakDBInterface", "TweakDBInterface");
    AddNativeFunction(FunctionKind::Static, records, "GetItemTypeName", &GetItemTypeName, {"TweakDBID"}, "CName");
    AddNativeFunction(FunctionKind::Static, records, "ItemRecordHasTag", &ItemRecordHasTag, {"TweakDBID", "CName"}, "Bool");
}

}  // namespace Engine
