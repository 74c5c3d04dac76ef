#pragma once
// What the shell is told about the program at start: its identity, where the pages come from,
// the default window icon and which windows may use the page's event interface.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace WebView {

// The scheme under which the shell serves the app's assets, as "<scheme>://localhost/<path>".
// It is none of http, https or file, so that no page of the web can pass for the app's.
inline constexpr std::string_view kAppScheme = "vantorel-app";
inline constexpr std::string_view kAppOrigin = "vantorel-app://localhost";

struct Asset {
    std::string bytes;
    std::string content_type;
};

// 32-bit RGBA pixels, row by row.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

struct AppContext {
    std::string product_name;
    std::string version;
    // A reverse-domain name; the single-instance guard is named after it.
    std::string identifier;
    // The asset at a path with its leading "/" ("/renderer/index.html"); none answers 404.
    std::function<std::optional<Asset>(std::string_view path)> assets;
    std::optional<Image> default_icon;
    // Windows whose pages may listen to, stop listening to and emit events.
    std::vector<std::string> event_windows;
};

// Decodes a PNG picture; none when it is no readable PNG.
std::optional<Image> DecodePng(std::string_view png);

}  // namespace WebView
