#include "plugin/packages/package_service.h"

namespace Vantorel::Packages {

PackageService& PackageService::Instance() {
    static PackageService service;
    return service;
}

// The package service work fills these: the worker thread, the package tables, the in and out
// queues and the events. Until then nothing is configured, fetched or sent.
void PackageService::Configure(std::filesystem::path, LogFunction, std::vector<PublicKey>) {}

void PackageService::RegisterBuiltIn(std::string, std::filesystem::path, uint32_t) {}

void PackageService::Start(const std::string&) {}

void PackageService::Stop() {}

void PackageService::Pump(const std::function<void(Bytes)>&) {}

void PackageService::Receive(ByteView) {}

}  // namespace Vantorel::Packages
