// What the cars add to the bundle's scripts per frame: 600 frames at 60 frames a second of a
// played character driving his own car, with the server's car texts (30 owned cars, 86 catalog
// models, 64 fuel levels, 40 stations, 40 garage points) and the HUD's car record built ten times a
// second, beside the same frames without them. Target: under 15 microseconds a frame added.
#include <cstdio>

#include "bench/cars/cars_session.h"
#include "platform/win/clock.h"

namespace {

constexpr int kWarmUpFrames = 60;
constexpr int kFrames = 600;
constexpr float kFrameSeconds = 1.0f / 60;
constexpr double kTargetAddedMicros = 15;

void Print(const char* what, const ScriptFace::SessionFigures& figures) {
    std::printf("%-36s mean %8.2f us   p99 %8.2f us   max %8.2f us%s\n", what, figures.meanMicros, figures.p99Micros, figures.maxMicros,
                figures.ok ? "" : "   (failed: see above)");
}

}  // namespace

int main() {
    Win::DriveSteadyClock();
    using Session = CarsBench::CarsSession;
    ScriptFace::SessionFigures without = ScriptFace::MeasureSession<Session>(false, kWarmUpFrames, kFrames, kFrameSeconds);
    ScriptFace::SessionFigures with = ScriptFace::MeasureSession<Session>(true, kWarmUpFrames, kFrames, kFrameSeconds);
    std::printf("%d frames of %.1f ms, the player driving his car; the cars: %d owned, %d in the catalog, %d fuel levels, %d stations, "
                "%d garage points, the HUD's car record every 0.1 s\n",
                kFrames, kFrameSeconds * 1000, CarsBench::kOwnedCars, CarsBench::kCatalogCars, CarsBench::kFuelLevels,
                CarsBench::kStations, CarsBench::kGaragePoints);
    Print("without the cars' texts", without);
    Print("with the cars' texts and the record", with);
    double added = with.meanMicros - without.meanMicros;
    std::printf("the cars add %.2f us a frame: %.2fx the frames without them; sync frames: mean %.2f us, p99 %.2f us\n", added,
                with.meanMicros / without.meanMicros, with.syncMeanMicros, with.syncP99Micros);
    for (const std::string& line : ScriptFace::BenchScripts::Unanswered()) std::printf("answered by default: %s\n", line.c_str());
    std::printf("under %.0f us a frame added by the cars: %s\n", kTargetAddedMicros,
                ScriptFace::Verdict(with.ok && without.ok, added < kTargetAddedMicros));
    return with.ok && without.ok ? 0 : 1;
}
