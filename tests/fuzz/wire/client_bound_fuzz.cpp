// Every received message goes through the client-bound readers, every batch payload through the
// batch decoder, and every text through both text grammars. None may crash, read out of bounds,
// hand on a batch it called faulty, a number that is not finite, or a screenshot tag that could
// leave its folder.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "plugin/core/dispatch/character_text.h"
#include "plugin/core/base/log.h"
#include "plugin/core/dispatch/sync_text.h"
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

void CheckTag(const std::string& tag) {
    if (tag.find('/') != std::string::npos || tag.find('\\') != std::string::npos) std::abort();
    if (tag.find("..") != std::string::npos) std::abort();
    for (char c : tag) {
        if (static_cast<unsigned char>(c) < 0x20) std::abort();
    }
}

void CheckCharacterText(std::string_view text) {
    namespace Text = Vantorel::CharacterText;
    Text::Line line = Text::ReadLine(text);
    if (const auto* shot = std::get_if<Text::ShotRequest>(&line.action)) CheckTag(shot->tag);
    if (const auto* series = std::get_if<Text::ShotSeries>(&line.action)) {
        CheckTag(series->tag);
        if (!std::isfinite(series->interval)) std::abort();
    }
    if (const auto* observe = std::get_if<Text::ObserveTarget>(&line.action)) {
        for (const std::optional<float>& v : {observe->lastX, observe->lastY, observe->lastZ}) {
            if (v && !std::isfinite(*v)) std::abort();
        }
    }
}

void CheckSyncText(std::string_view text) {
    namespace Sync = Vantorel::SyncText;
    Sync::Line line = Sync::ReadLine(text);
    if (const auto* push = std::get_if<Sync::CarPush>(&line)) {
        if (!std::isfinite(push->x) || !std::isfinite(push->y) || !std::isfinite(push->z)) std::abort();
    }
    if (const auto* profile = std::get_if<Sync::Profile>(&line)) {
        if (profile->sex != 'f' && profile->sex != 'm') std::abort();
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
    if (const auto* line = std::get_if<ClientBound::CharacterText>(&message)) CheckCharacterText(line->text);
    if (const auto* line = std::get_if<ClientBound::SyncText>(&message)) CheckSyncText(line->text);
    // Also the decoder and the grammars on their own, without a header in front.
    CheckBatch(bytes);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckCharacterText(text);
    CheckSyncText(text);
    return 0;
}
