// The game methods the engine raises through the type system: an entity's OnGameAttached and
// OnDetach as it enters and leaves the world, and the events queued on entities, which reach
// the scripts' wrappers and overrides at the next frame.
#include <algorithm>
#include <functional>

#include "platform/engine/delay_system.h"
#include "platform/engine/game_methods.h"
#include "platform/engine/game_world.h"
#include "platform/engine/handle_type.h"
#include "tests/scriptplatform/game_api_scripts.h"

namespace ScriptPlatform {
namespace {

using Engine::Handle;
using Engine::IScriptable;
using Lines = std::vector<std::string>;

// Note writes into the recording that the tests read back through Notes(). Each wrapper notes
// before it calls wrappedMethod, so the outermost wrapper's line comes first. In TestEntity,
// OnPlain is no `cb` and OnTwo takes a second parameter; their notes appear in no expected list,
// so a call to either fails a test.
const char* kMethodsScript = R"~(
module Test.Methods

public static native func Note(text: String);

func IdText(entity: ref<Entity>) -> String { return IntToString(EntityID.GetHash(entity.GetEntityID())); }

@wrapMethod(GameObject)
protected cb func OnGameAttached() -> Bool {
  Note("attached " + IdText(this));
  return wrappedMethod();
}

@wrapMethod(GameObject)
protected cb func OnDetach() -> Bool {
  Note("detached " + IdText(this));
  return wrappedMethod();
}

@wrapMethod(PlayerPuppet)
protected cb func OnGameAttached() -> Bool {
  Note("player attached");
  return wrappedMethod();
}

@wrapMethod(PlayerPuppet)
protected cb func OnHit(evt: ref<gameHitEvent>) -> Bool {
  Note("player hit");
  return wrappedMethod(evt);
}

public class TestPing extends Event {
  let text: String;
}

public class TestLoud extends TestPing {}

public class TestEcho extends Event {}

public class TestEntity extends GameObject {
  protected cb func OnPing(evt: ref<TestPing>) -> Bool {
    Note("ping " + evt.text);
    return true;
  }
  protected cb func OnLoud(evt: ref<TestLoud>) -> Bool {
    Note("loud " + evt.text);
    return true;
  }
  protected cb func OnAnyEvent(evt: ref<Event>) -> Bool {
    Note("any");
    return true;
  }
  protected cb func OnEcho(evt: ref<TestEcho>) -> Bool {
    Note("echo");
    this.QueueEvent(Ping("again"));
    return true;
  }
  protected func OnPlain(evt: ref<TestPing>) -> Bool {
    Note("not a callback");
    return true;
  }
  protected cb func OnTwo(evt: ref<TestPing>, more: Int32) -> Bool {
    Note("two parameters");
    return true;
  }
}

public class TestChildEntity extends TestEntity {
  protected cb func OnPing(evt: ref<TestPing>) -> Bool {
    Note("child ping " + evt.text);
    return true;
  }
}

func Ping(text: String) -> ref<TestPing> {
  let ping = new TestPing();
  ping.text = text;
  return ping;
}

func NewEntity(child: Bool) -> ref<TestEntity> {
  if child {
    return new TestChildEntity();
  }
  return new TestEntity();
}

// 0 a ping "a", 1 a loud ping "b", 2 a hit, 3 an echo.
func Queue(entity: ref<Entity>, kind: Int32) {
  if kind == 0 {
    entity.QueueEvent(Ping("a"));
  }
  if kind == 1 {
    let loud = new TestLoud();
    loud.text = "b";
    entity.QueueEvent(loud);
  }
  if kind == 2 {
    entity.QueueEvent(new gameHitEvent());
  }
  if kind == 3 {
    entity.QueueEvent(new TestEcho());
  }
}
)~";

// These numbers are the `kind` that the script's Queue compares against, so both sides must change
// together; a number it doesn't know queues nothing.
enum Kind : int32_t { kPing = 0, kLoud = 1, kHit = 2, kEcho = 3 };

// Handles name their inner class by its native name, while the method table uses script names. A
// class without an entry in the map keeps the name it has.
std::string ScriptNameOf(const std::string& nativeName) {
    for (const auto& [native, script] : Engine::TypeSystem::Get().NativeToScript()) {
        if (native == nativeName) return script;
    }
    return nativeName;
}

// Used where several callbacks answer one event, so that the tests don't depend on the order among
// them.
Lines Sorted(Lines notes) {
    std::sort(notes.begin(), notes.end());
    return notes;
}

class GameMethods : public GameApiScripts {
protected:
    void SetUp() override {
        GameApiScripts::SetUp();
        LoadGame(kMethodsScript);
    }
    Handle<IScriptable> NewEntity(bool child) { return Call<Handle<IScriptable>>("Test.Methods.NewEntity", child); }
    void Queue(Handle<IScriptable> entity, Kind kind) { EXPECT_TRUE(CallVoid("Test.Methods.Queue", entity, int32_t{kind})); }
};

std::string Attached(const Handle<Engine::Entity>& entity) { return "attached " + std::to_string(entity->entityId.hash); }

// Each case acts on the world and answers the notes it should have caused. They are answered by a
// function rather than listed beforehand because a spawned copy's id is known only once it exists.
TEST_F(GameMethods, WrappersOfOnGameAttachedAndOnDetachRunAsEntitiesEnterAndLeaveTheWorld) {
    const struct {
        const char* what;
        std::function<Lines()> act;  // answers the notes it expects
    } cases[] = {
        {"placed", [] {
             // A placed entity attaches inside this call, with no world step, unlike the spawned
             // copies below.
             Engine::AddWorldEntity({16}, {0, 0, 0, 1});
             return Lines{"attached 16"};
         }},
        {"spawned: not before the world's step", [] {
             SpawnCopy();
             return Lines{};
         }},
        {"spawned: at the world's step", [] {
             Handle<Engine::Entity> copy = SpawnCopy();
             // The first step attaches the copy; the second shows that it isn't attached again.
             Engine::StepWorld(0.1f);
             Engine::StepWorld(0.1f);
             return Lines{Attached(copy)};
         }},
        {"the local player at its spawn, through its own override", [] {
             // The PlayerPuppet wrapper notes first, and its wrappedMethod then leads to the
             // GameObject wrapper, hence two lines for one attachment. OnDetach is wrapped on
             // GameObject alone, so leaving gives one line.
             Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1});
             return Lines{"player attached", "attached 7"};
         }},
        {"removed", [] {
             Engine::AddWorldEntity({16}, {0, 0, 0, 1});
             Engine::RemoveWorldEntity({16});
             return Lines{"attached 16", "detached 16"};
         }},
        {"replaced by another of its id", [] {
             Engine::AddWorldEntity({16}, {0, 0, 0, 1});
             // The same id again: the old entity has to detach before the new one attaches, so
             // there are never two attached under one id.
             Engine::AddWorldEntity({16}, {1, 0, 0, 1});
             return Lines{"attached 16", "detached 16", "attached 16"};
         }},
        {"spawned and removed before it attached", [] {
             // No world step ran, so the copy never attached, and an entity that never attached
             // gets no OnDetach.
             Engine::RemoveWorldEntity(SpawnCopy()->entityId);
             return Lines{};
         }},
        {"the local player leaving", [] {
             Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1});
             Engine::RemoveLocalPlayer();
             return Lines{"player attached", "attached 7", "detached 7"};
         }},
        {"the world cleared", [] {
             Engine::AddWorldEntity({16}, {0, 0, 0, 1});
             Engine::AddWorldEntity({17}, {0, 0, 0, 1});
             Engine::ClearWorldEntities();
             return Lines{"attached 16", "attached 17", "detached 16", "detached 17"};
         }},
    };
    for (const auto& c : cases) {
        // The order matters: clearing the world detaches what the previous case left there, and
        // those notes must be gone before this case acts. Otherwise a leftover entity 16 would add
        // `detached 16` to the next case.
        Engine::ClearWorldEntities();
        machine_->Recording().Clear();
        // The action has to run before Notes() is read, so its answer is kept in a variable first.
        Lines expected = c.act();
        EXPECT_EQ(Notes(), expected) << c.what;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(GameMethods, AWrapperOfAQueuedEventsCallbackRunsAtTheNextFrameNotAtOnce) {
    Handle<IScriptable> player(Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1}).Get());
    // Drops the two notes of the player's own attachment, leaving only what the hit causes.
    machine_->Recording().Clear();
    Queue(player, kHit);
    EXPECT_EQ(Notes(), Lines{}) << "queued";
    Engine::BeginFrame(0.05);
    EXPECT_EQ(Notes(), Lines{"player hit"});
    Engine::BeginFrame(0.05);
    EXPECT_EQ(Notes(), Lines{"player hit"}) << "raised once";
    EXPECT_EQ(Errors(), "");
}

