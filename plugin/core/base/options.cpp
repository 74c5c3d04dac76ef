/*
 * Reads the ini files into a typed record and a map of raw values, then publishes both. A load
 * runs through up to four files in a fixed order into one Load, so a later file overrides the keys
 * of an earlier one. The record goes out through an atomic pointer, while the raw map and the
 * summary are swapped in under optionsMutex_. A watch call compares the stamps kept from the last
 * load with the files on disk and loads again when one differs. The free functions at the end
 * forward to one store for the whole process.
 */
#include "plugin/core/base/options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>
#include <variant>

#include "platform/win/environment.h"
#include "platform/win/files.h"
#include "platform/win/known_folders.h"
#include "platform/win/modules.h"

namespace Vantorel {
namespace {

constexpr uint32_t kChunkSize = 4096;
// Tested before each read, so the text can pass it by less than one chunk; what follows in a
// longer file is ignored.
constexpr size_t kMaxFileText = 1024 * 1024;
// Counts the closing zero: the longest value accepted has 259 characters.
constexpr size_t kEnvironmentBuffer = 260;
constexpr const char* kAppFolder = "Vantorel Vovezazid ER";

// Known keys and how each sets its field.
struct BoolField {
    // Set from the number, not from a word: "1" gives true, but "true" and "yes" parse as 0 and
    // give false.
    bool OptionsRecord::*field;
};
struct F32Field {
    float OptionsRecord::*field;
    // Both ends are allowed values. A number outside moves to the nearer end: sync_lead=5 becomes
    // 2.
    float low, high;
};
struct F64Field {
    double OptionsRecord::*field;
    double low, high;
};
struct I32Field {
    int32_t OptionsRecord::*field;
    // When false, low and high are not looked at; the entries that pass 0, 0 depend on this.
    bool clamped;
    double low, high;
};
// True only when the value text is exactly the expected word.
struct WordField {
    bool OptionsRecord::*field;
    std::string_view word;
};
using FieldSetter = std::variant<BoolField, F32Field, F64Field, I32Field, WordField>;

struct KnownKey {
    std::string_view key;
    FieldSetter setter;
};

// The key text is made from the field's name, so renaming a field also renames its key in the ini
// files.
#define VANTOREL_BOOL(name) {#name, BoolField{&OptionsRecord::name}}
#define VANTOREL_F32(name, low, high) {#name, F32Field{&OptionsRecord::name, low, high}}
#define VANTOREL_F64(name, low, high) {#name, F64Field{&OptionsRecord::name, low, high}}

// The table is built once, on the first call. A key may stand in it more than once, as
// "vehicledrive" does, to set several fields from one value.
const std::vector<KnownKey>& KnownKeys() {
    static const std::vector<KnownKey> keys = {
        VANTOREL_BOOL(puppet_log),
        VANTOREL_F64(sync_delay_min, 0.03, 1),
        VANTOREL_F64(sync_delay_max, 0.05, 2),
        VANTOREL_F64(sync_delay_intervals, 1, 3),
        VANTOREL_F32(sync_lead, 0.2f, 2),
        VANTOREL_F32(sync_slide, 0, 12),
        VANTOREL_BOOL(vehicle_props),
        VANTOREL_F32(vehicle_props_radius, 0.5f, 4),
        VANTOREL_F32(vehicle_props_speed, 1, 30),
        VANTOREL_BOOL(copydrive),
        VANTOREL_BOOL(copydrive_ai),
        VANTOREL_BOOL(copydrive_probe),
        {"copydrive_style", I32Field{&OptionsRecord::copydrive_style, false, 0, 0}},
        {"copydrive_action", I32Field{&OptionsRecord::copydrive_action, false, 0, 0}},
        {"copydrive_jog", I32Field{&OptionsRecord::copydrive_jog, true, 2, 4}},
        VANTOREL_F32(copydrive_speed_scale, 0.1f, 4),
        VANTOREL_BOOL(copydrive_trans),
        VANTOREL_BOOL(copydrive_cliptime),
        VANTOREL_BOOL(copydrive_diag),
        VANTOREL_F32(copydrive_turn, 90, 2000),
        VANTOREL_F32(copydrive_turn_time, 0, 1),
        VANTOREL_F32(copydrive_anim_lead, 0, 0.3f),
        VANTOREL_BOOL(copydrive_stop),
        VANTOREL_F32(copydrive_stop_skip, 0, 0.9f),
        VANTOREL_BOOL(copydrive_strafe),
        VANTOREL_F32(copydrive_strafe_speed, 0.5f, 4),
        VANTOREL_F32(copydrive_rate_max, 1, 3),
        VANTOREL_BOOL(copydrive_back_unarmed),
        VANTOREL_BOOL(copydrive_time_wrap),
        VANTOREL_BOOL(copydrive_gait_blend),
        VANTOREL_F32(copydrive_turn_step, 0, 170),
        VANTOREL_F32(copydrive_turn_soft, 0.05f, 1),
        VANTOREL_F32(copydrive_turn_span, 0.2f, 3),
        VANTOREL_BOOL(copydrive_diag_jitter),
        VANTOREL_F32(copydrive_feed, 0, 60),
        VANTOREL_BOOL(copydrive_double_live),
        VANTOREL_F32(copydrive_double_lead, 0, 2),
        VANTOREL_BOOL(copydrive_jump),
        VANTOREL_F32(copydrive_follow, 0, 60),
        VANTOREL_BOOL(sync_hermite),
        VANTOREL_F32(copydrive_zoff, -10, 10),
        {"vehicledrive", WordField{&OptionsRecord::vehicledrive_force, "force"}},
        {"vehicledrive", WordField{&OptionsRecord::vehicledrive_body, "body"}},
        {"vehicles", WordField{&OptionsRecord::vehicles_v2, "v2"}},
        VANTOREL_F32(veh_soft, 0, 5),
        VANTOREL_F32(veh_hard, 1, 50),
        VANTOREL_F32(veh_hard_speed, 0, 2),
        VANTOREL_F32(veh_hard_angle, 10, 180),
        VANTOREL_F32(veh_pull, 1, 250),
        VANTOREL_F32(veh_factor, 1, 250),
        VANTOREL_F32(veh_lead, 0, 0.3f),
        VANTOREL_BOOL(veh_body),
        VANTOREL_BOOL(veh_simple),
        VANTOREL_BOOL(veh_ride_ghost),
        VANTOREL_BOOL(veh_traffic_ghost),
        VANTOREL_F32(veh_traffic_settle, 0.2f, 30),
        VANTOREL_F32(veh_ride_turn, 10, 3600),
        VANTOREL_BOOL(veh_ground),
        VANTOREL_F32(veh_sink, 0, 3),
        VANTOREL_F32(veh_rest, 0, 3),
        VANTOREL_F32(veh_stuck, 0.2f, 30),
        VANTOREL_F32(veh_snap_hold, 0, 5),
        VANTOREL_F32(veh_lease, 0, 10),
        VANTOREL_F32(veh_top_speed, 10, 150),
        VANTOREL_F32(veh_wheel_radius, 0.15f, 1.5f),
        VANTOREL_BOOL(veh_board),
        VANTOREL_BOOL(veh_lights),
        VANTOREL_BOOL(veh_engine),
        VANTOREL_BOOL(veh_diag),
        {"veh_wheels", I32Field{&OptionsRecord::veh_wheels, true, 0, 3}},
        VANTOREL_BOOL(veh_wheels_steer),
        VANTOREL_BOOL(veh_grid_read),
        VANTOREL_BOOL(world_destruction),
        VANTOREL_BOOL(look_test),
        VANTOREL_BOOL(look_restore),
        VANTOREL_BOOL(look_swap),
        VANTOREL_BOOL(look_crowd),
        VANTOREL_BOOL(thread_log),
        VANTOREL_BOOL(refcheck),
        {"locomotion", WordField{&OptionsRecord::locomotion_v2, "v2"}},
        VANTOREL_BOOL(locomotion_diag),
        VANTOREL_F32(loco_walk_speed, 0.5f, 3),
        VANTOREL_F32(loco_jog_speed, 1.5f, 6),
        VANTOREL_F32(loco_sprint_speed, 3, 10),
        VANTOREL_F32(loco_back_speed, 0.5f, 3),
        VANTOREL_F32(loco_side_speed, 0.5f, 3),
        VANTOREL_F32(loco_rate_min, 0.25f, 1),
        VANTOREL_F32(loco_rate_max, 1, 3),
        VANTOREL_F32(loco_back_rate_max, 0.5f, 3),
        VANTOREL_F32(loco_foot_share, 0, 1),
        VANTOREL_F32(loco_curvature, -4, 4),
        VANTOREL_F32(loco_incline, -4, 4),
        VANTOREL_F32(loco_snap, 0.2f, 20),
        VANTOREL_BOOL(anim_layer),
        VANTOREL_BOOL(anim_layer_diag),
        VANTOREL_BOOL(doors_sync),
        VANTOREL_BOOL(copy_traversal),
        VANTOREL_BOOL(gait_intent),
        VANTOREL_F32(gait_blend_from, 0, 1),
        VANTOREL_BOOL(run_turn),
        VANTOREL_F32(run_turn_rate, 90, 2000),
        VANTOREL_BOOL(run_start_fast),
    };
    return keys;
}

#undef VANTOREL_BOOL
#undef VANTOREL_F32
#undef VANTOREL_F64

// Fallbacks come from here and not from the record being filled: sync_lead=1 in one file and
// sync_lead=nan in a later one gives the default, not 1.
const OptionsRecord kDefaults{};

// A number that is NaN or infinite takes the field's default: a clamp would let NaN through,
// and an infinity turned into an integer is undefined.
template <typename T>
T Clamped(double value, T fallback, double low, double high) {
    if (!std::isfinite(value)) return fallback;
    // The clamp comes before the cast, since converting a double such as 1e300 to float is
    // undefined.
    return static_cast<T>(std::clamp(value, low, high));
}

// Clamped first where the field has a range, then truncated toward zero. A number that is not
// finite, or whose whole part an i32 cannot hold, takes the default.
int32_t ToInt32(double value, const I32Field& f, int32_t fallback) {
    if (!std::isfinite(value)) return fallback;
    if (f.clamped) value = std::clamp(value, f.low, f.high);
    // copydrive_jog=9 is clamped to 4 and 2.9 is cut to 2. copydrive_style has no range, so
    // 3000000000 gets past the clamp and takes the default in the check below.
    double whole = std::trunc(value);
    if (whole < std::numeric_limits<int32_t>::min() || whole > std::numeric_limits<int32_t>::max()) return fallback;
    return static_cast<int32_t>(whole);
}

// Gets the value both as text and as number; the type held in the setter decides which of the two
// counts.
void ApplyOptionKey(const FieldSetter& setter, std::string_view text, double value, OptionsRecord& record) {
    if (const auto* f = std::get_if<BoolField>(&setter)) {
        record.*(f->field) = value != 0;  // NaN is not 0: true
    } else if (const auto* f = std::get_if<F32Field>(&setter)) {
        record.*(f->field) = Clamped<float>(value, kDefaults.*(f->field), f->low, f->high);
    } else if (const auto* f = std::get_if<F64Field>(&setter)) {
        record.*(f->field) = Clamped<double>(value, kDefaults.*(f->field), f->low, f->high);
    } else if (const auto* f = std::get_if<I32Field>(&setter)) {
        record.*(f->field) = ToInt32(value, *f, kDefaults.*(f->field));
    } else if (const auto* f = std::get_if<WordField>(&setter)) {
        // The case must match, so "V2" sets false. Any other word clears the flag:
        // vehicledrive=body in a later file turns off the force flag of an earlier one.
        record.*(f->field) = text == f->word;
    }
}

void ApplyKnownKey(std::string_view key, std::string_view text, double value, OptionsRecord& record) {
    // Runs to the end even after a match, because a key can have several entries. An unknown key
    // changes no field.
    for (const KnownKey& known : KnownKeys()) {
        if (known.key == key) ApplyOptionKey(known.setter, text, value, record);
    }
}

// Cut at the first comment mark, then drop every blank, tab and carriage return.
std::string CleanLine(std::string_view line) {
    // A mark cuts the line even inside a value, so a value cannot contain "#" or ";". Blanks go
    // from the middle too: "veh_lead = 0.1 5 ; note" becomes "veh_lead=0.15".
    size_t comment = line.find_first_of("#;");
    if (comment != std::string_view::npos) line = line.substr(0, comment);
    std::string clean;
    clean.reserve(line.size());
    for (char c : line) {
        if (c != ' ' && c != '\t' && c != '\r') clean.push_back(c);
    }
    return clean;
}

// A value that does not fit the buffer of the Windows call counts as not set.
std::optional<std::string> EnvironmentText(const char* name) {
    std::optional<std::string> value = Win::GetEnvironmentVariable(name);
    if (!value || value->size() >= kEnvironmentBuffer) return std::nullopt;
    return value;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts are needed because tolower is undefined for a negative char, which bytes above
        // 127 can be.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

const char* Flag(bool value) { return value ? "1" : "0"; }

// Works on the finished record, so it shows the values in force and not the text of the files:
// veh_wheels=9 appears as 3.
std::string SwitchSummary(const OptionsRecord& r) {
    std::string text = " | locomotion=";
    text += r.locomotion_v2 ? "v2" : "v1";
    text += std::string(" anim_layer=") + Flag(r.anim_layer);
    text += std::string(" doors_sync=") + Flag(r.doors_sync);
    text += std::string(" copy_traversal=") + Flag(r.copy_traversal);
    text += std::string(" gait_intent=") + Flag(r.gait_intent);
    text += std::string(" run_turn=") + Flag(r.run_turn);
    text += std::string(" run_start_fast=") + Flag(r.run_start_fast);
    text += std::string(" refcheck=") + Flag(r.refcheck);
    text += " veh_wheels=" + std::to_string(r.veh_wheels);
    text += std::string(" veh_wheels_steer=") + Flag(r.veh_wheels_steer);
    text += std::string(" veh_grid_read=") + Flag(r.veh_grid_read);
    text += std::string(" world_destruction=") + Flag(r.world_destruction);
    return text;
}

}  // namespace

OptionsRecord OptionDefaults() { return OptionsRecord{}; }

// The result keeps its last separator, so a file name can be appended directly. It is empty when
// the module or a separator is not found, and LoadFromFolder then does nothing.
std::string PluginDirectory() {
    static const int anchor = 0;  // any address inside the plug-in's own module
    Win::HMODULE module = Win::GetModuleHandleFromAddress(&anchor);
    if (module == nullptr) return {};
    std::string path = Win::GetModuleFileName(module);
    size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos) return {};
    return path.substr(0, separator + 1);
}

// What one load builds before it is published.
struct OptionStore::Load {
    // Each load fills a fresh record, not a copy of the published one, so a key removed from the
    // files does not keep its old value.
    OptionsRecord record;
    OptionTexts texts;
    std::string summary;
    std::vector<WatchedFile> watched;
};

// Gives readers the defaults until the first load.
OptionStore::OptionStore() { Publish(kDefaults); }

OptionStore::FileStamp OptionStore::StampOf(const std::string& path) {
    Win::WIN32_FILE_ATTRIBUTE_DATA data;
    // A file that cannot be looked up gets the empty stamp, so its appearing or vanishing later
    // counts as a change.
    if (!Win::GetFileAttributesEx(path, &data)) return {};
    return {true, uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow,
            uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32 | data.ftLastWriteTime.dwLowDateTime};
}

bool OptionStore::LoadIniFile(const std::string& path, Load& load) {
    // Taken before the read: if the file is written in between, the kept stamp is older than the
    // file and the next watch loads it again. The other order could miss that write.
    FileStamp stamp = StampOf(path);
    // A missing file is listed as well, so that creating it later is noticed.
    load.watched.push_back({path, stamp});
    bool opened = ReadIniText(path, load);
    // A file that is there but cannot be opened must look changed at every look.
    if (stamp.exists && !opened) load.watched.back().stamp = {true, UINT64_MAX, UINT64_MAX};
    return opened;
}

// False only when the file cannot be opened. After a failed read the text so far is still used,
// the result is true, and the summary names the error.
bool OptionStore::ReadIniText(const std::string& path, Load& load) {
    if (!load.summary.empty()) load.summary += "; ";
    load.summary += path;
    // Full sharing lets other programs write, rename or delete the file while it is open here.
    uint32_t share = Win::FILE_SHARE_READ | Win::FILE_SHARE_WRITE | Win::FILE_SHARE_DELETE;
    Win::HANDLE file = Win::CreateFile(path, Win::GENERIC_READ, share, Win::OPEN_EXISTING);
    if (file == Win::INVALID_HANDLE_VALUE) {
        load.summary += ": not read, error " + std::to_string(Win::GetLastError());
        return false;
    }
    std::string text;
    uint32_t readError = 0;
    char chunk[kChunkSize];
    while (text.size() < kMaxFileText) {
        uint32_t count = 0;
        if (!Win::ReadFile(file, chunk, kChunkSize, &count)) {
            // Kept at once, since CloseHandle below may change the last error.
            readError = Win::GetLastError();
            break;
        }
        if (count == 0) break;
        text.append(chunk, count);
    }
    Win::CloseHandle(file);

    size_t counted = 0;
    // The <= lets a last line without a newline through, and start = end + 1 then ends the loop.
    // For "a=1\n" there is one more pass at 4, over an empty line that is skipped.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = CleanLine(std::string_view(text).substr(start, end - start));
        start = end + 1;
        size_t equals = line.find('=');
        // Lines without "=", such as section headings, and lines without a key are skipped. Only
        // the first "=" divides, so "a=b=c" has the value "b=c".
        if (line.empty() || equals == std::string::npos || equals == 0) continue;
        std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        double number = ParseOptionNumber(value);
        ApplyKnownKey(key, value, number, load.record);
        // Comes after ApplyKnownKey because the text is moved away here. Unknown keys are stored
        // too, which is how Get finds keys that have no field.
        load.texts[key] = OptionValue{std::move(value), number};
        // Counts lines, not distinct keys: a key written twice counts as two.
        ++counted;
    }
    load.summary += ": " + std::to_string(counted) + " keys";
    if (readError != 0) load.summary += ", read error " + std::to_string(readError);
    return true;
}

