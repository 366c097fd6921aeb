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
import ctypes
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 6
SEEDS = (1, 2, 3, 5)  # bench_photos writes the photographs bench_jpeg steps through
PROBES = [(900, 500), (1100, 800), (300, 900)]  # root pixels inside the fitted picture
STEPS = 12
BURST = 21  # clicks, one every BURST_GAP seconds
BURST_GAP = 0.05
PHOTOS = []  # made in the run's own folder

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XGetSubImage.restype = ctypes.c_void_p
x11.XGetSubImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                             ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int,
                             ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                      ctypes.c_int, ctypes.c_int,
                                      ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                      ctypes.POINTER(ctypes.c_ulong)]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                      ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                   ctypes.c_ulong]
ALL_PLANES = 0xFFFFFFFF
Z_PIXMAP = 2


class Screen:
    def __init__(self, name):
        for _ in range(50):  # the server may still be starting
            self.d = x11.XOpenDisplay(name.encode())
            if self.d:
                break
            time.sleep(0.1)
        if not self.d:
            raise SystemExit("cannot open display " + name)
        self.root = x11.XDefaultRootWindow(self.d)
        self.images = [x11.XGetImage(self.d, self.root, x, y, 1, 1, ALL_PLANES, Z_PIXMAP)
                       for x, y in PROBES]

    def points(self, places):
        values = []
        for (x, y), image in zip(places, self.images):
            x11.XGetSubImage(self.d, self.root, x, y, 1, 1, ALL_PLANES, Z_PIXMAP, image, 0, 0)
            data = ctypes.cast(image + 16, ctypes.POINTER(ctypes.c_void_p))[0]  # XImage.data
            values.append(ctypes.cast(data, ctypes.POINTER(ctypes.c_uint32))[0] & 0xFFFFFF)
        return tuple(values)

    def probe(self):
        return self.points(PROBES)

    def to_root(self, window, x, y):
        rx, ry, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        x11.XTranslateCoordinates(self.d, window, self.root, x, y, ctypes.byref(rx),
                                  ctypes.byref(ry), ctypes.byref(child))
        return rx.value, ry.value

    def click(self, x, y, times=1):
        xtst.XTestFakeMotionEvent(self.d, -1, x, y, 0)
        for _ in range(times):
            xtst.XTestFakeButtonEvent(self.d, 1, 1, 0)
            xtst.XTestFakeButtonEvent(self.d, 1, 0, 0)
        x11.XFlush(self.d)

    def settle(self, since, quiet=1.0, limit=30.0):
        """Polls the probes from `since` until they stay unchanged for `quiet` seconds.
        Returns the seconds from `since` to the first sample of the values they keep, and how
        many pictures came (changes of the first probe; the four photographs differ there)."""
        value, changed_at, changes = self.probe(), since, 0
        while True:
            now = time.perf_counter()
            v = self.probe()
            if v != value:
                if os.environ.get("SHOW_CHANGES"):
                    print(f"  {(now - since) * 1000:.0f} ms: " + " ".join(f"{x:06x}" for x in v))
                # A picture is drawn in bands: the first probe alone counts the pictures.
                changes += v[0] != value[0]
                value, changed_at = v, now
            if now - changed_at >= quiet or now - since > limit:
                return changed_at - since, changes


def wait_line(trace, prefix, limit=30.0, poll=0.002):
    end = time.time() + limit
    while time.time() < end:
        if os.path.exists(trace):
            with open(trace) as f:
                for line in f:
                    if line.startswith(prefix) and line.endswith("\n"):
                        return line.split()
        time.sleep(poll)
    raise SystemExit("no trace line " + prefix)


def resident_kib(pid):
    """The process's resident size now and its peak, in KiB."""
    fields = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            fields[key] = value
    return int(fields["VmRSS"].split()[0]), int(fields["VmHWM"].split()[0])


def stop(process):
    if process and process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def bare_decode(photo):
    t = time.perf_counter()
    subprocess.run(["djpeg", "-outfile", "/dev/null", photo], check=True)
    return time.perf_counter() - t


class Program:
    """One fresh ZRVImmag in the photographs' folder, with its chooser on screen."""

    def __init__(self, screen, env, folder, trace, chooser_looks=None):
        if os.path.exists(trace):
            os.remove(trace)
        self.screen, self.trace = screen, trace
        self.process = subprocess.Popen(
            [os.path.abspath(os.path.join(BUILD, "ZRVImmag"))], cwd=folder,
            env=dict(env, QT_QPA_PLATFORM="xcb", PICTAVO_TRACE=trace),
            stderr=subprocess.DEVNULL)
        chooser = int(wait_line(trace, "shown FormApri")[2])
        place = wait_line(trace, "place FormApri BtnApri")
        x, y, w, h = (int(v) for v in place[3:7])
        self.apri = screen.to_root(chooser, x + w // 2, y + h // 2)
        # Where the chooser shows that it is painted: its button's face and its own background.
        self.marks = [screen.to_root(chooser, x + 4, y + h // 2), screen.to_root(chooser, 2, 2)]
        if chooser_looks is None:
            # The first program of the run: its chooser's look is learnt once it is still.
            looks, since = screen.points(self.marks), time.perf_counter()
            while time.perf_counter() - since < 1.0:
                now = screen.points(self.marks)
                if now != looks:
                    looks, since = now, time.perf_counter()
                time.sleep(0.005)
            self.chooser_looks = looks
        else:
            self.chooser_looks = chooser_looks
            end = time.perf_counter() + 30
            while screen.points(self.marks) != chooser_looks:
                if time.perf_counter() > end:
                    raise SystemExit("the chooser never came on screen")
        self.avanti = None

    def open_viewer(self):
        t = time.perf_counter()
        self.screen.click(*self.apri)
        took, changes = self.screen.settle(t)
        if changes == 0:
            raise SystemExit("the viewer's picture never came")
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
    # A display number of its own, well away from those other runs pick first.
    number = 200 + os.getpid() % 500
    while os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
        number += 1
    display = f":{number}"
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                            stderr=subprocess.DEVNULL)
    for _ in range(100):
        if os.path.exists(f"/tmp/.X11-unix/X{number}"):
            break
        time.sleep(0.05)
    env = dict(os.environ, DISPLAY=display)
    wm = subprocess.Popen(["openbox"], env=env, stderr=subprocess.DEVNULL)
    program = None
    rows = {k: [] for k in ("djpeg", "cold", "next", "rapid", "burst", "once", "floor",
                            "rss", "peak")}
    wrong = 0
    try:
        time.sleep(1.0)
        screen = Screen(display)
        # The chooser's look, learnt from a first program that is not timed.
        program = Program(screen, env, folder, trace)
        looks = program.chooser_looks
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
        for p in (wm, xvfb):
            stop(p)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
