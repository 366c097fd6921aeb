#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Times the viewer from outside, through the X server, as a user sees it: a private Xvfb with
# openbox, the built program in a folder of four 24-megapixel photographs, clicks sent with
# XTest and the screen read back with XGetImage (no help from the program but its trace, read
# only to find where its buttons are). Every round starts fresh processes, so nothing is warm
# but the system's file cache, and interleaves djpeg -outfile /dev/null of the same photograph
# (the bare decode, process start included):
#   - the first "Apri": a new program, 1.5 s on its painted chooser, "Apri" until the fitted
#     first picture is on screen; then, in the same process, "Successiva" after a 2 s pause,
#     12 clicks on "Successiva" each sent once the picture before it is on screen (painted
#     steps per second), and 21 clicks one every 50 ms (from the last click to the last paint,
#     and whether the picture left on screen is the one 21 steps on);
#   - "Apri" at once: a new program, "Apri" clicked as soon as its chooser is on screen;
#   - the floor: build-dir/bench/bench_floor, a window that maps a maximized window painting
#     the photograph it stretched before the click, timed the same way.
# A moment is "on screen" when three probe pixels in the picture's area first show the values
# they keep for the next second. Memory: the program's resident size while it shows the first
# picture, and its peak (VmHWM) after the steps.
# Usage: bench/jpeg/apri-from-outside.py [build-dir] [rounds]   (the photographs are those of
# bench_jpeg's stepping cases, written by build-dir/bench/bench_photos into the run's folder,
# removed at the end)
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from xscreen import (POLL, Screen, resident_kib, start_display, stop,  # noqa: E402
                     trace_lines, wait_line)

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 6
SEEDS = (1, 2, 3, 5)  # bench_photos writes the photographs bench_jpeg steps through
PROBES = [(900, 500), (1100, 800), (300, 900)]  # root pixels inside the fitted picture
STEPS = 12
BURST = 21  # clicks, one every BURST_GAP seconds
BURST_GAP = 0.05
PHOTOS = []  # made in the run's own folder

def bare_decode(photo):
    t = time.perf_counter()
    subprocess.run(["djpeg", "-outfile", "/dev/null", photo], check=True)
    return time.perf_counter() - t


