/*
 * Checks windows, their icons and their shell properties by setting them through the Windows-style
 * calls and reading them back, largely through DescribeWindow. The tests share one process-wide
 * list of windows, so each destroys the windows it creates. The icon test works on files in a
 * temporary folder that its fixture removes again, and the property store test has to start COM
 * first, since the store is refused without it.
 */
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/win/paths.h"
#include "platform/win/shell_properties.h"

namespace {

namespace fs = std::filesystem;

struct Found {
    std::vector<Win::HWND> windows;
};

// EnumWindows hands the integer through to the callback, so it can carry the address of a Found;
// returning true keeps the enumeration going.
bool Collect(Win::HWND window, intptr_t found) {
    reinterpret_cast<Found*>(found)->windows.push_back(window);
    return true;
}

TEST(WindowTest, KeepsClassTitleOwnerAndVisibility) {
    Win::HWND main = Win::CreateWindowExW(0, u"W2ViewportClass", u"Cyberpunk 2077", Win::WS_VISIBLE, nullptr);
    Win::HWND tool = Win::CreateWindowExW(0, u"Tool", u"Console", 0, main);
    char16_t text[8];
    // Room for 8 units means 7 characters and the terminator.
    EXPECT_EQ(Win::GetWindowTextW(main, text, 8), 7);  // cut, and terminated
    EXPECT_EQ(std::u16string(text), u"Cyberpu");
    EXPECT_EQ(Win::GetClassNameW(tool, text, 8), 4);
    EXPECT_TRUE(Win::IsWindowVisible(main));
    EXPECT_FALSE(Win::IsWindowVisible(tool));
    EXPECT_EQ(Win::GetWindow(tool, Win::GW_OWNER), main);
    EXPECT_EQ(Win::GetWindow(main, Win::GW_OWNER), nullptr);
    uint32_t process = 0;
    EXPECT_NE(Win::GetWindowThreadProcessId(main, &process), 0u);
    EXPECT_NE(process, 0u);

    ASSERT_TRUE(Win::SetWindowTextW(main, u"Other"));
    EXPECT_EQ(Win::DescribeWindow(main)->title, u"Other");

    Found found;
    Win::EnumWindows(&Collect, reinterpret_cast<intptr_t>(&found));
    // The exact list holds only while no other test has left a live window behind.
    EXPECT_EQ(found.windows, (std::vector<Win::HWND>{main, tool}));

    ASSERT_TRUE(Win::DestroyWindow(tool));
    EXPECT_FALSE(Win::DescribeWindow(tool));
    EXPECT_EQ(Win::GetWindowTextW(tool, text, 8), 0);
    // Collect appends, so the first result has to go.
    found.windows.clear();
    Win::EnumWindows(&Collect, reinterpret_cast<intptr_t>(&found));
    EXPECT_EQ(found.windows, (std::vector<Win::HWND>{main}));
    Win::DestroyWindow(main);
}

class IconFiles : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder_ = fs::temp_directory_path() / ("vantorel-icons-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::u16string Write(const char* name, std::string bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the caller loads it.
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
        std::string path = Win::ToWindowsPath(folder_ / name);
        // Widens byte by byte, which is right for an ASCII path only.
        return std::u16string(path.begin(), path.end());
    }

    fs::path folder_;
};

TEST_F(IconFiles, OnlyIconFilesGiveIconsAndTheWindowKeepsThem) {
    // The length is passed because the bytes start with a zero, at which a plain literal would
    // end.
    std::u16string icon = Write("a.ico", std::string("\0\0\1\0\1\0", 6) + "rest");
    std::u16string bitmap = Write("b.bmp", "BM....");
    Win::HWND window = Win::CreateWindowExW(0, u"W2ViewportClass", u"Game", Win::WS_VISIBLE, nullptr);

    Win::HANDLE big = Win::LoadImageW(nullptr, icon.c_str(), Win::IMAGE_ICON, 32, 32, Win::LR_LOADFROMFILE);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(Win::LoadImageW(nullptr, bitmap.c_str(), Win::IMAGE_ICON, 32, 32, Win::LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(Win::LoadImageW(nullptr, u"Z:\\no\\such.ico", Win::IMAGE_ICON, 32, 32, Win::LR_LOADFROMFILE), nullptr);

    // WM_SETICON answers the previous icon, and a new window has none.
    EXPECT_EQ(Win::SendMessageW(window, Win::WM_SETICON, Win::ICON_BIG, reinterpret_cast<intptr_t>(big)), 0);
    EXPECT_EQ(Win::SendMessageW(window, Win::WM_SETICON, Win::ICON_SMALL, 12345), 0);  // no icon: ignored
    std::optional<Win::WindowDescription> state = Win::DescribeWindow(window);
    ASSERT_TRUE(state && state->bigIcon);
    EXPECT_EQ(state->bigIcon->width, 32);
    EXPECT_EQ(std::u16string(state->bigIcon->file.begin(), state->bigIcon->file.end()), icon);
    EXPECT_FALSE(state->smallIcon);
    Win::DestroyWindow(window);
}

TEST(ShellPropertiesTest, AStoreNeedsComAndCommitsToItsWindow) {
    Win::HWND window = Win::CreateWindowExW(0, u"W2ViewportClass", u"Game", Win::WS_VISIBLE, nullptr);
    void* found = nullptr;
    EXPECT_EQ(Win::SHGetPropertyStoreForWindow(window, Win::IID_IPropertyStore, &found), Win::CO_E_NOTINITIALIZED);

    ASSERT_EQ(Win::CoInitializeEx(nullptr, Win::COINIT_APARTMENTTHREADED), Win::S_OK);
    EXPECT_EQ(Win::CoInitializeEx(nullptr, Win::COINIT_APARTMENTTHREADED), Win::S_FALSE);
    EXPECT_EQ(Win::CoInitializeEx(nullptr, Win::COINIT_MULTITHREADED), Win::RPC_E_CHANGED_MODE);
    ASSERT_EQ(Win::SHGetPropertyStoreForWindow(window, Win::IID_IPropertyStore, &found), Win::S_OK);
    auto* store = static_cast<Win::IPropertyStore*>(found);

    Win::PROPVARIANT value;
    ASSERT_EQ(Win::InitPropVariantFromString(u"Vantorel.Test", &value), Win::S_OK);
    EXPECT_EQ(store->SetValue(Win::PKEY_AppUserModel_ID, value), Win::S_OK);
    // Cleared before the commit, so the value found on the window below shows that SetValue took a
    // copy.
    Win::PropVariantClear(&value);
    EXPECT_EQ(store->SetValue(Win::PKEY_AppUserModel_RelaunchCommand, Win::PROPVARIANT{}), Win::E_INVALIDARG);
    EXPECT_TRUE(Win::DescribeWindow(window)->properties.empty());  // nothing before the commit
    EXPECT_EQ(store->Commit(), Win::S_OK);
    store->Release();
    // One call for S_OK and one for S_FALSE; the refused RPC_E_CHANGED_MODE took no reference and
    // needs none.
    Win::CoUninitialize();
    Win::CoUninitialize();

    // The refused relaunch command must not appear, only the id.
    std::map<std::string, std::u16string> expected{{"System.AppUserModel.ID", u"Vantorel.Test"}};
    EXPECT_EQ(Win::DescribeWindow(window)->properties, expected);
    EXPECT_EQ(Win::SHGetPropertyStoreForWindow(window, Win::IID_IPropertyStore, &found), Win::CO_E_NOTINITIALIZED);
    Win::DestroyWindow(window);
}

}  // namespace
