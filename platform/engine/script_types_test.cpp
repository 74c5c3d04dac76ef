// The type system's struct, array and enumeration types, script classes with their fields and
// the fields that scripts add to native classes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "platform/engine/added_fields.h"
#include "platform/engine/array_type.h"
#include "platform/engine/enum_type.h"
#include "platform/engine/game_classes.h"
#include "platform/engine/handle.h"
#include "platform/engine/memory.h"
#include "platform/engine/script_functions.h"
#include "platform/engine/struct_type.h"
#include "platform/engine/type_system.h"
#include "platform/engine/value_types.h"

namespace {

using Engine::ArrayType;
using Engine::IType;
using Engine::String;
using Engine::TypeSystem;

// Gives null for a name that does not resolve, which the tests also use to check unknown types.
IType* Type(const char* name) { return TypeSystem::Get().ResolveTypeName(name); }

// Shared by all tests in the process. Each test that makes tokens must bring it back to 0, or the
// exact counts in later tests are off.
int liveTokens = 0;

// An object whose life a test can see.
class Token final : public Engine::IScriptable {
public:
    Token() { ++liveTokens; }
    ~Token() override { --liveTokens; }
    // Reports the class IScriptable, so tokens need no registration of their own and fit fields
    // and arrays of "handle:IScriptable".
    Engine::Class* GetNativeType() override { return TypeSystem::Get().GetClass("IScriptable"); }
};

// A value of a type in its own memory, ended with the test.
class Value {
public:
    // The type is only pointed to and is used again in the destructor, so it must be declared
    // before the value and outlive it.
    explicit Value(IType* type) : type_(type), memory_(Engine::AllocateTypeObject(type->Size(), type->Alignment())) {
        type_->Construct(memory_);
    }
    ~Value() {
        type_->Destruct(memory_);
        Engine::FreeTypeObject(memory_);
    }
    void* Get() const { return memory_; }
    // The offset is in bytes, and nothing checks that T matches the field lying there; take both
    // from the same field.
    template <class T>
    T& As(uint32_t offset = 0) const {
        return *reinterpret_cast<T*>(static_cast<char*>(memory_) + offset);
    }

private:
    IType* type_;
    void* memory_;
};

TEST(ScriptTypesTest, EngineStructsLieOverTheirCppLayoutWithNamedFields) {
    Engine::RegisterGameClasses();  // the game's script names
    auto* vector = dynamic_cast<Engine::StructType*>(Type("Vector4"));
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(vector->Size(), sizeof(Engine::Vector4));
    const Engine::Property* z = vector->FindField("Z");
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->offset, offsetof(Engine::Vector4, Z));
    EXPECT_EQ(z->type, Type("Float"));
    EXPECT_EQ(vector->FindField("V"), nullptr);

    // Looked up by the script name, while Name() below gives the native one: both lead to a single
    // type.
    auto* item = dynamic_cast<Engine::StructType*>(TypeSystem::Get().FindType("ItemID"));
    ASSERT_NE(item, nullptr) << "found by its script name";
    EXPECT_EQ(item->Name(), "gameItemID");
    EXPECT_EQ(item->FindField("id")->type, Type("TweakDBID"));
}

TEST(ScriptTypesTest, AStructValueCopiesItsStringsAndHandlesFieldByField) {
    // No offsets are given, so the type lays the fields out itself; the test asks for each offset
    // instead of assuming one.
    Engine::StructType pair("ScriptTypesTestPair", {{"label", Type("String")}, {"object", Type("handle:IScriptable")}});
    const uint32_t label = pair.FindField("label")->offset;
    const uint32_t object = pair.FindField("object")->offset;
    {
        Value a(&pair);
        a.As<String>(label) = "a long label that does not fit into a short string";
        // The temporary handle is gone after this statement, so the struct's field alone keeps the
        // token alive.
        a.As<Engine::Handle<Engine::IScriptable>>(object) = Engine::MakeHandle<Token>();
        Value b(&pair);
        pair.Assign(b.Get(), a.Get());
        // Changes only the copy. If both values shared one character buffer, the next check would
        // see the added mark in a.
        b.As<String>(label) += "!";
        EXPECT_EQ(a.As<String>(label), "a long label that does not fit into a short string");
        EXPECT_EQ(b.As<Engine::Handle<Engine::IScriptable>>(object).Get(), a.As<Engine::Handle<Engine::IScriptable>>(object).Get());
        // Two handles but one object: assigning a handle shares the token and does not clone it.
        EXPECT_EQ(liveTokens, 1);
    }
    EXPECT_EQ(liveTokens, 0) << "ending both values released the object";
}

