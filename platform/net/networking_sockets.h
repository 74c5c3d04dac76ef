#pragma once
// The transport the plug-in speaks to the game server through, shaped after GameNetworkingSockets:
// the same names, argument order, result numbers and threading rules, so that a Windows build
// links the real library and keeps every caller. On this machine the calls are served by a
// stand-in back-end: ENet over UDP (enet_sockets.h), or an in-memory fake for unit tests
// (memory_sockets.h).
//
// Rules every back-end keeps:
// - every call may be made from any thread;
// - the connection-status callback runs only inside RunCallbacks, on the thread that calls it;
// - reliable messages of one connection arrive in the order they were sent, whatever their kind;
// - a message above k_cbMaxSteamNetworkingSocketsMessageSizeSend is refused;
// - a connection keeps at most k_ESteamNetworkingConfig_RecvBufferSize bytes and
//   k_ESteamNetworkingConfig_RecvBufferMessages messages that the application has not taken:
//   an unreliable message beyond them is dropped and counted (reported through the debug
//   output), and a reliable one, which may not be lost, ends the connection with
//   ProblemDetectedLocally.
#include <cstddef>
#include <cstdint>

// The library's error text buffer: the caller owns it, the library writes a terminated text.
using SteamNetworkingErrMsg = char[1024];

using HSteamNetConnection = uint32_t;
using HSteamListenSocket = uint32_t;
constexpr HSteamNetConnection k_HSteamNetConnection_Invalid = 0;
constexpr HSteamListenSocket k_HSteamListenSocket_Invalid = 0;

// The largest message a send accepts.
constexpr int k_cbMaxSteamNetworkingSocketsMessageSizeSend = 512 * 1024;

// Send flags. The plug-in uses Reliable (8), Unreliable (0) and UnreliableNoDelay (5).
constexpr int k_nSteamNetworkingSend_Unreliable = 0;
constexpr int k_nSteamNetworkingSend_NoNagle = 1;
constexpr int k_nSteamNetworkingSend_NoDelay = 4;
constexpr int k_nSteamNetworkingSend_Reliable = 8;
constexpr int k_nSteamNetworkingSend_UnreliableNoDelay =
    k_nSteamNetworkingSend_Unreliable | k_nSteamNetworkingSend_NoNagle | k_nSteamNetworkingSend_NoDelay;

// Call results. Only OK means success.
enum EResult : int {
    k_EResultOK = 1,
    k_EResultFail = 2,
    k_EResultNoConnection = 3,
    k_EResultInvalidParam = 8,
    k_EResultInvalidState = 11,
    k_EResultLimitExceeded = 25,
};

enum ESteamNetworkingConnectionState : int {
    k_ESteamNetworkingConnectionState_None = 0,
    k_ESteamNetworkingConnectionState_Connecting = 1,
    k_ESteamNetworkingConnectionState_FindingRoute = 2,
    k_ESteamNetworkingConnectionState_Connected = 3,
    k_ESteamNetworkingConnectionState_ClosedByPeer = 4,
    k_ESteamNetworkingConnectionState_ProblemDetectedLocally = 5,
};

// Why a connection ended (m_eEndReason). Applications close with a reason in the App range.
enum ESteamNetConnectionEnd : int {
    k_ESteamNetConnectionEnd_Invalid = 0,
    k_ESteamNetConnectionEnd_App_Generic = 1000,
    k_ESteamNetConnectionEnd_Misc_Generic = 5002,
    k_ESteamNetConnectionEnd_Misc_Timeout = 5003,
};

enum ESteamNetworkingConfigValue : int {
    k_ESteamNetworkingConfig_Invalid = 0,
    // Int32, a connection's receive limits (a listen socket's for the connections it accepts).
    k_ESteamNetworkingConfig_RecvBufferSize = 47,      // bytes; 1 MiB by default
    k_ESteamNetworkingConfig_RecvBufferMessages = 48,  // messages; 1000 by default
    k_ESteamNetworkingConfig_Callback_ConnectionStatusChanged = 201,
};

inline constexpr int32_t k_nSteamNetworkingRecvBufferSizeDefault = 1024 * 1024;
inline constexpr int32_t k_nSteamNetworkingRecvBufferMessagesDefault = 1000;

