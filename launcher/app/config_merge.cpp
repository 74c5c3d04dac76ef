/*
 * Puts one configuration layer over another. merge_config takes `projects` out of the overlay,
 * deep-merges the rest, then has merge_projects combine the two lists by id.
 */
#include "launcher/app/config_merge.h"

#include <algorithm>

#include "launcher/app/json_merge.h"
#include "launcher/app/json_values.h"

namespace config {
namespace {

// Two projects without an `id` count as the same project.
bool same_id(const Project& a, const Project& b) {
    const util::Json* a_id = util::json_find(a, "id");
    const util::Json* b_id = util::json_find(b, "id");
    if (a_id == nullptr || b_id == nullptr) {
        // At least one pointer is null here, so they are equal only when both ids are missing.
        return a_id == b_id;
    }
    return *a_id == *b_id;
}

// Over [a, b], an overlay of [b disabled, c] gives [a, c]. The search runs over the growing list,
// so a second overlay entry for c merges into the one just appended.
util::Json merge_projects(const util::Json* listed, const util::Json& overlay_projects) {
    util::Json projects = listed != nullptr && listed->is_array() ? *listed : util::Json::array();
    for (const auto& overlay_project : overlay_projects) {
        auto match = std::find_if(projects.begin(), projects.end(), [&](const util::Json& p) {
            return same_id(p, overlay_project);
        });
        const util::Json* disabled = util::json_find(overlay_project, "disabled");
        if (disabled != nullptr && util::json_truthy(*disabled)) {
            if (match != projects.end()) {
                projects.erase(match);
            }
            // A disabled project that matches nothing is skipped too, never appended.
            continue;
        }
        if (match != projects.end()) {
            *match = util::json_merge(&*match, overlay_project);
        } else {
            projects.push_back(overlay_project);
        }
    }
    return projects;
}

}  // namespace

Config merge_config(const Config& base, const Config& overlay) {
    if (!overlay.is_object() || !util::json_truthy(overlay)) {
        return base;
    }
    util::Json rest = overlay;
    util::Json overlay_projects;
    // Taken out first, or json_merge would handle the list as an ordinary value and the matching
    // by id would be lost.
    if (auto found = rest.find("projects"); found != rest.end()) {
        overlay_projects = std::move(*found);
        rest.erase(found);
    }
    Config merged = util::json_merge(&base, rest);
    // Stays null when the overlay has no `projects`, which keeps the base's list.
    if (overlay_projects.is_array()) {
        merged["projects"] = merge_projects(util::json_find(merged, "projects"), overlay_projects);
    }
    return merged;
}

}  // namespace config
