// The character-customization system over a described customization, as the scripts ask it: the
// options of the groups asked for in group order, each with its info, editable and active flags,
// body part and current index, and choosing another index.
#include "platform/engine/customization_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/array_type.h"
#include "platform/engine/character_customization.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/memory.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/type_system.h"

namespace {

using namespace Engine;

// Head: a hair style (3 names, index 1), an option without info. Body: a body tattoo that is not
// editable, an inactive morph. Arms: nails (index 0).
const char* kDescription = R"({"male": false, "groups": [
  [{"name": "hair_styles", "appearances": [[1, "hair_01"], [2, "hair_02"], [3, "hair_03"]], "index": 1},
   {"name": "hidden_option", "appearances": [[4, "a"]], "info": false}],
  [{"name": "body_tattoo", "appearances": [[5, "t1"], [6, "t2"]], "editable": false, "bodyPart": 7},
   {"name": "nose_shape", "morphs": [["nose_a", "face"], ["nose_b", "face"]], "active": false, "index": 0}],
  [{"name": "nails", "appearances": [[7, "n1"], [8, "n2"]], "index": 0}]
]})";

// One option flattened into plain values, so that a whole list compares in a single expectation.
// The defaulted comparison covers all fields, so a new field takes part in it without further
// code.
struct Seen {
    std::string name;  // the info's name; "-" without info
    bool editable;
    bool active;
    int32_t bodyPart;
    int32_t index;
    bool operator==(const Seen&) const = default;
};

// Lets a failed comparison print its rows as text instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    return out << seen.name << " editable " << seen.editable << " active " << seen.active << " part " << seen.bodyPart << " index "
               << seen.index;
}

// Each test gets its own engine, game instance and freshly parsed description, so an index chosen
// in one test does not reach the next. The tests then talk to the system through script calls, the
// way scripts do.
class CustomizationSystemTest : public testing::Test {
protected:
    void SetUp() override {
        StartEngine();
        CreateGameInstance();
        // The instance has to exist before the customization is set, because
        // SetPlayerCustomization does nothing without a current one.
        CustomizationDescription description;
        std::string error;
        ASSERT_TRUE(ParseCustomization(kDescription, description, error)) << error;
        SetPlayerCustomization(CustomizationOf(description));
        ScriptGameInstance game{CurrentGameInstance()};
        // The call writes its answer straight into system_, so the handle is checked separately: a
        // call can succeed and still answer null.
        ScriptArgument out = Arg(system_);
        ScriptArgument gameArgument[] = {Arg(game)};
        ASSERT_TRUE(CallStatic(&ExecuteFunction, "ScriptGameInstance", "GetCharacterCustomizationSystem", &out, gameArgument));
        ASSERT_TRUE(system_);
    }
    void TearDown() override { StopEngine(); }

    // Asks for the options of the chosen groups and copies them out of the script array. The array
    // lives in raw memory sized and aligned by its type, so it must be constructed before the
    // call, then destructed and freed by hand.
    std::vector<Handle<IScriptable>> United(bool head, bool body, bool arms) {
        IType* type = TypeSystem::Get().ResolveTypeName("array:handle:gameuiCharacterCustomizationOption");
        void* list = AllocateTypeObject(type->Size(), type->Alignment());
        type->Construct(list);
        ScriptArgument out{type, list};
        ScriptArgument arguments[] = {Arg(head), Arg(body), Arg(arms)};
        EXPECT_TRUE(CallMethod(&ExecuteFunction, system_.Get(), "GetUnitedOptions", &out, arguments));
        std::vector<Handle<IScriptable>> options;
        for (uint32_t i = 0; i < ArrayType::Length(list); ++i) {
            // Copying the handle takes a reference of its own, which keeps the option alive after
            // the list is destructed below.
            options.push_back(*static_cast<Handle<IScriptable>*>(static_cast<ArrayType*>(type)->At(list, i)));
        }
        type->Destruct(list);
        FreeTypeObject(list);
        return options;
    }

    // Reads a field at the offset its property gives. Nothing compares T with the property's type,
    // so the caller must name the right one. A missing field fails the test and yields a default
    // value instead of reading at a wrong place.
    template <class T>
    static T Field(const Handle<IScriptable>& object, const char* name) {
        const Property* field = object->GetType()->FindProperty(name);
        EXPECT_NE(field, nullptr) << name;
        return field ? *reinterpret_cast<const T*>(reinterpret_cast<const char*>(object.Get()) + field->offset) : T{};
    }

