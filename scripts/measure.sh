#!/usr/bin/env bash
# Measures the player as a whole process on the demo game, in a virtual X server of its own:
# start-up (to the window mapped, and to the start picture drawn on the stage), CPU use and
# memory on the title screen while the title music loops, and click-to-page on the first
# pages of the story; then, on the demo with a scenario of its own, a page that brings a new
# photo-like 640 × 480 picture, a new piece of eight instruments and a sound, against a page
# of a picture already seen. Each figure is the median of RUNS fresh runs of the player.
#
# Usage: scripts/measure.sh [options]
#   -n RUNS        runs per set (default 5)
#   --with-fluid   also measure with the fluid-soundfont-gm soundfont: installs it with apt
#                  if it is missing and removes it again afterwards (needs root or sudo)
#   --bench        also run the micro-benchmarks that the targets name (vnplayer_bench)
#   --no-build     use build-perf/vnplayer as it is
#   --no-docs      do not write the figures into docs/performance.md
#
# Needs what scripts/setup.sh installs (xvfb, xdotool, imagemagick) and python3, which also
# runs tests/e2e/close_window.py. The player runs with SDL_AUDIODRIVER=dummy: the mixer and
# the synthesizer still run in real time, so the music's cost is counted; only no sound
# card is opened. Times come from `date +%s%N` and from a small X probe (written into the
# scratch folder) that reads the window's pixels every few milliseconds. The pointer is put
# on a button with xdotool; the timed clicks are then sent through XTest by the probe, so
# that the start of an xdotool process (tens of milliseconds on a busy machine) is not in
# the click-to-page times.
set -euo pipefail

