#include "platform/win/shell_links.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/win/temporary_machine.h"
#include "platform/win/volumes.h"

namespace Win {
namespace {

namespace fs = std::filesystem;

struct Apartment {
    Apartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~Apartment() { CoUninitialize(); }
};

IShellLinkW* NewLink() {
    void* link = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, &link), S_OK);
    return static_cast<IShellLinkW*>(link);
}

HRESULT Save(IShellLinkW* link, const char16_t* path) {
    void* file = nullptr;
    EXPECT_EQ(link->QueryInterface(IID_IPersistFile, &file), S_OK);
    HRESULT saved = static_cast<IPersistFile*>(file)->Save(path, true);
    static_cast<IPersistFile*>(file)->Release();
    return saved;
}

nlohmann::ordered_json Read(const fs::path& path) {
    std::ifstream in(path);
    return nlohmann::ordered_json::parse(in);
}

TEST(ShellLinks, SavedLinkCarriesEveryFieldAndTheCommittedApplicationId) {
    TemporaryMachine machine;
    Apartment apartment;
    IShellLinkW* link = NewLink();
    link->SetPath(u"C:\\Programs\\V\\V.exe");
    link->SetArguments(u"--app");
    link->SetWorkingDirectory(u"C:\\Programs\\V");
    link->SetIconLocation(u"C:\\Programs\\V\\V.exe", 0);
    link->SetDescription(u"Вантор");
    EXPECT_EQ(Save(link, u"C:\\plain.lnk"), S_OK);

    void* found = nullptr;
    ASSERT_EQ(link->QueryInterface(IID_IPropertyStore, &found), S_OK);
    auto* store = static_cast<IPropertyStore*>(found);
    PROPVARIANT value;
    InitPropVariantFromString(u"Vantorel.Launcher", &value);
    EXPECT_EQ(store->SetValue(PKEY_AppUserModel_ID, value), S_OK);
    EXPECT_EQ(Save(link, u"C:\\uncommitted.lnk"), S_OK);
    EXPECT_EQ(store->Commit(), S_OK);
    EXPECT_EQ(Save(link, u"C:\\committed.lnk"), S_OK);
    PropVariantClear(&value);
    store->Release();
    EXPECT_EQ(Save(link, u"C:\\missing\\x.lnk"), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    link->Release();

    EXPECT_EQ(Read(machine.Root() / "drive_c/committed.lnk").dump(),
              R"({"target":"C:\\Programs\\V\\V.exe","arguments":"--app","workingFolder":"C:\\Programs\\V",)"
              R"("iconLocation":"C:\\Programs\\V\\V.exe","iconIndex":0,"description":"Вантор",)"
              R"("appUserModelId":"Vantorel.Launcher"})");
    EXPECT_TRUE(Read(machine.Root() / "drive_c/plain.lnk")["appUserModelId"].is_null());
    EXPECT_TRUE(Read(machine.Root() / "drive_c/uncommitted.lnk")["appUserModelId"].is_null());
}

TEST(ShellLinks, NeedComOnTheThread) {
    void* link = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, &link),
              CO_E_NOTINITIALIZED);
    Apartment apartment;
    EXPECT_EQ(CoCreateInstance(IID_IPersistFile, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, &link),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(link, nullptr);
}

TEST(Volumes, FreeSpaceComesFromTheHostFileSystem) {
    TemporaryMachine machine;
    uint64_t free = 0;
    uint64_t total = 0;
    ASSERT_TRUE(GetDiskFreeSpaceEx("C:\\", &free, &total, nullptr));
    EXPECT_GT(free, 0u);
    EXPECT_GE(total, free);
    ASSERT_TRUE(GetDiskFreeSpaceEx("Z:\\proc", &free, nullptr, nullptr));  // a file system with no room
    EXPECT_EQ(free, 0u);
    EXPECT_FALSE(GetDiskFreeSpaceEx("C:\\missing", &free, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace Win
