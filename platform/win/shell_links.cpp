#include "platform/win/shell_links.h"

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/win/files.h"
#include "platform/win/text.h"

namespace Win {
namespace {

std::string Text(const char16_t* text) { return text == nullptr ? std::string() : Narrow(text); }

// One object behind the three interfaces, as the shell's link object is.
class ShellLink final : public IShellLinkW, public IPersistFile, public IPropertyStore {
public:
    HRESULT QueryInterface(const GUID& riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (riid == IID_IShellLinkW) {
            *object = static_cast<IShellLinkW*>(this);
        } else if (riid == IID_IPersistFile) {
            *object = static_cast<IPersistFile*>(this);
        } else if (riid == IID_IPropertyStore) {
            *object = static_cast<IPropertyStore*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return ++references_; }
    uint32_t Release() override {
        uint32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT SetPath(const char16_t* file) override { return Set("target", file); }
    HRESULT SetArguments(const char16_t* arguments) override { return Set("arguments", arguments); }
    HRESULT SetWorkingDirectory(const char16_t* folder) override { return Set("workingFolder", folder); }
    HRESULT SetDescription(const char16_t* description) override { return Set("description", description); }
    HRESULT SetIconLocation(const char16_t* iconPath, int iconIndex) override {
        iconIndex_ = iconIndex;
        return Set("iconLocation", iconPath);
    }

    HRESULT SetValue(const PROPERTYKEY& key, const PROPVARIANT& value) override {
        if (value.vt != VT_LPWSTR || value.pwszVal == nullptr) return E_INVALIDARG;
        pending_[PropertyKeyName(key)] = Text(value.pwszVal);
        return S_OK;
    }
    HRESULT Commit() override {
        for (const auto& [name, value] : pending_) committed_[name] = value;
        pending_.clear();
        return S_OK;
    }

    HRESULT Save(const char16_t* fileName, bool) override {
        if (fileName == nullptr) return E_INVALIDARG;
        std::string bytes = Descriptor().dump(2);
        std::unique_ptr<void, decltype(&CloseHandle)> file(CreateFile(Text(fileName), GENERIC_WRITE, 0, CREATE_ALWAYS),
                                                           &CloseHandle);
        if (file.get() == INVALID_HANDLE_VALUE) {
            file.release();
            return HRESULT_FROM_WIN32(GetLastError());
        }
        uint32_t written = 0;
        bool ok = WriteFile(file.get(), bytes.data(), uint32_t(bytes.size()), &written) && written == bytes.size();
        return ok ? S_OK : HRESULT_FROM_WIN32(GetLastError());
    }

private:
    HRESULT Set(const std::string& field, const char16_t* text) {
        if (text == nullptr) return E_INVALIDARG;
        fields_[field] = Text(text);
        return S_OK;
    }

    nlohmann::ordered_json Descriptor() const {
        nlohmann::ordered_json link = nlohmann::ordered_json::object();
        for (const char* field : {"target", "arguments", "workingFolder", "iconLocation"}) {
            auto found = fields_.find(field);
            link[field] = found == fields_.end() ? "" : found->second;
        }
        link["iconIndex"] = iconIndex_;
        auto description = fields_.find("description");
        link["description"] = description == fields_.end() ? "" : description->second;
        auto id = committed_.find(PropertyKeyName(PKEY_AppUserModel_ID));
        link["appUserModelId"] = id == committed_.end() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(id->second);
        return link;
    }

    std::atomic<uint32_t> references_{1};
    std::map<std::string, std::string> fields_;
    int iconIndex_ = 0;
    std::map<std::string, std::string> pending_;
    std::map<std::string, std::string> committed_;
};

}  // namespace

HRESULT CoCreateInstance(const GUID& clsid, void*, uint32_t, const GUID& riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!ComInitialisedOnThisThread()) return CO_E_NOTINITIALIZED;
    if (!(clsid == CLSID_ShellLink)) return REGDB_E_CLASSNOTREG;
    auto* link = new ShellLink();
    HRESULT result = link->QueryInterface(riid, object);
    static_cast<IShellLinkW*>(link)->Release();
    return result;
}

}  // namespace Win
