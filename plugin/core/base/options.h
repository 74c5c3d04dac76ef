#pragma once
// The plug-in's options: plain text files of "key=value" lines in the plug-in folder
// (vantorel.ini, then vantorel.local.ini) and in the user's application-data folder
// ("Vantorel Vovezazid ER\vantorel.local.ini"); later files win. Known keys fill the typed
// record OptionsRecord, clamped to their ranges; every key read, known or not, stays in a text
// map that GetOption answers from.
//
// Threads: loading runs on one thread at a time (the loader's, then the game thread). Readers
// on any thread read Options() without a lock: each load publishes a whole new record and
// never changes one already published.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>
#include <atomic>

#include "plugin/core/base/option_number.h"

namespace Vantorel {

struct OptionsRecord {
    bool puppet_log = false;
    double sync_delay_min = 0.1;
    double sync_delay_max = 0.6;
    double sync_delay_intervals = 2.0;
    float sync_lead = 0.6f;
    float sync_slide = 4.0f;
    bool vehicle_props = true;
    float vehicle_props_radius = 1.4f;
    float vehicle_props_speed = 3.0f;
    bool copydrive = false;
    bool copydrive_ai = true;
    bool copydrive_probe = false;
    int32_t copydrive_style = -1;
    int32_t copydrive_action = -1;
    int32_t copydrive_jog = 3;
    float copydrive_speed_scale = 1.0f;
    bool copydrive_trans = false;
    bool copydrive_cliptime = true;
    bool copydrive_diag = false;
    float copydrive_turn = 720.0f;
    float copydrive_turn_time = 0.11f;
    float copydrive_anim_lead = 0.06f;
    bool copydrive_stop = true;
    float copydrive_stop_skip = 0.35f;
    bool copydrive_strafe = false;
    float copydrive_strafe_speed = 1.5f;
    float copydrive_rate_max = 1.3f;
    bool copydrive_back_unarmed = true;
    bool copydrive_time_wrap = true;
    bool copydrive_gait_blend = true;
    float copydrive_turn_step = 40.0f;
    float copydrive_turn_soft = 0.3f;
    float copydrive_turn_span = 0.9f;
    bool copydrive_diag_jitter = false;
    float copydrive_feed = 6.0f;
    bool copydrive_double_live = true;
    float copydrive_double_lead = 1.0f;
    bool copydrive_jump = true;
    float copydrive_follow = 14.0f;
    bool sync_hermite = true;
    float copydrive_zoff = 0.0f;
    bool vehicledrive_force = false;  // key "vehicledrive", exactly "force"
    bool vehicledrive_body = false;   // key "vehicledrive", exactly "body"
    bool vehicles_v2 = false;         // key "vehicles", exactly "v2"
    float veh_soft = 0.35f;
    float veh_hard = 6.0f;
    float veh_hard_speed = 0.25f;
    float veh_hard_angle = 75.0f;
    float veh_pull = 16.0f;
    float veh_factor = 1.0f;
    float veh_lead = 0.0f;
    bool veh_body = true;
    bool veh_simple = true;
    bool veh_ride_ghost = true;
    bool veh_traffic_ghost = true;
    float veh_traffic_settle = 1.5f;
    float veh_ride_turn = 180.0f;
    bool veh_ground = true;
    float veh_sink = 0.6f;
    float veh_rest = 0.5f;
    float veh_stuck = 1.5f;
    float veh_snap_hold = 0.5f;
    float veh_lease = 2.0f;
    float veh_top_speed = 55.0f;
    float veh_wheel_radius = 0.35f;
    bool veh_board = true;
    bool veh_lights = true;
    bool veh_engine = true;
    bool veh_diag = false;
    int32_t veh_wheels = 3;
    bool veh_wheels_steer = true;
    bool veh_grid_read = true;
    bool world_destruction = true;
    bool look_test = false;
    bool look_restore = true;
    bool look_swap = false;
    bool look_crowd = false;
    bool thread_log = false;
    bool refcheck = false;
    bool locomotion_v2 = false;  // key "locomotion", exactly "v2"
    bool locomotion_diag = false;
    float loco_walk_speed = 1.55f;
    float loco_jog_speed = 3.4f;
    float loco_sprint_speed = 5.6f;
    float loco_back_speed = 1.2f;
    float loco_side_speed = 1.5f;
    float loco_rate_min = 0.6f;
    float loco_rate_max = 1.5f;
    float loco_back_rate_max = 1.0f;
    float loco_foot_share = 1.0f;
    float loco_curvature = 0.0f;
    float loco_incline = 1.0f;
    float loco_snap = 1.0f;
    bool anim_layer = false;
    bool anim_layer_diag = false;
    bool doors_sync = false;
    bool copy_traversal = false;
    bool gait_intent = false;
    float gait_blend_from = 0.6f;
    bool run_turn = false;
    float run_turn_rate = 540.0f;
    bool run_start_fast = false;

    bool operator==(const OptionsRecord&) const = default;
};

// A record with every default.
OptionsRecord OptionDefaults();

// The folder of the plug-in's own file as a Windows text ending with its separator; empty when
// it cannot be had.
std::string PluginDirectory();

// One set of options: the published records, the text map, the summary and the watch list.
// The plug-in has one (the functions below); tests make their own.
class OptionStore {
public:
    OptionStore();
    OptionStore(const OptionStore&) = delete;
    OptionStore& operator=(const OptionStore&) = delete;

    // Loads the three files for this plug-in folder (ending with its separator) and publishes
    // the result. An empty folder loads nothing and keeps what was there.
    void LoadFromFolder(const std::string& pluginFolder);
    const OptionsRecord& Current() const { return *current_.load(std::memory_order_acquire); }
    double Get(std::string_view key, double fallback);
    std::string Summary();
    // Reloads (from the folder of the last load, else `defaultFolder`) when a file changed,
    // at every call when config_watch is 0.5 or less, and at the first call. True when it did.
    bool Watch(const std::string& defaultFolder);

private:
    struct FileStamp {
        bool exists = false;
        uint64_t size = 0;
        uint64_t lastWrite = 0;
        bool operator==(const FileStamp&) const = default;
    };
    struct WatchedFile {
        std::string path;
        FileStamp stamp;
    };
    struct OptionValue {
        std::string text;
        double number = 0;
    };
    using OptionTexts = std::map<std::string, OptionValue, std::less<>>;
    struct Load;

    static FileStamp StampOf(const std::string& path);
    static bool LoadIniFile(const std::string& path, Load& load);
    static bool ReadIniText(const std::string& path, Load& load);
    void Publish(const OptionsRecord& record);
    bool Reload(const std::string& defaultFolder);

    std::atomic<const OptionsRecord*> current_;
    std::deque<std::unique_ptr<const OptionsRecord>> published_;  // every record ever published
    std::mutex optionsMutex_;  // the text map and the summary
    OptionTexts texts_;
    std::string summary_;
    std::mutex watchMutex_;  // the watch list and the last folder
    std::vector<WatchedFile> watched_;
    std::string lastFolder_;
    std::atomic<bool> watchedOnce_{false};
};

// The plug-in's options (one store for the process).
const OptionsRecord& Options();
void LoadConfig();
// Loads the options of another plug-in folder (a Windows text ending with its separator); the
// files are then watched there.
void LoadConfigFrom(const std::string& pluginFolder);
double GetOption(std::string_view key, double fallback);
std::string ConfigSummary();
bool WatchConfigFiles();

}  // namespace Vantorel
