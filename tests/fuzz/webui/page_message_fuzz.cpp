// A message from the page (its name, a NUL, its payload) through the rules it passes before
// anything acts on it: whatever they let through is clean text within its bounds.
#include <cstdlib>

#include "plugin/packages/lua/clean_utf8.h"
#include "plugin/webui/browser/page_messages.h"
#include "tests/fuzz/support/fuzz_input.h"

namespace {

void CheckAccepted(const WebUI::PageMessageVerdict& verdict, std::string_view name, std::string_view payload) {
    using namespace WebUI;
    if (verdict.reason[0] != '\0') std::abort();
    switch (verdict.kind) {
    case kPageFocus:
    case kPageVisibility:
        if (payload != (verdict.flag ? "true" : "false")) std::abort();
        return;
    case kPageLog:
        if (payload.size() > kMaxPageLogBytes || !Vantorel::Scripting::IsCleanUtf8(payload)) std::abort();
        return;
    case kPageScriptEvent:
        if (!name.starts_with("lua:") || !IsScriptMessageName(name.substr(4))) std::abort();
        break;
    case kPageCommand:
        if (name.size() > kMaxCommandNameBytes || name.find(':') == std::string_view::npos) std::abort();
        break;
    default:
        std::abort();
    }
    if (payload.size() > kMaxPayloadBytes || !Vantorel::Scripting::IsCleanUtf8(payload)) std::abort();
    if (!Vantorel::Scripting::IsCleanUtf8(name)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto [name, payload] = FuzzInput::SplitAtNul(FuzzInput::Text(data, size));
    WebUI::PageMessageVerdict verdict = PageMessageRules(name, payload);
    if (verdict.kind == WebUI::kPageRefused) {
        if (verdict.reason[0] == '\0') std::abort();
        return 0;
    }
    CheckAccepted(verdict, name, payload);
    return 0;
}
