#pragma once
// For tests of the commands: the launcher in test mode on a fresh machine, its services scripted,
// the web-view shell's recording stand-in with the dispatcher as its command handler and a window
// for the calls to come from, and a recording application shell that events go to. Projects come
// from a remote overlay served on loopback.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "launcher/app/commands.h"
#include "launcher/app/config.h"
#include "launcher/app/recording_shell.h"
#include "launcher/testing/fake_services.h"
#include "launcher/testing/loopback_http.h"
#include "launcher/testing/sandbox.h"
#include "platform/webview/fake_application.h"

namespace testing_support {

class CommandTest : public ::testing::Test {
protected:
    CommandTest() {
        app.set_command_handler([this](WebView::Invocation& invocation) {
            return app::invoke_handler(app, invocation);
        });
        open_window("main");
    }
    ~CommandTest() override { unsetenv("VANTOREL_REMOTE_CONFIG_URL"); }

    void open_window(const std::string& label) {
        app.run_on_main([&] {
            std::string error;
            WebView::WindowSpec spec;
            spec.label = label;
            app.create_window(spec, &error);
        });
    }

    // The effective configuration gets this overlay (projects, statsUrl, ...).
    void configure(const std::string& overlay) {
        {
            std::lock_guard lock(mutex_);
            overlay_ = overlay;
        }
        setenv("VANTOREL_REMOTE_CONFIG_URL", http_.url("/remote.json").c_str(), 1);
        config::fetch_remote_config();
    }

    WebView::Answer call(const std::string& command, const std::string& args = "{}",
                         const std::string& window = "main") {
        std::optional<WebView::Answer> answer = app.invoke_json(window, command, args)->wait();
        EXPECT_TRUE(answer) << command << " was not answered";
        return answer.value_or(WebView::Answer{});
    }

    // The value a resolved call answered.
    util::Json value(const std::string& command, const std::string& args = "{}", const std::string& window = "main") {
        WebView::Answer answer = call(command, args, window);
        EXPECT_TRUE(answer.resolved) << command << " was rejected: " << answer.text;
        EXPECT_EQ(answer.deliveries, 1);
        return util::parse_json(answer.text).value();
    }

    Sandbox sandbox;
    FakeServices services;
    ServicesInstallation installed{services};
    app::RecordingShell recording;
    app::ShellInstallation shell_installed{recording};
    WebView::FakeApplication app;

private:
    std::mutex mutex_;
    std::string overlay_ = "{}";
    LoopbackHttp http_{[this](httplib::Server& server, const LoopbackHttp&) {
        server.Get("/remote.json", [this](const httplib::Request&, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            response.set_content(overlay_, "application/json");
        });
    }};
};

}  // namespace testing_support