# The summary: medians, the table, the verdicts against the targets, the docs block.
write_summary() {
    cat >"$1" <<'SUMMARY'
"""Turns measure.sh's raw figures into the table it prints and writes into the docs.

summary.py RESULTS BENCH_JSON RUNS MACHINE LOAD_BEFORE LOAD_AFTER FLUID_NOTE DOCS
RESULTS holds "SET KEY VALUE" lines; BENCH_JSON may be missing; DOCS may be empty (no docs).
"""
import datetime
import json
import os
import statistics
import sys
import textwrap

(results_path, bench_path, runs, machine, load_before, load_after, fluid_note,
 docs_path) = sys.argv[1:9]

values = {}
soundfonts = {}
failed = {}
for line in open(results_path, encoding="utf-8"):
    parts = line.split(None, 2)
    if len(parts) < 3:
        continue
    name, key, value = parts[0], parts[1], parts[2].strip()
    if key == "soundfont":
        soundfonts[name] = value
    elif key == "failed_runs":
        failed[name] = int(value)
    else:
        values.setdefault(name, {}).setdefault(key, []).append(float(value))
sets = list(soundfonts)


def median(name, key):
    found = values.get(name, {}).get(key)
    return statistics.median(found) if found else None


def shown(value, digits=1):
    return "–" if value is None else f"{value:.{digits}f}"


def spread(name, key, digits):
    """The median, and the lowest and highest run after it when there are several."""
    found = values.get(name, {}).get(key)
    if not found:
        return "–"
    if len(found) == 1:
        return shown(found[0], digits)
    return (f"{shown(statistics.median(found), digits)} "
            f"({shown(min(found), digits)}–{shown(max(found), digits)})")


def verdict(value, limit, below=True):
    if value is None:
        return "–"
    return "met" if (value < limit if below else value >= limit) else "NOT met"


rows = []  # (figure, [per-set text], target, verdict)


def process_row(figure, key, digits=1, target="", limit=None, sets_judged=None):
    """A row of medians, one a set; with a limit, the verdict for each judged set (all by
    default; an empty list: a target that none of the sets measured)."""
    cells = [spread(s, key, digits) for s in sets]
    judged = []
    if limit is not None:
        for s in sets if sets_judged is None else sets_judged:
            judged.append((s, verdict(median(s, key), limit)))
    text = ", ".join(f"{v}" if len(judged) == 1 else f"{s}: {v}" for s, v in judged)
    if limit is not None and not judged:
        text = "not judged: no set with that soundfont"
    rows.append((figure, cells, target, text))


def busiest_threads(name, window):
    shares = {}
    for key, found in values.get(name, {}).items():
        if key.startswith(window + "_thread:"):
            shares[key.split(":", 1)[1]] = statistics.median(found)
    top = sorted(shares.items(), key=lambda item: -item[1])[:3]
    return ", ".join(f"{thread} {share:.2f}" for thread, share in top if share > 0) or "–"


fluid_sets = [s for s in sets if "FluidR3" in soundfonts[s]]
process_row("start-up to the window mapped (ms)", "startup_mapped_ms", 0)
process_row("start-up to the start picture drawn (ms)", "startup_picture_ms", 0, "< 150 ms", 150)
process_row("— CPU time of the player up to then, all threads (ms)", "startup_cpu_ms", 0)
process_row("start to the title menu, after the opening (s)", "title_menu_s", 2)
for window, when in (("idle", "the music's first pass"), ("looped", "once the music has looped")):
    process_row(f"idle on the title, {when}, stat ticks (% of one core)", f"{window}_cpu_pct", 2,
                "≤ 1.5 %", 1.5000001)
    process_row("— the same from the scheduler's exact count, schedstat (%)",
                f"{window}_cpu_sched_pct", 2, "≤ 1.5 %", 1.5000001)
    rows.append(("— of which the busiest threads, schedstat (%)",
                 [busiest_threads(s, window) for s in sets], "", ""))
process_row("peak RSS, VmHWM, after 40 s of music (MiB)", "peak_rss_mib", 1)
process_row("steady RSS, VmRSS, after 40 s of music (MiB)", "steady_rss_mib", 1,
            "< 120 MB with fluid-soundfont-gm", 120e6 / 2**20, fluid_sets)
process_row("click to page: picture, music and sound (.c .x .n) (ms)", "click_picture_ms", 1,
            "< 10 ms", 10)
process_row("click to page: voice (.v) (ms)", "click_voice_ms", 1)
process_row("click to page: squeeze transition (.a) (ms)", "click_squeeze_ms", 1)
process_row("click to page: text only (ms)", "click_text_ms", 1)
process_row("click to page: a new photo-like picture, eight-instrument piece and sound (ms)",
            "click_photo_new_ms", 1)
process_row("click to page: a picture already seen (ms)", "click_photo_seen_ms", 1)
rows.append(("— new page / seen page, medians", [
    shown(median(s, "click_photo_new_ms") / median(s, "click_photo_seen_ms"), 2)
    if median(s, "click_photo_new_ms") and median(s, "click_photo_seen_ms") else "–"
    for s in sets], "≤ 1.3×", ", ".join(
    f"{s}: {verdict(median(s, 'click_photo_new_ms') / median(s, 'click_photo_seen_ms'), 1.3000001)}"
    for s in sets if median(s, "click_photo_new_ms") and median(s, "click_photo_seen_ms"))))
process_row("— for comparison: an xdotool process from start to exit, not included (ms)",
            "xdotool_start_ms", 1)

headers = ["figure"] + [f"{s} ({os.path.basename(soundfonts[s])})" for s in sets] + \
    ["target", "verdict"]
table = [headers, ["---"] * len(headers)]
for figure, cells, target, text in rows:
    table.append([figure] + cells + [target, text])

# ---- micro-benchmarks ----
bench_rows = []
if os.path.exists(bench_path):
    try:
        data = json.load(open(bench_path, encoding="utf-8"))
    except ValueError:
        data = {"benchmarks": []}
    medians = {}
    for entry in data.get("benchmarks", []):
        if entry.get("aggregate_name") == "median" and not entry.get("error_occurred"):
            medians[entry["run_name"].split("/")[0]] = entry
            medians[entry["run_name"]] = entry
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}

    def ms(name, field="real_time"):
        entry = medians.get(name)
        return None if entry is None else entry[field] * scale[entry["time_unit"]]

    def counter(name, key):
        entry = medians.get(name)
        return None if entry is None else entry.get(key)

    def bench(figure, value, digits, target="", judged=""):
        bench_rows.append([figure, shown(value, digits), target, judged])

    jump, jump_scan = ms("BM_JumpToLastLabel_Indexed"), ms("BM_JumpToLastLabel_Scan")
    bench("jump to the last label of 10 MB, indexed (µs)", jump and jump * 1e3, 3, "< 1 ms",
          verdict(jump, 1))
    bench("— the same as a plain scan from the top (ms)", jump_scan, 2)
    bench("— scan / jump", jump and jump_scan and jump_scan / jump, 0, "≥ 100×",
          verdict(jump and jump_scan and jump_scan / jump, 100, below=False))
    load = ms("BM_LoadAtLastSavePoint10MB")
    ratio = counter("BM_LoadAtLastSavePoint10MB", "scan_over_load")
    bench("load at the last save point of 10 MB, LoadPart (µs)", load and load * 1e3, 1,
          "< 1 ms", verdict(load, 1))
    bench("— plain scan for the same save point, same run (ms)",
          counter("BM_LoadAtLastSavePoint10MB", "scan_ms"), 2)
    bench("— scan / load", ratio, 0, "≥ 100×", verdict(ratio, 100, below=False))
    bench("— the window's first load, before it has read the file (ms)",
          counter("BM_LoadAtLastSavePoint10MB", "first_load_ms"), 2)
    bench("— reading and indexing the file afresh (ms)",
          counter("BM_LoadAtLastSavePoint10MB", "fresh_open_ms"), 2)
    bench("load from slot 1 at the last save point, whole (ms)",
          ms("BM_LoadSlotAtLastSavePoint10MB"), 2)
    bench("open and index a 10 MB scenario (ms)", ms("BM_OpenAndIndex10MB"), 2)
    for kind in ("Squeeze", "Shrink", "TurningCard"):
        frame = ms("BM_TransitionFrame_" + kind)
        bench(f"transition frame, {kind} (ms)", frame, 3, "< 1 ms", verdict(frame, 1))
    page = ms("BM_GalleryPage16")
    bench("gallery page of 16 thumbnails (ms)", page, 2, "< 20 ms", verdict(page, 20))
    painted = ms("BM_GalleryPage16_Painted")
    bench("— and painted (ms)", painted, 2, "< 20 ms", verdict(painted, 20))
    click = ms("BM_ClickToPageWithPicture")
    bench("click to page with a 640 × 480 picture, wall (ms)", click, 2, "< 10 ms",
          verdict(click, 10))
    bench("— CPU time of it (ms)", ms("BM_ClickToPageWithPicture", "cpu_time"), 2)
    painted = ms("BM_ClickToPageWithPicture_Painted")
    bench("— and painted, wall (ms)", painted, 2, "< 10 ms", verdict(painted, 10))
    full = ms("BM_ClickToPageWithPictureMusicAndSound")
    bench("click to the demo's picture, music and sound page, wall (ms)", full, 2, "< 10 ms",
          verdict(full, 10))
    gap = counter("BM_MidiLoopGap", "gap_ms")
    bench("silence at the music's loop point (ms)", gap, 1, "< 30 ms", verdict(gap, 30))
    bench("— the poll's delay after the piece's end (ms)",
          counter("BM_MidiLoopGap", "poll_after_end_ms"), 1)
    lines = counter("BM_ReadOnThroughput10MB", "items_per_second")
    bench("reading on through 10 MB (million lines/s)", lines and lines / 1e6, 2)
    bench("CP932 decoding (MB/s)", counter("BM_DecodeCp932_1MB", "MB_per_s"), 0)
    cached, uncached = ms("BM_ResolveCached"), ms("BM_ResolveUncached")
    bench("path resolution, folder listing kept (µs)", cached and cached * 1e3, 1)
    bench("path resolution, fresh folder of 1000 files (µs)", uncached and uncached * 1e3, 0)
    write, nosync = ms("BM_RecordWriteCgmode1000"), ms("BM_RecordWriteCgmode1000_NoFlush")
    bench("atomic write of a 1000-line cgmode.dat, wall (µs)", write and write * 1e3, 0)
    bench("— the same without the two disk flushes (µs)", nosync and nosync * 1e3, 0)
    for name, title in (("BM_ClickToTheDemosPictureMusicAndSoundPage", "the demo's picture, music and sound page, sound device open"),
                        ("BM_ClickToPageWithNewPicture", "a page with a new photo-like picture")):
        for args, how in (("0/0", "TimGM6mb, not read ahead"), ("0/1", "TimGM6mb, read ahead"),
                          ("1/0", "FluidR3_GM, not read ahead"), ("1/1", "FluidR3_GM, read ahead"),
                          ("0", "not read ahead"), ("1", "read ahead")):
            value = ms(f"{name}/{args}")
            if value is not None:
                bench(f"click to {title}, {how}, painted (ms)", value, 2)
    scan = ms("BM_ScanAheadFromAPage")
    bench("reading the demo's scenario ahead from its first page (µs)", scan and scan * 1e3, 1)
    if not medians:
        bench_rows.clear()  # the benchmarks did not run: no table of dashes


