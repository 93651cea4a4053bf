#!/usr/bin/env python3
"""The player and a peer engine side by side: Debian's `onscripter`, which many players use
for games of this kind. Called by scripts/compare.sh, which installs what it needs and builds
the player; see there for the options.

Two equivalent small games are made from the demo's own content: the start picture
(640 x 480), the title picture with the title music looping on it (piano, strings and bass,
about 24 s), and the same eight pages of Japanese text, one game in each engine's format.
Both engines run under one Xvfb with the same soundfont (FluidSynth for both: the peer's
SDL_mixer is pointed at it with SDL_FORCE_SOUNDFONTS and SDL_SOUNDFONTS) and SDL's silent
driver, which still renders the music in real time. The engines alternate run by run, the
one that goes first swapping each run.

A run measures: launch to the window mapped and to the first picture painted; on the title,
the CPU time (perf stat's task-clock when perf works, else the scheduler's per-thread count)
and the context switches a second (each is a thread going to sleep, so a wake-up follows)
over 10 s of the music's first pass and 10 s after it has looped; the resident memory then;
and for seven page turns, click to the first change of the text and to the last change
before it stays still for 0.3 s.
"""
import argparse
import datetime
import os
import platform
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import textwrap
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
PEER = "/usr/games/onscripter"
FONT = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"
SOUNDFONTS = {"TimGM6mb": "/usr/share/sounds/sf2/TimGM6mb.sf2",
              "FluidR3_GM": "/usr/share/sounds/sf2/FluidR3_GM.sf2"}

# Eight pages of three lines, shown whole by both engines.
PAGES = [
    ["春の朝、駅前の坂道をのぼると、小さな古書店があった。",
     "ガラス戸のむこうで、店主がゆっくりと本の埃をはらっている。",
     "わたしは、なんとなくその戸をあけた。"],
    ["「いらっしゃい。さがしものかな」",
     "店主は眼鏡をずらして、こちらを見た。",
     "棚には、背表紙の色あせた本が、ぎっしりとならんでいる。"],
    ["「星の地図がのっている本を、さがしています」",
     "そう言うと、店主は少しだけ笑って、奥の棚を指さした。",
     "はしごの上の段に、青い布張りの本が一冊あった。"],
    ["手にとると、思ったよりも軽かった。",
     "ページをめくるたびに、古い紙のにおいがした。",
     "星座の線が、銀色のインクで描かれている。"],
    ["「それは、この町の空を描いた地図なんだよ」",
     "店主は、窓の外の坂道を見ながら言った。",
     "「むかしは、ここからも天の川が見えたそうだ」"],
    ["夕方になって、わたしは本を抱えて店を出た。",
     "坂の上から見る空は、まだうすい水色だった。",
     "一番星が、ひとつだけ光っていた。"],
    ["家に帰って、窓をあけ、本をひらく。",
     "地図の星と、空の星を、ひとつずつたしかめていく。",
     "指先が、夏の大三角のところでとまった。"],
    ["今夜は、よく晴れている。",
     "明日もう一度、あの店へ行ってみよう。",
     "おしまい。"],
]
TURNS = len(PAGES) - 1

# Where each engine's window shows the stage and the text, and where a click reads on.
# The peer draws its text on the stage itself, so the whole stage is its text region.
PLAYER_NEW_GAME = (186 + 105, 19 + 306 + 13)
PLAYER_READ_ON = (600 + 16, 19 + 552 + 16)
PEER_READ_ON = (320, 240)


def say(message):
    print(f"compare: {message}", file=sys.stderr, flush=True)


# ---- the games ----

def make_player_game(folder):
    shutil.copytree(os.path.join(REPO, "demo"), folder)
    lines = []
    for page in PAGES:
        lines += page + ["."]
    lines.append(".E")
    with open(os.path.join(folder, "datafile"), "wb") as out:
        out.write("".join(line + "\r\n" for line in lines).encode("cp932"))


