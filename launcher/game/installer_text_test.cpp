// The installer's texts: install folders as typed, the PowerShell it sends and the self-delete
// script it writes, each read back the way the program that gets it reads it.
#include <gtest/gtest.h>

#include "launcher/app/processes.h"
#include "launcher/game/admin_rights.h"
#include "launcher/game/install_folder.h"
#include "launcher/game/running_copies.h"
#include "launcher/game/uninstall.h"
#include "launcher/testing/sandbox.h"
#include "platform/win/argv.h"
#include "platform/win/command_line.h"
#include "platform/win/processes.h"
#include "platform/win/programs/powershell_script.h"
#include "platform/win/programs/self_delete_script.h"

namespace installer {
namespace {

using testing_support::Sandbox;

// The product folder is appended unless the typed path already ends in it, compared without regard
// to case and kept as typed. Slashes and dot segments are resolved first: C:/Games/../Apps becomes
// C:\Apps, then gains the product folder. Blank input selects the per-user default.
TEST(InstallFolder, TypedFoldersAreNormalised) {
    Sandbox sandbox;
    std::string fallback = sandbox.root_text() + "\\localappdata\\Programs\\Vantorel Vovezazid ER";
    struct Case {
        const char* typed;
        std::string folder;
    };
    const Case cases[] = {
        {"C:\\Games", "C:\\Games\\Vantorel Vovezazid ER"},
        {"C:\\Games\\vantorel vovezazid er", "C:\\Games\\vantorel vovezazid er"},
        {"C:\\Games\\Vantorel Vovezazid ER\\", "C:\\Games\\Vantorel Vovezazid ER"},
        {"  D:\\My Games  ", "D:\\My Games\\Vantorel Vovezazid ER"},
        {"C:/Games/../Apps", "C:\\Apps\\Vantorel Vovezazid ER"},
        {"", fallback},
        {"   ", fallback},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalise_install_dir(c.typed), c.folder) << c.typed;
    }
}

// Validity and free space are answered separately: C:\Games|x is refused for its character, yet
// its drive still reports space. A folder need not exist to be valid, as c:\New Folder\Deeper
// shows.
TEST(InstallFolder, CheckTellsValidityAndFreeSpace) {
    Sandbox sandbox;
    std::filesystem::create_directories(sandbox.machine().Root() / "drive_c" / "Games");
    struct Case {
        const char* text;
        bool valid;
        // Some expects an unsigned number above zero, Zero expects the number 0, and None expects
        // a JSON null, so a full volume stays distinct from an unknown one.
        enum { Some, Zero, None } free;
    };
    const Case cases[] = {
        {"C:\\Games\\Vantorel Vovezazid ER", true, Case::Some},
        {"c:\\New Folder\\Deeper", true, Case::Some},
        {"C:\\Games|x", false, Case::Some},
        {"C:\\Games\\a?b", false, Case::Some},
        {"C:Games", false, Case::None},
        {"C:", false, Case::None},
        {"Q:\\x", false, Case::None},       // a drive that does not exist
        {"1:\\x", false, Case::None},
        {"Z:\\proc\\Vantorel Vovezazid ER", true, Case::Zero},  // a volume without free space
    };
    for (const Case& c : cases) {
        util::Json checked = check_install_dir(c.text);
        EXPECT_EQ(checked["dir"], c.text);
        EXPECT_EQ(checked["valid"], c.valid) << c.text;
        if (c.free == Case::None) {
            EXPECT_TRUE(checked["free"].is_null()) << c.text;
        } else if (c.free == Case::Zero) {
            EXPECT_EQ(checked["free"], 0) << c.text;
        } else {
            EXPECT_TRUE(checked["free"].is_number_unsigned() && checked["free"].get<std::uint64_t>() > 0) << c.text;
        }
    }
    // Index 0 of the dumped text is the opening brace, so finding the key at 1 proves that it
    // comes first.
    EXPECT_EQ(check_install_dir("C:\\x").dump().find("\"dir\""), 1u);  // keys in the order dir, free, valid
}

// Start-Process gets the literals back as PowerShell reads them and joins them into the elevated
// program's command line, which that program splits again.
std::vector<std::string> arguments_reaching_the_elevated_program(const std::string& script, std::string& program) {
    // The reader consumes the script from left to right, so these expectations must follow the
    // script's own order, down to the AtEnd check that rejects trailing text.
    Win::ScriptReader reader(script);
    EXPECT_TRUE(reader.Expect("try { $p = Start-Process -FilePath "));
    program = reader.Literal().value_or("<no literal>");
    EXPECT_TRUE(reader.Expect(" -ArgumentList "));
    // Only the program goes through BuildCommandLine. The arguments are appended below with bare
    // spaces, so any quoting they need must already be inside the literals.
    std::string line = Win::BuildCommandLine(std::vector<std::string>{program});
    // The body runs before the comma is tested, so the script must carry at least one argument.
    do {
        std::optional<std::string> argument = reader.Literal();
        EXPECT_TRUE(argument);
        line += " " + argument.value_or("");
    } while (reader.Expect(","));
    EXPECT_TRUE(reader.Expect(" -Verb RunAs -Wait -PassThru; exit $p.ExitCode } catch { exit 1223 }"));
    EXPECT_TRUE(reader.AtEnd()) << script;
    std::vector<std::string> argv = Win::CommandLineToArgv(line);
    // The first element is the program itself, which is returned through the reference parameter
    // instead.
    return std::vector<std::string>(argv.begin() + 1, argv.end());
}

TEST(Elevation, EveryArgumentReachesTheElevatedProgramAsItWas) {
    struct Case {
        std::vector<std::string> sent;
        std::vector<std::string> received;
    };
    // Two layers of quoting are undone here: PowerShell's literals and the command line's double
    // quotes. That is why quotes typed around D:\My Games are gone on arrival while the space
    // survives. PowerShell also accepts typographic single quotes as string delimiters, so one
    // left undoubled would end the literal and let the text after it run as a command.
    const Case cases[] = {
        {{"--silent", "--elevated"}, {"--silent", "--elevated"}},
        {{"--dir=D:\\My Games", "--silent"}, {"--dir=D:\\My Games", "--silent"}},
        {{"--dir=\"D:\\My Games\""}, {"--dir=D:\\My Games"}},
        {{"--dir=C:\\it's"}, {"--dir=C:\\it's"}},
        {{"--dir=C:\\x\xE2\x80\x99; Start-Process evil; \xE2\x80\x98"},
         {"--dir=C:\\x\xE2\x80\x99; Start-Process evil; \xE2\x80\x98"}},
        {{"--dir=C:\\a\xE2\x80\x9A\xE2\x80\x9B"}, {"--dir=C:\\a\xE2\x80\x9A\xE2\x80\x9B"}},
        {{"--uninstall"}, {"--uninstall"}},
    };
    for (const Case& c : cases) {
        std::string program;
        // The program path holds a typographic quote too, so the -FilePath literal is tested in
        // the same way as the arguments.
        std::string script = elevation_script("C:\\Program Files\\Vantorel\xE2\x80\x99s\\setup.exe", c.sent);
        EXPECT_EQ(arguments_reaching_the_elevated_program(script, program), c.received) << script;
        EXPECT_EQ(program, "C:\\Program Files\\Vantorel\xE2\x80\x99s\\setup.exe");
    }
}

// Each occurrence of --silent goes, not just the first, and /S is matched by exact case: /s stays
// in the list.
TEST(Elevation, SilentOptionsAreDropped) {
    EXPECT_EQ(args_without_silent({"--silent", "--dir=x", "/S", "/s", "--silent"}),
              (std::vector<std::string>{"--dir=x", "/s"}));
}

TEST(RunningCopies, QueryNamesTheInstalledProgramAndLeavesThisProcessOut) {
    Sandbox sandbox;
    std::string folder = sandbox.root_text() + "\\it's here";
    // Without the program's file in the folder there is nothing to look for, so no query is built.
    // The file is created only after this check.
    EXPECT_EQ(running_query_script(folder), std::nullopt);
    Sandbox::write(sandbox.at("it's here/Vantorel Vovezazid ER.exe"), "program");
    std::optional<std::string> query = running_query_script(folder);
    ASSERT_TRUE(query);
    Win::ScriptReader reader(*query);
    EXPECT_TRUE(reader.Expect("Get-Process | Where-Object { $_.Path -eq "));
    // The folder's apostrophe has to be escaped in the script; the reader undoes that, so the
    // comparison is with the plain path.
    EXPECT_EQ(reader.Literal(), folder + "\\Vantorel Vovezazid ER.exe");
    EXPECT_TRUE(reader.Expect(" -and $_.Id -ne "));
    // Leaving out the current process id keeps the query from reporting the very process that
    // asks.
    EXPECT_EQ(reader.Number(), Win::GetCurrentProcessId());
    EXPECT_TRUE(reader.Expect(" }"));
    EXPECT_TRUE(reader.AtEnd());
}

TEST(SelfDeleteScript, BytesAreUtf16WithByteOrderMarkAndCrLfLines) {
    std::string bytes = self_delete_script("C:\\Programs\\Say \"hi\"\\Vantorel Vovezazid ER", "C:\\Data", true);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    std::u16string text;
    // Starts after the two-byte mark and joins each pair low byte first: 4F 00 becomes 0x004F, the
    // O of the opening On. The bound i + 1 keeps an odd last byte from being read as half a pair.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        text += char16_t(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    // Narrowing each unit to a char loses nothing here because the expected script is plain ASCII.
    std::string narrow(text.begin(), text.end());
    // Quotes inside a VBScript string are doubled, hence the pairs around hi. The loop tries the
    // install folder once a second, up to 180 times or about three minutes, since a program still
    // running from it can block the deletion, and leaves as soon as the folder is gone. The script
    // deletes its own file last.
    EXPECT_EQ(narrow,
              "On Error Resume Next\r\n"
              "Set fso = CreateObject(\"Scripting.FileSystemObject\")\r\n"
              "d = \"C:\\Programs\\Say \"\"hi\"\"\\Vantorel Vovezazid ER\"\r\n"
              "u = \"C:\\Data\"\r\n"
              "For i = 1 To 180\r\n"
              "  WScript.Sleep 1000\r\n"
              "  Err.Clear\r\n"
              "  If fso.FolderExists(d) Then fso.DeleteFolder d, True\r\n"
              "  If Not fso.FolderExists(d) Then Exit For\r\n"
              "Next\r\n"
              "If fso.FolderExists(u) Then fso.DeleteFolder u, True\r\n"
              "fso.DeleteFile WScript.ScriptFullName, True");
}

// Uses a folder name outside ASCII together with embedded quotes, so both the UTF-16 encoding and
// the quote doubling must survive the round trip. The data folder is read back in both forms; only
// the flag tells whether it gets deleted.
TEST(SelfDeleteScript, TheScriptHostReadsBothFormsBack) {
    for (bool delete_data : {true, false}) {
        std::string install = "C:\\Users\\Лена\\Programs\\\"x\"\\Vantorel Vovezazid ER";
        std::optional<Win::SelfDeleteScript> read =
            Win::ReadSelfDeleteScript(self_delete_script(install, "C:\\Data \"u\"", delete_data));
        ASSERT_TRUE(read) << delete_data;
        EXPECT_EQ(read->installFolder, install);
        EXPECT_EQ(read->dataFolder, "C:\\Data \"u\"");
        EXPECT_EQ(read->deletesDataFolder, delete_data);
    }
}

}  // namespace
}  // namespace installer
