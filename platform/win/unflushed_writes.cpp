#include "platform/win/unflushed_writes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

#include "platform/win/file_faults.h"

namespace Win {
namespace {

// A written file: a descriptor of its own (it follows the file through renames) and how long
// the file was when it last reached the disk.
struct WrittenFile {
    int descriptor = -1;
    off_t durableLength = 0;
};

using FileIdentity = std::pair<dev_t, ino_t>;

struct Tracker {
    std::atomic<bool> on{false};
    std::mutex mutex;
    std::map<FileIdentity, WrittenFile> files;
};

Tracker& TheTracker() {
    static Tracker tracker;
    return tracker;
}

}  // namespace

void TrackUnflushedWrites() { TheTracker().on = true; }

void DropUnflushedWrites() {
    Tracker& tracker = TheTracker();
    std::lock_guard lock(tracker.mutex);
    tracker.on = false;
    for (auto& [identity, file] : tracker.files) {
        struct stat info;
        if (fstat(file.descriptor, &info) == 0 && info.st_size > file.durableLength) {
            (void)!ftruncate(file.descriptor, file.durableLength);
        }
        close(file.descriptor);
    }
    tracker.files.clear();
}

void NoteUnflushedWrite(int descriptor) {
    Tracker& tracker = TheTracker();
    if (!tracker.on) return;
    struct stat info;
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) return;
    std::lock_guard lock(tracker.mutex);
    FileIdentity identity{info.st_dev, info.st_ino};
    if (tracker.files.contains(identity)) return;
    // Open for writing as the caller's is, and kept after the caller closes its own.
    int own = dup(descriptor);
    if (own >= 0) tracker.files[identity] = {own, info.st_size};
}

void NoteFlush(int descriptor) {
    Tracker& tracker = TheTracker();
    if (!tracker.on) return;
    struct stat info;
    if (fstat(descriptor, &info) != 0) return;
    std::lock_guard lock(tracker.mutex);
    auto found = tracker.files.find({info.st_dev, info.st_ino});
    if (found != tracker.files.end()) found->second.durableLength = info.st_size;
}

}  // namespace Win