enum ESteamNetworkingConfigDataType : int {
    k_ESteamNetworkingConfig_Int32 = 1,
    k_ESteamNetworkingConfig_Int64 = 2,
    k_ESteamNetworkingConfig_Float = 3,
    k_ESteamNetworkingConfig_String = 4,
    k_ESteamNetworkingConfig_Ptr = 5,
};

// Who this end is. The plug-in never sets an identity; the type exists for the call's shape.
struct SteamNetworkingIdentity {
    int m_eType = 0;
};

// An IP address and port. IPv4 addresses are kept as IPv4-mapped IPv6 (::ffff:a.b.c.d);
// the port is in host byte order.
struct SteamNetworkingIPAddr {
    uint8_t m_ipv6[16] = {};
    uint16_t m_port = 0;

    void Clear();
    bool IsIPv4() const;
    uint32_t GetIPv4() const;  // host byte order; 0 when not IPv4
    void SetIPv4(uint32_t ip, uint16_t port);
    // Accepts "a.b.c.d" or "a.b.c.d:port" with decimal parts. Host names are not accepted
    // (as in the real library). IPv6 forms are not accepted by this stand-in.
    bool ParseString(const char* text);
};

bool SteamNetworkingIPAddr_ParseString(SteamNetworkingIPAddr* address, const char* text);
// "a.b.c.d" or "a.b.c.d:port" into buffer (at least 48 bytes are always enough).
void SteamNetworkingIPAddr_ToString(const SteamNetworkingIPAddr* address, char* buffer, size_t size,
                                    bool withPort);

struct SteamNetConnectionInfo_t {
    HSteamListenSocket m_hListenSocket = k_HSteamListenSocket_Invalid;  // set on accepted connections
    SteamNetworkingIPAddr m_addrRemote;
    ESteamNetworkingConnectionState m_eState = k_ESteamNetworkingConnectionState_None;
    int m_eEndReason = k_ESteamNetConnectionEnd_Invalid;
    char m_szEndDebug[128] = {};
    char m_szConnectionDescription[128] = {};
};

struct SteamNetConnectionStatusChangedCallback_t {
    HSteamNetConnection m_hConn = k_HSteamNetConnection_Invalid;
    SteamNetConnectionInfo_t m_info;
    ESteamNetworkingConnectionState m_eOldState = k_ESteamNetworkingConnectionState_None;
};

using FnSteamNetConnectionStatusChanged = void (*)(SteamNetConnectionStatusChangedCallback_t*);

struct SteamNetworkingConfigValue_t {
    ESteamNetworkingConfigValue m_eValue = k_ESteamNetworkingConfig_Invalid;
    ESteamNetworkingConfigDataType m_eDataType = k_ESteamNetworkingConfig_Int32;
    union {
        int32_t m_int32;
        int64_t m_int64;
        float m_float;
        const char* m_string;
        void* m_ptr;
    } m_val = {};

    void SetPtr(ESteamNetworkingConfigValue value, void* pointer) {
        m_eValue = value;
        m_eDataType = k_ESteamNetworkingConfig_Ptr;
        m_val.m_ptr = pointer;
    }
    void SetInt32(ESteamNetworkingConfigValue value, int32_t number) {
        m_eValue = value;
        m_eDataType = k_ESteamNetworkingConfig_Int32;
        m_val.m_int32 = number;
    }
};

// One received message. The receiver owns it until it calls Release().
struct SteamNetworkingMessage_t {
    void* m_pData = nullptr;
    int m_cbSize = 0;
    HSteamNetConnection m_conn = k_HSteamNetConnection_Invalid;
    void (*m_pfnRelease)(SteamNetworkingMessage_t*) = nullptr;

    void Release() { m_pfnRelease(this); }
};

struct SteamNetConnectionRealTimeStatus_t {
    ESteamNetworkingConnectionState m_eState = k_ESteamNetworkingConnectionState_None;
    int m_nPing = -1;  // round trip in milliseconds; -1 until one has been measured
    float m_flConnectionQualityLocal = -1;
    float m_flConnectionQualityRemote = -1;
    int m_cbPendingUnreliable = 0;
    int m_cbPendingReliable = 0;
};

struct SteamNetConnectionRealTimeLaneStatus_t {
    int m_cbPendingUnreliable = 0;
    int m_cbPendingReliable = 0;
};

