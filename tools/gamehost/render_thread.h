#pragma once
// The game's render thread: a device, a direct queue and a flip-model swap chain for the game
// window through the graphics runtime. For each game frame it clears the current back buffer
// with its own command list, submitted through ExecuteCommandLists, and presents it, so that
// plug-ins that detour Present draw over a real frame. When it falls behind it renders the
// newest frame only, as a game drops frames; while a frame is to be dumped the game thread waits
// for each frame instead, so that present N is game frame N. A dump can also be asked for at
// any moment (AskForDump, safe in a signal handler): the next picture presented is written.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/win/window.h"

namespace GameHost {

struct RenderSettings {
    uint32_t width = 1280;
    uint32_t height = 720;
    uint32_t format = 87;  // DXGI format of the back buffers
    std::array<float, 3> clearColor = {0.1f, 0.2f, 0.3f};
    uint64_t dumpFrame = 0;  // 1 for the first presented frame; 0 for none
    std::string dumpFile;    // a binary PPM (8-bit RGB) of that frame as presented
    std::string askedDumpFile;  // where AskForDump's pictures go; empty: none are written
};

class RenderThread {
public:
    RenderThread() = default;
    RenderThread(const RenderThread&) = delete;
    RenderThread& operator=(const RenderThread&) = delete;
    ~RenderThread();

    // Creates the device objects for the window and starts the thread; false with `error`.
    bool Start(Win::HWND window, const RenderSettings& settings, std::string& error);
    // The game thread: one more frame is due. Never waits for the render thread.
    void Frame();
    // Renders nothing more, waits for the thread and the GPU, and releases everything.
    void Stop();
    // Any thread or a signal handler: the next picture presented goes to askedDumpFile.
    static void AskForDump();

private:
    struct Objects;
    void Run();
    void Render();
    bool Dumps() const;

    Objects* objects_ = nullptr;
    RenderSettings settings_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable rendered_;
    uint64_t due_ = 0;
    uint64_t done_ = 0;
    bool stop_ = false;
};

}  // namespace GameHost