// A struct of numbers copies its fields' bytes only: bytes of the C++ value that are no field keep
// what they hold. Defined again with a string, it copies field by field once more.
TEST(ScriptTypesTest, AStructOfNumbersCopiesJustItsFieldsUntilItHoldsMore) {
    // With double aligned to 8, a lies at bytes 0 to 3, hidden at 4 to 7, b at 8 to 15, c at 16
    // and tail at 17 to 23. The type below declares a, b and c only, and lists them out of offset
    // order.
    struct Layout {
        uint32_t a;
        uint32_t hidden;
        double b;
        uint8_t c;
        uint8_t tail[7];
    };
    Engine::StructType numbers("ScriptTypesTestNumbers", sizeof(Layout), alignof(Layout),
                               {{"c", Type("Uint8"), offsetof(Layout, c)},
                                {"a", Type("Uint32"), offsetof(Layout, a)},
                                {"b", Type("Double"), offsetof(Layout, b)}});
    // Bytes outside the fields are 1 in the source and 5 in the target, so a copy of the whole 24
    // bytes would show up as a 1 in hidden or tail.
    Layout source{7, 1, 2.5, 9, {1, 1, 1, 1, 1, 1, 1}};
    Layout target{0, 5, 0, 0, {5, 5, 5, 5, 5, 5, 5}};
    numbers.Assign(&target, &source);
    EXPECT_EQ(target.a, 7u);
    EXPECT_EQ(target.b, 2.5);
    EXPECT_EQ(target.c, 9);
    EXPECT_EQ(target.hidden, 5u) << "between fields";
    EXPECT_EQ(target.tail[6], 5) << "after the last field";
    // Constructs over the used target, where hidden still holds 5, to show that construction
    // clears the gaps that assignment leaves alone.
    numbers.Construct(&target);
    EXPECT_EQ(target.a, 0u);
    EXPECT_EQ(target.hidden, 0u) << "a new value is zero throughout";

    // The new fields bring a new layout, so offsets are asked for again and the values below are
    // made only after this call.
    numbers.Redefine({{"count", Type("Uint32")}, {"label", Type("String")}});
    const uint32_t label = numbers.FindField("label")->offset;
    Value a(&numbers);
    a.As<String>(label) = "a long label that does not fit into a short string";
    {
        // b ends before a is read again. Had the string been copied as plain bytes, both would own
        // the same buffer and b's end would free the text that a still uses.
        Value b(&numbers);
        numbers.Assign(b.Get(), a.Get());
        b.As<String>(label) += "!";
    }
    EXPECT_EQ(a.As<String>(label), "a long label that does not fit into a short string");
}

