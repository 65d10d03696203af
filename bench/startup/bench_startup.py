#!/usr/bin/env python3
"""Start-up benchmark: the app against a bare Qt Quick window (the floor).

Runs both under Xvfb at 1280x800, interleaved, with a fresh profile (new
config, data and cache folders for every run, so GStreamer's plugin registry,
Qt's shader cache and the QML cache are built again) and with a kept profile,
with OpenGL and with Qt Quick's software renderer. One warm-up and five
measured runs each; prints the medians of launch -> window mapped, map ->
first frame swapped, map -> content on the screen (how long the shown window
shows nothing of its own, as seen by bench_startup_screen, which reads the
window's area back from the X server), launch -> first frame swapped, launch
-> content on the screen and the resident memory 5 s after the first frame, and
the app/floor ratios; for the app also launch -> first recommend row drawn
(the home's first server data on screen, from the stand-in server started
here), which the floor has no counterpart of.

Usage: ./dev bench startup [--runs N] [--idle SECONDS] [--software-only]
                           [--variant LABEL "COMMAND"]...
A variant is another way to start the app, measured in the same rounds and
printed beside it (e.g. --variant arena2 "env MALLOC_ARENA_MAX=2
build/heyin"; --variant empty "env HEYIN_BENCH_MAP_EMPTY=1 build/heyin" maps
the app's window without its first frame as background, as before); the app's
own arguments are added to its command.
(the script runs on the X server in DISPLAY; ./dev gives it an Xvfb of its
own at 1280x800 through tests/support/own-display.sh)
"""

import argparse
import math
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

MARK = "HEYIN_STARTUP "
SCREEN_MARK = "HEYIN_SCREEN "
ROW_LINE = "Home: first recommend row drawn at "


def rss_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return float("nan")


