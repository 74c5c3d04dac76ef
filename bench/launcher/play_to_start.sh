#!/usr/bin/env bash
# The launcher's own time from Play pressed to the game's process started, on the player's road
# (scripts/road) through the real window, against placing the bundle alone (gamefolder_bench's
# PlaceBundle) in the same run. The launcher's time runs from its "launch" log line (the click has
# reached it) to its "game started" line. Five roads over one machine: the first also installs
# the launcher and downloads the browser runtime, so it is shown apart and the median is taken of
# the four after it. Target (reported, not a gate): within 1.5 times the placement.
set -euo pipefail
build=${VANTOREL_BUILD:?the build folder}
here=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Milliseconds between the last "launch" line and the "game started" line after it.
launch_ms() {
  awk '
    function ms(stamp,  t) { split(substr(stamp, 12, 12), t, ":"); return (t[1] * 3600 + t[2] * 60 + t[3]) * 1000 }
    / launch [^ ]+: game folder / { start = ms($1) }
    / game started, pid / && start { last = ms($1) - start; start = 0 }
    END { if (last == "") exit 1; printf "%.0f\n", last }' "$1"
}

# The launcher's watcher polls every 100 ms, as test mode allows: at its usual period it can miss
# a 2 s game altogether and wait its give-up time before the clean-up.
times=()
for run in 1 2 3 4 5; do
  VANTOREL_RUN_SECONDS=2 VANTOREL_WATCH_MS=100 bash "$here/scripts/road" "$build" "$scratch/road" >"$scratch/road-$run.txt" 2>&1 || {
    tail -n 30 "$scratch/road-$run.txt"
    echo "play_to_start: road $run failed"
    exit 1
  }
  # Each road appends to the launcher's log; its copy in the logs holds every road so far.
  times+=("$(launch_ms "$scratch/road/logs/launcher.log")")
done
placement=$("$build/bench/gamefolder_bench" --benchmark_filter='^PlaceBundle(/|$)' --benchmark_format=csv 2>/dev/null |
  awk -F, '$1 ~ /PlaceBundle/ { printf "%.1f\n", $3 }')
median=$(printf '%s\n' "${times[@]:1}" | sort -n | awk '{ v[NR] = $1 } END { print (v[2] + v[3]) / 2 }')
echo "Play pressed to game started: first road ${times[0]} ms (with the runtime download), then ${times[*]:1} ms"
echo "placing the bundle alone (PlaceBundle): ${placement} ms"
awk -v m="$median" -v p="$placement" 'BEGIN { printf "median %.0f ms, ratio %.2f (target at most 1.5)\n", m, m / p }'
