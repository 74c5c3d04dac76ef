#!/usr/bin/env bash
# The launcher's window start against a bare WebKit window (bare_webview), on the virtual display
# that scripts/bench provides: the time from the program's start to a viewable window, five runs
# of each alternating, and the CPU time of the whole process tree (the web processes included)
# over ten idle seconds (the median of three spans). Targets: the launcher's median start under 1 s and within 1.5 times the
# bare window's; under 0.1 CPU seconds idle once the page's start-up has settled.
set -euo pipefail
build=${VANTOREL_BUILD:?the build folder}
launcher="$build/bin/vantorel_launcher"
bare="$build/bin/bare_webview"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

now() { date +%s.%N; }
calc() { awk "BEGIN { print $1 }"; }

# Starts the program and prints its pid and the seconds until a window titled $1 is viewable.
start_and_time() {
    local title=$1
    shift
    local started
    started=$(now)
    "$@" > /dev/null 2>&1 &
    local pid=$!
    local id=""
    for _ in $(seq 1 3000); do
        id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n1 || true)
        [[ -n "$id" ]] && break
        sleep 0.005
    done
    local viewable
    viewable=$(now)
    [[ -n "$id" ]] || { kill "$pid" 2>/dev/null; echo "no window titled $title" >&2; exit 1; }
    echo "$pid $(calc "$viewable - $started")"
}

# The CPU seconds that a process and all its descendants have used so far, from one read of every
# process's stat line: the name may hold blanks and brackets, so the fields are counted from the
# last ") ", after which come state, ppid, ... and utime, stime as the 12th and 13th.
tree_cpu() {
    { cat /proc/[0-9]*/stat 2>/dev/null || true; } | awk -v root="$1" -v hz="$(getconf CLK_TCK)" '
        {
            rest = substr($0, match($0, /\) [^)]*$/) + 2)
            split(rest, f, " ")
            parent[$1] = f[2]
            ticks[$1] = f[12] + f[13]
        }
        END {
            queue[1] = root
            tail = 1
            total = 0
            for (head = 1; head in queue; head++) {
                pid = queue[head]
                total += ticks[pid]
                for (child in parent) {
                    if (parent[child] == pid) queue[++tail] = child
                }
            }
            printf "%.3f\n", total / hz
        }'
}

stop() {
    kill -TERM "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

launcher_run() {
    local root="$scratch/root-$1"
    mkdir -p "$root"
    VANTOREL_TEST_ROOT="Z:$(echo "$root" | tr / '\\')" start_and_time "Vantorel Vovezazid ER" "$launcher" --app
}

median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

launcher_times=()
bare_times=()
for run in 1 2 3 4 5; do
    read -r pid seconds < <(launcher_run "$run")
    stop "$pid"
    launcher_times+=("$seconds")
    read -r pid seconds < <(start_and_time "bare_webview" "$bare")
    stop "$pid"
    bare_times+=("$seconds")
done
launcher_median=$(printf '%s\n' "${launcher_times[@]}" | median)
bare_median=$(printf '%s\n' "${bare_times[@]}" | median)
ratio=$(calc "$launcher_median / $bare_median")
printf 'start to viewable: launcher %s s (runs %s), bare_webview %s s (runs %s)\n' \
    "$(printf %.3f "$launcher_median")" "${launcher_times[*]}" "$(printf %.3f "$bare_median")" "${bare_times[*]}"
printf 'ratio %.2f (target <= 1.50), launcher %s 1 s\n' "$ratio" \
    "$(awk "BEGIN { print ($launcher_median < 1) ? \"under\" : \"OVER\" }")"

# The page's start-up (its first commands, fonts, pictures) is over once one span of the page's
# poll period, 3 s, costs the tree under 0.05 CPU seconds: well above the idle target's rate, so
# the wait leaves out the start and picks no unusually quiet moment. Prints the seconds waited.
settle() {
    local pid=$1 waited=0 before after
    before=$(tree_cpu "$pid")
    while ((waited < 30)); do
        sleep 3
        waited=$((waited + 3))
        after=$(tree_cpu "$pid")
        [[ $(calc "($after - $before) < 0.05") == 1 ]] && break
        before=$after
    done
    echo "$waited"
}

# Prints the seconds the start took to settle, then the median and the CPU seconds of three spans
# of ten idle seconds after it: a garbage collection of the web process, or the page's 30 s
# refresh, falls into one span or another.
idle_cpu() {
    local pid=$1 waited before after spans=()
    waited=$(settle "$pid")
    before=$(tree_cpu "$pid")
    for _ in 1 2 3; do
        sleep 10
        after=$(tree_cpu "$pid")
        spans+=("$(calc "$after - $before")")
        before=$after
    done
    stop "$pid"
    echo "$waited $(printf '%s\n' "${spans[@]}" | median) ${spans[*]}"
}

read -r pid _ < <(launcher_run idle)
read -r launcher_settle launcher_cpu launcher_spans < <(idle_cpu "$pid")
read -r pid _ < <(start_and_time "bare_webview" "$bare")
read -r bare_settle bare_cpu bare_spans < <(idle_cpu "$pid")
printf 'CPU over 10 idle seconds once settled: launcher %.3f s (target < 0.1; spans %s; settled after %s s), bare_webview %.3f s (spans %s; after %s s)\n' \
    "$launcher_cpu" "$launcher_spans" "$launcher_settle" "$bare_cpu" "$bare_spans" "$bare_settle"