def start_server(build_dir, root):
    """The stand-in server on a free loopback port; returns (process, origin)."""
    binary = os.path.join(build_dir, "server", "heyin-server")
    data = os.path.join(root, "server")
    os.makedirs(data)
    proc = subprocess.Popen([binary, "--bind", "127.0.0.1", "--port", "0", "--data-dir", data],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = proc.stdout.readline()
    if not line.startswith("LISTENING "):
        proc.kill()
        raise SystemExit("the stand-in server did not start")
    return proc, line.split()[1]


def start_screen_watch(binary):
    """The screen watcher, ready to see the next window map."""
    watch = subprocess.Popen([binary], stdout=subprocess.PIPE, text=True)
    if watch.stdout.readline().strip() != "ready":
        watch.kill()
        raise SystemExit("the screen watcher did not start")
    return watch


def screen_marks(watch, start, timeout):
    """launch -> the window seen mapped and -> its content seen, in ms."""
    marks = {}
    try:
        out, _ = watch.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        watch.kill()
        out, _ = watch.communicate()
    for line in out.splitlines():
        if line.startswith(SCREEN_MARK):
            what, ns = line[len(SCREEN_MARK):].split()
            marks[what] = (int(ns) - start) / 1e6
    return marks.get("mapped", float("nan")), marks.get("content", float("nan"))


def run_once(command, env, idle, want_row, watcher, timeout=30.0):
    watch = start_screen_watch(watcher)
    start = time.monotonic_ns()
    proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    marks = {}
    deadline = time.monotonic() + timeout

    def done():
        return "frame" in marks and (not want_row or "row" in marks)

    try:
        while not done() and time.monotonic() < deadline:
            line = proc.stderr.readline()
            if not line:
                break
            if line.startswith(MARK):
                what, ns = line[len(MARK):].split()
                marks.setdefault(what, (int(ns) - start) / 1e6)
            elif line.startswith(ROW_LINE):
                ms = float(line[len(ROW_LINE):].split()[0])
                marks.setdefault("row", ms - start / 1e6)
        if "frame" not in marks:
            raise RuntimeError(f"{command[0]}: no first frame")
        seen_mapped, content = screen_marks(watch, start, timeout)
        # Keep the pipe drained while the process idles.
        drain_until = time.monotonic() + idle
        os.set_blocking(proc.stderr.fileno(), False)
        while time.monotonic() < drain_until:
            try:
                proc.stderr.read()
            except (BlockingIOError, TypeError):
                pass
            time.sleep(0.1)
        memory = rss_mib(proc.pid)
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        if watch.poll() is None:
            watch.kill()
            watch.wait()
    mapped = marks.get("mapped", float("nan"))
    return (mapped, marks["frame"], memory, marks.get("row", float("nan")), marks["frame"] - mapped,
            content - seen_mapped, content)


# The printed rows: index into a run's sample, label, unit. "map->content"
# and "content" are what the screen showed (the watcher's look at the window's
# area), "map->frame" and "first frame" the program's own first swap.
ROWS = ((0, ("mapped", "ms")), (4, ("map->frame", "ms")), (5, ("map->content", "ms")),
        (1, ("first frame", "ms")), (6, ("content", "ms")), (2, ("memory", "MiB")))


def make_profile(root):
    profile = tempfile.mkdtemp(dir=root)
    for sub in ("config", "data", "cache", "runtime"):
        os.makedirs(os.path.join(profile, sub), mode=0o700)
    return profile


def env_for(base, profile, software):
    env = dict(base)
    env.update({
        "XDG_CONFIG_HOME": os.path.join(profile, "config"),
        "XDG_DATA_HOME": os.path.join(profile, "data"),
        "XDG_CACHE_HOME": os.path.join(profile, "cache"),
        "XDG_RUNTIME_DIR": os.path.join(profile, "runtime"),
        "HEYIN_STARTUP_TRACE": "1",
        "QT_QPA_PLATFORM": "xcb",
    })
    env.pop("QT_QUICK_BACKEND", None)
    if software:
        env["QT_QUICK_BACKEND"] = "software"
    return env


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--idle", type=float, default=5.0)
    parser.add_argument("--software-only", action="store_true")
    parser.add_argument("--variant", nargs=2, action="append", default=[], metavar=("LABEL", "COMMAND"))
    args = parser.parse_args()
    programs = {
        "floor": os.path.join(args.build_dir, "bench", "bench_startup_floor"),
        "app": os.path.join(args.build_dir, "heyin"),
    }
    watcher = os.path.join(args.build_dir, "bench", "bench_startup_screen")
    for path in (programs["floor"], programs["app"], watcher):
        if not os.access(path, os.X_OK):
            raise SystemExit(f"missing {path}: build it first")

    display = os.environ.get("DISPLAY")
    if not display:
        raise SystemExit("no X display: run it through ./dev bench startup, which starts an Xvfb for it")
    root = tempfile.mkdtemp(prefix="heyin-startup-")
    server, origin = start_server(args.build_dir, root)
    commands = {"floor": [programs["floor"]], "app": [programs["app"], "--api-base-url", origin]}
    for label, command in args.variant:
        programs[label] = command
        commands[label] = command.split() + ["--api-base-url", origin]
    base = dict(os.environ, DISPLAY=display)
    base.pop("WAYLAND_DISPLAY", None)
    try:
        print(f"display {display}, {args.runs} runs after 1 warm-up, medians; memory {args.idle:g} s after the first frame")
        header = f"{'case':<28}{'':>8}{'floor':>10}{'app':>10}{'ratio':>8}"
        print(header)
        for software in ((True,) if args.software_only else (False, True)):
            for fresh in (True, False):
                kept = {name: make_profile(root) for name in programs}
                results = {name: [] for name in programs}
                for i in range(args.runs + 1):
                    order = list(programs) if i % 2 == 0 else list(reversed(programs))
                    for name in order:
                        profile = make_profile(root) if fresh else kept[name]
                        sample = run_once(commands[name], env_for(base, profile, software), args.idle,
                                          want_row=name != "floor", watcher=watcher)
                        if fresh:
                            shutil.rmtree(profile, ignore_errors=True)
                        if i > 0:
                            results[name].append(sample)
                case = f"{'software' if software else 'OpenGL'}, {'first start' if fresh else 'later start'}"
                for index, (label, unit) in ROWS:
                    floor = statistics.median(s[index] for s in results["floor"])
                    app = statistics.median(s[index] for s in results["app"])
                    print(f"{case if index == 0 else '':<28}{label:>12}{floor:>9.1f}{unit[0]}{app:>9.1f}{unit[0]}"
                          f"{app / floor:>8.2f}")
                for label, _ in args.variant:
                    for index, (what, unit) in ROWS:
                        floor = statistics.median(s[index] for s in results["floor"])
                        got = statistics.median(s[index] for s in results[label])
                        app = statistics.median(s[index] for s in results["app"])
                        print(f"{'  ' + label if index == 0 else '':<28}{what:>12}{floor:>9.1f}{unit[0]}{got:>9.1f}{unit[0]}"
                              f"{got / floor:>8.2f}   ({got / app:.2f}x the app)")
                rows = [s[3] for s in results["app"] if not math.isnan(s[3])]
                row = f"{statistics.median(rows):>9.1f}m" if rows else f"{'none':>10}"
                print(f"{'':<28}{'first row':>12}{'':>10}{row}   ({len(rows)} of {len(results['app'])} runs)")
                sys.stdout.flush()
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
