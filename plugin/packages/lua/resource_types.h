#pragma once
// The records a Lua resource is made from and the two interfaces through which it reaches the
// outside (the game adapter implements them).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Vantorel::Scripting {

struct Rate {
    double perSecond;
    double burst;
};

struct ResourceLimits {
    uint64_t memoryBytes = 32u << 20;
    uint64_t instructionsPerCall = 5'000'000;
    uint32_t hookInterval = 1000;
    double callTimeMs = 100.0;
    double tickBudgetMs = 4.0;
    uint64_t maxThreads = 256;
    uint64_t maxHandlers = 512;
    uint64_t maxCommands = 64;
    Rate netSendBucket{20, 40};
    Rate uiSendBucket{60, 120};
    Rate logBucket{20, 100};
    Rate notifyBucket{2, 6};
    uint32_t violationsBeforeStop = 10;
    double forgiveMs = 60'000;
};

struct PlayerState {
    double x = 0, y = 0, z = 0, yaw = 0, speed = 0;
    uint8_t moving = 0;
    uint8_t inVehicle = 0;
};

// Entity handles come from the plug-in's table of held engine references: a slot index in the
// lower 32 bits and a non-zero generation above. Values below 2^32 mean no entity.
inline constexpr uint64_t kFirstEntityHandle = uint64_t{1} << 32;

class IEntityAdapter {
public:
    virtual ~IEntityAdapter() = default;
    virtual uint64_t LocalEntity() = 0;  // 0 when there is no local player
    virtual bool Exists(uint64_t handle) = 0;
    virtual bool Position(uint64_t handle, double& x, double& y, double& z, double& yaw) = 0;
};

class IHost {
public:
    virtual ~IHost() = default;
    // level: 0 info, 1 warning, 2 error; an empty resource name is the host's own line.
    virtual void Log(uint8_t level, const std::string& resource, const std::string& text) = 0;
    // One encoded script-event payload; true when the connection took it.
    virtual bool SendToServer(const std::vector<uint8_t>& payload) = 0;
    virtual void SendToUi(const std::string& event, const std::string& json) = 0;
    virtual void Notify(const std::string& text, double seconds) = 0;
    virtual bool PlayerState(Scripting::PlayerState& out) = 0;  // false without a local player
    virtual IEntityAdapter& Entities() = 0;
};

enum class InboundKind : uint8_t { ServerEvent = 0, UiMessage = 1, Command = 2 };

struct InboundScriptMessage {
    InboundKind kind = InboundKind::ServerEvent;
    std::string resource;
    std::string name;     // event name, interface event name or command name
    std::string payload;  // JSON argument array, JSON value (empty is null) or command text
};

// A verified script package in memory.
struct ScriptPackage {
    std::string name;
    uint32_t version = 0;
    std::map<std::string, std::string> files;  // package-relative path -> bytes
};

// What a resource declares in its resource.lua.
struct ResourceManifest {
    std::string name;
    std::string version = "0";
    uint32_t api = 1;
    std::vector<std::string> scripts;
    uint32_t permissions = 0;  // ResourcePermission bits
};

}  // namespace Vantorel::Scripting
