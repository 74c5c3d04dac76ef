/*
 * Finds the manifest of the latest published version. find_manifest picks the source from the
 * configuration: a GitHub release, which manifest_from_release rebuilds in manifest form, or a
 * manifest fetched as it stands. Rebuilding may cost a second request, for the digest file; when
 * that one fails the manifest still comes back, with an empty digest.
 */
#include "launcher/game/update_sources.h"

#include "launcher/app/ascii.h"
#include "launcher/app/http.h"
#include "launcher/app/json_values.h"
#include "platform/win/text.h"

namespace update {
namespace {

// A missing or non-text name becomes "", which fits none of the name tests here; lower case lets
// those tests ignore letter case.
std::string asset_name(const util::Json& asset) {
    const util::Json* name = util::json_find(asset, "name");
    return name != nullptr && name->is_string() ? util::ascii_lowercase(name->get<std::string>()) : "";
}

// The ".exe" test comes before the subtraction, so size() - 4 cannot wrap below zero. For
// "setup.exe", "setup" is found at 0 and 0 + 5 <= 9 - 4 holds.
bool is_setup_name(const std::string& name) {
    std::size_t setup = name.find("setup");
    return setup != std::string::npos && name.ends_with(".exe") && setup + 5 <= name.size() - 4;
}

std::optional<std::size_t> first_asset(const util::Json& assets, bool (*fits)(const std::string&)) {
    if (!assets.is_array()) return std::nullopt;
    for (std::size_t i = 0; i < assets.size(); ++i) {
        if (fits(asset_name(assets[i]))) return i;
    }
    return std::nullopt;
}

const util::Json* download_url(const util::Json& asset) { return util::json_find(asset, "browser_download_url"); }

std::string fetched_digest(const util::Json& assets) {
    std::optional<std::size_t> index =
        first_asset(assets, [](const std::string& name) { return name.ends_with(".sha256"); });
    if (!index) return "";
    util::Result<std::string> body =
        net::get_bytes(util::json_to_text(download_url(assets[*index])), kUpdateRequestTimeoutMs);
    return body ? digest_from_body(Win::Narrow(Win::Widen(body.value()))) : "";
}

}  // namespace

std::string digest_from_body(std::string_view body) {
    // Trimming first puts the word at index 0, so "  abc  file.exe" gives "abc"; a blank body
    // gives "".
    std::string_view text = util::trim_ascii_space(body);
    std::size_t end = 0;
    while (end < text.size() && !util::is_ascii_space(text[end])) ++end;
    return std::string(text.substr(0, end));
}

std::optional<std::size_t> setup_asset_index(const util::Json& assets) {
    if (std::optional<std::size_t> setup = first_asset(assets, is_setup_name)) return setup;
    return first_asset(assets, [](const std::string& name) { return name.ends_with(".exe"); });
}

util::Json manifest_from_release(const util::Json& release) {
    const util::Json* assets = util::json_find(release, "assets");
    // A named local, because `list` may refer to it until the function returns.
    const util::Json none = util::Json::array();
    const util::Json& list = assets != nullptr ? *assets : none;
    std::optional<std::size_t> setup = setup_asset_index(list);
    const util::Json* tag = util::json_find(release, "tag_name");
    const util::Json* body = util::json_find(release, "body");
    const util::Json* url = setup ? download_url(list[*setup]) : nullptr;

    util::Json manifest = util::Json::object();
    manifest["version"] = tag != nullptr ? *tag : util::Json(nullptr);
    manifest["url"] = url != nullptr ? *url : util::Json(nullptr);
    // Missing, null and empty notes all become "", so the notes are not null in the manifest.
    manifest["notes"] = body != nullptr && util::json_truthy(*body) ? *body : util::Json("");
    manifest["sha256"] = fetched_digest(list);
    const util::Json* size = setup ? util::json_find(list[*setup], "size") : nullptr;
    // Left out rather than set to null when the release announces none; setup_download_limits then
    // uses its default.
    if (size != nullptr) manifest["size"] = *size;
    return manifest;
}

util::Result<util::Json> github_manifest(std::string_view github_api, std::string_view repository) {
    std::string address = std::string(github_api) + "/repos/" + std::string(repository) + "/releases/latest";
    util::Result<util::Json> release = net::get_text(address, kUpdateRequestTimeoutMs);
    if (!release) return util::Failure{release.error()};
    return manifest_from_release(release.value());
}

util::Result<std::optional<util::Json>> find_manifest(const util::Json& update_block, std::string_view github_api) {
    std::string mode = util::json_string_at(update_block, {"mode"});
    std::string repository = util::json_string_at(update_block, {"githubRepo"});
    // "github" without a repository does not fail: it goes on to `manifestUrl` below.
    if (mode == "github" && !repository.empty()) {
        util::Result<util::Json> manifest = github_manifest(github_api, repository);
        if (!manifest) return util::Failure{manifest.error()};
        return std::optional<util::Json>(std::move(manifest).value());
    }
    std::string manifest_url = util::json_string_at(update_block, {"manifestUrl"});
    // No configured address is a success without a manifest, which callers can tell from a failed
    // request.
    if (manifest_url.empty()) return std::optional<util::Json>();
    util::Result<util::Json> manifest = net::get_text(manifest_url, kUpdateRequestTimeoutMs);
    if (!manifest) return util::Failure{manifest.error()};
    return std::optional<util::Json>(std::move(manifest).value());
}

}  // namespace update