TEST(ScriptTypesTest, ArraysOfStringsGrowInsertEraseAndCopyByValue) {
    auto* strings = dynamic_cast<ArrayType*>(Type("array:String"));
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(strings, Type("array:String")) << "one type per element type";
    EXPECT_EQ(strings->Element(), Type("String"));
    EXPECT_EQ(Type("array:NoSuchType"), nullptr);

    Value items(strings);
    for (int i = 0; i < 40; ++i) {
        String text = "item number " + std::to_string(i) + " with text past the short buffer";
        // Inserting at the current length appends. The long texts make each string own heap
        // memory, so growth has to move real strings and not just bytes of a short buffer.
        strings->Insert(items.Get(), ArrayType::Length(items.Get()), &text);
    }
    String first = "first";
    // Puts "first" ahead of items 0 to 39, which makes 41 elements with item 39 at index 40.
    strings->Insert(items.Get(), 0, &first);
    // The source lies in the array being changed, so it has to survive the growth and shifting of
    // elements. Afterwards there are 42: first, item 39, item 0, item 1 and so on.
    strings->Insert(items.Get(), 1, strings->At(items.Get(), 40));  // an element of itself
    // Removes item 0, leaving 41 elements with item 1 at index 2.
    strings->Erase(items.Get(), 2);
    ASSERT_EQ(ArrayType::Length(items.Get()), 41u);
    EXPECT_EQ(*static_cast<String*>(strings->At(items.Get(), 0)), "first");
    EXPECT_EQ(*static_cast<String*>(strings->At(items.Get(), 1)), "item number 39 with text past the short buffer");
    EXPECT_EQ(*static_cast<String*>(strings->At(items.Get(), 2)), "item number 1 with text past the short buffer");

    Value copy(strings);
    strings->Assign(copy.Get(), items.Get());
    // Grows from 41 to 43, so indexes 41 and 42 are new and must be constructed as empty strings.
    strings->Resize(copy.Get(), 43);
    *static_cast<String*>(strings->At(copy.Get(), 0)) = "changed";
    EXPECT_EQ(*static_cast<String*>(strings->At(items.Get(), 0)), "first") << "the copy has elements of its own";
    EXPECT_EQ(*static_cast<String*>(strings->At(copy.Get(), 42)), "");
    // Shrinking has to end the 42 strings that fall off; the one at index 0 stays.
    strings->Resize(copy.Get(), 1);
    EXPECT_EQ(ArrayType::Length(copy.Get()), 1u);
}

TEST(ScriptTypesTest, ArraysOfHandlesReleaseTheirObjectsWhenErasedOrEnded) {
    // Type prefixes nest: this is an array whose element type is "handle:IScriptable".
    auto* handles = dynamic_cast<ArrayType*>(Type("array:handle:IScriptable"));
    ASSERT_NE(handles, nullptr);
    {
        Value items(handles);
        for (int i = 0; i < 3; ++i) {
            Engine::Handle<Engine::IScriptable> token = Engine::MakeHandle<Token>();
            // Inserting at the front shifts the earlier handles each time. The local handle ends
            // with the round, so from then on the array alone holds the token.
            handles->Insert(items.Get(), 0, &token);
        }
        EXPECT_EQ(liveTokens, 3);
        // Erasing the middle one of three must release exactly that token; the other two go when
        // the array ends.
        handles->Erase(items.Get(), 1);
        EXPECT_EQ(liveTokens, 2);
    }
    EXPECT_EQ(liveTokens, 0);
}

struct EnumCase {
    uint8_t size;
    int64_t written;
    int64_t read;
};

// GoogleTest finds this by argument lookup and prints it for a failing case. The size is widened
// to int because a uint8_t would be written as a character.
void PrintTo(const EnumCase& c, std::ostream* out) {
    *out << int{c.size} << " bytes, " << c.written << " reads " << c.read;
}

class EnumTypeTest : public testing::TestWithParam<EnumCase> {};

TEST_P(EnumTypeTest, KeepsTheLowBytesOfItsSize) {
    const EnumCase& c = GetParam();
    Engine::EnumType type("ScriptTypesTestEnum", c.size);
    EXPECT_EQ(type.Size(), c.size);
    // Starts with no zero byte, so the 0 read back after Construct shows that it cleared the
    // enumeration's own bytes.
    int64_t memory = 0x5555555555555555;
    type.Construct(&memory);
    EXPECT_EQ(type.Read(&memory), 0);
    type.Write(&memory, c.written);
    EXPECT_EQ(type.Read(&memory), c.read);
}

