/*
 * Searches the option array of a connect or listen call for a status callback or an integer
 * setting. An option counts only if both its kind and its data type match, because the type tells
 * which union member is set.
 */
#include "platform/net/status_callback_option.h"

namespace Vantorel::Net {

FnSteamNetConnectionStatusChanged StatusCallbackOption(int optionCount, const SteamNetworkingConfigValue_t* options) {
    // A null array gives no rounds, whatever the count says. The first match wins here.
    for (int i = 0; options != nullptr && i < optionCount; ++i) {
        const SteamNetworkingConfigValue_t& option = options[i];
        if (option.m_eValue == k_ESteamNetworkingConfig_Callback_ConnectionStatusChanged &&
            option.m_eDataType == k_ESteamNetworkingConfig_Ptr) {
            return reinterpret_cast<FnSteamNetConnectionStatusChanged>(option.m_val.m_ptr);
        }
    }
    return nullptr;
}

int32_t Int32Option(int optionCount, const SteamNetworkingConfigValue_t* options, ESteamNetworkingConfigValue value,
                    int32_t fallback) {
    int32_t found = fallback;
    for (int i = 0; options != nullptr && i < optionCount; ++i) {
        if (options[i].m_eValue == value && options[i].m_eDataType == k_ESteamNetworkingConfig_Int32) {
            // No early exit: with 10 and then 20 given for the same kind, 20 is returned.
            found = options[i].m_val.m_int32;
        }
    }
    return found;
}

}  // namespace Vantorel::Net
