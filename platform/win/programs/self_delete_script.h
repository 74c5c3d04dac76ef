#pragma once
// The one script the Windows Script Host stand-in runs: the launcher's self-delete script, read
// as the bytes of its file. UTF-16LE with a byte-order mark, lines joined by CR LF without a
// line end after the last:
//   On Error Resume Next
//   Set fso = CreateObject("Scripting.FileSystemObject")
//   d = <VBScript string literal>
//   u = <VBScript string literal>
//   For i = 1 To 180
//     WScript.Sleep 1000
//     Err.Clear
//     If fso.FolderExists(d) Then fso.DeleteFolder d, True
//     If Not fso.FolderExists(d) Then Exit For
//   Next
//   If fso.FolderExists(u) Then fso.DeleteFolder u, True      (this line may be left out)
//   fso.DeleteFile WScript.ScriptFullName, True
// A VBScript literal is wrapped in double quotes, every inner double quote doubled.
#include <optional>
#include <string>
#include <string_view>

namespace Win {

struct SelfDeleteScript {
    std::string installFolder;                // d
    std::string dataFolder;                   // u
    bool deletesDataFolder = true;            // whether the data-folder line is there
};

// None when the bytes are not exactly one of the two forms.
std::optional<SelfDeleteScript> ReadSelfDeleteScript(std::string_view bytes);

// The text of a VBScript string literal ("..." with "" for a quote); none for anything else.
std::optional<std::string> ReadVbsLiteral(std::string_view text);

}  // namespace Win
