// The fake devices: definitions, feeds and records on one process-wide machine, and one thread
// per started device that delivers its periods on the steady clock of platform/win.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/audio/audio_control.h"
#include "platform/audio/backend.h"
#include "platform/win/clock.h"

namespace Audio {
namespace {

class FakeDevice;

// The state shared by the control functions, the contexts and the device threads, all of it under
// `mutex`. The maps are keyed by device name, so a feed or sink can be set before its device is
// defined, and devices of one name share them.
struct FakeMachine {
    std::mutex mutex;
    // Notified after each delivered period and when a device leaves `started`; Settle() waits on
    // it.
    std::condition_variable delivered;
    std::vector<Fake::DeviceSpec> devices;
    bool failContext = false;
    std::map<std::string, std::deque<float>> feeds;
    std::map<std::string, Fake::CaptureSource> sources;
    std::map<std::string, Fake::PlaybackSink> sinks;
    std::map<std::string, std::vector<float>> played;
    std::vector<std::string> open;
    // Not owned. Stop() takes a device out, and the destructor calls Stop(), so no pointer here
    // outlives its device.
    std::set<FakeDevice*> started;
};

FakeMachine& Machine() {
    static FakeMachine* machine = new FakeMachine();  // device threads may outlive static destruction
    return *machine;
}

// The index counts all definitions, playback and capture together, so Enumerate() and Find() must
// both number the unfiltered list.
std::string IdText(size_t index) { return "fake-" + std::to_string(index); }

class FakeDevice final : public DeviceBackend {
public:
    FakeDevice(const DeviceRequest& request, Fake::DeviceSpec spec) : request_(request), spec_(std::move(spec)) {
        // Widened to 64 bits before multiplying, as the product overflows 32. 480 frames at 48000
        // Hz give 10,000,000 ns; a fraction of a nanosecond is dropped.
        periodNs_ = static_cast<int64_t>(request.periodFrames) * 1'000'000'000 / request.sampleRate;
        FakeMachine& machine = Machine();
        std::lock_guard lock(machine.mutex);
        machine.open.push_back(spec_.name);
    }

    ~FakeDevice() override {
        Stop();
        FakeMachine& machine = Machine();
        std::lock_guard lock(machine.mutex);
        // Removes a single entry, so another open device of the same name stays listed.
        auto at = std::find(machine.open.begin(), machine.open.end(), spec_.name);
        if (at != machine.open.end()) machine.open.erase(at);
    }

    ma_result Start() override {
        if (spec_.failStart) return MA_FAILED_TO_START_BACKEND_DEVICE;
        if (thread_.joinable()) return MA_SUCCESS;
        stop_.store(false);
        startNs_ = Win::SteadyClockNs();
        // Set without the lock, which is sound only because the device is not yet in `started` and
        // its thread does not run yet.
        deliveredThrough_ = startNs_;
        {
            FakeMachine& machine = Machine();
            std::lock_guard lock(machine.mutex);
            machine.started.insert(this);
        }
        thread_ = std::thread([this] { Run(); });
        return MA_SUCCESS;
    }

    // Waits for a delivery in progress to finish. Must not be called from the device's own
    // callback or sink, since the thread would then join itself.
    ma_result Stop() override {
        if (!thread_.joinable()) return MA_SUCCESS;
        stop_.store(true);
        // The flag is set first, so that the woken thread finds it in its wait condition. The join
        // stays outside the machine's lock, because the thread takes that lock to finish its
        // period.
        Win::WakeClockWaiters();
        thread_.join();
        FakeMachine& machine = Machine();
        {
            std::lock_guard lock(machine.mutex);
            machine.started.erase(this);
        }
        machine.delivered.notify_all();
        return MA_SUCCESS;
    }

    std::optional<std::string> Name() override {
        if (spec_.failName) return std::nullopt;
        return spec_.name;
    }

    // Under the machine's lock: whether every period due now has been delivered.
    bool CaughtUp(int64_t now) const { return stop_.load() || deliveredThrough_ + periodNs_ > now; }

private:
    // Due times are counted from the start and not from the last delivery, so delays do not add
    // up. With 10 ms periods, a clock that jumps from 0 to 35 ms gives three deliveries in a row,
    // for 10, 20 and 30 ms; the fourth waits for 40.
    void Run() {
        for (int64_t period = 1;; ++period) {
            int64_t due = startNs_ + period * periodNs_;
            if (!WaitUntil(due)) return;
            Deliver();
            FakeMachine& machine = Machine();
            {
                std::lock_guard lock(machine.mutex);
                // Moved on only after Deliver() has returned, so when Settle() sees a period as
                // delivered, its callback and sink are done.
                deliveredThrough_ = due;
            }
            machine.delivered.notify_all();
        }
    }