def markdown(rows_):
    return "\n".join("| " + " | ".join(row) + " |" for row in rows_)


stamp = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
lines = [
    f"Measured {stamp} with `scripts/measure.sh` on: {machine}.",
    f"Load average (1, 5, 15 min) before: {load_before}; after: {load_after}.",
    f"Whole-process figures: the median of {runs} runs per set (lowest–highest run in "
    "brackets), on the demo game in Xvfb "
    "(1024 × 768 × 24, no window manager), Release build, SDL_AUDIODRIVER=dummy (no sound "
    "card: the mixer and FluidSynth still render in real time, so the music's cost is "
    "counted).",
]
for s in sets:
    note = f" ({failed[s]} failed runs)" if failed.get(s) else ""
    lines.append(f"Set `{s}`: soundfont {soundfonts[s]}{note}.")
if fluid_note:
    lines.append(fluid_note[0].upper() + fluid_note[1:] + ".")
# Prose wrapped at 100 columns like the rest of the docs; tables stay one row a line.
text = "\n".join(textwrap.fill(line, 100, break_on_hyphens=False) for line in lines)
text += "\n\n" + markdown(table) + "\n"
if bench_rows:
    text += ("\nMicro-benchmarks (`build-perf/bench/vnplayer_bench`, median of 5 "
             "repetitions, wall time unless said):\n\n")
    text += markdown([["figure", "value", "target", "verdict"], ["---"] * 4] + bench_rows) + "\n"
