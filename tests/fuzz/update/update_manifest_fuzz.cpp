// Any answer of the release source, read as the launcher reads an update manifest or a release:
// the setup's file name it derives keeps to its one folder, the setup asset it picks is a program,
// and a digest file's first word has no blank in it.
#include <cstdlib>

#include "launcher/app/ascii.h"
#include "launcher/app/json.h"
#include "launcher/app/json_values.h"
#include "launcher/app/product.h"
#include "launcher/game/update_sources.h"
#include "launcher/game/update_version.h"
#include "tests/fuzz/support/fuzz_input.h"

namespace {

constexpr std::string_view kFileNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._";

void CheckSetupFileName(const std::string& name) {
    constexpr std::string_view kPrefix = "VantorelVovezazidER-Setup-";
    if (!name.starts_with(kPrefix) || !name.ends_with(".exe")) std::abort();
    std::string_view version = std::string_view(name).substr(kPrefix.size(), name.size() - kPrefix.size() - 4);
    if (version.find_first_not_of(kFileNameCharacters) != std::string_view::npos) std::abort();
}

void CheckSetupAsset(const util::Json& release) {
    const util::Json* assets = util::json_find(release, "assets");
    std::optional<size_t> setup = update::setup_asset_index(assets != nullptr ? *assets : util::Json::array());
    if (!setup) return;
    if (!util::ascii_lowercase(util::json_string_at((*assets)[*setup], {"name"})).ends_with(".exe")) std::abort();
}

void CheckDigest(std::string_view body) {
    std::string digest = update::digest_from_body(body);
    if (body.find(digest) == std::string_view::npos) std::abort();
    for (char c : digest) {
        if (util::is_ascii_space(c)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = FuzzInput::Text(data, size);
    CheckDigest(text);
    util::Result<util::Json> manifest = util::parse_json(text);
    if (!manifest) return 0;
    std::string version = update::version_or_undefined(manifest.value());
    (void)update::is_newer_version(update::without_leading_v(version), app::kVersion);
    CheckSetupFileName(update::setup_file_name(version));
    CheckSetupAsset(manifest.value());
    return 0;
}
