#include "platform/net/status_callback_option.h"

namespace Vantorel::Net {

FnSteamNetConnectionStatusChanged StatusCallbackOption(int optionCount, const SteamNetworkingConfigValue_t* options) {
    for (int i = 0; options != nullptr && i < optionCount; ++i) {
        const SteamNetworkingConfigValue_t& option = options[i];
        if (option.m_eValue == k_ESteamNetworkingConfig_Callback_ConnectionStatusChanged &&
            option.m_eDataType == k_ESteamNetworkingConfig_Ptr) {
            return reinterpret_cast<FnSteamNetConnectionStatusChanged>(option.m_val.m_ptr);
        }
    }
    return nullptr;
}

}  // namespace Vantorel::Net
