#pragma once
// A diagnostic table: a CSV file in the plug-in folder, opened for appending with its header line
// at each opening. Rows gather in memory and reach the file when the table is flushed or closed,
// so that a table written many times a second costs no file call per row. Game thread.
#include <string>
#include <string_view>

#include "platform/win/files.h"

namespace Vantorel {

class DiagnosticTable {
public:
    DiagnosticTable() = default;
    ~DiagnosticTable();
    DiagnosticTable(const DiagnosticTable&) = delete;
    DiagnosticTable& operator=(const DiagnosticTable&) = delete;

    // Opens `fileName` in the folder (a Windows text ending with its separator, normally
    // PluginDirectory) for appending and adds the header line; false (and closed) when the file
    // cannot be opened.
    bool Open(const std::string& folder, std::string_view fileName, std::string_view header);
    bool IsOpen() const { return file_ != Win::INVALID_HANDLE_VALUE; }
    void Append(std::string_view row);
    // Writes out the rows gathered so far.
    void Flush();
    void Close();

private:
    Win::HANDLE file_ = Win::INVALID_HANDLE_VALUE;
    std::string pending_;
};

}  // namespace Vantorel
