/*
 * Decodes PNG bytes into a tightly packed RGBA image, or gives none when the loader fails.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>

#include "platform/webview/app_context.h"

namespace WebView {

std::optional<Image> DecodePng(std::string_view png) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (loader == nullptr) {
        return std::nullopt;
    }
    bool read = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr);
    // The loader must be closed even after a failed write, so close comes before `&& read`; it
    // also reports data that ended early.
    read = gdk_pixbuf_loader_close(loader, nullptr) && read;
    GdkPixbuf* pixbuf = read ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    std::optional<Image> image;
    if (pixbuf != nullptr) {
        // The loader owns pixbuf, but this four-channel copy is ours to release.
        GdkPixbuf* rgba = gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
        Image decoded{gdk_pixbuf_get_width(rgba), gdk_pixbuf_get_height(rgba), {}};
        const guchar* pixels = gdk_pixbuf_read_pixels(rgba);
        int stride = gdk_pixbuf_get_rowstride(rgba);
        decoded.rgba.resize(size_t(decoded.width) * size_t(decoded.height) * 4);
        // Source rows may be padded to the stride, so each is copied alone; at width 3, row 2
        // lands at byte 24.
        for (int row = 0; row < decoded.height; ++row) {
            std::memcpy(&decoded.rgba[size_t(row) * size_t(decoded.width) * 4], pixels + size_t(row) * size_t(stride),
                        size_t(decoded.width) * 4);
        }
        g_object_unref(rgba);
        image = std::move(decoded);
    }
    g_object_unref(loader);
    return image;
}

}  // namespace WebView
