#pragma once
// Test fake of the outside as a resource sees it: records every call and answers from fields.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "plugin/packages/lua/resource_types.h"

namespace Vantorel::Scripting::Testing {

class FakeEntities : public IEntityAdapter {
public:
    struct Place {
        double x, y, z, yaw;
    };

    uint64_t LocalEntity() override { return local; }
    bool Exists(uint64_t handle) override { return places.count(handle) != 0; }
    bool Position(uint64_t handle, double& x, double& y, double& z, double& yaw) override {
        auto found = places.find(handle);
        if (found == places.end()) return false;
        x = found->second.x, y = found->second.y, z = found->second.z, yaw = found->second.yaw;
        return true;
    }

    uint64_t local = 0;
    std::map<uint64_t, Place> places;
};

class RecordingHost : public IHost {
public:
    struct Line {
        uint8_t level;
        std::string resource;
        std::string text;
    };
    struct UiEvent {
        std::string event;
        std::string json;
    };
    struct Toast {
        std::string text;
        double seconds;
    };

    void Log(uint8_t level, const std::string& resource, const std::string& text) override {
        lines.push_back({level, resource, text});
        if (onLog) onLog(text);
    }
    bool SendToServer(const std::vector<uint8_t>& payload) override {
        if (onSend) onSend();
        sent.push_back(payload);
        return serverAccepts;
    }
    void SendToUi(const std::string& event, const std::string& json) override { ui.push_back({event, json}); }
    void Notify(const std::string& text, double seconds) override { toasts.push_back({text, seconds}); }
    bool PlayerState(Scripting::PlayerState& out) override {
        if (!hasPlayer) return false;
        out = player;
        return true;
    }
    IEntityAdapter& Entities() override { return entities; }

    // The texts of every logged line, joined by line feeds, for quick searches.
    std::string AllText() const {
        std::string all;
        for (const Line& line : lines) all += line.text + "\n";
        return all;
    }

    // The texts of the lines, in order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Line& line : lines) texts.push_back(line.text);
        return texts;
    }

    // The first line of each text: reports of a stopped call carry a traceback below it.
    std::vector<std::string> FirstLines() const {
        std::vector<std::string> texts;
        for (const Line& line : lines) texts.push_back(line.text.substr(0, line.text.find('\n')));
        return texts;
    }

    std::function<void(const std::string&)> onLog;
    std::function<void()> onSend;
    std::vector<Line> lines;
    std::vector<std::vector<uint8_t>> sent;
    std::vector<UiEvent> ui;
    std::vector<Toast> toasts;
    bool serverAccepts = true;
    bool hasPlayer = false;
    Scripting::PlayerState player;
    FakeEntities entities;
};

}  // namespace Vantorel::Scripting::Testing
