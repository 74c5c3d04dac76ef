// Every option of the record with its key, type, default and range as the options are specified,
// read back through the option calls: a default or a bound that drifts fails here.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "plugin/core/base/options.h"
#include "plugin/core/base/options_fixture.h"

namespace Vantorel {
namespace {

using Testing::OptionsFiles;
using R = OptionsRecord;

// Word is a bool field that is set by comparing the value's text, so it shares the bool storage
// type with Bool but is left out of the number tests and has a test of its own.
enum class Type { Bool, F32, F64, I32, Word };

using Field = std::variant<bool R::*, float R::*, double R::*, int32_t R::*>;

// One row of the expected values. The numbers are doubles whatever the field's type is, so a
// single comparison serves bools, floats, doubles and integers alike; ValueOf and Stored bring
// both sides to that form.
struct Option {
    // Not unique among the rows: "vehicledrive" has two, one for each bool that its value can set.
    const char* key;
    Type type;
    // A pointer to the record's member rather than an offset or a name, so a renamed field stops
    // the build, and the alternative held tells HasType the field's real type.
    Field field;
    double defaultValue;  // bools and words: 0 or 1
    // For bools these are 0 and 1, the same values as the flags written by the clamp test, so
    // bools and numbers go through one comparison there.
    double low, high;     // the range; for an i32 without one, what ±1e9 truncates to
    const char* word = "";  // words: the value text that sets the field
};

// Small enough to fit an int32_t, whose largest value is 2147483647. A larger number would not be
// truncated but replaced by the field's default, and the unranged rows could no longer show what
// was read.
constexpr double kUnbounded = 1000000000;  // an i32 without a range keeps it, truncated

// Built on the first call and then shared by reference for the rest of the run. The tests walk
// these rows, so a new option is covered here once it has a row; a field without one goes
// unchecked. The numbers are written out by hand instead of being taken from the record, since a
// copy of the record's own defaults would follow any drift.
const std::vector<Option>& Table() {
    static const std::vector<Option> options = {
        {"puppet_log", Type::Bool, &R::puppet_log, 0, 0, 1},
        {"sync_delay_min", Type::F64, &R::sync_delay_min, 0.1, 0.03, 1},
        {"sync_delay_max", Type::F64, &R::sync_delay_max, 0.6, 0.05, 2},
        {"sync_delay_intervals", Type::F64, &R::sync_delay_intervals, 2.0, 1, 3},
        {"sync_lead", Type::F32, &R::sync_lead, 0.6, 0.2, 2},
        {"sync_slide", Type::F32, &R::sync_slide, 4.0, 0, 12},
        {"vehicle_props", Type::Bool, &R::vehicle_props, 1, 0, 1},
        {"vehicle_props_radius", Type::F32, &R::vehicle_props_radius, 1.4, 0.5, 4},
        {"vehicle_props_speed", Type::F32, &R::vehicle_props_speed, 3.0, 1, 30},
        {"copydrive", Type::Bool, &R::copydrive, 0, 0, 1},
        {"copydrive_ai", Type::Bool, &R::copydrive_ai, 1, 0, 1},
        {"copydrive_probe", Type::Bool, &R::copydrive_probe, 0, 0, 1},
        {"copydrive_style", Type::I32, &R::copydrive_style, -1, -kUnbounded, kUnbounded},
        {"copydrive_action", Type::I32, &R::copydrive_action, -1, -kUnbounded, kUnbounded},
        {"copydrive_jog", Type::I32, &R::copydrive_jog, 3, 2, 4},
        {"copydrive_speed_scale", Type::F32, &R::copydrive_speed_scale, 1.0, 0.1, 4},
        {"copydrive_trans", Type::Bool, &R::copydrive_trans, 0, 0, 1},
        {"copydrive_cliptime", Type::Bool, &R::copydrive_cliptime, 1, 0, 1},
        {"copydrive_diag", Type::Bool, &R::copydrive_diag, 0, 0, 1},
        {"copydrive_turn", Type::F32, &R::copydrive_turn, 720, 90, 2000},
        {"copydrive_turn_time", Type::F32, &R::copydrive_turn_time, 0.11, 0, 1},
        {"copydrive_anim_lead", Type::F32, &R::copydrive_anim_lead, 0.06, 0, 0.3},
        {"copydrive_stop", Type::Bool, &R::copydrive_stop, 1, 0, 1},
        {"copydrive_stop_skip", Type::F32, &R::copydrive_stop_skip, 0.35, 0, 0.9},
        {"copydrive_strafe", Type::Bool, &R::copydrive_strafe, 0, 0, 1},
        {"copydrive_strafe_speed", Type::F32, &R::copydrive_strafe_speed, 1.5, 0.5, 4},
        {"copydrive_rate_max", Type::F32, &R::copydrive_rate_max, 1.3, 1, 3},
        {"copydrive_back_unarmed", Type::Bool, &R::copydrive_back_unarmed, 1, 0, 1},
        {"copydrive_time_wrap", Type::Bool, &R::copydrive_time_wrap, 1, 0, 1},
        {"copydrive_gait_blend", Type::Bool, &R::copydrive_gait_blend, 1, 0, 1},
        {"copydrive_turn_step", Type::F32, &R::copydrive_turn_step, 40, 0, 170},
        {"copydrive_turn_soft", Type::F32, &R::copydrive_turn_soft, 0.3, 0.05, 1},
        {"copydrive_turn_span", Type::F32, &R::copydrive_turn_span, 0.9, 0.2, 3},
        {"copydrive_diag_jitter", Type::Bool, &R::copydrive_diag_jitter, 0, 0, 1},
        {"copydrive_feed", Type::F32, &R::copydrive_feed, 6.0, 0, 60},
        {"copydrive_double_live", Type::Bool, &R::copydrive_double_live, 1, 0, 1},
        {"copydrive_double_lead", Type::F32, &R::copydrive_double_lead, 1.0, 0, 2},
        {"copydrive_jump", Type::Bool, &R::copydrive_jump, 1, 0, 1},
        {"copydrive_follow", Type::F32, &R::copydrive_follow, 14.0, 0, 60},
        {"sync_hermite", Type::Bool, &R::sync_hermite, 1, 0, 1},
        {"copydrive_zoff", Type::F32, &R::copydrive_zoff, 0.0, -10, 10},
        {"vehicledrive", Type::Word, &R::vehicledrive_force, 0, 0, 1, "force"},
        {"vehicledrive", Type::Word, &R::vehicledrive_body, 0, 0, 1, "body"},
        {"vehicles", Type::Word, &R::vehicles_v2, 0, 0, 1, "v2"},
        {"veh_soft", Type::F32, &R::veh_soft, 0.35, 0, 5},
        {"veh_hard", Type::F32, &R::veh_hard, 6.0, 1, 50},
        {"veh_hard_speed", Type::F32, &R::veh_hard_speed, 0.25, 0, 2},
        {"veh_hard_angle", Type::F32, &R::veh_hard_angle, 75, 10, 180},
        {"veh_pull", Type::F32, &R::veh_pull, 16, 1, 250},
        {"veh_factor", Type::F32, &R::veh_factor, 1.0, 1, 250},
        {"veh_lead", Type::F32, &R::veh_lead, 0.0, 0, 0.3},
        {"veh_body", Type::Bool, &R::veh_body, 1, 0, 1},
        {"veh_simple", Type::Bool, &R::veh_simple, 1, 0, 1},
        {"veh_ride_ghost", Type::Bool, &R::veh_ride_ghost, 1, 0, 1},
        {"veh_traffic_ghost", Type::Bool, &R::veh_traffic_ghost, 1, 0, 1},
        {"veh_traffic_settle", Type::F32, &R::veh_traffic_settle, 1.5, 0.2, 30},
        {"veh_ride_turn", Type::F32, &R::veh_ride_turn, 180, 10, 3600},
        {"veh_ground", Type::Bool, &R::veh_ground, 1, 0, 1},
        {"veh_sink", Type::F32, &R::veh_sink, 0.6, 0, 3},
        {"veh_rest", Type::F32, &R::veh_rest, 0.5, 0, 3},
        {"veh_stuck", Type::F32, &R::veh_stuck, 1.5, 0.2, 30},
        {"veh_snap_hold", Type::F32, &R::veh_snap_hold, 0.5, 0, 5},
        {"veh_lease", Type::F32, &R::veh_lease, 2.0, 0, 10},
        {"veh_top_speed", Type::F32, &R::veh_top_speed, 55, 10, 150},
        {"veh_wheel_radius", Type::F32, &R::veh_wheel_radius, 0.35, 0.15, 1.5},
        {"veh_board", Type::Bool, &R::veh_board, 1, 0, 1},
        {"veh_lights", Type::Bool, &R::veh_lights, 1, 0, 1},
        {"veh_engine", Type::Bool, &R::veh_engine, 1, 0, 1},
        {"veh_diag", Type::Bool, &R::veh_diag, 0, 0, 1},
        {"veh_wheels", Type::I32, &R::veh_wheels, 3, 0, 3},
        {"veh_wheels_steer", Type::Bool, &R::veh_wheels_steer, 1, 0, 1},
        {"veh_grid_read", Type::Bool, &R::veh_grid_read, 1, 0, 1},
        {"world_destruction", Type::Bool, &R::world_destruction, 1, 0, 1},
        {"look_test", Type::Bool, &R::look_test, 0, 0, 1},
        {"look_restore", Type::Bool, &R::look_restore, 1, 0, 1},
        {"look_swap", Type::Bool, &R::look_swap, 0, 0, 1},
        {"look_crowd", Type::Bool, &R::look_crowd, 0, 0, 1},
        {"thread_log", Type::Bool, &R::thread_log, 0, 0, 1},
        {"refcheck", Type::Bool, &R::refcheck, 0, 0, 1},
        {"locomotion", Type::Word, &R::locomotion_v2, 0, 0, 1, "v2"},
        {"locomotion_diag", Type::Bool, &R::locomotion_diag, 0, 0, 1},
        {"loco_walk_speed", Type::F32, &R::loco_walk_speed, 1.55, 0.5, 3},
        {"loco_jog_speed", Type::F32, &R::loco_jog_speed, 3.4, 1.5, 6},
        {"loco_sprint_speed", Type::F32, &R::loco_sprint_speed, 5.6, 3, 10},
        {"loco_back_speed", Type::F32, &R::loco_back_speed, 1.2, 0.5, 3},
        {"loco_side_speed", Type::F32, &R::loco_side_speed, 1.5, 0.5, 3},
        {"loco_rate_min", Type::F32, &R::loco_rate_min, 0.6, 0.25, 1},
        {"loco_rate_max", Type::F32, &R::loco_rate_max, 1.5, 1, 3},
        {"loco_back_rate_max", Type::F32, &R::loco_back_rate_max, 1.0, 0.5, 3},
        {"loco_foot_share", Type::F32, &R::loco_foot_share, 1.0, 0, 1},
        {"loco_curvature", Type::F32, &R::loco_curvature, 0.0, -4, 4},
        {"loco_incline", Type::F32, &R::loco_incline, 1.0, -4, 4},
        {"loco_snap", Type::F32, &R::loco_snap, 1.0, 0.2, 20},
        {"anim_layer", Type::Bool, &R::anim_layer, 0, 0, 1},
        {"anim_layer_diag", Type::Bool, &R::anim_layer_diag, 0, 0, 1},
        {"doors_sync", Type::Bool, &R::doors_sync, 0, 0, 1},
        {"copy_traversal", Type::Bool, &R::copy_traversal, 0, 0, 1},
        {"gait_intent", Type::Bool, &R::gait_intent, 0, 0, 1},
        {"gait_blend_from", Type::F32, &R::gait_blend_from, 0.6, 0, 1},
        {"run_turn", Type::Bool, &R::run_turn, 0, 0, 1},
        {"run_turn_rate", Type::F32, &R::run_turn_rate, 540, 90, 2000},
        {"run_start_fast", Type::Bool, &R::run_start_fast, 0, 0, 1},
    };
    return options;
}

// The field's value as the table writes it (bools as 0 or 1).
double ValueOf(const R& record, const Option& option) {
    // The generic lambda is compiled once for each kind of member pointer. Widening to double
    // loses nothing for these types, so the tests can compare with EXPECT_EQ and need no
    // tolerance: true becomes 1, and an int32_t or a float keeps its exact value.
    return std::visit([&](auto member) { return static_cast<double>(record.*member); }, option.field);
}

// Whether the field's type is the one the table names.
bool HasType(const Option& option) {
    // Bool and Word share a case because both are stored as a bool. If a field changed from float
    // to double, its F32 row would fail here even when its value still compared equal.
    switch (option.type) {
        case Type::Bool:
        case Type::Word: return std::holds_alternative<bool R::*>(option.field);
        case Type::F32: return std::holds_alternative<float R::*>(option.field);
        case Type::F64: return std::holds_alternative<double R::*>(option.field);
        case Type::I32: return std::holds_alternative<int32_t R::*>(option.field);
    }
    // Reached only when type holds none of the listed enumerators; such a row then counts as a
    // mismatch.
    return false;
}

// The table's number as the field stores it: an f32 field holds the nearest float.
double Stored(const Option& option, double value) {
    // The float nearest to 0.6 is about 0.60000002 when widened, which differs from the double
    // 0.6. Without this step an exact comparison would fail for sync_lead although its default is
    // right. Doubles, integers and bools are compared with the number as written.
    return option.type == Type::F32 ? static_cast<double>(static_cast<float>(value)) : value;
}

// One line per key that is no word: `number` for the numbers, `flag` for the bools.
std::string EveryKey(const std::string& number, const std::string& flag) {
    // The text begins "puppet_log=0", then "sync_delay_min=-1000000000.7" when called with the
    // lower number and "0". Word rows are passed over because their fields answer to a text, not
    // to a number, and because two of them share one key, where the later line would win.
    std::string text;
    for (const Option& option : Table()) {
        if (option.type == Type::Word) continue;
        text += std::string(option.key) + "=" + (option.type == Type::Bool ? flag : number) + "\n";
    }
    return text;
}

// Both numbers lie outside every range in the table yet inside the span of int32_t. The fraction
// shows the direction of rounding for integers without a range: -1000000000.7 must become
// -1000000000, while rounding to the nearest would give -1000000001.
const char* kBeyondBelow = "-1000000000.7";
const char* kBeyondAbove = "1000000000.7";

// Checks the defaults at three points: in OptionDefaults, in a store that has loaded nothing, and
// after a load that sets no known key. A default kept in two places, or a clamp that moves a
// default, would show as a difference between them.
TEST_F(OptionsFiles, EveryOptionHasItsTypeAndDefault) {
    for (const Option& option : Table()) {
        EXPECT_TRUE(HasType(option)) << option.key;
        EXPECT_EQ(ValueOf(OptionDefaults(), option), Stored(option, option.defaultValue)) << option.key;
        EXPECT_EQ(ValueOf(Record(), option), Stored(option, option.defaultValue)) << option.key << " before a load";
    }
    // The file has to exist and hold a key, so that a real load takes place, but the key must be
    // unknown to the record so that no field is set.
    WriteIni("unrelated=1\n");
    Load();
    for (const Option& option : Table()) {
        EXPECT_EQ(ValueOf(Record(), option), Stored(option, option.defaultValue)) << option.key << " after a load";
    }
}

// One file sets every non-word key at once, so the rule that raises sync_delay_max to
// sync_delay_min is at work too. It does not disturb the result: the lower bounds are 0.03 and
// 0.05, the upper ones 1 and 2, and in both cases the maximum is already the larger.
TEST_F(OptionsFiles, EveryNumberIsClampedIntoItsRangeAndEveryBoolReadsItsFlag) {
    WriteIni(EveryKey(kBeyondBelow, "0"));
    Load();
    for (const Option& option : Table()) {
        if (option.type == Type::Word) continue;
        EXPECT_EQ(ValueOf(Record(), option), Stored(option, option.low)) << option.key << " below its range";
        // Get answers with the number as it was read, before any clamping, so sync_lead gives
        // -1000000000.7 here while its field holds 0.2. The fallback 42 matches neither expected
        // value, so a key missing from the map would be noticed.
        EXPECT_EQ(store.Get(option.key, 42), option.type == Type::Bool ? 0 : -1000000000.7) << option.key;
    }
    // Writing replaces the whole file, and the upper bounds must now appear although the previous
    // load left the lower ones.
    WriteIni(EveryKey(kBeyondAbove, "1"));
    Load();
    for (const Option& option : Table()) {
        if (option.type == Type::Word) continue;
        EXPECT_EQ(ValueOf(Record(), option), Stored(option, option.high)) << option.key << " above its range";
    }
}

// Each pass writes a file with a single line, so the two "vehicledrive" rows are tested apart:
// "force" in one pass, "body" in another.
TEST_F(OptionsFiles, EveryWordOptionIsSetOnlyByItsExactWord) {
    for (const Option& option : Table()) {
        if (option.type != Type::Word) continue;
        WriteIni(std::string(option.key) + "=" + option.word + "\n");
        Load();
        EXPECT_EQ(ValueOf(Record(), option), 1) << option.key << "=" << option.word;
        std::string capitals = option.word;
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF, which a plain char can hold. "v2" becomes "V2" and "force" becomes
        // "FORCE", so each word in the table does change.
        for (char& c : capitals) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        WriteIni(std::string(option.key) + "=" + capitals + "\n");
        Load();
        // The field was 1 after the load just before, so a 0 shows both that the capitals do not
        // match and that the earlier setting was not carried over.
        EXPECT_EQ(ValueOf(Record(), option), 0) << option.key << "=" << capitals;
    }
}

}  // namespace
}  // namespace Vantorel