// published_ is changed without a lock, so loads must not overlap.
void OptionStore::Publish(const OptionsRecord& record) {
    const OptionsRecord* current = current_.load(std::memory_order_relaxed);
    // An equal record is not stored again, so a reload after an edit to comments alone adds no
    // memory.
    if (current != nullptr && *current == record) return;
    // Records are never freed while the store lives: a reader on another thread may still
    // hold a reference to an older one. They change only when a file changes.
    published_.push_back(std::make_unique<const OptionsRecord>(record));
    // Release order makes the record's contents visible to a reader that acquires the pointer.
    current_.store(published_.back().get(), std::memory_order_release);
}

void OptionStore::LoadFromFolder(const std::string& pluginFolder) {
    // Leaves the record, the texts and the watch list as they were.
    if (pluginFolder.empty()) return;
    Load load;
    LoadIniFile(pluginFolder + "vantorel.ini", load);
    // Read second so that it wins: veh_lead=0.1 in vantorel.ini and 0.2 here gives 0.2.
    LoadIniFile(pluginFolder + "vantorel.local.ini", load);

    std::optional<std::string> appData = EnvironmentText("APPDATA");
    bool appDataOpened = false;
    if (appData) {
        appDataOpened = LoadIniFile(*appData + "\\" + kAppFolder + "\\vantorel.local.ini", load);
    } else {
        load.summary += "; APPDATA is not set";
    }
    if (!appDataOpened) {
        std::optional<std::string> shellFolder = Win::SHGetKnownFolderPath(Win::KnownFolder::RoamingAppData);
        // The same folder is not tried twice. With APPDATA unset the comparison is with an empty
        // text, so the shell's folder is tried.
        if (shellFolder && !EqualIgnoringCase(*shellFolder, appData.value_or(""))) {
            LoadIniFile(*shellFolder + "\\" + kAppFolder + "\\vantorel.local.ini", load);
        }
    }
    {
        std::lock_guard lock(watchMutex_);
        watched_.swap(load.watched);
        // Later reloads use this folder in place of the default they are given.
        lastFolder_ = pluginFolder;
    }
    // Each limit was clamped by itself, so they can cross: a minimum of 0.5 with a maximum of 0.1
    // becomes 0.5 for both. It waits until all files are read, as they may set one limit each.
    load.record.sync_delay_max = std::max(load.record.sync_delay_max, load.record.sync_delay_min);
    // Goes out before the texts, so for a moment a reader can meet new fields beside old raw
    // values.
    Publish(load.record);
    load.summary += SwitchSummary(load.record);
    std::lock_guard lock(optionsMutex_);
    texts_.swap(load.texts);
    summary_.swap(load.summary);
    // The old map and summary, now in `load`, are freed after the lock is released.
}

