/*
 * Builds a running script session around one seated player and plays it frame by frame, with or
 * without a fixed set of server texts about cars. The constructor starts the session, spawns and
 * seats the car, delivers the texts as packets, creates the HUD object and plays the settling
 * frames. Frame then continues on the same counter, and DidWork judges the outcome from the last
 * HUD record and a fuel query. The one mode flag decides both whether the texts are sent and
 * whether the HUD object exists, so the two runs otherwise take the same path.
 */
#include "bench/cars/cars_session.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/scriptface/session_start.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/script_systems.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/value_types.h"
#include "platform/engine/vehicle_seats.h"
#include "platform/engine/world.h"
#include "tests/remotecopies/remote_natives.h"
#include "tests/scriptface/bundle_machine.h"

namespace CarsBench {
namespace {

using Object = Engine::Handle<Engine::IScriptable>;

// Frame passes this constant to the scripts, not the length the benchmark gives to MeasureSession,
// so the two have to agree.
constexpr float kFrameSeconds = 1.0f / 60;
constexpr int kSyncFrames = 15;    // 0.25 s
// Being a multiple of both 15 and 6, it leaves frames_ at 60, a sync frame and a HUD frame, so
// measured frame 0 has the phase that IsSyncFrame(0) reports.
constexpr int kSettleFrames = 60;  // every tick has started within a second
constexpr int kHudFrames = 6;      // the HUD's car record ten times a second
constexpr Engine::EntityID kPlayer{0x55};
// Lies outside the 4000 and up used for the other fuel texts, so the driven car gets exactly one
// level.
const char* const kCarNetId = "3001";
const char* const kCarRecord = "Vehicle.v_standard2_archer_hella_player";
const char* const kCarName = "Archer Hella";
constexpr int kCarFuel = 55;
constexpr Engine::CName kHudClass("Vantorel.Vehicles.VantorelVehicleHud");
constexpr Engine::CName kFuelSystem("Vantorel.Vehicles.VantorelFuelSystem");

// The radii used here stay near 1000 m, far below what the buffer holds; snprintf would cut a
// longer text short.
std::string Point(double x, double y, double z) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f|%.1f|%.1f", x, y, z);
    return text;
}

// A point `radius` m from the origin at the `i`th step of a spiral of 37 degrees.
std::string Around(int i, double radius) {
    // For example, station 1 is 60 m out at 37 degrees, which gives "47.9|36.1|0.0".
    double angle = i * 37.0 * M_PI / 180.0;
    return Point(radius * std::cos(angle), radius * std::sin(angle), 0);
}

// The catalog and the owned list both take their records from here, so owned car i matches catalog
// entry i as long as there are no more owned cars than models.
std::string Model(int i) { return i == 0 ? kCarRecord : "Vehicle.v_bench_model_" + std::to_string(i) + "_player"; }

// The player's cars, the driven one first; the catalog names every model, the driven one too.
std::vector<std::string> CarTexts() {
    std::vector<std::string> texts;
    std::string catalog = "VEH|CAT";
    const char* const categories[] = {"economy", "sport", "luxury", "moto"};
    for (int i = 0; i < kCatalogCars; ++i) {
        catalog += "~" + Model(i) + "|" + (i == 0 ? std::string(kCarName) : "Модель " + std::to_string(i)) + "|" +
                   std::to_string(20000 + 1500 * i) + "|" + categories[i % 4];
    }
    texts.push_back(catalog);
    std::string owned = "VEH|LIST";
    for (int i = 0; i < kOwnedCars; ++i) {
        // Row 0 comes out with 7 and NC-100, the same values the constructor's "WV" line carries
        // for the spawned car; keep the two in step.
        owned += "~" + std::to_string(7 + i) + "|" + Model(i) + "|NC-" + std::to_string(100 + i) + "|" + (i == 0 ? "out" : "garage") +
                 "|1|0|150,20,25|" + (i % 2 ? "1" : "0");
    }
    texts.push_back(owned);
    for (int i = 0; i < kFuelLevels; ++i) {
        // The last text, i = 63, is the driven car's with 55; the others run from 4000 with level
        // 0 to 4062 with level 62. DidWork relies on 4000 being at 0.
        std::string netId = i == kFuelLevels - 1 ? std::string(kCarNetId) : std::to_string(4000 + i);
        texts.push_back("VEH|FUEL|" + netId + "|" + std::to_string(i == kFuelLevels - 1 ? kCarFuel : i) + "|60|3");
    }
    std::string stations = "VEH|STATIONS|15";
    for (int i = 0; i < kStations; ++i) stations += "~st" + std::to_string(i) + "|Заправка " + std::to_string(i) + "|" + Around(i, 40 + 20 * i) + "|15";
    texts.push_back(stations);
    std::string garages = "VEH|GARAGES";
    for (int i = 0; i < kGaragePoints; ++i) {
        std::string id = (i % 2 ? "lot" : "home") + std::to_string(i);
        garages += "~" + id + "|Гараж " + std::to_string(i) + "|" + Around(i + 3, 30 + 25 * i) + "|" + std::to_string(4 + i % 5) + "|1";
    }
    texts.push_back(garages);
    return texts;
}

Object MakeHud() {
    Object hud;
    Engine::ScriptGameInstance game{Engine::CurrentGameInstance(), nullptr};
    Engine::ScriptArgument arguments[] = {Engine::Arg(game)};
    Engine::ScriptArgument result = Engine::Arg(hud);
    Engine::CallStatic(&Engine::ExecuteFunction, kHudClass, Engine::CName("Create"), &result, arguments);
    return hud;
}

// Starts at -2 so that a missing fuel system cannot pass for the real level 0 that DidWork
// expects.
float FuelPercent(const std::string& netId) {
    float percent = -2;
    Object fuel = Engine::FindScriptableSystem(kFuelSystem);
    Engine::String id(netId);
    Engine::ScriptArgument arguments[] = {Engine::Arg(id)};
    Engine::ScriptArgument result = Engine::Arg(percent);
    if (fuel) Engine::CallMethod(&Engine::ExecuteFunction, fuel.Get(), Engine::CName("PercentOf"), &result, arguments);
    return percent;
}

}  // namespace

