/*
 * Fills in the web-view shell's start-up settings from build constants and the asset table. Pages
 * are not unpacked here: the context carries a callback that finds and decompresses one asset per
 * request.
 */
#include "launcher/app/app_context.h"

#include "launcher/app/built_in.h"
#include "launcher/app/product.h"

namespace app {

std::string_view application_identifier() { return VANTOREL_APP_IDENTIFIER; }

WebView::AppContext app_context(const AssetTable& assets) {
    WebView::AppContext context;
    context.product_name = kProductName;
    context.version = kVersion;
    context.identifier = application_identifier();
    // Holds the table by reference, so it must outlive the context and its copies. An unknown path
    // and a failed decompression look the same to the caller: no asset.
    context.assets = [&assets](std::string_view path) -> std::optional<WebView::Asset> {
        const AssetEntry* entry = find_asset(assets, path);
        if (entry == nullptr) {
            return std::nullopt;
        }
        std::optional<std::string> bytes = decompress_asset(*entry);
        if (!bytes) {
            return std::nullopt;
        }
        return WebView::Asset{std::move(*bytes), std::string(asset_content_type(path))};
    };
    // Without a readable icon the windows keep the system's; the start goes on.
    context.default_icon = WebView::DecodePng(window_icon_png());
    context.event_windows = {"main", "installer"};
    return context;
}

}  // namespace app
