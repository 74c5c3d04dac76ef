#pragma once
// A car's dents as the supported game build keeps them: a deformation object of 0x5F8 bytes that
// the car points to at its +0x620, with 30 dent values (0 whole, 1 fully dented) at +0x100 and a
// pointer back to its car at +0x5F0. The engine changes the grid only through its grid setter
// (one value) and its grid writer (all of them), which plug-ins find by address id
// (vehicle_functions.h). Game thread.
#include <cstddef>
#include <cstdint>

namespace Engine {

struct VehicleDeformation {
    static constexpr size_t kGridValues = 30;

    uint8_t reserved0_[0x100] = {};
    float grid[kGridValues] = {};  // +0x100
    uint8_t reserved1_[0x5F0 - 0x100 - sizeof(float) * kGridValues] = {};
    void* vehicle = nullptr;  // +0x5F0
};
static_assert(sizeof(VehicleDeformation) == 0x5F8);

// The engine's grid setter and writer; an index outside the grid changes nothing.
void SetDentGridValue(VehicleDeformation* deformation, uint32_t index, float value);
void WriteDentGrid(VehicleDeformation* deformation, const float* values);

}  // namespace Engine
