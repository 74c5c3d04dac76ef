/*
 * Builds the JSON that pages receive, as new values that leave the configuration and settings
 * untouched. public_view picks its fields by name and calls public_project for each listed
 * project, so a new configuration key stays hidden until it is added here. settings_view works the
 * other way round: everything stored passes through except what settings_without_auth removes.
 * Keys come out in the order they are first assigned, so moving an assignment changes the output.
 */
#include "launcher/app/public_config.h"

#include "launcher/app/json_values.h"
#include "launcher/app/product.h"

namespace config {
namespace {

// A missing key gives null, so the page still finds the key in the view.
util::Json value_or_null(const util::Json& object, std::string_view key) {
    const util::Json* value = util::json_find(object, key);
    return value != nullptr ? *value : util::Json(nullptr);
}

bool truthy_at(const util::Json& object, std::string_view key) {
    const util::Json* value = util::json_find(object, key);
    return value != nullptr && util::json_truthy(*value);
}

// The top-level links with the project's own links laid over them, one level deep.
util::Json project_links(const Config& config, const Project& project) {
    const util::Json* top = util::json_find(config, "links");
    util::Json links = top != nullptr && top->is_object() ? *top : util::Json::object();
    const util::Json* own = util::json_find(project, "links");
    if (own != nullptr && own->is_object()) {
        // A value is replaced whole, nested or not: {"site":"s"} under {"site":"own","extra":"e"}
        // gives {"site":"own","extra":"e"}.
        for (const auto& [key, value] : own->items()) {
            links[key] = value;
        }
    }
    return links;
}

util::Json public_project(const Config& config, const Project& project) {
    // Stands in for a missing server, which then shows the address "null:null", no password and an
    // empty map. It is a named local because server_object refers to it.
    const util::Json empty = util::Json::object();
    const util::Json* server = util::json_find(project, "server");
    const util::Json& server_object = server != nullptr ? *server : empty;
    const util::Json* game = util::json_find(project, "game");

    util::Json view = util::Json::object();
    view["id"] = value_or_null(project, "id");
    view["name"] = value_or_null(project, "name");
    view["tagline"] = value_or_null(project, "tagline");
    view["engine"] = game != nullptr ? value_or_null(*game, "engine") : util::Json(nullptr);
    view["accent"] = value_or_null(project, "accent");
    view["banner"] = value_or_null(project, "banner");
    view["links"] = project_links(config, project);
    view["address"] = util::json_to_text(util::json_find(server_object, "ip")) + ":" +
                      util::json_to_text(util::json_find(server_object, "port"));
    view["hasPassword"] = truthy_at(server_object, "password");
    view["icon"] = copy_if_truthy(project, "icon");
    view["monogram"] = copy_if_truthy(project, "monogram");
    // Without a wordmark the name becomes a list of one, such as ["Bare"]. The check also ensures
    // the key exists before the const object is indexed.
    view["wordmark"] = truthy_at(project, "wordmark")
                           ? project["wordmark"]
                           : util::Json::array({value_or_null(project, "name")});
    view["engineLabel"] = copy_if_truthy(project, "engineLabel");
    view["comingSoon"] = truthy_at(project, "comingSoon");
    view["map"] = truthy_at(server_object, "map") ? server_object["map"] : util::Json("");
    return view;
}

}  // namespace

util::Json copy_if_truthy(const util::Json& object, std::string_view key) {
    const util::Json* value = util::json_find(object, key);
    return value != nullptr && util::json_truthy(*value) ? *value : util::Json("");
}

Settings settings_without_auth(const Settings& settings) {
    // Anything but an object stops here, so the erase below has a key-value object to work on.
    if (!settings.is_object()) {
        return Settings::object();
    }
    Settings copy = settings;
    copy.erase("auth");
    return copy;
}

util::Json public_view(const Config& config) {
    util::Json projects = util::Json::array();
    const util::Json* listed = util::json_find(config, "projects");
    if (listed != nullptr && listed->is_array()) {
        for (const auto& project : *listed) {
            projects.push_back(public_project(config, project));
        }
    }
    util::Json view = util::Json::object();
    view["brand"] = value_or_null(config, "brand");
    view["links"] = value_or_null(config, "links");
    view["version"] = std::string(app::kVersion);
    view["defaultProject"] = value_or_null(config, "defaultProject");
    view["projects"] = std::move(projects);
    return view;
}

util::Json settings_view(const Config& config, const Settings& stored) {
    util::Json view = util::Json::object();
    // Defaults come first and fix the leading key order; a stored key replaces its default in
    // place, and other keys follow at the end.
    view["lang"] = "ru";
    view["autostart"] = false;
    view["closeOnLaunch"] = false;
    view["gamePaths"] = util::Json::object();
    view["project"] = value_or_null(config, "defaultProject");
    // Kept in a named variable because items() refers to the object while the loop runs.
    const Settings shown = settings_without_auth(stored);
    for (const auto& [key, value] : shown.items()) {
        view[key] = value;
    }
    return view;
}

}  // namespace config
