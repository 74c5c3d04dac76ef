/*
 * Checks the counters of a weak reference before the engine's release routine touches them.
 * InstallRefCheck puts RefCheckDetour in the routine's place; from then on a release runs through
 * CheckRelease, which has ClassifyRelease judge the two counts and either passes the handle to the
 * displaced engine code or hands it to RefCheckLog::Write first. Write numbers the report, drops
 * most of them after the first 200, and puts the rest into the file and the log. The threads share
 * the displaced code pointer, the report counter and the file mutex, while the flag against nested
 * reports belongs to one thread.
 */
#include "plugin/core/session/ref_check.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>

#include "platform/engine/code_stub.h"
#include "platform/win/clock.h"
#include "platform/win/modules.h"
#include "platform/win/paths.h"
#include "platform/win/stack_trace.h"
#include "platform/win/threads.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/game_thread.h"
#include "plugin/core/base/loader_services.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/options.h"
#include "plugin/core/base/readable_memory.h"

namespace Vantorel {
namespace {

constexpr uint32_t kFramesCaptured = 40;
constexpr size_t kLineBytes = 256;
constexpr std::string_view kGameModule = "Cyberpunk2077.exe";

// Written by the detour service before the detour can run; read by every checked release.
void* displacedCode = nullptr;
// Stays false after a failed attach, so a later InstallRefCheck tries again; once true, further
// calls return at once and do not attach a second detour.
std::atomic<bool> installed{false};
// One flag per thread: a report on one thread must not switch the check off for releases on the
// others.
thread_local bool writingReport = false;

RefCheckLog& PluginRefCheckLog() {
    static RefCheckLog* log = new RefCheckLog(PluginDirectory());  // releases go on until the process ends
    return *log;
}

// One line of the report, cut to the line size but always ended.
template <class... Args>
void AppendLine(std::string& text, const char* format, Args... args) {
    char line[kLineBytes];
    int length = std::snprintf(line, sizeof line, format, args...);
    if (length < 0) return;
    text.append(line);
    // snprintf returns the length the whole text would have had. A 300-character line leaves 255
    // in the buffer and loses its line break, so the last one kept is overwritten with '\n', and
    // the next line still starts on its own.
    if (static_cast<size_t>(length) >= sizeof line) text.back() = '\n';
}

std::string TableText(const Engine::WeakReference* handle) {
    // The object behind a broken counter may be gone as well, so its first pointer is read only
    // after the memory proves readable.
    if (!handle || !handle->instance || !IsReadableMemory(handle->instance, sizeof(void*))) return "?";
    return ModuleOffsetText(*reinterpret_cast<void* const*>(handle->instance));
}

void AppendToFile(const std::string& path, const std::string& text) {
    std::optional<std::filesystem::path> file = Win::ToHostPath(path);
    if (!file) return;
    // Opened and closed for each report, so the text has left the stream's buffer before the
    // release goes on. Binary mode keeps "\n" as one byte.
    std::ofstream out(*file, std::ios::binary | std::ios::app);
    out << text;
}

}  // namespace

// The order of the tests decides. A freed block whose first eight bytes hold a pointer such as
// 0x7FFF7FFF0000 shows the low half as strong (0x7FFF0000) and the high half as weak (32767),
// which would pass for sound counts if not tested first. Zero comes before the sign test, so
// strong -8 with weak 0 is AlreadyZero and gets skipped, not released.
ReleaseClass ClassifyRelease(int32_t strong, int32_t weak) {
    if (weak >= 1 && weak <= 32767 && strong >= 65536 && strong % 8 == 0) return ReleaseClass::Released;
    if (weak == 0) return ReleaseClass::AlreadyZero;
    if (weak < 0 || strong < 0) return ReleaseClass::BelowZero;
    return ReleaseClass::Sound;
}

bool IsReportWritten(uint32_t reportNumber) { return reportNumber <= 200 || reportNumber % 1000 == 0; }

RefCheckLog::RefCheckLog(std::string folder) : path_(std::move(folder) + "vantorel_refcheck.log") {}

// Kept out of line, so that the frame it leaves out of the stack is its own.
[[gnu::noinline]] void RefCheckLog::Write(const char* message, const Engine::WeakReference* handle, const Engine::RefCount* counter,
                        int32_t strong, int32_t weak, bool skipped) {
    // fetch_add gives the old value, so the first report is number 1. Dropped reports use up
    // numbers too, and they return before the costly stack capture.
    uint32_t n = reports_.fetch_add(1) + 1;
    if (!IsReportWritten(n)) return;
    void* frames[kFramesCaptured];
    uint16_t captured = Win::RtlCaptureStackBackTrace(1, kFramesCaptured, frames, nullptr);  // not this frame
    Win::SYSTEMTIME now = Win::GetLocalTime();
    auto threadId = static_cast<unsigned long>(Win::GetCurrentThreadId());

    std::string text;
    // The temporary from TableText lives until the end of this full statement, so its c_str()
    // remains valid while the line is formatted.
    AppendLine(text, "%02u:%02u:%02u.%03u #%u %s thread %lu%s handle %p instance %p table %s counter %p strong 0x%x weak 0x%x%s\n",
               unsigned{now.wHour}, unsigned{now.wMinute}, unsigned{now.wSecond}, unsigned{now.wMilliseconds}, n, message,
               threadId, IsGameThread() ? " (game)" : "", static_cast<const void*>(handle),
               static_cast<const void*>(handle ? handle->instance : nullptr), TableText(handle).c_str(),
               static_cast<const void*>(counter), static_cast<unsigned>(strong), static_cast<unsigned>(weak),
               skipped ? ", release skipped" : "");
    std::string caller = "?";
    std::string firstModule;
    bool firstModuleFound = false;
    for (uint16_t i = 0; i < captured; ++i) {
        std::string frame = ModuleOffsetText(frames[i]);
        AppendLine(text, "    %2u %s\n", unsigned{i}, frame.c_str());
        if (i == 0) caller = frame;
        if (!firstModuleFound && !frame.starts_with(kGameModule)) {
            firstModule = frame;
            firstModuleFound = true;
        }
    }
    {
        // The text is complete before the lock is taken. One append under the lock keeps the lines
        // of two threads' reports from mixing.
        std::lock_guard lock(fileMutex_);
        AppendToFile(path_, text);
    }
    Log::Warning("[refcheck] #%u %s: counter %p strong 0x%x weak 0x%x, thread %lu, caller %s, first module %s", n,
                 message, static_cast<const void*>(counter), static_cast<unsigned>(strong), static_cast<unsigned>(weak),
                 threadId, caller.c_str(), firstModule.c_str());
}

void CheckRelease(Engine::WeakReference* handle, Engine::ReleaseWeakReferenceFn release, RefCheckLog& log) {
    Engine::RefCount* counter = handle ? handle->refCount : nullptr;
    // A null handle and a handle without counters both go to the engine as they came, since there
    // is nothing to classify.
    if (!counter) {
        release(handle);
        return;
    }
    // Both counts are read once, before the release; the report shows these values and not what
    // the counters hold later.
    int32_t strong = counter->strong.load(std::memory_order_relaxed);
    int32_t weak = counter->weak.load(std::memory_order_relaxed);
    ReleaseClass kind = ClassifyRelease(strong, weak);
    // Writing a report can itself release weak references, which come back here through the
    // detour. Without the flag a broken one among them would start a report inside the report.
    if (kind == ReleaseClass::Sound || writingReport) {
        release(handle);
        return;
    }
    writingReport = true;
    switch (kind) {
        case ReleaseClass::Released: log.Write("counter looks released", handle, counter, strong, weak, true); break;
        case ReleaseClass::AlreadyZero: log.Write("weak count already zero", handle, counter, strong, 0, true); break;
        case ReleaseClass::BelowZero:
            log.Write("count below zero", handle, counter, strong, weak, false);
            // Still under the flag, so releases made from within this one pass unchecked.
            release(handle);
            break;
        case ReleaseClass::Sound: break;
    }
    writingReport = false;
}

void RefCheckDetour(Engine::WeakReference* handle) {
    // AttachDetour fills the plain pointer through its address, hence the atomic_ref for reading
    // it on whichever thread releases.
    void* original = std::atomic_ref<void*>(displacedCode).load(std::memory_order_acquire);
    CheckRelease(handle, reinterpret_cast<Engine::ReleaseWeakReferenceFn>(original), PluginRefCheckLog());
}

bool InstallRefCheck() {
    if (installed.load()) return true;
    uintptr_t address = ResolveCheckedAddress(Engine::kReleaseWeakReferenceAddressId);
    if (address == 0) {
        Log::Warning("[refcheck] the release function does not match this game build, the check stays off");
        return false;
    }
    bool attached =
        AttachDetour(reinterpret_cast<void*>(address), reinterpret_cast<void*>(&RefCheckDetour), &displacedCode);
    attached = attached && displacedCode != nullptr;
    installed.store(attached);
    // The executable's base changes between runs, so the offset is logged: base 0x7ff600000000 and
    // address 0x7ff600012340 give 0x12340.
    auto imageBase = reinterpret_cast<uintptr_t>(Win::GetModuleHandle(nullptr));
    Log::Info("[refcheck] hook %s at image offset 0x%llx", attached ? "attached" : "FAILED",
              static_cast<unsigned long long>(address - imageBase));
    return attached;
}

std::string ModuleOffsetText(const void* address) {
    Win::HMODULE module = Win::GetModuleHandleFromAddress(address);
    std::string path = module ? Win::GetModuleFileName(module) : std::string();
    char text[kLineBytes];
    if (path.empty()) {
        std::snprintf(text, sizeof text, "?+%p", address);
        return text;
    }
    size_t cut = path.find_last_of("\\/");
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    // On Windows a module handle is the module's load address, so the difference is the offset:
    // 0x180001a2b in a module at 0x180000000 ends in "+0x1a2b".
    auto offset = reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(module);
    std::snprintf(text, sizeof text, "%s+0x%llx", name.c_str(), static_cast<unsigned long long>(offset));
    return text;
}

}  // namespace Vantorel
