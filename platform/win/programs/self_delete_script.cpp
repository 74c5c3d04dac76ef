/*
 * Decodes the script's bytes and compares them line by line with the expected text, then hands
 * back the two folder paths. The steps build on each other: UTF-16LE to text, text to lines, the
 * shorter form filled up to the longer one, then the comparison. Only the two assignment lines may
 * vary. A mismatch at any step gives none, so a caller never gets a half-filled result.
 */
#include "platform/win/programs/self_delete_script.h"

#include <vector>

#include "platform/win/text.h"

namespace Win {
namespace {

constexpr std::string_view kDataFolderLine = "If fso.FolderExists(u) Then fso.DeleteFolder u, True";

std::optional<std::string> Utf16LeText(std::string_view bytes) {
    // An odd length would leave half a code unit, and the loop below reads bytes in pairs.
    if (bytes.size() < 2 || bytes.size() % 2 != 0 || bytes[0] != '\xFF' || bytes[1] != '\xFE') return std::nullopt;
    std::u16string text;
    for (size_t i = 2; i < bytes.size(); i += 2) {
        // The casts keep bytes from 0x80 up from being sign-extended where char is signed.
        text += char16_t(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return Narrow(text);
}

std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    // The piece after the last CR LF counts even when empty. A line end after the last line
    // therefore gives 13 lines for the long form, and for the short form 12 that differ at the
    // eleventh.
    lines.push_back(text.substr(start));
    return lines;
}

std::optional<std::string> Assigned(const std::string& line, std::string_view prefix) {
    if (!line.starts_with(prefix)) return std::nullopt;
    return ReadVbsLiteral(std::string_view(line).substr(prefix.size()));
}

}  // namespace

std::optional<std::string> ReadVbsLiteral(std::string_view text) {
    // The size test keeps a lone quote from counting as both ends.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
    std::string value;
    std::string_view inner = text.substr(1, text.size() - 2);
    for (size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] != '"') {
            value += inner[i];
            continue;
        }
        if (i + 1 >= inner.size() || inner[i + 1] != '"') return std::nullopt;
        value += '"';
        ++i;
    }
    return value;
}

std::optional<SelfDeleteScript> ReadSelfDeleteScript(std::string_view bytes) {
    std::optional<std::string> text = Utf16LeText(bytes);
    if (!text) return std::nullopt;
    std::vector<std::string> lines = SplitCrLf(*text);
    SelfDeleteScript script;
    if (lines.size() == 11) {
        // The missing line is put in at its place, so one expected list serves both forms; eleven
        // lines of other text still fail the comparison.
        lines.insert(lines.begin() + 10, std::string(kDataFolderLine));
        script.deletesDataFolder = false;
    }
    const std::vector<std::string> expected{
        "On Error Resume Next",
        "Set fso = CreateObject(\"Scripting.FileSystemObject\")",
        "",
        "",
        "For i = 1 To 180",
        "  WScript.Sleep 1000",
        "  Err.Clear",
        "  If fso.FolderExists(d) Then fso.DeleteFolder d, True",
        "  If Not fso.FolderExists(d) Then Exit For",
        "Next",
        std::string(kDataFolderLine),
        "fso.DeleteFile WScript.ScriptFullName, True",
    };
    if (lines.size() != expected.size()) return std::nullopt;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i != 2 && i != 3 && lines[i] != expected[i]) return std::nullopt;
    }
    std::optional<std::string> install = Assigned(lines[2], "d = ");
    // The u line is required in both forms, so dataFolder is filled even when deletesDataFolder is
    // false.
    std::optional<std::string> data = Assigned(lines[3], "u = ");
    if (!install || !data) return std::nullopt;
    script.installFolder = *install;
    script.dataFolder = *data;
    return script;
}

}  // namespace Win
