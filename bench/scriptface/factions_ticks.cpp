/*
 * Builds a session whose character is chosen by the server, feeds it the server's texts of a
 * faction when asked, and checks at the end that the scripts answered them. The constructor hands
 * the texts to OnCharacterPacket and plays the settling frames; Frame then plays one frame per
 * call, and BetweenFrames changes the game's state at one fixed frame count. DidWork reads the
 * outcome back from the recorded calls, the map's pins, the player's effects and the HUD's texts.
 * The counter frames_ runs through settling and measuring alike, so BetweenFrames has to follow
 * each Frame to meet its count.
 */
#include "bench/scriptface/factions_ticks.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/scriptface/session_start.h"
#include "platform/engine/array_type.h"
#include "platform/engine/camera_system.h"
#include "platform/engine/class_type.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/god_modes.h"
#include "platform/engine/ink_layers.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/script_systems.h"
#include "platform/engine/stat_pools.h"
#include "platform/engine/status_effects.h"
#include "platform/engine/terminals.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/value_types.h"
#include "platform/engine/world.h"
#include "tests/scriptface/bundle_machine.h"
#include "tests/scriptface/ink_tree.h"

namespace FactionsBench {
namespace {

using Object = Engine::Handle<Engine::IScriptable>;

constexpr float kFrameSeconds = 1.0f / 60;
constexpr int kSyncFrames = 15;    // 0.25 s
// Keep this a multiple of kSyncFrames: PlayFrame counts from the start of settling, while
// IsSyncFrame also answers for a measured index, and the two agree only because 60 % 15 is 0.
constexpr int kSettleFrames = 60;  // every tick has started within a second
constexpr int kChangeFrame = 300;  // halfway through the measured frames
// A spot is faction 12's when i % 4 is 0 and a locker when i % 6 is 0, so both hold at i = 0, 12,
// 24 and 36. A change to kSpots or to either table in SpotsLine changes this count.
constexpr int kOwnLockers = 4;     // the spots of faction 12 whose kind is "locker"
constexpr int kWanted = 2;
constexpr Engine::EntityID kPlayer{0x55};
constexpr Engine::EntityID kComputer{0x955};
// DidWork compares against a literal 3, so a change to this list needs the same change there.
const char* const kCuffEffects[] = {"GameplayRestriction.NoCombat", "GameplayRestriction.NoJump", "BaseStatusEffect.Encumbered"};

std::string Point(double x, double y, double z) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f|%.1f|%.1f", x, y, z);
    return text;
}

// A point `radius` m from the origin at the `i`th step of a spiral of 37 degrees.
std::string Around(int i, double radius, double z = 0) {
    // Step 1 at 5 m, for example, gives 5 * 0.799 and 5 * 0.602, which Point writes as
    // "4.0|3.0|0.0".
    double angle = i * 37.0 * M_PI / 180.0;
    return Point(radius * std::cos(angle), radius * std::sin(angle), z);
}

// The spots of factions 12 to 15 from 4 m out, one metre farther each; the zones of the other
// factions first, so that the own one, around the player, is found last.
std::string SpotsLine() {
    const char* const factions[] = {"12", "13", "14", "15"};
    const char* const kinds[] = {"locker", "wardrobe", "stash", "armory", "hq", "desk"};
    std::string line = "JOBPTS";
    for (int i = 0; i < kZones; ++i) {
        // Zones 0 to 6 cycle through 13, 14 and 15 at 80 to 260 m; zone 7 is the one of faction
        // 12, 10 m out.
        const char* faction = i == kZones - 1 ? "12" : factions[1 + i % 3];
        line += std::string("~Z|") + faction + "|" + Around(i, i == kZones - 1 ? 10 : 80 + 30 * i) + "|60";
    }
    for (int i = 0; i < kSpots; ++i) {
        // The pairs of faction and kind repeat after 12 spots. Spot i = 13 is a wardrobe of
        // faction 13, 17 m out, named "Точка 14".
        line += std::string("~S|") + factions[i % 4] + "|" + kinds[i % 6] + "|" + Around(i, 4 + i) + "|Точка " + std::to_string(i + 1);
    }
    return line;
}

// The bags from the player's feet out to 90 m.
std::string BagsLine() {
    std::string line = "CIVBAGS";
    // Bag 0 lies 1 m out, which gives the bag's hint that DidWork looks for; bag 29 lies 88 m out.
    for (int i = 0; i < kBags; ++i) line += "~" + Around(i, 1 + 3 * i);
    return line;
}

// The server's texts of a police officer on duty, cuffed and wanted, with calls and a job.
std::vector<std::string> FactionTexts() {
    std::vector<std::string> texts = {"DUTY|12|police|1|NCPD|Офицер|gov", SpotsLine()};
    for (int i = 0; i < kCalls; ++i) {
        // Each call has its own number, 100 to 119, and its own place, 50 to 240 m out, since
        // DidWork expects one pin for each.
        texts.push_back("CALL|" + std::to_string(100 + i) + "|police|" + Around(i, 50 + 10 * i) + "|Ограбление магазина");
    }
    texts.push_back("CUFF|1");
    texts.push_back("WANTED|" + std::to_string(kWanted) + "|Угон транспорта");
    texts.push_back("CIVJOB|trash|1|" + Point(120, -80, 5) + "|Точка сбора Ватсон|600|€$ 40 за мешок");
    texts.push_back(BagsLine());
    return texts;
}

// A script method without arguments; `answer` takes its Bool result.
bool Call(const Object& object, const char* method, bool* answer = nullptr) {
    // Without an object `answer` keeps the value the caller gave it, so callers set a default
    // first.
    if (!object) return false;
    if (!answer) return Engine::CallMethod(&Engine::ExecuteFunction, object.Get(), Engine::CName(method), nullptr, {});
    Engine::ScriptArgument result = Engine::Arg(*answer);
    return Engine::CallMethod(&Engine::ExecuteFunction, object.Get(), Engine::CName(method), &result, {});
}

int32_t HeatStage() {
    // Stays -1 when there is no prevention system, which can never equal kWanted in DidWork.
    int32_t heat = -1;
    Engine::ScriptArgument result = Engine::Arg(heat);
    Object prevention = Engine::FindScriptableSystem(Engine::CName("PreventionSystem"));
    if (prevention) Engine::CallMethod(&Engine::ExecuteFunction, prevention.Get(), Engine::CName("GetHeatStage"), &result, {});
    return heat;
}

// The map's pins, as the mappin system holds them.
std::vector<Object> MapPins() {
    std::vector<Object> pins;
    Object system = Engine::FindScriptableSystem(Engine::CName("MappinSystem"));
    const Engine::Property* property = system ? system->GetType()->FindProperty("pins") : nullptr;
    // The cast below is valid only for an array, so any other kind gives an empty list, as does a
    // missing system or property.
    if (!property || property->type->Kind() != Engine::TypeKind::Array) return pins;
    auto* type = static_cast<const Engine::ArrayType*>(property->type);
    // The property's offset counts from the start of the script object, so this is the address of
    // the array itself; the loop copies the handles out of it.
    void* array = reinterpret_cast<char*>(system.Get()) + property->offset;
    for (uint32_t i = 0; i < Engine::ArrayType::Length(array); ++i) pins.push_back(*static_cast<Object*>(type->At(array, i)));
    return pins;
}

int PinsThroughWalls(const std::vector<Object>& pins) {
    int count = 0;
    for (const Object& pin : pins) {
        // Reset for each pin, so that a null one counts as not visible instead of repeating the
        // last answer.
        bool walls = false;
        Call(pin, "IsVisibleThroughWalls", &walls);
        count += walls;
    }
    return count;
}

bool Shows(const std::vector<std::string>& texts, const std::string& wanted) {
    for (const std::string& text : texts) {
        // Only the beginning has to match, so a hint may carry more text after the wanted words.
        if (text.starts_with(wanted)) return true;
    }
    return false;
}

}  // namespace