// Callbacks are chosen by their parameter's class, not by their name. A TestLoud is also a
// TestPing and an Event, so OnLoud, OnPing and OnAnyEvent all run. On the child, OnPing is
// overridden and the parent's version stays silent. The hit reaches OnAnyEvent alone, since the
// OnHit wrapper belongs to PlayerPuppet and TestEntity isn't one.
TEST_F(GameMethods, AnEventReachesEachCallbackThatTakesItsClassTheMostDerivedOfEachName) {
    const struct {
        const char* what;
        bool child;
        Kind event;
        Lines notes;  // sorted
    } cases[] = {
        {"a ping", false, kPing, {"any", "ping a"}},
        {"a loud ping: the ping's callbacks too", false, kLoud, {"any", "loud b", "ping b"}},
        {"a ping on the child: its override alone", true, kPing, {"any", "child ping a"}},
        {"another event: only what takes any event", false, kHit, {"any"}},
    };
    for (const auto& c : cases) {
        Handle<IScriptable> entity = NewEntity(c.child);
        machine_->Recording().Clear();
        Queue(entity, c.event);
        Engine::BeginFrame(0.05);
        EXPECT_EQ(Sorted(Notes()), c.notes) << c.what;
    }
    EXPECT_EQ(Errors(), "");
}

