// Any bytes as the two readers of a login see them: the login service's poll answer, and the
// settings file that holds the stored login. A confirmed answer gives a record with a text token;
// the stored login reads the same again once a plain token has been sealed in the file, and its
// summary for the pages can be sent as JSON.
#include <cstdlib>

#include "launcher/app/folders.h"
#include "launcher/game/auth.h"
#include "launcher/game/browser_login.h"
#include "launcher/testing/sandbox.h"
#include "platform/win/paths.h"
#include "tests/fuzz/support/fuzz_input.h"

namespace {

void CheckPollAnswer(std::string_view text) {
    std::optional<auth::LoginRecord> record = auth::confirmed_record(util::parse_json(text));
    if (!record) return;
    if (!(*record)["token"].is_string() || record->size() != 4) std::abort();
    (void)record->dump();
}

// Compared as the pages get them: a number too large for a double reads as infinity, which JSON
// writes as null.
std::string AsSent(const std::optional<auth::LoginRecord>& record) { return record ? record->dump() : "none"; }

void CheckStoredLogin(std::string_view text) {
    testing_support::Sandbox::write(*Win::ToHostPath(util::settings_path()), std::string(text));
    std::optional<auth::LoginRecord> first = auth::load_login();
    if (first && !(*first)["token"].is_string()) std::abort();
    if (AsSent(auth::load_login()) != AsSent(first)) std::abort();
    (void)auth::auth_summary(first).dump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const testing_support::Sandbox sandbox;
    std::string_view text = FuzzInput::Text(data, size);
    CheckPollAnswer(text);
    CheckStoredLogin(text);
    return 0;
}