print()
print(text)

if docs_path:
    begin, end = "<!-- measure.sh: begin -->", "<!-- measure.sh: end -->"
    block = (f"{begin}\n## Figures from scripts/measure.sh\n\n{text}\n"
             "Rerun: `scripts/measure.sh --with-fluid --bench` (options: `-n RUNS`,\n"
             "`--no-build`, `--no-docs`; `scripts/measure.sh --help`).\n"
             f"{end}\n")
    old = open(docs_path, encoding="utf-8").read() if os.path.exists(docs_path) else \
        "# Performance\n\n"
    if begin in old and end in old:
        new = old[:old.index(begin)] + block + old[old.index(end) + len(end) + 1:]
    else:
        new = old.rstrip("\n") + "\n\n" + block
    with open(docs_path, "w", encoding="utf-8") as out:
        out.write(new)
    print(f"measure: figures written into {docs_path}", file=sys.stderr)
SUMMARY
}

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
build=$repo/build-perf
player=$build/vnplayer
screen='-screen 0 1024x768x24'

# Window points, from the window's origin: the client area lies under the 19-pixel menu
# bar; the title's new-game button is at client (186, 306) 211 x 26 and the read-on button
# at client (600, 552) 32 x 32. Both are clicked in their middle.
new_game_x=$((186 + 105)) new_game_y=$((19 + 306 + 13))
read_on_x=$((600 + 16)) read_on_y=$((19 + 552 + 16))
# The pages the read-on clicks bring, in the demo's order.
pages=(picture voice squeeze text)

