/*
 * Gives the audio layer either SDL's backend or a fake one with a default microphone and default
 * speakers. SetUp picks the backend and, for the fake one, ties a capture source and a playback
 * sink to the devices, backed by files where the plan names them. The fake_ flag then decides
 * whether AfterClockStep and the destructor have anything to do.
 */
#include "tools/gamehost/game_audio.h"

#include <fstream>
#include <memory>
#include <vector>

#include "platform/audio/audio_control.h"

namespace GameHost {
namespace {

constexpr const char* kMicrophone = "Microphone (stand-in)";
constexpr const char* kSpeakers = "Speakers (stand-in)";

// Each period's mono samples from the file, repeated on every channel; silence after its end.
Audio::Fake::CaptureSource FileSource(std::shared_ptr<std::ifstream> file) {
    return [file](float* samples, uint32_t frames, uint32_t channels) {
        // Starts as zeros because a read near the file's end fills only what is left: with 100
        // samples left for a period of 480, the other 380 stay silent.
        std::vector<float> mono(frames, 0.0f);
        file->read(reinterpret_cast<char*>(mono.data()), static_cast<std::streamsize>(frames * sizeof(float)));
        for (uint32_t frame = 0; frame < frames; ++frame) {
            for (uint32_t channel = 0; channel < channels; ++channel) samples[frame * channels + channel] = mono[frame];
        }
    };
}

Audio::Fake::PlaybackSink FileSink(std::shared_ptr<std::ofstream> file) {
    // The lambda shares ownership of the stream, which keeps the file open after SetUp has
    // returned.
    return [file](const float* samples, uint32_t frames, uint32_t channels) {
        file->write(reinterpret_cast<const char*>(samples), static_cast<std::streamsize>(frames * channels * sizeof(float)));
        file->flush();
    };
}

}  // namespace

bool GameAudio::SetUp(const AudioPlan& plan, std::string& error) {
    if (plan.sdl) {
        Audio::UseBackend(Audio::Backend::Sdl);
        return true;
    }
    Audio::UseBackend(Audio::Backend::Fake);
    // Set before any file is opened, so that the destructor also resets the devices when SetUp
    // fails on a file.
    fake_ = true;
    Audio::Fake::DefineDevice({ma_device_type_playback, kSpeakers, true});
    Audio::Fake::DefineDevice({ma_device_type_capture, kMicrophone, true});
    if (plan.microphoneFile) {
        auto file = std::make_shared<std::ifstream>(*plan.microphoneFile, std::ios::binary);
        if (!*file) {
            error = "cannot read the microphone's file " + plan.microphoneFile->string();
            return false;
        }
        Audio::Fake::SetCaptureSource(kMicrophone, FileSource(file));
    }
    // Without a file the speakers' output goes nowhere rather than into an ever longer record.
    Audio::Fake::PlaybackSink sink = [](const float*, uint32_t, uint32_t) {};
    if (plan.speakersFile) {
        auto file = std::make_shared<std::ofstream>(*plan.speakersFile, std::ios::binary | std::ios::trunc);
        if (!*file) {
            error = "cannot write the speakers' file " + plan.speakersFile->string();
            return false;
        }
        sink = FileSink(file);
    }
    Audio::Fake::SetPlaybackSink(kSpeakers, sink);
    return true;
}

GameAudio::~GameAudio() {
    if (fake_) Audio::Fake::Reset();
}

void GameAudio::AfterClockStep() const {
    if (fake_) Audio::Fake::Settle();
}

}  // namespace GameHost
