// The Windows programs of this machine that the setup runs (PowerShell, net, the Script Host),
// started as real processes the way the product starts them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/win/command_line.h"
#include "platform/win/elevation.h"
#include "platform/win/environment.h"
#include "platform/win/files.h"
#include "platform/win/process_probe.h"
#include "platform/win/processes.h"
#include "platform/win/programs/self_delete_script.h"
#include "platform/win/temporary_machine.h"
#include "platform/win/text.h"

namespace Win {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    DWORD code;
    std::string output;
};

// Starts the program, collects its standard output through a pipe until the pipe ends, and then
// waits for the exit code. The calling test is blocked until then, so this suits only programs
// that end by themselves.
ProgramRun RunProgram(const std::vector<std::string>& line, std::optional<std::vector<std::string>> environment = {}) {
    StartupInfo startup;
    startup.stdoutToPipe = true;
    startup.environment = std::move(environment);
    CreatedProcess created;
    // An ASSERT macro can only be used in a function that returns void, so a failed start is
    // recorded with the program's name and the function goes on.
    EXPECT_TRUE(CreateProcess(BuildCommandLine(line), CREATE_NO_WINDOW, startup, created)) << line[0];
    // The pipe is emptied before the wait. A program that writes more than the pipe holds blocks
    // until someone reads, so waiting first could last forever.
    std::string output;
    char block[4096];
    size_t got = 0;
    while (created.stdoutPipe.Read(block, sizeof block, got) && got > 0) output.append(block, got);
    created.process.Wait(INFINITE);
    return {created.process.ExitCode(), output};
}

std::vector<std::string> EnvironmentWith(const std::string& entry) {
    std::vector<std::string> environment = GetEnvironmentStrings();
    // The entry is added, not exchanged: a variable that is already set would be listed twice.
    environment.push_back(entry);
    return environment;
}

// GoogleTest builds a new fixture for each test, so each has its own machine_. Drive C: is the
// folder drive_c under its root, which lets a test prepare and inspect files with std::filesystem
// while the programs use Windows paths.
class StandInPrograms : public testing::Test {
protected:
    // A copy of the test child installed at a Windows path of the machine.
    std::string InstallChild(const std::string& relative) {
        // The argument has forward slashes because it first serves as a host path:
        // Apps/other/x.exe is copied to drive_c/Apps/other/x.exe and returned as
        // C:\Apps\other\x.exe.
        fs::path host = machine_.Root() / "drive_c" / relative;
        // copy_file does not create parent folders. It also throws when the target exists, so a
        // test can install at a given path only once.
        fs::create_directories(host.parent_path());
        fs::copy_file(fs::path(VANTOREL_BIN_DIR) / "win_test_child", host);
        std::string windows = "C:\\" + relative;
        std::replace(windows.begin(), windows.end(), '/', '\\');
        return windows;
    }

    TemporaryMachine machine_;
};

// Two copies of one program and one program of the same file name in another folder are running.
// The query names the first path and leaves out the id of copies[1], so only copies[0] may match:
// copies[1] is spared by its id and copies[2] by its path. The path holds U+2019, so a match also
// needs the doubled quote to be read as one.
TEST_F(StandInPrograms, PowerShellListsAndEndsCopiesOfOneProgram) {
    std::string program = InstallChild("Apps/it\xE2\x80\x99s/Vantorel Vovezazid ER.exe");
    std::string other = InstallChild("Apps/other/Vantorel Vovezazid ER.exe");
    std::vector<ProcessHandle> copies;
    for (const std::string& path : {program, program, other}) {
        StartupInfo startup;
        CreatedProcess created;
        ASSERT_TRUE(CreateProcess(BuildCommandLine(std::vector<std::string>{path, "hang"}), 0, startup, created));
        copies.push_back(created.process);
    }
    // Writes a PowerShell literal with every U+2019 doubled. The character has three bytes, so i
    // moves on by two more after it. Other quote characters are not doubled and must not occur in
    // the text.
    auto literal = [](std::string text) {
        std::string quoted = "'";
        for (size_t i = 0; i < text.size(); ++i) {
            bool smart = text.compare(i, 3, "\xE2\x80\x99") == 0;
            quoted += smart ? std::string("\xE2\x80\x99\xE2\x80\x99") : std::string(1, text[i]);
            if (smart) i += 2;
        }
        return quoted + "'";
    };
    std::string query = "Get-Process | Where-Object { $_.Path -eq " + literal(program) + " -and $_.Id -ne " +
                        std::to_string(copies[1].Id()) + " }";
    // Listing comes first, while copies[0] still runs; it leaves the processes alone, so the same
    // query can then stop them.
    ProgramRun listed =
        RunProgram({"powershell", "-NoProfile", "-NonInteractive", "-Command", query + " | ForEach-Object { $_.Id }"});
    EXPECT_EQ(listed.code, 0u);
    EXPECT_EQ(listed.output, std::to_string(copies[0].Id()) + "\r\n");

    ProgramRun stopped = RunProgram({"powershell", "-NoProfile", "-Command", query + " | Stop-Process -Force"});
    EXPECT_EQ(stopped.code, 0u);
    EXPECT_EQ(copies[0].Wait(20000), WAIT_OBJECT_0);
    // A wait of zero only asks for the state: WAIT_TIMEOUT means the process is still running.
    EXPECT_EQ(copies[1].Wait(0), WAIT_TIMEOUT);
    EXPECT_EQ(copies[2].Wait(0), WAIT_TIMEOUT);
    // The spared copies do not end by themselves, so the test ends them.
    copies[1].Terminate(1);
    copies[2].Terminate(1);
}

