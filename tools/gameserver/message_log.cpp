/*
 * Appends each JSON line to the log file, stamped from two clocks: the steady one for "t", which
 * clock changes cannot disturb, and the system one for "wall".
 */
#include "tools/gameserver/message_log.h"

namespace GameServer {

MessageLog::~MessageLog() {
    if (file_ != nullptr) std::fclose(file_);
}

bool MessageLog::Open(const std::string& path) {
    if (path.empty()) return true;
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void MessageLog::Write(nlohmann::json line) {
    if (file_ == nullptr) return;
    line["t"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    auto wallMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    line["wall"] = static_cast<double>(wallMs.count()) / 1000.0;
    // Bytes that are not valid UTF-8 are replaced; by default dump would throw.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fprintf(file_, "%s\n", text.c_str());
    std::fflush(file_);
}

}  // namespace GameServer
