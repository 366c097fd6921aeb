#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# The longest the viewer's window stays unpainted while it steps through the hostile files,
# measured from outside through the X server: a private Xvfb with a window manager that does
# not composite (openbox unless named), the built program in a folder holding a plain
# photograph and then the files bench_hostile writes (bench_hostile --write), opened with
# "Apri" and stepped with "Successiva", one click per file.
# From each click until the program is done with the file (a message box answered with Enter,
# or no CPU used for a second: the picture shown and the decode-ahead worker through with the
# next file), a magenta override-redirect window is mapped over the viewer's toolbar and the
# top left of its picture for 30 ms and taken away, every 50 ms; the figure is the time from
# its removal until the program has painted every probe place under it again (none magenta).
# Memory: the program's resident size once done with each file, and its peak so far.
# Usage: bench/hostile/freeze-from-outside.py [build-dir] [window-manager]
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from xscreen import (MAGENTA, Screen, cpu_seconds, resident_kib, start_display,  # noqa: E402
                     stop, trace_lines, wait_line)

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
MANAGER = sys.argv[2] if len(sys.argv) > 2 else "openbox"
COVER = (640, 360)  # the covered area, from the viewer's top left corner
PLACES = [(10, 10), (320, 20), (630, 30), (100, 200), (600, 350)]  # inside it
IDLE = 1.0  # seconds without CPU that end a file
STEP_LIMIT = 300.0  # seconds a file may take before the run gives up


def repaint_time(screen, cover, places, limit=120.0):
    """Maps the cover for 30 ms, takes it away and times until no place shows its colour."""
    screen.map(cover, True)
    time.sleep(0.03)
    screen.map(cover, False)
    t = time.perf_counter()
    while MAGENTA in screen.points(places):
        if time.perf_counter() - t > limit:
            return limit
        time.sleep(0.001)
    return time.perf_counter() - t


def main():
    work = tempfile.mkdtemp(prefix="pictavo-freeze-")
    folder = os.path.join(work, "files")
    os.mkdir(folder)
    subprocess.run([os.path.join(BUILD, "bench", "bench_hostile"), "--write", folder], check=True)
    names = sorted(n for n in os.listdir(folder) if n.endswith(".jpg"))
    trace = os.path.join(work, "trace")
    display, env, servers = start_display(MANAGER)
    program = None
    rows = []
    try:
        screen = Screen(display)
        program = subprocess.Popen(
            [os.path.abspath(os.path.join(BUILD, "ZRVImmag"))], cwd=folder,
            env=dict(env, QT_QPA_PLATFORM="xcb", PICTAVO_TRACE=trace),
            stderr=subprocess.DEVNULL)
        chooser = int(wait_line(trace, "shown FormApri")[2])
        x, y, w, h = (int(v) for v in wait_line(trace, "place FormApri BtnApri")[3:7])
        time.sleep(1.0)
        screen.click(*screen.to_root(chooser, x + w // 2, y + h // 2))
        viewer = int(wait_line(trace, "shown FormImages")[2])
        x, y, w, h = (int(v) for v in wait_line(trace, "place FormImages TBtnAvanti")[3:7])
        time.sleep(2.0)  # maximized and painted
        avanti = screen.to_root(viewer, x + w // 2, y + h // 2)
        left, top = screen.to_root(viewer, 0, 0)
        cover = screen.cover_window(left, top, *COVER)
        places = [(left + px, top + py) for px, py in PLACES]
        for name in names[1:]:
            mark = len(trace_lines(trace))
            cpu, cpu_at = cpu_seconds(program.pid), time.perf_counter()
            busy_until = clicked = time.perf_counter()
            screen.click(*avanti)
            # The server plays XTest's input out later than the requests after it: the cover
            # mapped at once would take the click.
            wait_line(trace, "press FormImages", limit=10.0, after=mark)
            worst, covers, outcome = 0.0, 0, None
            while outcome is None:
                if program.poll() is not None:
                    raise SystemExit(f"the program ended at {name} (exit {program.returncode})")
                worst = max(worst, repaint_time(screen, cover, places))
                covers += 1
                boxes = [line for line in trace_lines(trace)[mark:] if line.startswith("box ")]
                now = time.perf_counter()
                if boxes:
                    busy_until = now
                    outcome = boxes[0].split(" ", 2)[2].strip()
                    time.sleep(0.3)  # for the manager to make the box active
                    screen.key("Return")
                    wait_line(trace, "box-closed", after=mark)
                    break
                used = cpu_seconds(program.pid)
                if used - cpu > 0.02:
                    cpu, cpu_at, busy_until = used, now, now
                elif now - cpu_at >= IDLE:
                    outcome = "shown"
                if now - clicked > STEP_LIMIT:
                    raise SystemExit(f"{name}: not done after {STEP_LIMIT:.0f} s")
                time.sleep(0.05)
            # The info line names the file once the step has loaded it; a file that cannot be
            # loaded leaves it as it was and says why in a box.
            if outcome == "shown" and not any(line.startswith("caption LInfo") and name in line
                                              for line in trace_lines(trace)[mark:]):
                raise SystemExit(f"the click on \"Successiva\" did not step to {name}")
            rss, peak = resident_kib(program.pid)
            rows.append((name, busy_until - clicked, worst, covers, rss / 1024, peak / 1024,
                         outcome))
            print(f"{name:48} busy {busy_until - clicked:6.2f} s  longest repaint "
                  f"{worst * 1000:6.0f} ms of {covers:4}  resident {rss / 1024:5.0f} MiB  peak "
                  f"{peak / 1024:5.0f} MiB  {outcome}", flush=True)
        name, _, worst, *_ = max(rows, key=lambda row: row[2])
        print(f"{MANAGER}, load average {os.getloadavg()[0]:.2f} at the end: the longest "
              f"repaint over {len(rows)} files {worst * 1000:.0f} ms ({name}); peak resident "
              f"{max(row[5] for row in rows):.0f} MiB")
    finally:
        stop(program)
        for p in servers:
            stop(p)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