TicksSession::TicksSession(bool faction) : faction_(faction) {
    ScriptFace::PlayedStart start = ScriptFace::StartPlayedSession(kPlayer);
    scripts_ = std::move(start.scripts);
    network_ = start.network;
    player_ = start.player;
    std::vector<std::string> texts = {ScriptFace::kSelectedCharacter};
    if (faction_) {
        for (std::string& text : FactionTexts()) texts.push_back(std::move(text));
    }
    bool taken = true;
    for (const std::string& text : texts) {
        Engine::String line(text);
        // The call stands before `&& taken`, so the remaining texts still go in after one has
        // failed; the failure is kept for ready_.
        taken = ScriptFace::CallNetwork(network_, "OnCharacterPacket", {Engine::Arg(line)}) && taken;
    }
    bool played = true;
    for (int i = 0; i < kSettleFrames; ++i) {
        played = PlayFrame() && played;
        Engine::StepWorld(kFrameSeconds);
    }
    // Taken only after settling, when the tracker has had time to appear; DidWork compares the
    // later line with this one to see that it moved.
    startInfo_ = TrackerInfo();
    ready_ = taken && played && ScriptFace::CharacterPlaying();
}

TicksSession::~TicksSession() {
    // The player's handle is let go before the session stops. The other members, scripts_ among
    // them, are destroyed only after this body has run.
    player_ = {};
    ScriptFace::StopSession();
    ScriptFace::StopNativeSwitch();
}

bool TicksSession::IsSyncFrame(int index) {
    return index % kSyncFrames == 0;
}