def make_peer_game(folder):
    os.makedirs(folder)
    data = os.path.join(REPO, "demo", "data")
    shutil.copy(os.path.join(data, "題字.jpg"), os.path.join(folder, "start.jpg"))
    shutil.copy(os.path.join(data, "題名.jpg"), os.path.join(folder, "title.jpg"))
    shutil.copy(os.path.join(REPO, "demo", "midi", "トキワのテーマ.mid"),
                os.path.join(folder, "title.mid"))
    shutil.copy(FONT, os.path.join(folder, "default.ttf"))
    # Text at once (!s0), the start picture while the player shows its opening, then the
    # title picture with its music, waiting for a click; a page ends with a click wait that
    # clears it (\).
    script = ["*define", "game", "*start", "!s0", 'bg "start.jpg",1', "wait 4000",
              'bg "title.jpg",1', 'bgm "title.mid"', "click"]
    for page in PAGES:
        script += page[:-1] + [page[-1] + "\\"]
    script.append("end")
    with open(os.path.join(folder, "0.txt"), "wb") as out:
        out.write("".join(line + "\r\n" for line in script).encode("cp932"))


def reference(picture):
    """The picture as raw 640 x 480 BGR bytes, as the probe compares it."""
    return subprocess.run(["convert", picture, "-depth", "8", "bgr:-"], check=True,
                          capture_output=True).stdout


# ---- a process's figures ----

def threads(pid):
    return [os.path.join(f"/proc/{pid}/task", t) for t in os.listdir(f"/proc/{pid}/task")]


def sched_ns(pid):
    total = 0
    for task in threads(pid):
        try:
            total += int(open(os.path.join(task, "schedstat")).read().split()[0])
        except (OSError, IndexError, ValueError):
            pass
    return total


def switches(pid):
    total = 0
    for task in threads(pid):
        try:
            for line in open(os.path.join(task, "status")):
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    total += int(line.split()[1])
        except OSError:
            pass
    return total


def status_kib(pid, key):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith(key + ":"):
            return int(line.split()[1])
    return 0


def perf_works():
    try:
        result = subprocess.run(["perf", "stat", "-x,", "-e", "task-clock", "true"],
                                capture_output=True, text=True, timeout=20)
    except (OSError, subprocess.TimeoutExpired):
        return False
    return result.returncode == 0 and "task-clock" in result.stderr


def idle_window(pid, seconds, use_perf):
    """CPU as % of one core and context switches a second over SECONDS."""
    sched_a, switches_a, t_a = sched_ns(pid), switches(pid), time.monotonic()
    task_clock_ms = None
    if use_perf:
        result = subprocess.run(["perf", "stat", "-x,", "-e", "task-clock", "-p", str(pid),
                                 "--", "sleep", str(seconds)], capture_output=True, text=True)
        for line in result.stderr.splitlines():
            fields = line.split(",")
            if len(fields) > 2 and fields[2] == "task-clock" and fields[0]:
                task_clock_ms = float(fields[0])
    else:
        time.sleep(seconds)
    sched_b, switches_b, t_b = sched_ns(pid), switches(pid), time.monotonic()
    elapsed = t_b - t_a
    sched_pct = 100 * (sched_b - sched_a) / 1e9 / elapsed
    cpu = 100 * task_clock_ms / 1e3 / seconds if task_clock_ms is not None else sched_pct
    return cpu, (switches_b - switches_a) / elapsed


# ---- one run of one engine ----

class Engine:
    def __init__(self, name, command, env, game, layout, read_on, start_button=None):
        self.name, self.command, self.env, self.game = name, command, env, game
        self.layout, self.read_on, self.start_button = layout, read_on, start_button


