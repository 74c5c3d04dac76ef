// Every received message goes through the client-bound readers, and every batch payload through
// the batch decoder. Neither may crash, read out of bounds or hand on a batch it called faulty.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>

#include "plugin/core/log.h"
#include "plugin/core/wire/client_bound.h"
#include "plugin/core/wire/transform_batch.h"

namespace {

using namespace Vantorel::Wire;

void CheckRecordValues(const ClientBoundMessage& message) {
    // Readers refuse numbers that are not finite; what they hand on must be usable.
    if (const auto* spawn = std::get_if<ClientBound::SpawnEntity>(&message)) {
        if (!std::isfinite(spawn->position.x) || !std::isfinite(spawn->position.y) || !std::isfinite(spawn->position.z)) {
            std::abort();
        }
    }
    if (const auto* health = std::get_if<ClientBound::EntityHealth>(&message)) {
        if (!std::isfinite(health->health) || !std::isfinite(health->maxHealth)) std::abort();
    }
}

void CheckBatch(std::span<const uint8_t> payload) {
    TransformBatch batch;
    bool read = DecodeTransformBatch(payload, batch);
    if (!read && batch.count != 0) std::abort();
    if (batch.count > kMaxBatchEntries) std::abort();
    for (const TransformEntry& entry : batch.Entries()) {
        if (!std::isfinite(entry.x) || !std::isfinite(entry.vx) || !std::isfinite(entry.rpm)) std::abort();
        if (entry.gait > 3 || (entry.isVehicle && entry.gaitSent)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Vantorel::Log::SetSink([](Vantorel::Log::Level, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    ClientBoundMessage message = ReadClientBoundMessage(bytes);
    CheckRecordValues(message);
    if (const auto* batch = std::get_if<ClientBound::EntityTransformBatch>(&message)) CheckBatch(batch->payload);
    // Also the decoder on its own, without a header in front.
    CheckBatch(bytes);
    return 0;
}
