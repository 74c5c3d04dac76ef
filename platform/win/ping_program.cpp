// The stand-in of the system's ping as the launcher runs it: "ping -n 1 -w 1500 HOST". This
// machine sends no echo requests. A host that is, or resolves to, a loopback address answers at
// once in the system's English wording; any other host, a name that does not resolve included,
// times out (without waiting out the 1500 ms). Any other form, and a host text beginning with
// "-", is refused.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/processes.h"
#include "platform/win/stand_in_program.h"
#include "platform/win/udp_sockets.h"

namespace {

std::optional<std::string> IpOf(const std::string& host) {
    Win::SocketAddressV4 address;
    if (Win::GetAddrInfoV4(host, 0, &address) != 0) return std::nullopt;
    const auto& ip = address.ip;
    return std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
           std::to_string(ip[3]);
}

void Print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

std::string Statistics(const std::string& shown, bool replied) {
    std::string text = "\r\nPing statistics for " + shown + ":\r\n";
    if (!replied) return text + "    Packets: Sent = 1, Received = 0, Lost = 1 (100% loss),\r\n";
    return text +
           "    Packets: Sent = 1, Received = 1, Lost = 0 (0% loss),\r\n"
           "Approximate round trip times in milli-seconds:\r\n"
           "    Minimum = 0ms, Maximum = 0ms, Average = 0ms\r\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments = Win::StandInArguments(argc, argv);
    bool knownForm = arguments.size() == 5 && arguments[0] == "-n" && arguments[1] == "1" &&
                     arguments[2] == "-w" && arguments[3] == "1500" && !arguments[4].empty() &&
                     arguments[4][0] != '-';
    if (!knownForm) Win::RefuseCommandForm("ping", arguments);

    const std::string& host = arguments[4];
    std::optional<std::string> ip = IpOf(host);
    std::string target = !ip || *ip == host ? host : host + " [" + *ip + "]";
    Print("\r\nPinging " + target + " with 32 bytes of data:\r\n");
    bool loopback = ip && ip->starts_with("127.");
    if (!loopback) {
        Print("Request timed out.\r\n" + Statistics(ip.value_or(host), false));
        Win::ExitProcess(1);
    }
    Print("Reply from " + *ip + ": bytes=32 time<1ms TTL=128\r\n" + Statistics(*ip, true));
    Win::ExitProcess(0);
}
