/*
 * Collects text in pending_ and appends it to a file in one write at Flush or Close. Append adds
 * no line break, so header and rows must bring their own.
 */
#include "plugin/sync/common/diagnostic_table.h"

namespace Vantorel {

DiagnosticTable::~DiagnosticTable() { Close(); }

bool DiagnosticTable::Open(const std::string& folder, std::string_view fileName, std::string_view header) {
    Close();
    if (folder.empty()) return false;
    file_ = Win::CreateFile(folder + std::string(fileName), Win::FILE_APPEND_DATA, Win::FILE_SHARE_READ, Win::OPEN_ALWAYS);
    if (!IsOpen()) return false;
    pending_ = header;
    return true;
}

void DiagnosticTable::Append(std::string_view row) {
    if (IsOpen()) pending_ += row;
}

void DiagnosticTable::Flush() {
    if (!IsOpen() || pending_.empty()) return;
    uint32_t written = 0;
    Win::WriteFile(file_, pending_.data(), static_cast<uint32_t>(pending_.size()), &written);
    pending_.clear();
}

// Flushing comes before the handle is closed, and the reset handle makes a second Close harmless.
void DiagnosticTable::Close() {
    if (!IsOpen()) return;
    Flush();
    Win::CloseHandle(file_);
    file_ = Win::INVALID_HANDLE_VALUE;
}

}  // namespace Vantorel