def run_once(engine, probe, references, work, use_perf, record):
    ready = os.path.join(work, "ready")
    if os.path.exists(ready):
        os.remove(ready)
    # The probe listens for the window before the engine starts; it runs in this process,
    # so the map is waited for on a thread of its own.
    mapped = {}
    listener = threading.Thread(
        target=lambda: mapped.update(result=probe.wait_for_map(ready, engine.layout)))
    listener.start()
    while not os.path.exists(ready):
        time.sleep(0.005)
    log = open(os.path.join(work, f"{engine.name}.log"), "ab")
    t0 = time.time_ns()
    process = subprocess.Popen(engine.command, env=engine.env, cwd=engine.game, stdout=log,
                               stderr=log, start_new_session=True)
    try:
        listener.join()
        window, mapped_ns = mapped["result"]
        picture_ns = probe.wait_for_picture(window, references["start"], engine.layout)
        record("mapped_ms", (mapped_ns - t0) / 1e6)
        record("picture_ms", (picture_ns - t0) / 1e6)
        record("startup_cpu_ms", sched_ns(process.pid) / 1e6)
        title_ns = probe.wait_for_picture(window, references["title"], engine.layout,
                                          height=200, pause=0.005)
        title_s = (title_ns - t0) / 1e9
        # The music's first pass, then after its loop (the piece is about 24 s).
        time.sleep(max(0.0, title_s + 1 - (time.time_ns() - t0) / 1e9))
        cpu, wakeups = idle_window(process.pid, 10, use_perf)
        record("idle_cpu_pct", cpu)
        record("idle_wakeups", wakeups)
        time.sleep(max(0.0, title_s + 30 - (time.time_ns() - t0) / 1e9))
        cpu, wakeups = idle_window(process.pid, 10, use_perf)
        record("looped_cpu_pct", cpu)
        record("looped_wakeups", wakeups)
        record("rss_mib", status_kib(process.pid, "VmRSS") / 1024)
        # To the first page, then the timed turns.
        probe.click_and_watch(window, *(engine.start_button or engine.read_on),
                              layout=engine.layout)
        time.sleep(1)
        for _ in range(TURNS):
            start, first, last = probe.click_and_watch(window, *engine.read_on,
                                                       layout=engine.layout)
            record("turn_first_ms", (first - start) / 1e6)
            record("turn_settled_ms", (last - start) / 1e6)
            time.sleep(0.5)
    finally:
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
        log.close()


# ---- the table ----

FIGURES = [
    ("mapped_ms", "launch → window mapped (ms)", 0),
    ("picture_ms", "launch → first picture painted (ms)", 0),
    ("startup_cpu_ms", "— CPU time up to the first picture, all threads (ms)", 0),
    ("idle_cpu_pct", "idle on the title, music's first pass (% of a core)", 2),
    ("looped_cpu_pct", "idle on the title, after the loop (% of a core)", 2),
    ("idle_wakeups", "context switches a second, first pass", 0),
    ("looped_wakeups", "context switches a second, after the loop", 0),
    ("rss_mib", "resident memory on the title after 40 s (MiB)", 1),
    ("turn_first_ms", "page turn: click → first change (ms)", 1),
    ("turn_settled_ms", "page turn: click → settled (ms)", 1),
]


def cell(values, digits):
    if not values:
        return "–"
    middle = statistics.median(values)
    if len(values) == 1:
        return f"{middle:.{digits}f}"
    return f"{middle:.{digits}f} ({min(values):.{digits}f}–{max(values):.{digits}f})"


def table(results, soundfont_names):
    header = ["figure"]
    for sf in soundfont_names:
        header += [f"player, {sf}", f"peer, {sf}", "player ÷ peer"]
    rows = [header, ["---"] * len(header)]
    for key, label, digits in FIGURES:
        row = [label]
        for sf in soundfont_names:
            ours = results.get((sf, "player", key), [])
            theirs = results.get((sf, "peer", key), [])
            ratio = "–"
            if ours and theirs and statistics.median(theirs) > 0:
                ratio = f"{statistics.median(ours) / statistics.median(theirs):.2f}"
            row += [cell(ours, digits), cell(theirs, digits), ratio]
        rows.append(row)
    return "\n".join("| " + " | ".join(row) + " |" for row in rows)


def machine():
    cpu = "unknown CPU"
    for line in open("/proc/cpuinfo"):
        if line.startswith("model name"):
            cpu = line.split(":", 1)[1].strip()
            break
    memory = 0
    for line in open("/proc/meminfo"):
        if line.startswith("MemTotal:"):
            memory = int(line.split()[1]) / 1024 / 1024
    return (f"{cpu}, {os.cpu_count()} cores, {memory:.0f} GiB memory, "
            f"{platform.system()} {platform.release()}")


def write_block(path, begin, end, block):
    old = open(path, encoding="utf-8").read()
    if begin in old and end in old:
        new = old[:old.index(begin)] + block + old[old.index(end) + len(end):]
    else:
        new = old.rstrip("\n") + "\n\n" + block + "\n"
    with open(path, "w", encoding="utf-8") as out:
        out.write(new)