// Values are cut to the size and read back signed: 255 in one byte is 0xFF and reads -1; 70000 in
// two bytes loses 65536 and reads 4464; 0x100000002 in four bytes keeps 2. In eight bytes 2 to the
// 40th survives whole.
INSTANTIATE_TEST_SUITE_P(Sizes, EnumTypeTest,
                         testing::Values(EnumCase{1, 5, 5}, EnumCase{1, 255, -1}, EnumCase{2, 70000, 4464},
                                         EnumCase{4, -3, -3}, EnumCase{4, 0x100000002, 2},
                                         EnumCase{8, int64_t{1} << 40, int64_t{1} << 40}));

TEST(ScriptTypesTest, EnumValuesHaveNames) {
    Engine::EnumType type("ScriptTypesTestNamed", 4);
    // Two names share 7. Both are valid for looking up a value, but NameOf(7) gives the one listed
    // first. An unknown name yields no value, and an unknown value yields an empty name.
    type.SetValues({{"A", 0}, {"B", 7}, {"AlsoB", 7}});
    EXPECT_EQ(type.ValueOf("B"), 7);
    EXPECT_EQ(type.ValueOf("C"), std::nullopt);
    EXPECT_EQ(type.NameOf(7), "B");
    EXPECT_EQ(type.NameOf(8), "");
    // Called here as well, because tests can run alone or in another order and the type looked up
    // next comes from the game's classes.
    Engine::RegisterGameClasses();
    auto* actionType = dynamic_cast<Engine::EnumType*>(Type("gameinputActionType"));
    ASSERT_NE(actionType, nullptr);
    EXPECT_EQ(actionType->Size(), 4u);
}

TEST(ScriptTypesTest, AScriptClassKeepsItsFieldsAsPropertiesAfterItsParents) {
    // The class goes into the process-wide type system and stays there after the test, so its name
    // carries the test's own prefix.
    auto* base = dynamic_cast<Engine::ScriptClass*>(Engine::DefineScriptClass("ScriptTypesTest.Base"));
    ASSERT_NE(base, nullptr);
    // The parent gets its fields before the derived class sets its own, whose offsets are then
    // checked against the parent's finished size.
    base->SetFields({{"count", Type("Int32")}, {"name", Type("String")}});
    auto* derived = dynamic_cast<Engine::ScriptClass*>(Engine::DefineScriptClass("ScriptTypesTest.Derived", base));
    ASSERT_NE(derived, nullptr);
    derived->SetFields({{"speed", Type("Float")}, {"other", Type("handle:IScriptable")}});

    const Engine::Property* speed = derived->FindProperty("speed");
    const Engine::Property* count = derived->FindProperty("count");
    ASSERT_TRUE(speed && count);
    EXPECT_EQ(speed->type, Type("Float"));
    // Script fields lie behind the C++ part of the object; a smaller offset would overwrite
    // ScriptObject's own members.
    EXPECT_GE(count->offset, sizeof(Engine::ScriptObject));
    EXPECT_GE(speed->offset, base->Size()) << "a class's fields follow its parent's";
    EXPECT_EQ(derived->FindProperty("missing"), nullptr);

    {
        Engine::Handle<Engine::IScriptable> object(derived->CreateInstance());
        // Property offsets count from the start of the object, so the fields are reached by adding
        // them to its address.
        char* at = reinterpret_cast<char*>(object.Get());
        EXPECT_EQ(object->GetType(), derived);
        EXPECT_TRUE(object->GetType()->IsA(base));
        EXPECT_EQ(*reinterpret_cast<int32_t*>(at + count->offset), 0);
        *reinterpret_cast<float*>(at + speed->offset) = 2.5f;
        *reinterpret_cast<String*>(at + base->FindProperty("name")->offset) = std::string(100, 'x');
        *reinterpret_cast<Engine::Handle<Engine::IScriptable>*>(at + derived->FindProperty("other")->offset) =
            Engine::MakeHandle<Token>();
        // The object's "other" field is the token's only holder, so the count below can fall only
        // if ending the object destructs its script fields.
        EXPECT_EQ(liveTokens, 1);
    }
    EXPECT_EQ(liveTokens, 0) << "the object's end released its fields";
}

