/*
 * Describes start-up settings, windows, input events and paint areas as records that are filled in
 * and passed to the runtime by reference. Members have defaults, so a caller sets just the fields
 * it needs. Enumeration values cross the library border as numbers, so renumbering one changes its
 * meaning on the other side.
 */
#pragma once
// The runtime's plain records and enumerations, with the runtime's names and values.
#include <cstdint>
#include <map>
#include <vector>

#include "platform/browser/cef_string.h"
#include "platform/win/window.h"

// The interface version the plug-in is built against; the runtime must report the same hash.
inline constexpr int CEF_API_VERSION = 15600;
// CefInitialize compares this text with the runtime's answer for CEF_API_VERSION and refuses to
// start unless they are equal, so version and hash must change together.
inline constexpr const char* CEF_API_HASH_PLATFORM = "vantorel-cef-15600-1";

using cef_color_t = uint32_t;
using CefWindowHandle = Win::HWND;

enum cef_thread_id_t { TID_UI = 0, TID_FILE_BACKGROUND = 1, TID_IO = 5 };
enum cef_process_id_t { PID_BROWSER = 0, PID_RENDERER = 1 };
enum cef_paint_element_type_t { PET_VIEW = 0, PET_POPUP = 1 };
enum cef_return_value_t { RV_CANCEL = 0, RV_CONTINUE = 1, RV_CONTINUE_ASYNC = 2 };
// CefListValue casts its variant index to this type, so the order up to VTYPE_STRING must match
// the order of the variant's alternatives.
enum cef_value_type_t {
    VTYPE_INVALID = 0,
    VTYPE_NULL,
    VTYPE_BOOL,
    VTYPE_INT,
    VTYPE_DOUBLE,
    VTYPE_STRING,
    VTYPE_BINARY,
    VTYPE_DICTIONARY,
    VTYPE_LIST,
};
enum cef_log_severity_t {
    LOGSEVERITY_DEFAULT = 0,
    LOGSEVERITY_VERBOSE = 1,
    LOGSEVERITY_INFO = 2,
    LOGSEVERITY_WARNING = 3,
    LOGSEVERITY_ERROR = 4,
    LOGSEVERITY_FATAL = 5,
    LOGSEVERITY_DISABLE = 99,
};
enum cef_key_event_type_t { KEYEVENT_RAWKEYDOWN = 0, KEYEVENT_KEYDOWN, KEYEVENT_KEYUP, KEYEVENT_CHAR };
enum cef_mouse_button_type_t { MBT_LEFT = 0, MBT_MIDDLE, MBT_RIGHT };
// Bits that combine in the modifiers of key and mouse events: Shift with the left button held is 2
// | 16 = 18.
enum cef_event_flags_t : uint32_t {
    EVENTFLAG_NONE = 0,
    EVENTFLAG_CAPS_LOCK_ON = 1 << 0,
    EVENTFLAG_SHIFT_DOWN = 1 << 1,
    EVENTFLAG_CONTROL_DOWN = 1 << 2,
    EVENTFLAG_ALT_DOWN = 1 << 3,
    EVENTFLAG_LEFT_MOUSE_BUTTON = 1 << 4,
    EVENTFLAG_MIDDLE_MOUSE_BUTTON = 1 << 5,
    EVENTFLAG_RIGHT_MOUSE_BUTTON = 1 << 6,
    EVENTFLAG_COMMAND_DOWN = 1 << 7,
};
// Bits that combine into the int taken by AddCustomScheme: standard and secure give 1 | 8 = 9.
enum cef_scheme_options_t {
    CEF_SCHEME_OPTION_NONE = 0,
    CEF_SCHEME_OPTION_STANDARD = 1 << 0,
    CEF_SCHEME_OPTION_LOCAL = 1 << 1,
    CEF_SCHEME_OPTION_DISPLAY_ISOLATED = 1 << 2,
    CEF_SCHEME_OPTION_SECURE = 1 << 3,
    CEF_SCHEME_OPTION_CORS_ENABLED = 1 << 4,
    CEF_SCHEME_OPTION_CSP_BYPASSING = 1 << 5,
    CEF_SCHEME_OPTION_FETCH_ENABLED = 1 << 6,
};
enum cef_runtime_style_t { CEF_RUNTIME_STYLE_DEFAULT = 0, CEF_RUNTIME_STYLE_CHROME = 1, CEF_RUNTIME_STYLE_ALLOY = 2 };
enum cef_composition_underline_style_t { CEF_CUS_SOLID = 0, CEF_CUS_DOT, CEF_CUS_DASH, CEF_CUS_NONE };
enum cef_errorcode_t { ERR_NONE = 0, ERR_FAILED = -2, ERR_ABORTED = -3, ERR_NAME_NOT_RESOLVED = -105 };

