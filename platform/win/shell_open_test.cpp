#include "platform/win/shell_open.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/win/environment.h"
#include "platform/win/temporary_machine.h"

namespace {

intptr_t Open(std::string_view address, std::string_view verb = "open") {
    return Win::ShellExecute(nullptr, verb, address, "", "", Win::SW_SHOWNORMAL);
}

std::string MachineLog(const Win::TemporaryMachine& machine) {
    std::ifstream in(machine.Root() / "shell-open.log");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct OpenCase {
    const char* address;
    const char* verb;
    bool opens;
};

TEST(ShellOpenTest, OnlyWebAndSteamAddressesHaveAHandler) {
    Win::TemporaryMachine machine;
    const OpenCase cases[] = {
        {"https://vantorel.invalid/auth/login?state=abc", "open", true},
        {"http://127.0.0.1:8080/news", "", true},
        {"steam://store/1091500", "open", true},
        {"HTTPS://VANTOREL.INVALID/", "OPEN", true},
        {"file:///C:/windows/system32/calc.exe", "open", false},
        {"C:\\windows\\system32\\calc.exe", "open", false},
        {"calc.exe", "open", false},
        {"javascript:alert(1)", "open", false},
        {"ms-settings:privacy", "open", false},
        {"", "open", false},
        {"https://vantorel.invalid/\nsecond line", "open", false},
        {"https://vantorel.invalid/", "runas", false},
        {"https://vantorel.invalid/", "edit", false},
    };
    const std::vector<std::string> before = Win::RecordedShellOpens();
    std::vector<std::string> expected = before;
    for (const OpenCase& c : cases) {
        intptr_t result = Open(c.address, c.verb);
        EXPECT_EQ(result > 32, c.opens) << c.address << " with " << c.verb;
        if (c.opens) {
            expected.emplace_back(c.address);
        } else {
            EXPECT_EQ(result, Win::SE_ERR_NOASSOC) << c.address;
        }
    }
    EXPECT_EQ(Win::RecordedShellOpens(), expected);
    std::string lines;
    for (size_t i = before.size(); i < expected.size(); ++i) lines += expected[i] + "\n";
    EXPECT_EQ(MachineLog(machine), lines);
}

TEST(ShellOpenTest, RefusedSchemesFailUntilTakenBack) {
    Win::TemporaryMachine machine;
    size_t before = Win::RecordedShellOpens().size();
    Win::RefuseShellSchemes({"STEAM"});
    EXPECT_EQ(Open("steam://store/1091500"), Win::SE_ERR_NOASSOC);
    EXPECT_GT(Open("https://store.steampowered.invalid/app/1091500"), 32);

    Win::SetEnvironmentVariable("VANTOREL_SHELL_REFUSE", "ftp,https");
    EXPECT_EQ(Open("https://vantorel.invalid/"), Win::SE_ERR_NOASSOC);
    EXPECT_GT(Open("http://vantorel.invalid/"), 32);
    Win::SetEnvironmentVariable("VANTOREL_SHELL_REFUSE", std::nullopt);

    Win::RefuseShellSchemes({});
    EXPECT_GT(Open("steam://store/1091500"), 32);
    std::vector<std::string> opened = Win::RecordedShellOpens();
    ASSERT_EQ(opened.size(), before + 3);
    EXPECT_EQ(opened[before], "https://store.steampowered.invalid/app/1091500");
    EXPECT_EQ(opened[before + 1], "http://vantorel.invalid/");
    EXPECT_EQ(opened[before + 2], "steam://store/1091500");
}

}  // namespace
