// Records' flats as the scripts read them, and the sound events noted for the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/array_type.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/item_records.h"
#include "platform/engine/record_flats.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/type_system.h"

namespace {

using namespace Engine;

// The helpers call the registered script functions by class and name through CallStatic, so a test
// covers registration, argument reading and the written result together. A failed call is reported
// inside the helper by EXPECT_TRUE, and the helper still returns whatever its result then holds.
class ItemRecordsTest : public testing::Test {
protected:
    void SetUp() override {
        StartEngine();
        CreateGameInstance();
        // The sound test expects an exact count, so sounds noted before this test must not be in
        // the list.
        ClearPlayedSounds();
    }
    void TearDown() override {
        // The records are forgotten while the engine still runs, so a later test does not start
        // with this one's descriptions.
        ForgetItemRecords();
        StopEngine();
    }

    static TweakDBID Append(TweakDBID id, String suffix) {
        TweakDBID result{};
        // The argument refers to the local result, so the call writes straight into the variable
        // returned below.
        ScriptArgument out = Arg(result);
        ScriptArgument given[] = {Arg(id), Arg(suffix)};
        EXPECT_TRUE(CallStatic(&ExecuteFunction, CName("TDBID"), CName("Append"), &out, given));
        return result;
    }

    static std::string NameFlat(TweakDBID path, CName fallback) {
        CName result;
        ScriptArgument out = Arg(result);
        ScriptArgument given[] = {Arg(path), Arg(fallback)};
        EXPECT_TRUE(CallStatic(&ExecuteFunction, CName("TweakDBInterface"), CName("GetCName"), &out, given));
        return NamePool::Text(result);
    }

    static std::vector<std::string> NameListFlat(TweakDBID path) {
        auto* type = static_cast<ArrayType*>(TypeSystem::Get().ResolveTypeName("array:CName"));
        // This is raw array storage that only makes sense together with its type: length, element
        // access and destruction all go through ArrayType.
        ArrayValue list{};
        ScriptArgument out{type, &list};
        ScriptArgument given = Arg(path);
        EXPECT_TRUE(CallStatic(&ExecuteFunction, CName("TweakDBInterface"), CName("GetCNameArray"), &out, {&given, 1}));
        std::vector<std::string> names;
        for (uint32_t i = 0; i < ArrayType::Length(&list); ++i) names.push_back(NamePool::Text(*static_cast<CName*>(type->At(&list, i))));
        // ArrayValue is torn down through its type. By now the names are copied out as
        // std::string, so the returned vector does not depend on the array.
        type->Destruct(&list);
        return names;
    }
};

TEST_F(ItemRecordsTest, AWeaponRecordsSoundSetAndTagsAreReadByTheirFlatsNames) {
    TweakDBID gun = TweakDBIdOf("Items.Flats_Gun");
    DescribeItemRecord(gun, {"Wea_Handgun", {"Handgun", "Weapon"}, "wea_set_flats"});
    EXPECT_EQ(TweakDB::Get().RecordType(gun), TypeSystem::Get().GetClass("gamedataWeaponItem_Record"));
    TweakDBID audio = Append(gun, ".audioName");
    // Appending to an id must give the same id as hashing the whole path at once, which lets host
    // and scripts build it either way.
    EXPECT_EQ(audio, TweakDBIdOf("Items.Flats_Gun.audioName"));
    EXPECT_EQ(NameFlat(audio, NamePool::Add("fallback")), "wea_set_flats");
    EXPECT_EQ(NameListFlat(Append(gun, ".tags")), (std::vector<std::string>{"Handgun", "Weapon"}));
    // The same id is described again with one tag instead of two, which shows that a new
    // description replaces the tag list and does not add to it. The audio id from before is reused
    // because it depends on the path, not on the contents.
    DescribeItemRecord(gun, {"Wea_Revolver", {"Revolver"}, "wea_set_other"});
    EXPECT_EQ(NameFlat(audio, NamePool::Add("fallback")), "wea_set_other") << "the flats read what the record was described as last";
    EXPECT_EQ(NameListFlat(Append(gun, ".tags")), (std::vector<std::string>{"Revolver"}));

    float speed = 2.5f;
    // This flat exists but holds a Float, so it tests the type check, while ".nothing" below tests
    // the lookup itself.
    TweakDB::Get().AddFlat(Append(gun, ".speed"), TypeSystem::Get().GetType(CName("Float")), &speed);
    for (const char* flat : {".nothing", ".speed"}) {
        SCOPED_TRACE(flat);
        EXPECT_EQ(NameFlat(Append(gun, flat), NamePool::Add("fallback")), "fallback") << "a missing or other flat answers the default";
        EXPECT_TRUE(NameListFlat(Append(gun, flat)).empty());
    }
}

TEST_F(ItemRecordsTest, SoundEventsPlayedOnAnObjectAreNotedInOrderUntilCleared) {
    // The handles keep both objects alive to the end of the test, so the raw pointers in the noted
    // sounds can still be compared with them.
    Handle<IScriptable> first(TypeSystem::Get().GetClass("gameObject")->CreateInstance());
    Handle<IScriptable> second(TypeSystem::Get().GetClass("gameObject")->CreateInstance());
    auto play = [](Handle<IScriptable> object, const char* event) {
        CName name = NamePool::Add(event);
        ScriptArgument given[] = {Arg(object), Arg(name)};
        // PlaySound has no result, hence the null in place of a result argument.
        EXPECT_TRUE(CallStatic(&ExecuteFunction, CName("GameObjectAudio"), CName("PlaySound"), nullptr, given));
    };
    play(first, "bang");
    play(second, "boom");
    std::vector<PlayedSound> played = PlayedSounds();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].object, first.Get());
    EXPECT_EQ(NamePool::Text(played[0].event), "bang");
    EXPECT_EQ(played[1].object, second.Get());
    EXPECT_EQ(NamePool::Text(played[1].event), "boom");
    ClearPlayedSounds();
    EXPECT_TRUE(PlayedSounds().empty());
}

}  // namespace