// OnEcho queues a ping on its own entity while the frame's events are being raised. Were it raised
// in the same frame, `ping again` would already be in the first list, and a callback that always
// queues another event could keep a frame from ending.
TEST_F(GameMethods, AnEventQueuedWhileEventsAreRaisedWaitsForTheFrameAfter) {
    Handle<IScriptable> entity = NewEntity(false);
    Queue(entity, kEcho);
    Engine::BeginFrame(0.05);
    EXPECT_EQ(Sorted(Notes()), (Lines{"any", "echo"}));
    machine_->Recording().Clear();
    Engine::BeginFrame(0.05);
    EXPECT_EQ(Sorted(Notes()), (Lines{"any", "ping again"}));
}

TEST_F(GameMethods, AnEventOfAnEntityThatEndedOrOfAGameThatEndedIsDropped) {
    // The test keeps no handle to this entity, while `kept` below holds the other one alive. The
    // second ping must therefore be dropped because its game ended, not because its entity did.
    Queue(NewEntity(false), kPing);
    Handle<IScriptable> kept = NewEntity(false);
    Queue(kept, kPing);
    Engine::DestroyGameInstance();
    // A new game instance is started so that the frame below runs in a live game, where an event
    // carried over from the old one would show up as a note.
    Engine::CreateGameInstance();
    Engine::BeginFrame(0.05);
    EXPECT_EQ(Notes(), Lines{});
    EXPECT_EQ(Errors(), "");
}

// The table names what the game's declaration files declare: each method on its receiver, with
// its arguments.
TEST_F(GameMethods, EveryMethodOfTheTableIsDeclaredOnItsReceiverWithItsArguments) {
    for (const Engine::GameMethodEntry& entry : Engine::kGameMethods) {
        // An entry with an empty name stands for no method, so there is nothing to look up.
        if (!*entry.name) continue;
        Engine::Class* receiver = Engine::TypeSystem::Get().GetClass(entry.receiver);
        ASSERT_NE(receiver, nullptr) << entry.receiver;
        Engine::Function* method = receiver->FindFunction(Engine::CName(entry.name));
        ASSERT_NE(method, nullptr) << entry.receiver << "." << entry.name;
        std::string arguments;
        for (const Engine::Parameter& parameter : method->Params()) {
            // Rebuilds the argument list as the table writes it: a handle becomes ref<...> around
            // its class's script name, other types keep their own name, and a comma and a space
            // part them. A gameHitEvent handle followed by an Int32 would read `ref<gameHitEvent>,
            // Int32`, and a method without parameters gives an empty text.
            auto* handle = dynamic_cast<Engine::HandleType*>(parameter.type);
            std::string inner = handle ? ScriptNameOf(handle->Inner()->Name()) : "";
            arguments += (arguments.empty() ? "" : ", ") + (handle ? "ref<" + inner + ">" : parameter.type->Name());
        }
        EXPECT_EQ(arguments, entry.arguments) << entry.receiver << "." << entry.name;
    }
}

}  // namespace
}  // namespace ScriptPlatform