// A native class with an instance of its own, as the engine's scriptable systems are.
class NativeBase : public Engine::IScriptable {
public:
    Engine::Class* GetNativeType() override { return TypeSystem::Get().GetClass("ScriptTypesTestNative"); }
    // Not zero, so a test can tell a constructed native object from memory that was merely
    // cleared.
    int32_t nativeValue = 41;
};

TEST(ScriptTypesTest, AScriptClassExtendingANativeOneMakesTheNativeInstanceFirst) {
    TypeSystem& types = TypeSystem::Get();
    auto* native = Engine::NewTypeObject<Engine::NativeClass<NativeBase>>("ScriptTypesTestNative");
    native->parent = types.GetClass("IScriptable");
    // Registered before any instance exists, since GetNativeType above finds the class by this
    // name.
    types.RegisterType(native, types.NextAsyncTypeId());
    auto* script = dynamic_cast<Engine::ScriptClass*>(Engine::DefineScriptClass("ScriptTypesTest.OnNative", native));
    script->SetFields({{"extra", Type("Int64")}});
    EXPECT_EQ(script->NativeBase(), native);
    // The added field must start past the whole native object, or writing it would damage
    // nativeValue.
    EXPECT_GE(script->FindProperty("extra")->offset, sizeof(NativeBase));

    Engine::Handle<Engine::IScriptable> object(script->CreateInstance());
    auto* base = dynamic_cast<NativeBase*>(object.Get());
    ASSERT_NE(base, nullptr) << "the instance is the native class's object";
    EXPECT_EQ(base->nativeValue, 41);
    // The two questions differ here: GetType names the script class the object was made from,
    // GetNativeType the C++ class beneath it.
    EXPECT_EQ(object->GetType(), script);
    EXPECT_EQ(object->GetNativeType(), native);
}

TEST(ScriptTypesTest, AddedFieldsKeepAValuePerObject) {
    Engine::Class* entity = TypeSystem::Get().GetClass("entEntity");
    // Declared on entEntity and then looked up on gameObject, so the search has to climb to the
    // parents.
    const Engine::AddedField* mark = entity->AddField("scriptTypesTestMark", Type("String"));
    EXPECT_EQ(TypeSystem::Get().GetClass("gameObject")->FindAddedField("scriptTypesTestMark"), mark)
        << "found from a derived class";
    {
        // Tokens stand in for entities: the value is found from the object and the field, and the
        // object's class plays no part in these checks.
        Engine::Handle<Token> first = Engine::MakeHandle<Token>();
        Engine::Handle<Token> second = Engine::MakeHandle<Token>();
        *static_cast<String*>(Engine::AddedFieldValue(first.Get(), *mark)) = "one";
        // Reading a value that was never set gives an empty string of the second object's own, not
        // the "one" stored for the first.
        EXPECT_EQ(*static_cast<String*>(Engine::AddedFieldValue(second.Get(), *mark)), "");
        EXPECT_EQ(*static_cast<String*>(Engine::AddedFieldValue(first.Get(), *mark)), "one");

        const Engine::AddedField* again = entity->AddField("scriptTypesTestMark", Type("Int32"));
        EXPECT_EQ(again, mark) << "declared again: the same field with the new type";
        // The first object held a string under this field. After the change of type it must read
        // as a fresh 0, not as the old string's bytes.
        EXPECT_EQ(*static_cast<int32_t*>(Engine::AddedFieldValue(first.Get(), *mark)), 0);
    }
    EXPECT_EQ(liveTokens, 0);
}

}  // namespace
