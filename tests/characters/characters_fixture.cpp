/*
 * Runs the character scripts in a script machine against a simulated engine, so tests can play the
 * server, the player and the clock. A suite shares one loaded bundle, while each test gets a fresh
 * game and programmed answers for the calls that scripts make to the network. Server lines go in
 * through Server, time moves with Step, and results are read from the sent texts, the logs, the
 * attached popups or straight from the script object's fields. OpenScreen is the usual start and
 * needs a game prepared by SetUp.
 */
#include "tests/characters/characters_fixture.h"

#include <cmath>

#include "platform/engine/added_fields.h"
#include "platform/engine/character_customization.h"
#include "platform/engine/class_type.h"
#include "platform/engine/customization_system.h"
#include "platform/engine/delay_system.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/ink_popups.h"
#include "platform/engine/world.h"
#include "tests/scriptface/bundle_machine.h"

namespace Characters {
namespace {

const char* const kSystem = "Vantorel.Characters.VantorelCharacterSystem";
const char* const kLogTag = "[chars] ";

// Finds the field by name and returns a pointer into the object's own memory. T must match the
// field's real type, as nothing checks it, and the pointer is good only while the object lives. An
// unknown name records a failure and yields a placeholder, so the test goes on to report it.
template <class T>
T* FieldOf(const Object& object, const char* field) {
    const Engine::Property* property = object->GetType()->FindProperty(field);
    if (!property) {
        ADD_FAILURE() << "no field " << field;
        static T none{};
        return &none;
    }
    return reinterpret_cast<T*>(reinterpret_cast<char*>(object.Get()) + property->offset);
}

}  // namespace

Engine::CustomizationChoice EditorOption(const std::string& name, int32_t bodyPart, int32_t current) {
    Engine::CustomizationChoice choice;
    choice.name = name;
    choice.names = {"a", "b", "c", "d", "e"};
    choice.current = current;
    choice.bodyPart = bodyPart;
    return choice;
}

// Replaces the whole customization, state included, so options from an earlier call do not remain.
void SetEditorOptions(const std::array<std::vector<Engine::CustomizationChoice>, 3>& options) {
    Engine::PlayerCustomization customization;
    customization.state = Engine::MakeCustomizationState({});
    customization.options = options;
    Engine::SetPlayerCustomization(customization);
}

void LoadedBundle::Start() { SuiteBundle::Start("tests/characters/probes"); }

void LoadedBundle::Fresh() { FreshGame(); }

// Writes the added field in place on the network object, without running any script.
void LoadedBundle::SetConnected(bool connected) {
    const Engine::AddedField* field = network_->GetNativeType()->FindAddedField("FullyConnected");
    ASSERT_NE(field, nullptr);
    *static_cast<bool*>(Engine::AddedFieldValue(network_.Get(), *field)) = connected;
}

void CharacterSuite::SetUpTestSuite() {
    bundle_ = new LoadedBundle();
    bundle_->Start();
}

// The pointer is cleared after the delete so that the check in SetUp can catch a use without a
// bundle.
void CharacterSuite::TearDownTestSuite() {
    bundle_->Stop();
    delete bundle_;
    bundle_ = nullptr;
}

void CharacterSuite::SetUp() {
    ASSERT_NE(bundle_, nullptr);
    // Programmed before Fresh, so the answer is already there while the new game starts.
    Program("VantorelMP_IsActive", ScriptVM::Answer::Value(true));
    Bundle().Fresh();
    Bundle().SetConnected(true);
    Program("NetworkGameSystem.SendCharacterPacket", ScriptVM::Answer::Value(true));
    Program("NetworkGameSystem.LookRestore", ScriptVM::Answer::Value(false));
    Program("NetworkGameSystem.AvatarMode", ScriptVM::Answer::Value("look"));
    // This body text ends up as the last field of a CREATE unless a test programs another.
    Program("NetworkGameSystem.CaptureLook", ScriptVM::Answer::Value("L:1:m:own"));
    Program("TestTakingFeature", ScriptVM::Answer::Value(""));
    Engine::PlayerCustomization customization;
    customization.state = Engine::MakeCustomizationState({});
    Engine::SetPlayerCustomization(customization);
}

void CharacterSuite::TearDown() {
    // A script error fails the test even when its own expectations held.
    EXPECT_EQ(Bundle().Errors(), "");
    Engine::RemoveLocalPlayer();
    Engine::ClearWorldEntities();
}

// Looks the system up on each call through the current game instance, so it belongs to the game
// that the last Fresh started.
Object CharacterSuite::System() {
    Object system = Bundle().CallStatic<Object>(kSystem, "Get", Engine::ScriptGameInstance{Engine::CurrentGameInstance()});
    EXPECT_TRUE(system);
    return system;
}

void CharacterSuite::Server(const std::string& line) { Bundle().CallNetVoid("OnCharacterPacket", line); }

std::vector<std::string> CharacterSuite::Sent() { return Bundle().SentTexts(); }

std::vector<std::string> CharacterSuite::Logs() { return Bundle().TaggedLogs(kLogTag); }

void CharacterSuite::Step(double seconds) {
    // Rounds to whole frames of 0.05 s. Truncating would lose one at times: 0.15 / 0.05 comes out
    // just below 3 in floating point and would give 2 frames.
    const int frames = static_cast<int>(std::lround(seconds / 0.05));
    for (int i = 0; i < frames; ++i) Engine::BeginFrame(0.05);
}

std::optional<Engine::SimpleScreenMessage> CharacterSuite::Message() { return Engine::OnscreenMessage(); }

void CharacterSuite::SpawnPlayer(float yaw) { Engine::SpawnLocalPlayer(Engine::EntityID{0x51}, {1, 2, 3, 1}, yaw); }

void CharacterSuite::OpenScreen() {
    SpawnPlayer();
    // The screen opens by itself some time after the player appears; 1.55 s is 31 frames. The LIST
    // check also proves that nothing else was sent before.
    Step(1.55);
    ASSERT_TRUE(ScreenShown());
    ASSERT_EQ(Sent(), std::vector<std::string>{"LIST"});
}

// Tells only that the popup is attached, which also holds while the web page does the drawing.
bool CharacterSuite::ScreenShown() {
    for (const Engine::Handle<Engine::InkPopup>& popup : Engine::AttachedPopups()) {
        if (popup->GetType()->Name() == "Vantorel.Characters.VantorelCharacterScreen") return true;
    }
    return false;
}

std::string CharacterSuite::Text(const char* field) { return *FieldOf<std::string>(System(), field); }

bool CharacterSuite::Flag(const char* field) { return *FieldOf<bool>(System(), field); }

int32_t CharacterSuite::Field(const char* field) { return *FieldOf<int32_t>(System(), field); }

// Writes straight into the script object, so no script code runs: no redraw, no sound, no
// validation.
void CharacterSuite::SetText(const char* field, const std::string& value) { *FieldOf<std::string>(System(), field) = value; }

void CharacterSuite::SetFlag(const char* field, bool value) { *FieldOf<bool>(System(), field) = value; }

std::vector<std::string> CharacterSuite::Characters() {
    std::vector<std::string> described;
    Object system = System();
    // The list as the scripts hand it out, one character at a time.
    const int32_t count = Bundle().CallGlobal<int32_t>("Vantorel.Tests.Characters.TestCharacterCount");
    for (int32_t i = 0; i < count; ++i) {
        described.push_back(Describe(Bundle().CallGlobal<Object>("Vantorel.Tests.Characters.TestCharacterAt", i)));
    }
    return described;
}

// The first nine fields follow the order of a LIST record, so the first one of a list may read
// "8|Ann|Lee|f||a:1:2|0|japan|501|", followed by the body, the worn text and "worn" or "no worn".
// An empty handle gives "none".
std::string CharacterSuite::Describe(const Object& character) {
    if (!character) return "none";
    auto text = [&](const char* field) { return *FieldOf<std::string>(character, field); };
    auto number = [&](const char* field) { return std::to_string(*FieldOf<int32_t>(character, field)); };
    return number("id") + "|" + text("name") + "|" + text("surname") + "|" + text("gender") + "|" + text("backstory") + "|" +
           text("appearance") + "|" + number("lastPlayed") + "|" + text("origin") + "|" + number("publicId") + "|" + text("body") +
           "|" + text("worn") + "|" + (*FieldOf<bool>(character, "hasWorn") ? "worn" : "no worn");
}

}  // namespace Characters