class Program:
    """One fresh ZRVImmag in the photographs' folder, with its chooser on screen."""

    def __init__(self, screen, env, folder, trace, learnt=None):
        if os.path.exists(trace):
            os.remove(trace)
        self.screen, self.trace = screen, trace
        self.process = subprocess.Popen(
            [os.path.abspath(os.path.join(BUILD, "ZRVImmag"))], cwd=folder,
            env=dict(env, QT_QPA_PLATFORM="xcb", PICTAVO_TRACE=trace),
            stderr=subprocess.DEVNULL)
        if learnt is None:
            # The first program of the run, not timed: where its chooser settles (the program
            # centres it, so every later one comes to the same place), where "Apri" is there,
            # and how the chooser looks once painted.
            chooser = int(wait_line(trace, "shown FormApri")[2])
            x, y, w, h = (int(v) for v in wait_line(trace, "place FormApri BtnApri")[3:7])
            wait_line(trace, "activate FormApri")
            looks, since = None, time.perf_counter()
            while time.perf_counter() - since < 1.0:
                apri = screen.to_root(chooser, x + w // 2, y + h // 2)
                # Where the chooser shows that it is painted: its button's face and its own
                # background.
                marks = [screen.to_root(chooser, x + 4, y + h // 2), screen.to_root(chooser, 2, 2)]
                now = (apri, marks, screen.points(marks))
                if now != looks:
                    looks, since = now, time.perf_counter()
                time.sleep(0.005)
            self.learnt = looks
        else:
            self.learnt = learnt
            end = time.perf_counter() + 30
            while screen.points(learnt[1]) != learnt[2]:
                if time.perf_counter() > end:
                    raise SystemExit("the chooser never came on screen")
        self.apri = self.learnt[0]
        self.avanti = None

    def open_viewer(self):
        t = time.perf_counter()
        self.screen.click(*self.apri)
        took, changes = self.screen.settle(t)
        if changes == 0:
            tail = "".join(trace_lines(self.trace)[-12:])
            raise SystemExit("the viewer's picture never came; the trace ends:\n" + tail)
        if self.avanti is None:
            viewer = int(wait_line(self.trace, "shown FormImages")[2])
            place = wait_line(self.trace, "place FormImages TBtnAvanti")
            x, y, w, h = (int(v) for v in place[3:7])
            self.avanti = self.screen.to_root(viewer, x + w // 2, y + h // 2)
        return took

    def close(self):
        stop(self.process)


def time_floor(screen, env, photo):
    """The floor: click to a maximized window painting an already stretched photograph."""
    floor = subprocess.Popen([os.path.join(BUILD, "bench", "bench_floor"), photo],
                             env=dict(env, QT_QPA_PLATFORM="xcb"), stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True)
    try:
        words = floor.stdout.readline().split()
        if not words or words[0] != "ready":
            raise SystemExit("bench_floor did not start")
        x, y, w, h = (int(v) for v in words[1:5])
        centre = (x + w // 2, y + h // 2)
        while screen.points([centre]) != (0x4080C0,):
            time.sleep(0.005)
        time.sleep(1.5)
        t = time.perf_counter()
        screen.click(*centre)
        took, changes = screen.settle(t)
        if changes == 0:
            raise SystemExit("the floor's picture never came")
        return took
    finally:
        stop(floor)


def main():
    work = tempfile.mkdtemp(prefix="pictavo-outside-")
    photos = os.path.join(work, "photos")
    os.mkdir(photos)
    subprocess.run([os.path.join(BUILD, "bench", "bench_photos"), photos], check=True)
    PHOTOS[:] = [os.path.join(photos, f"6000x4000-{s}.jpg") for s in SEEDS]
    folder = os.path.join(work, "foto")
    os.mkdir(folder)
    for i, p in enumerate(PHOTOS):
        os.link(p, os.path.join(folder, f"{i:04d}.jpg"))
    trace = os.path.join(work, "trace")
    display, env, servers = start_display()
    program = None
    rows = {k: [] for k in ("djpeg", "cold", "next", "rapid", "burst", "once", "floor",
                            "rss", "peak")}
    wrong = 0
    try:
        screen = Screen(display, PROBES)
        # The chooser's look, learnt from a first program that is not timed.
        program = Program(screen, env, folder, trace)
        looks = program.learnt
        program.close()
        for _ in range(ROUNDS):
            program = Program(screen, env, folder, trace, looks)
            time.sleep(1.5)
            rows["cold"].append(program.open_viewer())
            rows["rss"].append(resident_kib(program.process.pid)[0] / 1024)
            looks_of = {0: screen.probe()}
            rows["djpeg"].append(bare_decode(PHOTOS[0]))
            time.sleep(2.0)
            t = time.perf_counter()
            screen.click(*program.avanti)
            took, _ = screen.settle(t)
            rows["next"].append(took)
            index = 1
            looks_of[index] = screen.probe()
            # Each click once the picture before it is on screen.
            t = time.perf_counter()
            for _ in range(STEPS):
                before = screen.probe()
                screen.click(*program.avanti)
                end = time.perf_counter() + 10
                while any(a == b for a, b in zip(screen.probe(), before)):
                    time.sleep(POLL)
                    if time.perf_counter() > end:
                        raise SystemExit("a rapid step never came on screen")
                index = (index + 1) % len(PHOTOS)
            rows["rapid"].append(STEPS / (time.perf_counter() - t))
            # The last picture of the rapid steps may still be drawing its last bands.
            screen.settle(time.perf_counter(), quiet=0.5)
            looks_of[index] = screen.probe()
            # The burst: a click every 50 ms, timed from the last one to the last paint.
            start = time.perf_counter()
            for k in range(BURST):
                while time.perf_counter() < start + k * BURST_GAP:
                    time.sleep(0.001)
                screen.click(*program.avanti)
            last = time.perf_counter()
            took, _ = screen.settle(last)
            rows["burst"].append(took)
            index = (index + BURST) % len(PHOTOS)
            if index in looks_of and screen.probe() != looks_of[index]:
                wrong += 1
            rows["peak"].append(resident_kib(program.process.pid)[1] / 1024)
            program.close()
            rows["djpeg"].append(bare_decode(PHOTOS[0]))
            # "Apri" the moment the chooser is on screen.
            program = Program(screen, env, folder, trace, looks)
            rows["once"].append(program.open_viewer())
            program.close()
            rows["djpeg"].append(bare_decode(PHOTOS[0]))
            rows["floor"].append(time_floor(screen, env, PHOTOS[0]))
        b = statistics.median(rows["djpeg"])
        floor = statistics.median(rows["floor"])
        ms = lambda key: " ".join(f"{x * 1000:.0f}" for x in rows[key])
        print(f"load average {os.getloadavg()[0]:.2f} (at the end), {ROUNDS} rounds, fresh "
              f"processes")
        print("djpeg ms:                 " + ms("djpeg"))
        print("first Apri (cold) ms:     " + ms("cold"))
        print("Apri at once ms:          " + ms("once"))
        print("next after 2 s ms:        " + ms("next"))
        print("rapid steps per second:   " + " ".join(f"{x:.2f}" for x in rows["rapid"]))
        print("burst, last paint ms:     " + ms("burst"))
        print("floor ms:                 " + ms("floor"))
        print("resident MiB showing:     " + " ".join(f"{x:.0f}" for x in rows["rss"]))
        print("peak MiB after steps:     " + " ".join(f"{x:.0f}" for x in rows["peak"]))
        med = lambda key: statistics.median(rows[key])
        print(f"median djpeg {b * 1000:.0f} ms; first Apri {med('cold') / b:.2f} x djpeg, "
              f"{med('cold') / floor:.2f} x the floor ({floor * 1000:.0f} ms); at once "
              f"{med('once') / b:.2f} x; next after a pause {med('next') / b:.2f} x; rapid "
              f"{med('rapid'):.2f} per s, {med('rapid') * b:.2f} per djpeg's time; burst "
              f"{med('burst') / b:.2f} x; wrong final pictures {wrong} of {ROUNDS}")
    finally:
        if program:
            program.close()
        for p in servers:
            stop(p)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