bool TicksSession::PlayFrame() {
    // The old value decides, so the very first frame is a sync frame; settling has them at 0, 15,
    // 30 and 45.
    bool syncTick = IsSyncFrame(frames_++);
    return scripts_->PlayFrame(network_, kFrameSeconds, syncTick);
}

// The index is not needed: frames_ already holds the place in the session, settling included.
bool TicksSession::Frame(int) {
    return PlayFrame();
}

void TicksSession::BetweenFrames() {
    // Equality makes this happen after 60 + 300 = 360 frames and not again, provided a frame is
    // played between two calls.
    if (frames_ != kSettleFrames + kChangeFrame) return;
    Object prevention = Engine::FindScriptableSystem(Engine::CName("PreventionSystem"));
    // These three changes are what DidWork looks for later: the heat back at kWanted, a single
    // report of the fall and the computer's hint. The run needs enough frames after them for the
    // ticks to answer.
    Call(prevention, "HeatPipeline");
    Engine::SetStatPoolPercent(kPlayer, Engine::StatPool::Health, 1);
    Engine::PlaceTerminal(kComputer, Engine::TerminalKind::Computer, {0, 3, 1.2f, 1}, {0.5f, 0.3f, 0.5f, 0});
}

bool TicksSession::DidWork() {
    size_t reports = 0;
    for (const ScriptVM::RecordedCall& call : scripts_->Recording().CallsOf("NetworkGameSystem.SendCharacterPacket")) {
        // The comparison adds 1 for the exact command and 0 for any other text sent through the
        // same method.
        reports += call.arguments.at(0).get<std::string>() == "CMD|/downed_self";
    }
    std::vector<Object> pins = MapPins();
    int walls = PinsThroughWalls(pins);
    if (!faction_) {
        // Alone, the character must leave no trace of a faction: no fall reported and no pin on
        // the map.
        if (ready_ && ScriptFace::CharacterPlaying() && reports == 0 && pins.empty()) return true;
        std::fprintf(stderr, "the character did not play alone: started %d, playing %d, %zu falls reported, %zu pins\n", ready_,
                     ScriptFace::CharacterPlaying(), reports, pins.size());
        return false;
    }
    int cuffs = 0;
    for (const char* effect : kCuffEffects) cuffs += Engine::HasStatusEffect(kPlayer, Engine::TweakDBIdOf(effect));
    bool immortal = Engine::HasGodMode(kPlayer, Engine::GodMode::Immortal);
    std::vector<std::string> texts = ScriptFace::VisibleTexts(Engine::HudLayerWindow().Get());
    bool computer = Shows(texts, "Открыть MDT");
    bool bag = Shows(texts, "Поднять мешок мусора");
    std::string info = TrackerInfo();
    // The line must still name all 30 bags, as none is picked up, yet differ from the one after
    // settling, which shows that its countdown runs.
    bool counting = info.starts_with("Мешков на карте: " + std::to_string(kBags)) && info != startInfo_;
    int expectedWalls = kCalls + kBags + 1;  // the calls, the bags and the collection point
    // 20 + 30 + 1 = 51 pins show through walls, and the 4 own lockers bring the total to 55.
    // Checking both numbers also catches a locker's pin that shows through walls.
    bool pinned = walls == expectedWalls && static_cast<int>(pins.size()) == expectedWalls + kOwnLockers;
    // Exactly one report is wanted: none means the fall went unnoticed, more mean that the tick
    // repeats itself while the player stays down.
    if (ready_ && pinned && cuffs == 3 && HeatStage() == kWanted && immortal && reports == 1 && computer && bag && counting) return true;
    std::fprintf(stderr,
                 "the factions' ticks did not do their work: started %d, %d of %d pins seen through walls and %zu of %d in all, "
                 "%d of 3 cuff effects, heat %d of %d, immortal %d, %zu of 1 fall reported, computer's hint %d, bag's hint %d, "
                 "tracker \"%s\" after \"%s\"\n",
                 ready_, walls, expectedWalls, pins.size(), expectedWalls + kOwnLockers, cuffs, HeatStage(), kWanted, immortal,
                 reports, computer, bag, info.c_str(), startInfo_.c_str());
    return false;
}

// The tracker's last line, as the player reads it; empty while it is hidden.
std::string TicksSession::TrackerInfo() {
    Engine::Handle<Engine::InkCompoundWidget> window = Engine::HudLayerWindow();
    Engine::InkWidget* tracker = window ? ScriptFace::FindWidget(window.Get(), "VantorelCivilTracker", true) : nullptr;
    std::vector<std::string> texts = ScriptFace::VisibleTexts(tracker);
    // back() needs at least one text, hence the test for an empty list.
    return texts.empty() ? std::string() : texts.back();
}

}  // namespace FactionsBench
