/*
 * Writes a .lnk file through the shell's COM objects. A link object is created and filled in
 * memory, given its application id through its property store, and then saved to disk through its
 * IPersistFile interface. COM is set up for the duration of the call, and smart pointers release
 * each interface on every way out. Failures become one text that names the link's path and the
 * reason.
 */
#include "launcher/game/shortcuts.h"

#include <cstdio>
#include <memory>

#include "launcher/app/files.h"
#include "launcher/app/path_text.h"
#include "launcher/app/system_error.h"
#include "platform/win/shell_links.h"
#include "platform/win/text.h"

namespace installer {
namespace {

// COM for the calling thread while it lives; a thread that has COM already keeps it.
class ComApartment {
public:
    // A thread already set up in the same mode also reports success (S_FALSE), and that call must
    // be balanced too. A thread in another mode makes it fail, and then CoUninitialize must not be
    // called, since it would undo somebody else's setup.
    ComApartment() : initialised_(Win::SUCCEEDED(Win::CoInitializeEx(nullptr, Win::COINIT_APARTMENTTHREADED))) {}
    ~ComApartment() {
        if (initialised_) Win::CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialised_;
};

template <class Interface>
struct Released {
    void operator()(Interface* object) const { object->Release(); }
};
template <class Interface>
using ComPointer = std::unique_ptr<Interface, Released<Interface>>;

// QueryInterface adds a reference of its own, which the returned pointer takes over and releases;
// the object passed in keeps its own. Null when the interface is not supported.
template <class Interface, class From>
ComPointer<Interface> query(From& object, const Win::GUID& iid) {
    void* found = nullptr;
    return ComPointer<Interface>(Win::SUCCEEDED(object.QueryInterface(iid, &found)) ? static_cast<Interface*>(found)
                                                                                     : nullptr);
}

util::Failure shortcut_failure(std::string_view lnk_path, Win::HRESULT result) {
    // An HRESULT of the form 0x8007xxxx wraps a Win32 error in its low 16 bits: 0x80070005 becomes
    // the system's text for error 5. Others, such as 0x80004002, are shown as hexadecimal digits.
    bool system_error = (std::uint32_t(result) & 0xFFFF0000u) == 0x80070000u;
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", unsigned(result));
    std::string reason = system_error ? util::system_error_text(std::uint32_t(result) & 0xFFFFu) : code;
    return util::Failure{"shortcut " + std::string(lnk_path) + ": " + reason};
}

void set_app_id(Win::IShellLinkW& link, const std::string& app_id) {
    ComPointer<Win::IPropertyStore> store = query<Win::IPropertyStore>(link, Win::IID_IPropertyStore);
    if (!store) return;
    std::u16string id = Win::Widen(app_id);
    Win::PROPVARIANT value;
    if (Win::FAILED(Win::InitPropVariantFromString(id.c_str(), &value))) return;
    if (Win::SUCCEEDED(store->SetValue(Win::PKEY_AppUserModel_ID, value))) store->Commit();
    // The variant owns its own copy of the string, which is freed here whether or not the value
    // was stored.
    Win::PropVariantClear(&value);
}

}  // namespace

util::Status create_shortcut(std::string_view lnk_path, const Shortcut& shortcut) {
    if (util::Status folder = util::create_folder_tree(util::parent_dir(lnk_path)); !folder) return folder;
    // Declared before the interface pointers, so it is destroyed after them: they must be released
    // while COM is still set up.
    ComApartment apartment;
    void* created = nullptr;
    Win::HRESULT result = Win::CoCreateInstance(Win::CLSID_ShellLink, nullptr, Win::CLSCTX_INPROC_SERVER,
                                                Win::IID_IShellLinkW, &created);
    if (Win::FAILED(result)) return shortcut_failure(lnk_path, result);
    ComPointer<Win::IShellLinkW> link(static_cast<Win::IShellLinkW*>(created));
    link->SetPath(Win::Widen(shortcut.target).c_str());
    link->SetArguments(Win::Widen(shortcut.arguments).c_str());
    link->SetWorkingDirectory(Win::Widen(shortcut.working_folder).c_str());
    link->SetIconLocation(Win::Widen(shortcut.icon).c_str(), 0);
    link->SetDescription(Win::Widen(shortcut.description).c_str());
    // Must come before the save, or the id would be missing from the file.
    set_app_id(*link, shortcut.app_id);
    ComPointer<Win::IPersistFile> file = query<Win::IPersistFile>(*link, Win::IID_IPersistFile);
    if (!file) return shortcut_failure(lnk_path, Win::E_NOINTERFACE);
    result = file->Save(Win::Widen(lnk_path).c_str(), true);
    return Win::SUCCEEDED(result) ? util::Status() : shortcut_failure(lnk_path, result);
}

}  // namespace installer
