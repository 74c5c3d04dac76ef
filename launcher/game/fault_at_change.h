#pragma once
// For tests: fails or "crashes" the n-th file change of the code under test through the file
// layer's hook, the way a locked file, a full disk, a dying process or a power cut would.
#include "platform/win/file_faults.h"

namespace testing_support {

// Thrown by the file layer at the chosen change: everything after it never happens, as when
// the process dies there. Handles are closed while it unwinds, as the system would.
struct Crash {};

enum class Fault {
    Crash,     // the n-th change and everything after it never happen
    PowerCut,  // the same, and every byte written but not flushed to the disk before it is lost
    FailOnce,  // the n-th change fails (a locked file, a full disk) and the work goes on
};

// Counts the file changes and acts at the n-th; n = 0 only counts.
class FaultAtChange {
public:
    FaultAtChange(Fault fault, int n) : fault_(fault), n_(n) {
        Win::SetFileChangeHook([this](Win::FileChange, std::string_view) { return on_change(); });
        if (fault_ == Fault::PowerCut) {
            Win::TrackUnflushedWrites();
        }
    }
    ~FaultAtChange() {
        Win::SetFileChangeHook(nullptr);
        if (fault_ == Fault::PowerCut && !cut_) {
            Win::DropUnflushedWrites();  // the power goes right after the step
        }
    }
    FaultAtChange(const FaultAtChange&) = delete;
    FaultAtChange& operator=(const FaultAtChange&) = delete;

    int changes() const { return count_; }

private:
    Win::DWORD on_change() {
        if (++count_ != n_) {
            return Win::ERROR_SUCCESS;
        }
        if (fault_ == Fault::FailOnce) {
            return Win::ERROR_SHARING_VIOLATION;
        }
        Win::SetFileChangeHook(nullptr);
        if (fault_ == Fault::PowerCut) {
            Win::DropUnflushedWrites();
            cut_ = true;
        }
        throw Crash{};
    }

    Fault fault_;
    int n_;
    int count_ = 0;
    bool cut_ = false;
};

}  // namespace testing_support