// The first line lacks -NoProfile, the second has no filter, and the third goes on after a
// complete command. Each must be refused as a whole, without its known part being run.
TEST_F(StandInPrograms, PowerShellRefusesEveryOtherForm) {
    const std::vector<std::vector<std::string>> lines{
        {"powershell", "-Command", "Get-Process"},
        {"powershell", "-NoProfile", "-Command", "Get-Process | Stop-Process -Force"},
        {"powershell", "-NoProfile", "-Command",
         "Get-Process | Where-Object { $_.Path -eq 'x' -and $_.Id -ne 1 } | Stop-Process -Force; calc"},
        // A typographic quote that was not doubled ends the literal: the rest is code, not a path.
        {"powershell", "-NoProfile", "-Command",
         "Get-Process | Where-Object { $_.Path -eq 'C:\\x\xE2\x80\x99; calc; \xE2\x80\x98' -and $_.Id -ne 1 } | "
         "Stop-Process -Force"},
    };
    for (const std::vector<std::string>& line : lines) {
        EXPECT_EQ(RunProgram(line).code, ERROR_INVALID_PARAMETER) << BuildCommandLine(line);
    }
    // RunProgram has waited for every program, so their log entries can be read now.
    std::ifstream log(machine_.Root() / "stand-in-programs.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("powershell: unsupported command form"), std::string::npos);
}

// The arguments are passed as finished list text with quotes and commas, such as 'exit','7'. The
// program path is inserted as it stands and must not hold a quote character.
std::string ElevationScript(const std::string& program, const std::string& arguments) {
    return "try { $p = Start-Process -FilePath '" + program + "' -ArgumentList " + arguments +
           " -Verb RunAs -Wait -PassThru; exit $p.ExitCode } catch { exit 1223 }";
}

TEST_F(StandInPrograms, ElevationPromptIsRefusedUnlessTheMachineAcceptsIt) {
    std::string child = InstallChild("Tools/child.exe");
    std::vector<std::string> line{"powershell.exe", "-NoProfile", "-NonInteractive", "-Command",
                                  ElevationScript(child, "'env','VANTOREL_MACHINE_ELEVATED'")};
    // The first run adds no answer and the second refuses outright; both must give the same code.
    EXPECT_EQ(RunProgram(line).code, 1223u);
    EXPECT_EQ(RunProgram(line, EnvironmentWith("VANTOREL_MACHINE_ELEVATION=refuse")).code, 1223u);

    std::vector<std::string> exits = line;
    // The number fits neither in 8 bits nor in a signed 32-bit integer, so it comes back intact
    // only if each process on the way passes on the full unsigned value.
    exits.back() = ElevationScript(child, "'exit','4000000000'");
    EXPECT_EQ(RunProgram(exits, EnvironmentWith("VANTOREL_MACHINE_ELEVATION=accept")).code, 4000000000u);

    std::vector<std::string> missing = line;
    // The prompt is accepted here, so 1223 comes from the failed start.
    missing.back() = ElevationScript("C:\\Tools\\missing.exe", "'x'");
    EXPECT_EQ(RunProgram(missing, EnvironmentWith("VANTOREL_MACHINE_ELEVATION=accept")).code, 1223u);
}

TEST_F(StandInPrograms, ElevatedProgramRunsWithTheRightsAndTheJoinedArguments) {
    std::string child = InstallChild("Tools/child.exe");
    auto elevated = [&](const std::string& program, const std::string& arguments) {
        std::vector<std::string> line{"powershell.exe", "-NoProfile", "-NonInteractive", "-Command",
                                      ElevationScript(program, arguments)};
        return RunProgram(line, EnvironmentWith("VANTOREL_MACHINE_ELEVATION=accept")).code;
    };
    // "net session" succeeds only with the rights that the elevated start gives.
    EXPECT_EQ(elevated("C:\\windows\\System32\\net.exe", "'session'"), 0u);
    // The list is joined into one command line without quoting: "7 8" becomes two arguments.
    EXPECT_EQ(elevated(child, "'exit','7 8'"), ERROR_INVALID_PARAMETER);
    // The inner double quotes go into the command line unchanged and are removed when it is split
    // into arguments, so the child gets a plain 7.
    EXPECT_EQ(elevated(child, "'exit','\"7\"'"), 7u);
}

// Copies the test child through CreateFile and WriteFile and starts the copy. The test sets no
// permissions on the file, so writing it this way has to be enough to make it runnable.
TEST_F(StandInPrograms, ProgramWrittenThroughTheMachineRunsLikeAnyProgram) {
    std::ifstream in(fs::path(VANTOREL_BIN_DIR) / "win_test_child", std::ios::binary);
    std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    HANDLE file = CreateFile("C:\\copy.exe", GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    uint32_t written = 0;
    ASSERT_TRUE(WriteFile(file, image.data(), uint32_t(image.size()), &written));
    // Has to come before the start: a file still open for writing and shared with nobody cannot be
    // run.
    CloseHandle(file);
    EXPECT_EQ(RunProgram({"C:\\copy.exe", "echo", "hi"}).output, "hi\n");

    // The unnamed stream is destroyed at the end of the statement, so the text is written and the
    // file closed before the start is tried.
    std::ofstream(machine_.Root() / "drive_c/text.exe") << "not a program";
    StartupInfo startup;
    CreatedProcess created;
    EXPECT_FALSE(CreateProcess("C:\\text.exe", 0, startup, created));
    // The file is there, but as it is not a program the start must fail with the same error as for
    // a missing one. The error is read before another Windows call can replace it.
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// The marker variable is set directly, without the PowerShell form. The refusal code differs from
// both 0 and 2, so an unknown command cannot be taken for an answer about rights.
TEST_F(StandInPrograms, NetSessionSucceedsOnlyElevated) {
    EXPECT_EQ(RunProgram({"net", "session"}).code, 2u);
    EXPECT_EQ(RunProgram({"net", "session"}, EnvironmentWith("VANTOREL_MACHINE_ELEVATED=1")).code, 0u);
    EXPECT_EQ(RunProgram({"net", "user"}).code, ERROR_INVALID_PARAMETER);
}

// Builds the script file's bytes: the text with CR LF between lines, then each UTF-16 unit after
// the FF FE mark. Without deleteData only the deleting line is left out; u is still assigned. The
// text must agree with the list in ReadSelfDeleteScript character by character, so a change to one
// needs the same change in the other.
std::string ScriptBytes(const std::string& install, const std::string& data, bool deleteData) {
    auto literal = [](const std::string& text) {
        std::string quoted = "\"";
        // The text C:\a "b" becomes "C:\a ""b""".
        for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        return quoted + "\"";
    };
    std::string text = "On Error Resume Next\r\nSet fso = CreateObject(\"Scripting.FileSystemObject\")\r\nd = " +
                       literal(install) + "\r\nu = " + literal(data) +
                       "\r\nFor i = 1 To 180\r\n  WScript.Sleep 1000\r\n  Err.Clear\r\n"
                       "  If fso.FolderExists(d) Then fso.DeleteFolder d, True\r\n"
                       "  If Not fso.FolderExists(d) Then Exit For\r\nNext\r\n" +
                       std::string(deleteData ? "If fso.FolderExists(u) Then fso.DeleteFolder u, True\r\n" : "") +
                       "fso.DeleteFile WScript.ScriptFullName, True";
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : Widen(text)) {
        // Low byte first: the letter d, U+0064, becomes 64 00.
        bytes += char(unit & 0xFF);
        bytes += char(unit >> 8);
    }
    return bytes;
}

TEST(SelfDeleteScriptReader, AcceptsExactlyTheTwoForms) {
    EXPECT_TRUE(ReadSelfDeleteScript(ScriptBytes("C:\\a \"b\"", "C:\\u", true)));
    EXPECT_TRUE(ReadSelfDeleteScript(ScriptBytes("C:\\a", "C:\\u", false)));
    std::string bytes = ScriptBytes("C:\\a", "C:\\u", true);
    EXPECT_FALSE(ReadSelfDeleteScript(bytes.substr(2)));                 // no byte-order mark
    // The length is given because the literal holds zero bytes, and without it the string would
    // end at the first one. The four bytes are CR LF in UTF-16LE.
    EXPECT_FALSE(ReadSelfDeleteScript(bytes + std::string("\r\0\n\0", 4)));  // a line end after the last
    EXPECT_EQ(ReadVbsLiteral("\"a\"\"b\""), "a\"b");
    EXPECT_FALSE(ReadVbsLiteral("\"a\"b\""));
    EXPECT_FALSE(ReadVbsLiteral("a"));
}

// Plays the self-deletion through: a program runs from the install folder, the script host tries
// once a second to delete that folder, and the program ends in between. Afterwards the install
// folder, the data folder and the script file must all be gone.
TEST_F(StandInPrograms, ScriptHostDeletesTheFoldersOnceNoProgramRunsFromThem) {
    std::string running = InstallChild("Programs/Vantorel Vovezazid ER/Vantorel Vovezazid ER.exe");
    fs::create_directories(machine_.Root() / "drive_c/Data/journals");
    fs::path script = machine_.Root() / "drive_c/Temp/vantorel-uninstall-1.vbs";
    fs::create_directories(script.parent_path());
    std::ofstream(script, std::ios::binary)
        << ScriptBytes("C:\\Programs\\Vantorel Vovezazid ER", "C:\\Data", true);
    StartupInfo startup;
    CreatedProcess program;
    // The program has to be running before the host starts, or the first attempt would already
    // remove the folder.
    ASSERT_TRUE(CreateProcess(BuildCommandLine(std::vector<std::string>{running, "hang"}), 0, startup, program));

    CreatedProcess host;
    ASSERT_TRUE(CreateProcess("C:\\windows\\System32\\wscript.exe //B //Nologo C:\\Temp\\vantorel-uninstall-1.vbs",
                              DETACHED_PROCESS, startup, host));
    // Its first attempt comes after a second, while the program still runs from the folder.
    EXPECT_EQ(host.process.Wait(1500), WAIT_TIMEOUT);
    EXPECT_TRUE(fs::exists(machine_.Root() / "drive_c/Programs/Vantorel Vovezazid ER"));
    program.process.Terminate(1);
    // With the program gone, one of the next attempts, a second apart, can succeed; 20 seconds
    // leave room for many.
    EXPECT_EQ(host.process.Wait(20000), WAIT_OBJECT_0);
    EXPECT_EQ(host.process.ExitCode(), 0u);
    EXPECT_FALSE(fs::exists(machine_.Root() / "drive_c/Programs/Vantorel Vovezazid ER"));
    EXPECT_FALSE(fs::exists(machine_.Root() / "drive_c/Data"));
    EXPECT_FALSE(fs::exists(script));
}

// No program runs from the install folder here, so the host can end by itself and RunProgram may
// wait without a limit. The script still names C:\Data in its u line, but the folder must stay
// because the deleting line is missing.
TEST_F(StandInPrograms, ScriptHostKeepsTheDataFolderWhenTheScriptSaysSo) {
    fs::create_directories(machine_.Root() / "drive_c/Programs/Vantorel Vovezazid ER/resources");
    fs::create_directories(machine_.Root() / "drive_c/Data");
    std::ofstream(machine_.Root() / "drive_c/s.vbs", std::ios::binary)
        << ScriptBytes("C:\\Programs\\Vantorel Vovezazid ER", "C:\\Data", false);
    ProgramRun run = RunProgram({"C:\\windows\\System32\\wscript.exe", "//B", "//Nologo", "C:\\s.vbs"});
    EXPECT_EQ(run.code, 0u);
    EXPECT_FALSE(fs::exists(machine_.Root() / "drive_c/Programs/Vantorel Vovezazid ER"));
    EXPECT_TRUE(fs::exists(machine_.Root() / "drive_c/Data"));
}

// The file holds plain one-byte text without a byte-order mark and is neither of the two script
// forms. The second call also leaves out //B and //Nologo. Both must end with the refusal code.
TEST_F(StandInPrograms, ScriptHostRefusesOtherScriptsAndForms) {
    std::ofstream(machine_.Root() / "drive_c/other.vbs", std::ios::binary) << "MsgBox \"hi\"";
    EXPECT_EQ(RunProgram({"C:\\windows\\System32\\wscript.exe", "//B", "//Nologo", "C:\\other.vbs"}).code,
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RunProgram({"C:\\windows\\System32\\wscript.exe", "C:\\other.vbs"}).code, ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace Win
