#include "tools/gamehost/page_sends.h"

#include <dlfcn.h>

namespace GameHost {

bool SendAsPage(const std::filesystem::path& runtimeLibrary, const std::string& event, const std::string& data) {
    if (runtimeLibrary.empty()) return false;
    // Only the copy the plug-in loaded: a runtime of our own would have no page.
    void* library = dlopen(runtimeLibrary.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!library) return false;
    using PageSend = bool (*)(const char*, const char*);
    auto send = reinterpret_cast<PageSend>(dlsym(library, "vantorel_page_send"));
    bool sent = send && send(event.c_str(), data.c_str());
    dlclose(library);
    return sent;
}

}  // namespace GameHost
