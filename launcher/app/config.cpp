/*
 * Builds the effective configuration from its layers and answers questions about it. The accessors
 * each call load_config, so two calls in a row can see different configurations if the file or the
 * cache changed between them. The remote layer lives in a mutex-guarded cache that
 * fetch_remote_config alone writes, so reading a configuration never touches the network.
 */
#include "launcher/app/config.h"

#include <mutex>

#include "launcher/app/config_merge.h"
#include "launcher/app/files.h"
#include "launcher/app/folders.h"
#include "launcher/app/http.h"
#include "launcher/app/json_values.h"
#include "launcher/app/path_text.h"
#include "launcher/app/public_config.h"
#include "launcher/app/settings.h"
#include "platform/win/environment.h"

namespace config {
namespace {

// `value` stays empty until a first fetch succeeds; hold `mutex` for every access to it.
struct RemoteCache {
    std::mutex mutex;
    std::optional<util::Json> value;
};

RemoteCache& remote_cache() {
    static RemoteCache cache;
    return cache;
}

// Returns a copy made under the lock, so merging goes on without holding it.
std::optional<util::Json> cached_remote() {
    RemoteCache& cache = remote_cache();
    std::lock_guard lock(cache.mutex);
    return cache.value;
}

// The result points into `listed` and is valid only as long as that is. Entries without an id are
// passed over, and the text "5" does not match the number 5.
const util::Json* find_project(const util::Json& listed, const util::Json& id) {
    for (const auto& candidate : listed) {
        const util::Json* candidate_id = util::json_find(candidate, "id");
        if (candidate_id != nullptr && *candidate_id == id) {
            return &candidate;
        }
    }
    return nullptr;
}

}  // namespace

std::optional<util::Json> read_json_file(std::string_view path) {
    util::Result<std::string> text = util::read_file(path);
    if (!text) {
        return std::nullopt;
    }
    util::Result<util::Json> parsed = util::parse_json(text.value());
    if (!parsed) {
        return std::nullopt;
    }
    return std::move(parsed).value();
}

Config load_config() {
    Config config = default_config_text();
    // Order decides precedence: what is merged later wins, so the remote layer overrides
    // config.json.
    if (std::optional<util::Json> local = read_json_file(util::path_join(util::exe_dir(), "config.json"))) {
        config = merge_config(config, *local);
    }
    if (std::optional<util::Json> remote = cached_remote()) {
        config = merge_config(config, *remote);
    }
    return config;
}

std::string remote_config_url() {
    if (util::test_root()) {
        if (std::optional<std::string> url = Win::GetEnvironmentVariable("VANTOREL_REMOTE_CONFIG_URL")) {
            return *url;
        }
    }
    return util::json_string_at(default_config_text(), {"remoteConfigUrl"});
}

void fetch_remote_config() {
    std::string url = remote_config_url();
    if (url.empty()) {
        return;
    }
    // Fetched before the lock is taken, so that readers of the cache don't wait on the network.
    util::Result<util::Json> fetched = net::get_text(url, kRemoteConfigTimeoutMs);
    if (!fetched) {
        return;
    }
    RemoteCache& cache = remote_cache();
    std::lock_guard lock(cache.mutex);
    cache.value = std::move(fetched).value();
}

util::Json projects() {
    Config config = load_config();
    const util::Json* listed = util::json_find(config, "projects");
    return listed != nullptr && listed->is_array() ? *listed : util::Json::array();
}

Project project(const std::optional<std::string>& id) {
    // `listed` and `found` point into this local, so the project is returned as a copy. With
    // projects a and b and defaultProject "b", an unknown id "x" gives b; without a usable default
    // it gives a.
    Config config = load_config();
    const util::Json* listed = util::json_find(config, "projects");
    if (listed == nullptr || !listed->is_array() || listed->empty()) {
        return nullptr;
    }
    if (id) {
        if (const util::Json* found = find_project(*listed, util::Json(*id))) {
            return *found;
        }
    }
    if (const util::Json* default_id = util::json_find(config, "defaultProject")) {
        if (const util::Json* found = find_project(*listed, *default_id)) {
            return *found;
        }
    }
    return listed->front();
}

std::string project_id(const Project& project) {
    return util::json_to_text(util::json_find(project, "id"));
}

util::Json public_config() { return public_view(load_config()); }

util::Json settings_for_ui() { return settings_view(load_config(), load_settings()); }

}  // namespace config
