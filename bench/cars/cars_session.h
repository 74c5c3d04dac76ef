#pragma once
// The cars' scripts for the cars' benchmark: the bundle's scripts in a logged-in session whose
// player plays a character chosen by the server and drives his own keyed car (a server car under
// its network id, the driver's seat). With `cars` the server also sent his 30 cars, the dealer's
// 86 models, 64 cars' fuel levels, 40 fuel stations and 40 garage points, and the HUD's car record
// is built ten times a second as the HUD bridge asks for it; without, the same frames run on
// those texts' absence. A session for ScriptFace::MeasureSession.
#include <memory>
#include <string>

#include "platform/engine/entity.h"
#include "platform/engine/game_world.h"
#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"
#include "tests/scriptface/bench_scripts.h"

namespace CarsBench {

inline constexpr int kOwnedCars = 30;
inline constexpr int kCatalogCars = 86;
inline constexpr int kFuelLevels = 64;
inline constexpr int kStations = 40;
inline constexpr int kGaragePoints = 40;

class CarsSession {
public:
    // Comes up to the first measured frame: the texts received and a second played, so that
    // every tick has started.
    explicit CarsSession(bool cars);
    ~CarsSession();
    CarsSession(const CarsSession&) = delete;
    CarsSession& operator=(const CarsSession&) = delete;

    // One frame as the plug-in plays it, with the HUD's car record every sixth; false when a call
    // did not run.
    bool Frame(int index);
    static bool IsSyncFrame(int index);
    const ScriptFace::BenchScripts& Bundle() const { return *scripts_; }
    // With the cars: the HUD's car record names the driven car from the catalog with its fuel and
    // lock, and the last fuel level is known; without, the character drove with no record built.
    // Says on standard error what it missed.
    bool DidWork();

private:
    bool PlayFrame();

    bool cars_;
    bool ready_ = false;
    int frames_ = 0;
    std::string lastRecord_;
    std::unique_ptr<ScriptFace::BenchScripts> scripts_;
    Engine::Handle<Engine::IScriptable> network_;
    Engine::Handle<Engine::IScriptable> hud_;
    Engine::Handle<Engine::PlayerPuppet> player_;
    Engine::Handle<Engine::Entity> car_;
};

}  // namespace CarsBench
