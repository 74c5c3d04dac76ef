/*
 * Reads the 30 dent values of a car straight from engine memory and turns them into 60 hex digits.
 * ReadVehicleDentGrid first passes its gates, among them the build check kept for the process,
 * then ReadGrid follows the car's deformation pointer and copies the values for DentGridText. A
 * refusal at any stage gives an empty string.
 */
#include "plugin/sync/vehicles/dent_grid.h"

#include <array>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/engine/entity.h"
#include "platform/engine/vehicle_functions.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/game_thread.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/options.h"
#include "plugin/core/base/readable_memory.h"
#include "plugin/sync/common/car_reads.h"
#include "plugin/sync/vehicles/effects.h"

namespace Vantorel {
namespace {

// The supported build's deformation object, reached from the car.
constexpr size_t kDeformationPointer = 0x620;
// Ends right behind the back pointer, 0x5F0 + 8 = 0x5F8, so one check covers all that is read
// here; the grid itself ends at 0x100 + 120 = 0x178.
constexpr size_t kDeformationLength = 0x5F8;
constexpr size_t kBackPointer = 0x5F0;
constexpr size_t kGridAt = 0x100;
constexpr size_t kGridValues = 30;

using Grid = std::array<float, kGridValues>;

struct GridCheck {
    bool done = false;
    bool matches = false;
};

GridCheck& Check() {
    static GridCheck check;
    return check;
}

// The expected bytes of this build cover each function's prologue and the instruction inside it
// that touches the grid, so one comparison checks both.
bool BuildMatches() {
    GridCheck& check = Check();
    if (check.done) return check.matches;
    // Set before the result is known, so a mismatch is also remembered and its warning appears
    // once, not on each read.
    check.done = true;
    // Both are resolved before they are combined, so the warning can tell which one failed.
    bool setter = ResolveCheckedAddress(Engine::kDentGridSetterAddressId) != 0;
    bool writer = ResolveCheckedAddress(Engine::kDentGridWriterAddressId) != 0;
    check.matches = setter && writer;
    if (check.matches) {
        Log::Info("[vehgrid] this game build matches, the dent grid of the own car is read from the engine");
    } else {
        Log::Warning("[vehgrid] refused: this game build does not match (grid setter %d, grid writer %d), dents are "
                     "not read",
                     setter ? 1 : 0, writer ? 1 : 0);
    }
    return check.matches;
}

std::optional<Grid> ReadGrid(const Engine::IScriptable* car) {
    const auto* vehicle = reinterpret_cast<const uint8_t*>(car);
    if (!IsReadableMemory(vehicle + kDeformationPointer, sizeof(void*))) return std::nullopt;
    const uint8_t* deformation = nullptr;
    std::memcpy(&deformation, vehicle + kDeformationPointer, sizeof deformation);
    if (!deformation || !IsReadableMemory(deformation, kDeformationLength)) return std::nullopt;
    const void* back = nullptr;
    std::memcpy(&back, deformation + kBackPointer, sizeof back);
    // The object must point back to this car; otherwise the offsets led to something else and its
    // bytes are no grid.
    if (back != car) return std::nullopt;
    Grid grid;
    std::memcpy(grid.data(), deformation + kGridAt, sizeof grid);
    return grid;
}

}  // namespace

std::string DentGridText(std::span<const float> values) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(values.size() * 2);
    for (float value : values) {
        // Infinity counts as 0 too, not as 1, because the finite test comes before the clamp.
        float clamped = std::isfinite(value) ? std::fmin(std::fmax(value, 0.0f), 1.0f) : 0.0f;
        // Halves round up here: 0.5 * 255 = 127.5 becomes 128, written "80".
        auto byte = static_cast<unsigned>(std::lround(clamped * 255.0f));
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

void ResetDentGridCheck() { Check() = {}; }

Engine::String ReadVehicleDentGrid(const Engine::Handle<Engine::IScriptable>& entity) {
    // The order matters: the build check keeps its state without a lock, so it runs only after the
    // game thread test.
    if (!Options().veh_grid_read || !entity || !IsGameThread() || !BuildMatches()) return {};
    Engine::IScriptable* car = entity.Get();
    if (!IsVehicleObject(car) || EntityAttachState(car) != Engine::Entity::kAttached) return {};
    std::optional<Grid> grid = ReadGrid(car);
    if (!grid) return {};
    return DentGridText(*grid);
}

}  // namespace Vantorel
