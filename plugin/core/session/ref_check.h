#pragma once
// The reference check: a detour on the engine's weak-reference release that looks at the
// counters before each release, reports counters that are already broken (with a stack trace,
// to vantorel_refcheck.log and the log) and refuses the two releases that would write into
// freed or exhausted counters. Everything else goes on to the engine unchanged.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/engine/handle.h"

namespace Vantorel {

enum class ReleaseClass {
    Sound,
    Released,     // the block was freed and its memory now holds a pointer
    AlreadyZero,  // no weak count left to release
    BelowZero,
};

ReleaseClass ClassifyRelease(int32_t strong, int32_t weak);

// The first 200 reports are written, then every 1000th.
bool IsReportWritten(uint32_t reportNumber);

// The report file and its counter.
class RefCheckLog {
public:
    // `folder`: a Windows folder text ending with its separator.
    explicit RefCheckLog(std::string folder);

    // Counts the report and, unless thinned, appends it with the caller's stack to the file and
    // logs its warning line.
    void Write(const char* message, const Engine::WeakReference* handle, const Engine::RefCount* counter,
               int32_t strong, int32_t weak, bool skipped);

private:
    std::string path_;
    std::mutex fileMutex_;
    std::atomic<uint32_t> reports_{0};
};

// One release under the check: a sound one goes on to `release`; a broken one is reported to
// `log` and skipped, or released after the report when its counts are below zero. Releases made
// while this thread writes a report go on unchecked.
void CheckRelease(Engine::WeakReference* handle, Engine::ReleaseWeakReferenceFn release, RefCheckLog& log);

// Attaches the check (at load, when the option refcheck is on) once the release routine matches
// this game build; true when attached.
bool InstallRefCheck();

// The detour in the routine's place, reporting to the plug-in folder's log.
void RefCheckDetour(Engine::WeakReference* handle);

// "file+0x1a2b" for an address inside a loaded module (its file name without folder and the
// offset from its base), else "?+" and the address.
std::string ModuleOffsetText(const void* address);

}  // namespace Vantorel
