#pragma once
// The game's frames: the engine's frame start (its clock and its due delayed script callbacks,
// delay_system.h), then the Running state's update, once per frame, paced in real time at the
// given rate (0: as fast as they come). With a frame step the steady clock that plug-ins read is driven
// and advances by exactly that much per frame, so that minutes of game time pass in seconds;
// threads that sleep or wait through the Windows layer follow it too; the network stays on real
// time.
#include <cstdint>
#include <functional>
#include <optional>

#include "tools/gamehost/plugin_loader.h"

namespace GameHost {

struct FramePlan {
    std::optional<uint64_t> frames;  // none: until StopFrames
    double fps;
    std::optional<double> dtSeconds;
    std::function<void()> beforeUpdate;  // the game's own work at each frame's start, before the update
    std::function<void()> afterFrame;  // the game's own work after each frame's update
    std::function<void()> afterClockStep;  // with a frame step: right after the clock moved
};

// Runs frames; returns how many ran.
uint64_t RunFrames(PluginLoader& loader, const FramePlan& plan);

// Ends the frame loop after the current frame; safe to call from a signal handler.
void StopFrames();

}  // namespace GameHost
