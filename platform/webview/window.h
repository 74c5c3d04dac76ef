#pragma once
// A window of the shell: one web view filling a top-level window, created from a spec and then
// driven by its operations. Windows live on the main thread: every call here is made there, and
// other threads reach a window through Application::post and its label.
#include <functional>
#include <string>
#include <vector>

namespace WebView {

class Window;

// A script that runs at the start of every document, before the page's own scripts.
struct UserScript {
    std::string source;
    bool top_frame_only = true;
};

// A page load starts and finishes; then the page has painted its first frame, and only from then
// on does the window show more than an empty frame.
enum class PageLoad { Started, Finished, Painted };

struct WindowSpec {
    std::string label;
    // The page, a path inside the app's assets ("renderer/index.html").
    std::string page;
    std::string title;
    // Inner size and minimum inner size in logical pixels; a minimum of 0 means none.
    int width = 800;
    int height = 600;
    int min_width = 0;
    int min_height = 0;
    // Unless `visible`, the window is created out of sight: its page is drawn where no screen shows
    // it and nothing lists it, so that the Painted stage comes for it too. When its handler does not
    // show it then, the window is hidden as hide() hides it.
    bool visible = false;
    bool decorated = true;
    bool transparent = false;
    bool centered = true;
    bool resizable = true;
    // The web view's data folder, a Windows path text.
    std::string data_folder;
    std::vector<UserScript> scripts;
    // Called for every start and end of a page load in the window, and for the first frame that
    // the page paints after each finished load.
    std::function<void(Window&, PageLoad)> on_page_load;
};

class Window {
public:
    virtual ~Window() = default;

    virtual const std::string& label() const = 0;

    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool is_visible() const = 0;
    // Raises the window and gives its web view the keyboard focus.
    virtual void focus() = 0;
    virtual void minimize() = 0;
    virtual void unminimize() = 0;
    virtual bool is_minimized() const = 0;
    virtual void maximize() = 0;
    virtual void unmaximize() = 0;
    virtual bool is_maximized() const = 0;
    virtual bool is_maximizable() const = 0;
    // Starts the system's move of the window by the mouse, from the last button press in it.
    virtual void start_drag() = 0;
    // Runs a script in the page; its result is dropped.
    virtual void evaluate(const std::string& script) = 0;

    // Asks the window to close: the close handler may keep it open; otherwise it is destroyed,
    // and the application exits with 0 once its last window is gone.
    virtual void request_close() = 0;
    // `keep_open` runs on every close request (the user's or request_close) and returns true to
    // keep the window.
    virtual void set_close_handler(std::function<bool(Window&)> keep_open) = 0;
};

}  // namespace WebView