    bool WaitUntil(int64_t due) {
        for (;;) {
            if (stop_.load()) return false;
            int64_t now = Win::SteadyClockNs();
            if (now >= due) return true;
            // Rounded up, so that 1 ns left waits 1 ms; rounding down would give waits of 0 and a
            // busy loop.
            auto milliseconds = static_cast<uint32_t>((due - now + 999'999) / 1'000'000);
            Win::WaitOnClock(milliseconds, [this, due] { return stop_.load() || Win::SteadyClockNs() >= due; });
        }
    }

    // Calls the callback, the source and the sink without the machine's lock, so they may use
    // feeds, records and other control functions that take it.
    void Deliver() {
        const uint32_t frames = request_.periodFrames;
        const uint32_t channels = request_.channels;
        std::vector<float> samples(static_cast<size_t>(frames) * channels, 0.0f);
        ma_device* device = request_.device;
        if (request_.type == ma_device_type_capture) {
            FillCapture(samples, frames, channels);
            device->onData(device, nullptr, samples.data(), frames);
            return;
        }
        device->onData(device, samples.data(), nullptr, frames);
        Fake::PlaybackSink sink;
        {
            FakeMachine& machine = Machine();
            std::lock_guard lock(machine.mutex);
            auto found = machine.sinks.find(spec_.name);
            // The record is kept only while no sink is set: periods that go to a sink do not show
            // up in TakePlayback().
            if (found == machine.sinks.end()) {
                std::vector<float>& record = machine.played[spec_.name];
                record.insert(record.end(), samples.begin(), samples.end());
                return;
            }
            sink = found->second;
        }
        sink(samples.data(), frames, channels);
    }

    void FillCapture(std::vector<float>& samples, uint32_t frames, uint32_t channels) {
        FakeMachine& machine = Machine();
        Fake::CaptureSource source;
        size_t filled = 0;
        {
            std::lock_guard lock(machine.mutex);
            std::deque<float>& feed = machine.feeds[spec_.name];
            filled = std::min(feed.size(), samples.size());
            std::copy_n(feed.begin(), filled, samples.begin());
            feed.erase(feed.begin(), feed.begin() + static_cast<long>(filled));
            auto found = machine.sources.find(spec_.name);
            if (found != machine.sources.end()) source = found->second;
        }
        // A partly fed frame is left to the source as a whole. With 2 channels and 5 fed samples,
        // 2 frames count as filled and the source writes from sample 4 on, over the fifth fed one.
        // Without a source that sample stays and zeros follow.
        size_t wholeFrames = filled / channels;
        if (source && wholeFrames < frames) {
            source(samples.data() + wholeFrames * channels, frames - static_cast<uint32_t>(wholeFrames), channels);
        }
    }

    const DeviceRequest request_;
    const Fake::DeviceSpec spec_;
    int64_t periodNs_ = 0;
    int64_t startNs_ = 0;
    int64_t deliveredThrough_ = 0;  // under the machine's lock
    // Atomic because the device's thread reads it in its clock wait without the machine's lock.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class FakeContext final : public ContextBackend {
public:
    void Enumerate(const DeviceVisitor& visit) override {
        // A copy, so the visitor runs without the lock and may define devices; those appear in the
        // next enumeration.
        std::vector<Fake::DeviceSpec> devices = Devices();
        for (ma_device_type type : {ma_device_type_playback, ma_device_type_capture}) {
            for (size_t i = 0; i < devices.size(); ++i) {
                if (devices[i].type != type) continue;
                ma_device_info info{};
                CopyName(info.id.custom, IdText(i));
                CopyName(info.name, devices[i].name);
                info.isDefault = devices[i].isDefault ? MA_TRUE : MA_FALSE;
                if (!visit(type, info)) return;
            }
        }
    }

    std::unique_ptr<DeviceBackend> Open(const DeviceRequest& request, ma_result& error) override {
        std::optional<Fake::DeviceSpec> spec = Find(request);
        if (!spec) {
            error = MA_NO_DEVICE;
            return nullptr;
        }
        if (spec->failOpen) {
            error = MA_FAILED_TO_OPEN_BACKEND_DEVICE;
            return nullptr;
        }
        return std::make_unique<FakeDevice>(request, *spec);
    }

private:
    static std::vector<Fake::DeviceSpec> Devices() {
        FakeMachine& machine = Machine();
        std::lock_guard lock(machine.mutex);
        return machine.devices;
    }

    // A given id must match a device of the requested type, with no fallback to the default.
    // Without an id, the first device marked as default wins, else the first of the type; none
    // gives MA_NO_DEVICE in Open().
    static std::optional<Fake::DeviceSpec> Find(const DeviceRequest& request) {
        std::vector<Fake::DeviceSpec> devices = Devices();
        std::optional<Fake::DeviceSpec> first;
        for (size_t i = 0; i < devices.size(); ++i) {
            const Fake::DeviceSpec& spec = devices[i];
            if (spec.type != request.type) continue;
            if (request.id != nullptr) {
                if (IdText(i) == request.id->custom) return spec;
                continue;
            }
            if (spec.isDefault) return spec;
            if (!first) first = spec;
        }
        return first;
    }
};

}  // namespace

std::unique_ptr<ContextBackend> MakeFakeContext(ma_result& error) {
    FakeMachine& machine = Machine();
    std::lock_guard lock(machine.mutex);
    // Checked only when a context is made; contexts that exist already go on working.
    if (machine.failContext) {
        error = MA_FAILED_TO_INIT_BACKEND;
        return nullptr;
    }
    return std::make_unique<FakeContext>();
}

namespace Fake {

void DefineDevice(const DeviceSpec& spec) {
    FakeMachine& machine = Machine();
    std::lock_guard lock(machine.mutex);
    machine.devices.push_back(spec);
}

// Leaves `open` and `started` alone, since devices still alive take themselves out of both. Those
// devices keep running on their own copy of the definition.
void Reset() {
    FakeMachine& machine = Machine();
    std::lock_guard lock(machine.mutex);
    machine.devices.clear();
    machine.failContext = false;
    machine.feeds.clear();
    machine.sources.clear();
    machine.sinks.clear();
    machine.played.clear();
}

void FailContextInit(bool fail) {
    FakeMachine& machine = Machine();
    std::lock_guard lock(machine.mutex);
    machine.failContext = fail;
}

void FeedCapture(const std::string& device, std::span<const float> samples) {
    FakeMachine& machine = Machine();
    std::lock_guard lock(machine.mutex);
    std::deque<float>& feed = machine.feeds[device];
    feed.insert(feed.end(), samples.begin(), samples.end());
}

void SetCaptureSource(const std::string& device, CaptureSource source) {
    FakeMachine& machine = Machine();
    std::lock_guard lock(machine.mutex);
    machine.sources[device] = std::move(source);
}

void SetPlaybackSink(const std::string& device, PlaybackSink sink) {
    FakeMachine& machine = Machine();
    std::lock_guard lock(machine.mutex);
    machine.sinks[device] = std::move(sink);
}

std::vector<float> TakePlayback(const std::string& device) {
    FakeMachine& machine = Machine();
    std::lock_guard lock(machine.mutex);
    std::vector<float> taken;
    // The swap leaves an empty record behind, so the next call returns only newer samples. An
    // unknown name gives an empty result.
    taken.swap(machine.played[device]);
    return taken;
}

std::vector<std::string> OpenDevices() {
    FakeMachine& machine = Machine();
    std::lock_guard lock(machine.mutex);
    return machine.open;
}

// Returns at once when no device is started. Must not be called from a device's callback, source
// or sink, where it could wait for the very period being delivered.
void Settle() {
    FakeMachine& machine = Machine();
    std::unique_lock lock(machine.mutex);
    machine.delivered.wait(lock, [&machine] {
        // Read anew at each check, so periods that fall due during the wait are waited for too.
        // With 10 ms periods and delivery through 20 ms, a device is caught up at 29 ms but not at
        // 30.
        int64_t now = Win::SteadyClockNs();
        return std::all_of(machine.started.begin(), machine.started.end(),
                           [now](const FakeDevice* device) { return device->CaughtUp(now); });
    });
}

}  // namespace Fake
}  // namespace Audio