double OptionStore::Get(std::string_view key, double fallback) {
    std::lock_guard lock(optionsMutex_);
    auto found = texts_.find(key);
    // An empty value counts as not set here. A word such as "force" does not: its number is 0, and
    // 0 is returned, not the fallback.
    if (found == texts_.end() || found->second.text.empty()) return fallback;
    double number = found->second.number;
    return std::isfinite(number) ? number : fallback;
}

std::string OptionStore::Summary() {
    std::lock_guard lock(optionsMutex_);
    return summary_;
}

bool OptionStore::Reload(const std::string& defaultFolder) {
    // Only this function sets the flag, so the first Watch loads the files even when LoadConfig
    // already has.
    watchedOnce_ = true;
    std::string folder;
    {
        // The folder is copied and the lock released before the load, which locks the same mutex
        // itself.
        std::lock_guard lock(watchMutex_);
        folder = lastFolder_.empty() ? defaultFolder : lastFolder_;
    }
    LoadFromFolder(folder);
    return true;
}

bool OptionStore::Watch(const std::string& defaultFolder) {
    if (!watchedOnce_) return Reload(defaultFolder);
    // config_watch=0 turns off the comparison, not the reloading: every call then loads the files
    // again.
    if (Get("config_watch", 1) <= 0.5) return Reload(defaultFolder);
    bool changed = false;
    {
        std::lock_guard lock(watchMutex_);
        // An empty list means that no load has had a folder yet, so it is tried again.
        changed = watched_.empty();
        for (const WatchedFile& file : watched_) {
            if (StampOf(file.path) != file.stamp) changed = true;
        }
    }
    // Called outside the block above because Reload takes watchMutex_ too.
    return changed ? Reload(defaultFolder) : false;
}

namespace {

OptionStore& TheStore() {
    // Never destroyed: readers on other threads may hold records until the process ends.
    static OptionStore* store = new OptionStore;
    return *store;
}

}  // namespace

// The reference stays valid but keeps showing the same record after a reload; call again to see
// new values.
const OptionsRecord& Options() { return TheStore().Current(); }
void LoadConfig() { TheStore().LoadFromFolder(PluginDirectory()); }
// Also fixes the folder for WatchConfigFiles, which from then on no longer uses the plug-in's own
// directory.
void LoadConfigFrom(const std::string& pluginFolder) { TheStore().LoadFromFolder(pluginFolder); }
double GetOption(std::string_view key, double fallback) { return TheStore().Get(key, fallback); }
std::string ConfigSummary() { return TheStore().Summary(); }
bool WatchConfigFiles() { return TheStore().Watch(PluginDirectory()); }

}  // namespace Vantorel
