#pragma once
// The install's progress: bytes done out of the total, reported with the file at work at most
// every 60 ms of the machine's steady clock, the first block at once.
#include <cstdint>
#include <string_view>

#include "launcher/game/install_error.h"

namespace installer {

class InstallProgress {
public:
    InstallProgress(std::uint64_t total_bytes, Progress progress);

    // Counts the bytes as done and reports when the last report is more than 60 ms old.
    void add(std::uint64_t bytes, std::string_view text);

    // Reports (1, "").
    void finish() const;

private:
    std::uint64_t total_;
    std::uint64_t done_ = 0;
    Progress progress_;
    bool reported_ = false;
    std::int64_t last_report_ns_ = 0;
};

}  // namespace installer
