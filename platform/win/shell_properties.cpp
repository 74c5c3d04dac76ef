#include "platform/win/shell_properties.h"

#include <atomic>
#include <cstring>
#include <map>
#include <string>

namespace Win {

namespace {

struct Apartment {
    int initialisations = 0;
    uint32_t model = 0;
};

thread_local Apartment apartment;

class WindowPropertyStore final : public IPropertyStore {
public:
    explicit WindowPropertyStore(HWND window) : window_(window) {}

    uint32_t AddRef() override { return ++references_; }

    uint32_t Release() override {
        uint32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT SetValue(const PROPERTYKEY& key, const PROPVARIANT& value) override {
        if (value.vt != VT_LPWSTR || value.pwszVal == nullptr) return E_INVALIDARG;
        pending_[PropertyKeyName(key)] = value.pwszVal;
        return S_OK;
    }

    HRESULT Commit() override { return CommitWindowProperties(window_, pending_) ? S_OK : HRESULT_INVALID_WINDOW; }

private:
    HWND window_;
    std::atomic<uint32_t> references_{1};
    std::map<std::string, std::u16string> pending_;
};

}  // namespace

HRESULT CoInitializeEx(void*, uint32_t coInit) {
    if (apartment.initialisations > 0) {
        if (apartment.model != coInit) return RPC_E_CHANGED_MODE;
        ++apartment.initialisations;
        return S_FALSE;
    }
    apartment = {1, coInit};
    return S_OK;
}

void CoUninitialize() {
    if (apartment.initialisations > 0) --apartment.initialisations;
}

bool ComInitialisedOnThisThread() { return apartment.initialisations > 0; }

HRESULT InitPropVariantFromString(const char16_t* text, PROPVARIANT* value) {
    if (text == nullptr || value == nullptr) return E_INVALIDARG;
    size_t length = std::char_traits<char16_t>::length(text);
    auto* copy = new char16_t[length + 1];
    std::memcpy(copy, text, (length + 1) * sizeof(char16_t));
    *value = {VT_LPWSTR, copy};
    return S_OK;
}

HRESULT PropVariantClear(PROPVARIANT* value) {
    if (value == nullptr) return E_INVALIDARG;
    if (value->vt == VT_LPWSTR) delete[] value->pwszVal;
    *value = {};
    return S_OK;
}

HRESULT SHGetPropertyStoreForWindow(HWND window, const GUID& riid, void** store) {
    if (store == nullptr) return E_POINTER;
    *store = nullptr;
    if (!ComInitialisedOnThisThread()) return CO_E_NOTINITIALIZED;
    if (!(riid == IID_IPropertyStore)) return E_NOINTERFACE;
    if (!DescribeWindow(window)) return HRESULT_INVALID_WINDOW;
    *store = static_cast<IPropertyStore*>(new WindowPropertyStore(window));
    return S_OK;
}

const char* PropertyKeyName(const PROPERTYKEY& key) {
    if (key == PKEY_AppUserModel_ID) return "System.AppUserModel.ID";
    if (key == PKEY_AppUserModel_RelaunchCommand) return "System.AppUserModel.RelaunchCommand";
    if (key == PKEY_AppUserModel_RelaunchIconResource) return "System.AppUserModel.RelaunchIconResource";
    if (key == PKEY_AppUserModel_RelaunchDisplayNameResource) {
        return "System.AppUserModel.RelaunchDisplayNameResource";
    }
    return "unknown";
}

}  // namespace Win
