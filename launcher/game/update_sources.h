#pragma once
// Where the launcher learns of a new version: the manifest at the configured address, or the
// latest release of a GitHub repository turned into the same manifest form
// ({"version", "url", "notes", "sha256"}, and "size" when the release announces the setup's).
#include <optional>
#include <string>
#include <string_view>

#include "launcher/app/json.h"
#include "launcher/app/result.h"

namespace update {

inline constexpr int kUpdateRequestTimeoutMs = 6000;

// The manifest that the configuration's `update` block names: "github" mode with a repository
// asks GitHub's API at `github_api` (a build setting); else a non-empty `manifestUrl` is fetched;
// else there is none. A failed request gives its error text.
util::Result<std::optional<util::Json>> find_manifest(const util::Json& update_block, std::string_view github_api);

// The latest release of `repository` ("owner/name") as a manifest.
util::Result<util::Json> github_manifest(std::string_view github_api, std::string_view repository);

// The manifest made from a release answer: the setup is the first asset whose name matches
// "setup*.exe", else the first "*.exe" (letter case ignored), with its announced size; the digest
// is the first word of the first "*.sha256" asset's body, empty when there is none or its fetch
// fails.
util::Json manifest_from_release(const util::Json& release);

// The index of the release asset chosen as the setup, none when no asset fits.
std::optional<std::size_t> setup_asset_index(const util::Json& assets);

// The digest in the body of a ".sha256" file: its first white-space-separated word.
std::string digest_from_body(std::string_view body);

}  // namespace update