now_ns() { date +%s%N; }
say() { echo "measure: $*" >&2; }

# utime + stime of the whole process, in clock ticks: fields 14 and 15 of /proc/PID/stat,
# counted after the command name, which is in parentheses and may hold blanks.
cpu_ticks() {
    local stat
    stat=$(cat "/proc/$1/stat")
    stat=${stat##*) }
    # shellcheck disable=SC2086 # split into fields on purpose
    set -- $stat
    echo $((${12} + ${13}))
}

# The CPU time of each thread as "NANOSECONDS NAME" lines, from the scheduler's own count
# (schedstat), which is exact where the ticks of stat are samples.
thread_ns() {
    local task ns name
    for task in /proc/"$1"/task/*; do
        read -r ns _ <"$task/schedstat" 2>/dev/null || continue
        name=$(tr ' ' '_' <"$task/comm")
        echo "$ns $name"
    done
}

# The CPU time all threads of the process have run, in nanoseconds (the first field of each
# thread's schedstat), finer than the clock ticks of stat.
cpu_ns() {
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%d", sum }'
}

status_kb() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }

# The soundfont the player loads: the one VNPLAYER_SOUNDFONT names, else the first of its
# candidates that exists.
soundfont_in_use() {
    local candidate
    if [ -n "${VNPLAYER_SOUNDFONT:-}" ]; then
        readlink -f "$VNPLAYER_SOUNDFONT"
        return
    fi
    for candidate in /usr/share/sounds/sf2/default-GM.sf2 /usr/share/sounds/sf2/FluidR3_GM.sf2 \
                     /usr/share/sounds/sf2/TimGM6mb.sf2; do
        if [ -f "$candidate" ]; then
            readlink -f "$candidate"
            return
        fi
    done
    echo none
}

# ---- one set of runs, inside the virtual X server ----

# The player's CPU use over ten seconds, as a percentage of one core: from the clock ticks
# of stat (KEY_cpu_pct) and from the scheduler's exact count, for the whole process
# (KEY_cpu_sched_pct) and for each thread, summed by name (KEY_thread:NAME). Runs inside
# one_run, whose record, set, work and results it uses.
idle_window() {
    local pid=$1 key=$2
    local ticks_a ticks_b time_a time_b hz seconds
    hz=$(getconf CLK_TCK)
    thread_ns "$pid" >"$work/threads-a"
    ticks_a=$(cpu_ticks "$pid")
    time_a=$(now_ns)
    sleep 10
    ticks_b=$(cpu_ticks "$pid")
    time_b=$(now_ns)
    thread_ns "$pid" >"$work/threads-b"
    seconds=$(awk -v a="$time_a" -v b="$time_b" 'BEGIN { print (b - a) / 1e9 }')
    record "${key}_cpu_pct" "$(awk -v t=$((ticks_b - ticks_a)) -v hz="$hz" -v s="$seconds" \
        'BEGIN { print 100 * t / hz / s }')"
    awk -v s="$seconds" -v set="$set" -v key="$key" '
        NR == FNR { before[$2] += $1; next }
        { after[$2] += $1 }
        END {
            for (n in after) {
                share = 100 * (after[n] - before[n]) / 1e9 / s
                total += share
                printf "%s %s_thread:%s %g\n", set, key, n, share
            }
            printf "%s %s_cpu_sched_pct %g\n", set, key, total
        }' "$work/threads-a" "$work/threads-b" >>"$results"
}

# Closes the player's window through its close box and waits for it to end (killing it after
# 5 s). Runs inside a run, whose pid and window it uses.
stop_player() {
    [ -n "${window:-}" ] && [ -f "$repo/tests/e2e/close_window.py" ] \
        && python3 "$repo/tests/e2e/close_window.py" "$window" 2>/dev/null
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# A fresh copy of the demo game in a folder.
fresh_demo() {
    rm -rf "$1"
    mkdir -p "$1"
    cp -a "$repo/demo/." "$1/"
}

# The read-on button clicked once for each page named, 1.5 s apart, each click's time to
# the page recorded as click_PAGE_ms. Runs inside a run, whose record and window it uses.
click_pages() { # run page...
    local run=$1 page out start changed settled
    shift
    for page; do
        if ! out=$(python3 "$here/x_probe.py" click "$window" "$read_on_x" "$read_on_y"); then
            say "run $run: the page '$page' was not drawn"
            return 1
        fi
        read -r start changed settled <<<"$out"
        record "click_${page}_ms" \
            "$(awk -v a="$changed" -v b="$start" 'BEGIN { print (a - b) / 1e6 }')"
        [ "$settled" = 1 ] || say "run $run: the page '$page' changed again after it was seen"
        sleep 1.5
    done
}

# One run of the player: every figure is appended to the results file as "SET KEY VALUE".
one_run() {
    local work=$1 set=$2 run=$3
    local results=$work/results.txt game=$work/game-$set-$run
    fresh_demo "$game"
    record() { echo "$set $1 $2" >>"$results"; }

    rm -f "$work/ready"
    python3 "$here/x_probe.py" startup "$work/ready" "$work/start.bgr" >"$work/startup.out" &
    local probe=$!
    for _ in $(seq 1000); do
        [ -e "$work/ready" ] && break
        sleep 0.01
    done
    local t0 pid
    t0=$(now_ns)
    SDL_AUDIODRIVER=dummy "$player" "$game" 2>>"$work/player-stderr.txt" &
    pid=$!
    local window="" mapped picture
    if ! wait "$probe"; then
        say "run $run: the start picture was not seen"
        stop_player
        return 1
    fi
    read -r window mapped picture <"$work/startup.out"
    # The CPU the start-up took, less sensitive than the wall times to other work on the
    # machine; read just after the picture was seen, when the player waits for its timer.
    record startup_cpu_ms "$(awk -v n="$(cpu_ns "$pid")" 'BEGIN { print n / 1e6 }')"
    record startup_mapped_ms "$(awk -v a="$mapped" -v b="$t0" 'BEGIN { print (a - b) / 1e6 }')"
    record startup_picture_ms "$(awk -v a="$picture" -v b="$t0" 'BEGIN { print (a - b) / 1e6 }')"

    local title
    if ! title=$(python3 "$here/x_probe.py" title "$window" "$work/title.bgr"); then
        say "run $run: the title menu did not appear"
        stop_player
        return 1
    fi
    record title_menu_s "$(awk -v a="$title" -v b="$t0" 'BEGIN { print (a - b) / 1e9 }')"

    # Idle: ten seconds on the title while the music plays its first pass, after a second
    # to settle; then ten seconds once it has looped. The demo's title piece lasts 29 s and
    # its last notes ring for about two more, so 40 s after the title appeared every pass
    # is played back from the recording of the first.
    sleep 1
    idle_window "$pid" idle
    sleep $((40 - 1 - 10))
    idle_window "$pid" looped
    record peak_rss_mib "$(awk -v k="$(status_kb "$pid" VmHWM)" 'BEGIN { print k / 1024 }')"
    record steady_rss_mib "$(awk -v k="$(status_kb "$pid" VmRSS)" 'BEGIN { print k / 1024 }')"

    # The story's first pages, one read-on click each.
    xdotool mousemove --window "$window" "$new_game_x" "$new_game_y" click 1
    sleep 1.5
    click_pages "$run" "${pages[@]}" || true

    # What an xdotool process costs from its start to its exit: the clicks above are sent
    # through XTest from the probe, so that this is not part of their times.
    local x0 x1
    x0=$(now_ns)
    xdotool getmouselocation >/dev/null
    x1=$(now_ns)
    record xdotool_start_ms "$(awk -v a="$x1" -v b="$x0" 'BEGIN { print (a - b) / 1e6 }')"

    stop_player
    rm -rf "$game"
    photo_pages "$work" "$set" "$run"
}

# The demo with three pages of its own: a picture seen, then a new photo-like picture with a
# new piece of eight instruments and a sound, then the picture seen again. Each click comes
# 1.5 s after the page before, as a reader's would.
photo_pages() {
    local work=$1 set=$2 run=$3
    local results=$work/results.txt game=$work/photo-$set-$run
    fresh_demo "$game"
    convert -size 640x480 xc: +noise Random -blur 0x0.6 -quality 90 "$game/data/200.jpg"
    python3 - "$game/midi/eight.mid" <<'MIDI'
import struct, sys
# Eight channels, each with its own instrument, playing a chord a second for ten seconds.
programs = [48, 40, 73, 19, 56, 24, 33, 65]
events = bytearray()
for channel, program in enumerate(programs):
    events += bytes([0, 0xC0 | channel, program])
for beat in range(10):
    for channel in range(8):
        events += bytes([0, 0x90 | channel, 48 + channel * 3, 90])
    events += bytes([0x83, 0x60])  # 480 ticks
    for channel in range(8):
        events += bytes([0, 0x80 | channel, 48 + channel * 3, 0])
events += bytes([0, 0xFF, 0x2F, 0])
track = b"MTrk" + struct.pack(">I", len(events)) + events
open(sys.argv[1], "wb").write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + track)
MIDI
    printf '.c 1\r\nA picture seen.\r\n.\r\n.c 200\r\n.x midi\\eight.mid\r\n.n se\\Chime.wav\r\nA new picture, a new piece and a sound.\r\n.\r\n.c 1\r\nThe picture seen again.\r\n.\r\n.E\r\n' \
        >"$game/datafile"
    local pid window title
    SDL_AUDIODRIVER=dummy "$player" "$game" 2>>"$work/player-stderr.txt" &
    pid=$!
    window=$(xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
    if [ -z "$window" ] || ! title=$(python3 "$here/x_probe.py" title "$window" "$work/title.bgr"); then
        say "run $run: the photo game's title did not appear"
    else
        xdotool mousemove --window "$window" "$new_game_x" "$new_game_y" click 1
        sleep 1.5
        click_pages "$run" photo_new photo_seen || true
    fi
    stop_player
    rm -rf "$game"
}

if [ "${1:-}" = __session ]; then
    # Called by this script under xvfb-run: __session WORK SET RUNS
    unset QT_QPA_PLATFORM
    failed=0
    for run in $(seq "$4"); do
        say "set $3, run $run of $4"
        one_run "$2" "$3" "$run" || failed=$((failed + 1))
    done
    echo "$3 failed_runs $failed" >>"$2/results.txt"
    exit 0
fi

# ---- the measurement as a whole ----

runs=5
with_fluid=""
with_bench=""
build_it=yes
write_docs=yes
while [ $# -gt 0 ]; do
    case $1 in
        -n) runs=$2; shift ;;
        --with-fluid) with_fluid=yes ;;
        --bench) with_bench=yes ;;
        --no-build) build_it="" ;;
        --no-docs) write_docs="" ;;
        -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        *) say "unknown option $1"; exit 2 ;;
    esac
    shift
done

for tool in xvfb-run xdotool convert python3; do
    command -v "$tool" >/dev/null || { say "needs $tool (scripts/setup.sh installs it)"; exit 1; }
done

if [ -n "$build_it" ]; then
    if [ ! -f "$build/build.ninja" ]; then
        cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVNPLAYER_TESTS=OFF \
            -DVNPLAYER_BENCHMARKS=ON >/dev/null
    fi
    targets=(vnplayer)
    [ -n "$with_bench" ] && targets+=(vnplayer_bench)
    if ! cmake --build "$build" --target "${targets[@]}" >"$build/measure-build.log" 2>&1; then
        if [ -x "$player" ]; then
            say "the build failed (see $build/measure-build.log); measuring the last build"
        else
            say "the build failed (see $build/measure-build.log)"
            exit 1
        fi
    fi
fi
[ -x "$player" ] || { say "no player at $player"; exit 1; }

work=$(mktemp -d /tmp/vnplayer-measure.XXXXXX)
fluid_installed_here=""
cleanup() {
    if [ -n "$fluid_installed_here" ]; then
        say "removing fluid-soundfont-gm again, as it was not installed before"
        as_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq fluid-soundfont-gm \
            >/dev/null || say "could not remove fluid-soundfont-gm"
    fi
    rm -rf "$work"
}
trap cleanup EXIT

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

# The probe, and the two pictures it waits for as raw BGR bytes.
convert "$repo/demo/data/題字.jpg" -depth 8 "bgr:$work/start.bgr"
convert "$repo/demo/data/題名.jpg" -depth 8 "bgr:$work/title.bgr"
: >"$work/results.txt"

load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# One set of runs with the soundfont installed now.
measure_set() { # SET
    echo "$1 soundfont $(soundfont_in_use)" >>"$work/results.txt"
    xvfb-run -a -s "$screen" "$here/$(basename "$0")" __session "$work" "$1" "$runs"
}

measure_set installed
fluid_note=""
# The second set names the soundfont itself: the system's default may be another one even
# with fluid-soundfont-gm installed (update-alternatives of default-GM.sf2).
fluid_file=/usr/share/sounds/sf2/FluidR3_GM.sf2
if [ -n "$with_fluid" ]; then
    if dpkg-query -W -f='${Status}' fluid-soundfont-gm 2>/dev/null \
           | grep -q 'install ok installed'; then
        if [ "$(soundfont_in_use)" = "$(readlink -f "$fluid_file")" ]; then
            fluid_note="fluid-soundfont-gm was already installed: the first set used it"
        else
            fluid_note="fluid-soundfont-gm was already installed; the second set chose it"
            fluid_note+=" with VNPLAYER_SOUNDFONT"
            VNPLAYER_SOUNDFONT=$fluid_file measure_set fluid
        fi
    elif [ "$(apt-cache policy fluid-soundfont-gm | awk '/Candidate:/ { print $2 }')" \
           = "(none)" ] || [ -z "$(apt-cache policy fluid-soundfont-gm)" ]; then
        fluid_note="fluid-soundfont-gm is not available from apt here"
    else
        say "installing fluid-soundfont-gm for the second set (allowed on this machine)"
        if as_root env DEBIAN_FRONTEND=noninteractive \
               apt-get install -y -qq --no-install-recommends fluid-soundfont-gm >/dev/null; then
            fluid_installed_here=yes
            fluid_note="fluid-soundfont-gm was installed with apt for the second set"
            fluid_note+=" and removed again afterwards"
            VNPLAYER_SOUNDFONT=$fluid_file measure_set fluid
        else
            fluid_note="installing fluid-soundfont-gm failed"
        fi
    fi
    say "$fluid_note"
fi

if [ -n "$with_bench" ]; then
    say "running the micro-benchmarks (5 repetitions each)"
    wanted='JumpToLastLabel|LoadAtLastSavePoint|LoadSlot|TransitionFrame|GalleryPage'
    wanted+='|ClickToPage|MidiLoopGap|ReadOnThroughput|OpenAndIndex|DecodeCp932|Resolve'
    wanted+='|RecordWrite|ClickToTheDemos|NewPicture|ScanAhead'
    QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy "$build/bench/vnplayer_bench" \
        --benchmark_filter="$wanted" \
        --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_out="$work/bench.json" --benchmark_out_format=json >/dev/null 2>&1 \
        || say "the micro-benchmarks failed"
fi
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

machine="$(nproc) cores, $(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)"
machine+=", Debian $(cat /etc/debian_version), Linux $(uname -r)"
write_summary "$work/summary.py"
docs=""
[ -n "$write_docs" ] && docs=$repo/docs/performance.md
python3 "$work/summary.py" "$work/results.txt" "$work/bench.json" "$runs" "$machine" \
    "$load_before" "$load_after" "$fluid_note" "$docs"