CarsSession::CarsSession(bool cars) : cars_(cars) {
    ScriptFace::PlayedStart start = ScriptFace::StartPlayedSession(kPlayer);
    scripts_ = std::move(start.scripts);
    network_ = start.network;
    player_ = start.player;
    RemoteCopies::AddRemoteLookups();
    car_ = Engine::SpawnFromRecord(Engine::TweakDBIdOf(kCarRecord), {0, 0, 0, 1}, {0, 0, 0, 1}, kCarNetId);
    // The new car gets one world step before the player is seated in it.
    Engine::StepWorld(kFrameSeconds);
    bool seated = car_ && Engine::SeatCharacter(Engine::Handle<Engine::Entity>(player_), car_->entityId, Engine::CName("seat_front_left"));
    Engine::String carLine = std::string("WV|") + kCarNetId + "|7|NC-100|2|owned|";
    bool taken = ScriptFace::CallNetwork(network_, "OnSyncPacket", {Engine::Arg(carLine)});
    std::vector<std::string> texts = {ScriptFace::kSelectedCharacter};
    if (cars_) {
        for (std::string& text : CarTexts()) texts.push_back(std::move(text));
    }
    for (const std::string& text : texts) {
        Engine::String line(text);
        // The call stands before `&& taken`, so a failed text does not keep the later ones from
        // being sent.
        taken = ScriptFace::CallNetwork(network_, "OnCharacterPacket", {Engine::Arg(line)}) && taken;
    }
    // Made before the settling frames, because PlayFrame builds records only once hud_ is set.
    if (cars_) hud_ = MakeHud();
    bool played = true;
    for (int i = 0; i < kSettleFrames; ++i) {
        played = PlayFrame() && played;
        Engine::StepWorld(kFrameSeconds);
    }
    // Gathers the failures of the whole start into one flag, which DidWork reports later; the
    // constructor itself neither throws nor prints.
    ready_ = seated && taken && played && ScriptFace::CharacterPlaying() && (!cars_ || hud_);
}

// Gives up the HUD, car and player handles while the session still runs, then stops it. The
// scripts and the network handle are members released after this body.
CarsSession::~CarsSession() {
    hud_ = {};
    car_ = {};
    player_ = {};
    ScriptFace::StopSession();
    ScriptFace::StopNativeSwitch();
}

bool CarsSession::IsSyncFrame(int index) { return index % kSyncFrames == 0; }

// Counts its own frames across settling and measuring, so HUD time runs on without a jump: the
// first measured frame, number 60, asks for the record at 1.0 s. The result is false if either the
// scripts' frame or the HUD call fails.
bool CarsSession::PlayFrame() {
    int frame = frames_++;
    bool ok = scripts_->PlayFrame(network_, kFrameSeconds, IsSyncFrame(frame));
    if (!hud_ || frame % kHudFrames != 0) return ok;
    Engine::String record;
    float now = static_cast<float>(frame) * kFrameSeconds;
    Engine::ScriptArgument arguments[] = {Engine::Arg(now)};
    Engine::ScriptArgument result = Engine::Arg(record);
    ok = Engine::CallMethod(&Engine::ExecuteFunction, hud_.Get(), Engine::CName("Json"), &result, arguments) && ok;
    lastRecord_ = record;
    return ok;
}

// The index is ignored in favour of frames_, so frames have to be played in order, one call each.
bool CarsSession::Frame(int) { return PlayFrame(); }

bool CarsSession::DidWork() {
    if (!cars_) {
        if (ready_ && ScriptFace::CharacterPlaying() && lastRecord_.empty()) return true;
        std::fprintf(stderr, "the character did not drive alone: started %d, playing %d, record \"%s\"\n", ready_, ScriptFace::CharacterPlaying(),
                     lastRecord_.c_str());
        return false;
    }
    // The name was sent in the catalog text alone, so finding it shows that the HUD joined the
    // driven car with its catalog entry.
    bool named = lastRecord_.find(std::string("\"name\":\"") + kCarName + "\"") != std::string::npos;
    bool fuelled = lastRecord_.find("\"fuel\":" + std::to_string(kCarFuel)) != std::string::npos;
    bool locked = lastRecord_.find("\"lock\":0") != std::string::npos;
    float firstLevel = FuelPercent("4000");
    if (ready_ && named && fuelled && locked && firstLevel == 0) return true;
    std::fprintf(stderr, "the cars' scripts did not do their work: started %d, the HUD's record \"%s\", the first level %.1f\n",
                 ready_, lastRecord_.c_str(), firstLevel);
    return false;
}

}  // namespace CarsBench