struct CefRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
using RectList = std::vector<CefRect>;

struct CefRange {
    uint32_t from = 0;
    uint32_t to = 0;
};
// Stands for "no range". A zero range cannot do that, as {0, 0} is a real, empty range at the
// start of the text.
inline constexpr CefRange CefRangeInvalid{UINT32_MAX, UINT32_MAX};

struct CefPoint {
    int x = 0;
    int y = 0;
};

struct CefMainArgs {
    const void* instance = nullptr;  // the module of the process's program
};

struct CefSettings {
    bool no_sandbox = false;
    CefString browser_subprocess_path;
    bool multi_threaded_message_loop = false;
    bool windowless_rendering_enabled = false;
    CefString root_cache_path;
    CefString cache_path;
    bool persist_session_cookies = false;
    CefString locale;
    CefString log_file;
    cef_log_severity_t log_severity = LOGSEVERITY_DEFAULT;
    CefString resources_dir_path;
    CefString locales_dir_path;
    // 0 leaves remote debugging off.
    int remote_debugging_port = 0;
    cef_color_t background_color = 0;
};

struct CefWindowInfo {
    CefString window_name;
    uint32_t style = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    CefWindowHandle parent_window = nullptr;
    bool windowless_rendering_enabled = false;
    bool shared_texture_enabled = false;
    bool external_begin_frame_enabled = false;
    cef_runtime_style_t runtime_style = CEF_RUNTIME_STYLE_DEFAULT;

    // Selects off-screen rendering: pages are painted through CefRenderHandler, and parent does
    // not become a window that shows them.
    void SetAsWindowless(CefWindowHandle parent) {
        windowless_rendering_enabled = true;
        parent_window = parent;
    }
    // Sets the parent and title alone. Style, position and size keep their values, and so does
    // windowless_rendering_enabled, so a record that went through SetAsWindowless stays
    // windowless; start from a fresh one.
    void SetAsPopup(CefWindowHandle parent, const CefString& title) {
        parent_window = parent;
        window_name = title;
    }
};

struct CefBrowserSettings {
    // An upper limit in frames per second for off-screen painting: 30 allows a paint about every
    // 33 ms.
    int windowless_frame_rate = 30;
    cef_color_t background_color = 0;
};

struct CefKeyEvent {
    cef_key_event_type_t type = KEYEVENT_RAWKEYDOWN;
    uint32_t modifiers = 0;
    int windows_key_code = 0;
    int native_key_code = 0;
    int is_system_key = 0;
    // One UTF-16 code unit, so a character beyond U+FFFF does not fit in a single event.
    char16_t character = 0;
    char16_t unmodified_character = 0;
    int focus_on_editable_field = 0;
};

struct CefMouseEvent {
    int x = 0;
    int y = 0;
    uint32_t modifiers = 0;
};

struct CefCompositionUnderline {
    CefRange range;
    cef_color_t color = 0;
    cef_color_t background_color = 0;
    int thick = 0;
    cef_composition_underline_style_t style = CEF_CUS_SOLID;
};

// Each channel must lie in 0 to 255, as nothing is masked: g = 300 would set a bit of red. For
// example (255, 0x12, 0x34, 0x56) gives 0xFF123456.
inline constexpr cef_color_t CefColorSetARGB(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

using HeaderMap = std::multimap<CefString, CefString>;
