/*
 * Writes a car's dent values, singly or as a whole grid, and ignores a null deformation object.
 */
#include "platform/engine/vehicle_deformation.h"

#include <algorithm>

namespace Engine {

void SetDentGridValue(VehicleDeformation* deformation, uint32_t index, float value) {
    if (!deformation || index >= VehicleDeformation::kGridValues) return;
    deformation->grid[index] = value;
}

void WriteDentGrid(VehicleDeformation* deformation, const float* values) {
    if (!deformation || !values) return;
    // Copies 30 floats unclamped, so the caller's array must hold that many.
    std::copy_n(values, VehicleDeformation::kGridValues, deformation->grid);
}

}  // namespace Engine
