// Any URL the browser asks the private scheme for: a URL it maps to a file is an interface URL,
// and the file is the URL's path up to its query or fragment (or index.html), which the package
// path rule accepts, so that no URL reaches a file outside the active interface.
#include <cstdlib>
#include <string>

#include "plugin/packages/package_path.h"
#include "plugin/webui/browser/scheme.h"
#include "tests/fuzz/support/fuzz_input.h"

namespace {

constexpr std::string_view kInterfacePrefix = "vantorel://ui/";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view url = FuzzInput::Text(data, size);
    std::string path;
    bool mapped = UiUrlToPath(url, path);
    if (IsUiUrl(url) != url.starts_with(kInterfacePrefix)) std::abort();
    if (!mapped) return 0;
    if (!IsUiUrl(url) || MimeForPath(path).empty()) std::abort();
    std::string_view rest = url.substr(kInterfacePrefix.size());
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.empty()) {
        if (path != "index.html") std::abort();
        return 0;
    }
    if (path != rest || Vantorel::Packages::CheckFilePath(path, Vantorel::Packages::PackageType::Ui)) std::abort();
    return 0;
}
