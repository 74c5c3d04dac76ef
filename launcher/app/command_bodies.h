#pragma once
// The bodies of the frontend commands, one function each, as the dispatcher (commands.cpp) calls
// them. Pool bodies run on the blocking pool, inline ones on the main thread.
#include "launcher/app/commands.h"

namespace app {

// Configuration and settings (settings_commands.cpp).
util::Json config_body(const CommandCall& call);
util::Json settings_get_body(const CommandCall& call);
util::Json settings_set_body(const CommandCall& call);
util::Json game_browse_body(const CommandCall& call);
util::Json game_reset_path_body(const CommandCall& call);

// The game, status, news, statistics, profile, login and update commands (service_commands.cpp).
util::Json game_detect_body(const CommandCall& call);
util::Json game_launch_body(const CommandCall& call);
util::Json game_running_body(const CommandCall& call);
util::Json game_readiness_body(const CommandCall& call);
util::Json server_status_body(const CommandCall& call);
util::Json server_all_body(const CommandCall& call);
util::Json news_body(const CommandCall& call);
util::Json stats_body(const CommandCall& call);
util::Json auth_login_body(const CommandCall& call);
util::Json auth_logout_body(const CommandCall& call);
util::Json profile_body(const CommandCall& call);
util::Json update_check_body(const CommandCall& call);
util::Json update_install_body(const CommandCall& call);
util::Json sfx_game_body(const CommandCall& call);

// The setup wizard's commands (installer_commands.cpp).
util::Json inst_info_body(const CommandCall& call);
util::Json inst_running_body(const CommandCall& call);
util::Json inst_kill_running_body(const CommandCall& call);
util::Json inst_normalize_body(const CommandCall& call);
util::Json inst_browse_body(const CommandCall& call);
util::Json inst_install_body(const CommandCall& call);
util::Json inst_install_admin_body(const CommandCall& call);
util::Json inst_uninstall_body(const CommandCall& call);
util::Json inst_uninstall_admin_body(const CommandCall& call);

// Inline commands (inline_commands.cpp).
util::Json open_url_body(const CommandCall& call);
util::Json auth_cancel_body(const CommandCall& call);
util::Json win_ctl_body(const CommandCall& call);
util::Json win_drag_body(const CommandCall& call);
util::Json win_toggle_max_body(const CommandCall& call);
util::Json uitest_report_body(const CommandCall& call);
util::Json inst_launch_body(const CommandCall& call);
util::Json inst_win_body(const CommandCall& call);

}  // namespace app
