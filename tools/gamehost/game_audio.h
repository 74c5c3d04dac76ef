#pragma once
// The game machine's sound devices. By default the fake devices of platform/audio: a default
// microphone "Microphone (stand-in)" and default speakers "Speakers (stand-in)", which deliver
// their periods as the game's frame clock moves. The microphone hears a file of raw 32-bit float
// mono samples at 48 kHz (silence after its end, or silence throughout without one); the speakers
// write what they play to a file as raw 32-bit float stereo, interleaved (or nowhere). With SDL
// chosen, SDL2's own devices stand there instead, its driver chosen by its environment.
#include <filesystem>
#include <optional>
#include <string>

namespace GameHost {

struct AudioPlan {
    std::optional<std::filesystem::path> microphoneFile;
    std::optional<std::filesystem::path> speakersFile;
    bool sdl = false;
};

class GameAudio {
public:
    // Sets the machine's devices up; `error` tells why when a file cannot be opened.
    bool SetUp(const AudioPlan& plan, std::string& error);
    // Forgets the devices and closes the files; after the plug-ins have closed their devices.
    ~GameAudio();

    // After each step of a driven clock: the devices deliver what became due before the frame runs.
    void AfterClockStep() const;

private:
    bool fake_ = false;
};

}  // namespace GameHost