# ---- the session ----

def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--player", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--soundfonts", default="TimGM6mb,FluidR3_GM")
    parser.add_argument("--docs", default="", help="write the table into these files")
    args = parser.parse_args()
    args.player = os.path.abspath(args.player)
    soundfont_names = [name for name in args.soundfonts.split(",") if name]
    for name in soundfont_names:
        if not os.path.exists(SOUNDFONTS.get(name, "")):
            sys.exit(f"compare: no soundfont {name} ({SOUNDFONTS.get(name)})")

    work = tempfile.mkdtemp(prefix="vnplayer-compare.")
    display = ":%d" % (90 + os.getpid() % 100)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten",
                             "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.environ["DISPLAY"] = display
    os.environ.pop("QT_QPA_PLATFORM", None)
    time.sleep(1.5)
    sys.path.insert(0, HERE)
    import x_probe as probe

    use_perf = perf_works()
    say("CPU by " + ("perf stat task-clock" if use_perf else "/proc schedstat"))
    load_before = open("/proc/loadavg").read().split()[:3]
    player_game, peer_game = os.path.join(work, "player"), os.path.join(work, "peer")
    make_player_game(player_game)
    make_peer_game(peer_game)
    references = {"start": reference(os.path.join(peer_game, "start.jpg")),
                  "title": reference(os.path.join(peer_game, "title.jpg"))}
    base_env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    results, failures = {}, []
    try:
        for sf in soundfont_names:
            engines = [
                Engine("player", [args.player, "--soundfont", SOUNDFONTS[sf], player_game],
                       base_env, player_game, probe.PLAYER, PLAYER_READ_ON, PLAYER_NEW_GAME),
                Engine("peer", [PEER, "--window", "-r", peer_game],
                       dict(base_env, SDL_FORCE_SOUNDFONTS="1", SDL_SOUNDFONTS=SOUNDFONTS[sf]),
                       peer_game,
                       probe.Layout(stage=(0, 0), text=(0, 0, 640, 480), min_width=640,
                                    min_height=480),
                       PEER_READ_ON),
            ]
            for run in range(1, args.runs + 1):
                for engine in engines if run % 2 else reversed(engines):
                    say(f"{sf}: run {run} of {args.runs}, {engine.name}")

                    def record(key, value, sf=sf, engine=engine):
                        results.setdefault((sf, engine.name, key), []).append(value)
                    try:
                        run_once(engine, probe, references, work, use_perf, record)
                    except (SystemExit, Exception) as error:  # noqa: B902, a run that fails
                        failures.append(f"{sf} {engine.name} run {run}: {error!r}")
                        say(failures[-1])
    finally:
        xvfb.terminate()
        xvfb.wait()
    load_after = open("/proc/loadavg").read().split()[:3]

    stamp = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    peer_version = [line for line in subprocess.run(
        [PEER, "--version"], capture_output=True, text=True).stdout.splitlines()
        if "version" in line]
    notes = [
        f"Measured {stamp} with `scripts/compare.sh` ({args.runs} runs of each engine per "
        f"soundfont, alternating) on: {machine()}.",
        f"Load average (1, 5, 15 min) before: {', '.join(load_before)}; after: "
        f"{', '.join(load_after)}.",
        f"Peer: {peer_version[0] if peer_version else PEER}. CPU from "
        + ("perf stat's task-clock" if use_perf else "the scheduler's count (/proc schedstat)")
        + ". Medians, the lowest and highest run in brackets; the ratio is of the medians.",
    ]
    if failures:
        notes.append("Failed runs: " + "; ".join(failures) + ".")
    text = "\n".join(textwrap.fill(n, 100, break_on_hyphens=False) for n in notes)
    text += "\n\n" + table(results, soundfont_names) + "\n"
    print()
    print(text)
    begin, end = "<!-- compare.sh: begin -->", "<!-- compare.sh: end -->"
    for path in filter(None, args.docs.split(",")):
        write_block(path, begin, end, f"{begin}\n{text}{end}")
        say(f"table written into {path}")
    shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