class ISteamNetworkingSockets {
public:
    // Starts connecting. The status callback given among the options reports Connecting at the
    // next RunCallbacks, then Connected, or ClosedByPeer / ProblemDetectedLocally.
    virtual HSteamNetConnection ConnectByIPAddress(const SteamNetworkingIPAddr& address, int optionCount,
                                                   const SteamNetworkingConfigValue_t* options) = 0;
    // Messages sent while the connection is still connecting are queued and go out once it is up.
    virtual EResult SendMessageToConnection(HSteamNetConnection connection, const void* data, uint32_t size,
                                            int sendFlags, int64_t* outMessageNumber) = 0;
    // Up to maxMessages waiting messages: their count, or -1 for an unknown connection.
    virtual int ReceiveMessagesOnConnection(HSteamNetConnection connection, SteamNetworkingMessage_t** outMessages,
                                            int maxMessages) = 0;
    // Delivers waiting status changes to their callbacks, on the calling thread.
    virtual void RunCallbacks() = 0;
    virtual EResult GetConnectionRealTimeStatus(HSteamNetConnection connection,
                                                SteamNetConnectionRealTimeStatus_t* status, int laneCount,
                                                SteamNetConnectionRealTimeLaneStatus_t* lanes) = 0;
    // Ends the connection and frees its handle; the peer sees ClosedByPeer with the reason.
    // With linger, messages already sent go out first.
    virtual bool CloseConnection(HSteamNetConnection connection, int reason, const char* debug, bool linger) = 0;

    // Server side: incoming connections report Connecting with m_hListenSocket set; the
    // application answers with AcceptConnection.
    virtual HSteamListenSocket CreateListenSocketIP(const SteamNetworkingIPAddr& address, int optionCount,
                                                    const SteamNetworkingConfigValue_t* options) = 0;
    virtual bool GetListenSocketAddress(HSteamListenSocket socket, SteamNetworkingIPAddr* address) = 0;
    virtual EResult AcceptConnection(HSteamNetConnection connection) = 0;
    virtual bool CloseListenSocket(HSteamListenSocket socket) = 0;

protected:
    ~ISteamNetworkingSockets() = default;
};

// Starts the library. False with a text in errMsg when it cannot start.
// On this machine, VANTOREL_NET_INIT_ERROR set to a text makes the start fail with that text.
bool GameNetworkingSockets_Init(const SteamNetworkingIdentity* identity, SteamNetworkingErrMsg& errMsg);

// Stops the library and drops every connection. Harmless when it is not started.
void GameNetworkingSockets_Kill();

// The library's interface; null before GameNetworkingSockets_Init and after Kill.
ISteamNetworkingSockets* SteamNetworkingSockets_LibV12();

// How much the library tells through the debug output function; each level includes the ones
// before it.
enum ESteamNetworkingSocketsDebugOutputType : int {
    k_ESteamNetworkingSocketsDebugOutputType_None = 0,
    k_ESteamNetworkingSocketsDebugOutputType_Bug = 1,
    k_ESteamNetworkingSocketsDebugOutputType_Error = 2,
    k_ESteamNetworkingSocketsDebugOutputType_Important = 3,
    k_ESteamNetworkingSocketsDebugOutputType_Warning = 4,
    k_ESteamNetworkingSocketsDebugOutputType_Msg = 5,
    k_ESteamNetworkingSocketsDebugOutputType_Verbose = 6,
    k_ESteamNetworkingSocketsDebugOutputType_Debug = 7,
    k_ESteamNetworkingSocketsDebugOutputType_Everything = 8,
};

// Called on any of the library's threads, possibly while it holds its own locks: it must not
// call back into the library.
using FSteamNetworkingSocketsDebugOutput = void (*)(ESteamNetworkingSocketsDebugOutputType type, const char* message);

class ISteamNetworkingUtils {
public:
    // Messages up to `detailLevel` go to `function` from now on; null or None ends them.
    virtual void SetDebugOutputFunction(ESteamNetworkingSocketsDebugOutputType detailLevel,
                                        FSteamNetworkingSocketsDebugOutput function) = 0;

protected:
    ~ISteamNetworkingUtils() = default;
};

// The library's utilities; always there, before Init and after Kill too.
ISteamNetworkingUtils* SteamNetworkingUtils_LibV4();

// Stand-in control: serve the library's calls from another back-end (a unit test's in-memory
// fake) from the next Init on; null returns to ENet. The caller keeps the back-end alive.
void UseNetworkingSocketsBackEnd(ISteamNetworkingSockets* backEnd);