    static Seen Look(const Handle<IScriptable>& option) {
        Handle<IScriptable> info = Field<Handle<IScriptable>>(option, "info");
        // The system answers -1 for no choice and 0 or more for a name, so -2 surviving the call
        // shows that no index was written.
        int32_t index = -2;
        ScriptArgument out = Arg(index);
        EXPECT_TRUE(CallMethod(&ExecuteFunction, option.Get(), "GetCurrentIndex", &out, {}));
        // The info handle is tested before its name is read, since an option described with
        // "info": false has a null one.
        return {info ? NamePool::Text(Field<CName>(info, "name")) : "-", Field<bool>(option, "editable"), Field<bool>(option, "isActive"),
                Field<int32_t>(option, "bodyPart"), index};
    }

    // The option is taken by value because the argument points at the handle itself. Its type is
    // spelled out as the option's handle, while the C++ side holds it as a handle of the base
    // IScriptable.
    void Apply(Handle<IScriptable> option, uint32_t index) {
        ScriptArgument arguments[] = {{TypeSystem::Get().ResolveTypeName("handle:gameuiCharacterCustomizationOption"), &option},
                                      Arg(index)};
        EXPECT_TRUE(CallMethod(&ExecuteFunction, system_.Get(), "ApplyChangeToOption", nullptr, arguments));
    }

    Handle<IScriptable> system_;
};

// The body parts show both sources: body_tattoo has the 7 it is described with, while nose_shape
// gives none and gets its group's number, 1. Options described without an index answer -1.
TEST_F(CustomizationSystemTest, UnitedOptionsComeInGroupOrderWithTheirFlagsPartsAndIndexes) {
    std::vector<Seen> all;
    for (const Handle<IScriptable>& option : United(true, true, true)) all.push_back(Look(option));
    EXPECT_EQ(all, (std::vector<Seen>{{"hair_styles", true, true, 0, 1},
                                      {"-", true, true, 0, -1},
                                      {"body_tattoo", false, true, 7, -1},
                                      {"nose_shape", true, false, 1, 0},
                                      {"nails", true, true, 2, 0}}));
    // Leaving out the body closes the gap: two head options and one arms option make three, and
    // nails moves from place 4 to place 2.
    std::vector<Seen> headAndArms;
    for (const Handle<IScriptable>& option : United(true, false, true)) headAndArms.push_back(Look(option));
    ASSERT_EQ(headAndArms.size(), 3u);
    EXPECT_EQ(headAndArms[2].name, "nails");
    EXPECT_TRUE(United(false, false, false).empty());
}

// Hair has three names, so 2 is the last valid index and 3 the first beyond them. The choice is
// read back from the same handle, from a newly fetched option and from the host's copy, which must
// agree.
TEST_F(CustomizationSystemTest, AChosenIndexHoldsForTheOptionAndEveryLaterReadButNotBeyondItsNames) {
    Handle<IScriptable> hair = United(true, false, false)[0];
    Apply(hair, 2);
    EXPECT_EQ(Look(hair).index, 2);
    EXPECT_EQ(Look(United(true, false, false)[0]).index, 2) << "read again";
    EXPECT_EQ(PlayerCustomizationChoices()[0][0].current, 2);
    Apply(hair, 3);
    EXPECT_EQ(Look(United(true, false, false)[0]).index, 2) << "only three names";
    // nose_shape is inactive and has two morphs, so this also shows that an inactive option
    // accepts a change, here from 0 to 1.
    Handle<IScriptable> nose = United(false, true, false)[1];
    Apply(nose, 1);
    EXPECT_EQ(Look(United(false, true, false)[1]).index, 1) << "a morph option's names are its morphs";
    EXPECT_EQ(Look(United(true, false, false)[1]).index, -1) << "other options keep theirs";
}

// Parsing needs no engine, so this test runs without the fixture.
TEST(CustomizationDescriptionTest, AnOptionsFlagsMustBeOfTheirTypes) {
    CustomizationDescription description;
    std::string error;
    EXPECT_FALSE(ParseCustomization(R"({"groups": [[{"name": "a", "editable": "yes"}]]})", description, error));
    EXPECT_FALSE(ParseCustomization(R"({"groups": [[{"name": "a", "index": "first"}]]})", description, error));
    // The empty first group puts "b" into group 1, which tells a body part taken from the group
    // apart from a plain default of 0.
    ASSERT_TRUE(ParseCustomization(R"({"groups": [[], [{"name": "b"}]]})", description, error)) << error;
    const CustomizationOption& b = description.groups[1][0];
    EXPECT_TRUE(b.info && b.editable && b.active);
    EXPECT_EQ(b.bodyPart, 1) << "its group's";
    EXPECT_EQ(b.index, -1);
}

}  // namespace
