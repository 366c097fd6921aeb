#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Times the viewer from outside, through the X server, as a user sees it: a private Xvfb with
# openbox, the built program in a folder of four 24-megapixel photographs, clicks sent with
# XTest and the screen read back with XGetImage (no help from the program but its trace, read
# only to find where its buttons are). Rounds interleave:
#   - "Apri" after 1.2 s idle on the chooser, until the fitted first picture is on screen;
#   - "Apri" pressed at once after the viewer was closed (nothing prepared yet);
#   - djpeg -outfile /dev/null of the same photograph (the bare decode, process start included);
#   - 12 clicks on "Successiva" sent at once: pictures painted per second, until the last one
#     is on screen (each painted picture changes the probes: the four photographs differ).
# A moment is "on screen" when three probe pixels in the picture's area first show the values
# they keep for the next second.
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
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 7
SEEDS = (1, 2, 3, 5)  # bench_photos writes the photographs bench_jpeg steps through
PROBES = [(900, 500), (1100, 800), (300, 900)]  # root pixels inside the fitted picture
STEPS = 12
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

    def probe(self):
        values = []
        for (x, y), image in zip(PROBES, self.images):
            x11.XGetSubImage(self.d, self.root, x, y, 1, 1, ALL_PLANES, Z_PIXMAP, image, 0, 0)
            data = ctypes.cast(image + 16, ctypes.POINTER(ctypes.c_void_p))[0]  # XImage.data
            values.append(ctypes.cast(data, ctypes.POINTER(ctypes.c_uint32))[0] & 0xFFFFFF)
        return tuple(values)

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

    def alt_f4(self):
        alt = x11.XKeysymToKeycode(self.d, x11.XStringToKeysym(b"Alt_L"))
        f4 = x11.XKeysymToKeycode(self.d, x11.XStringToKeysym(b"F4"))
        for code, down in ((alt, 1), (f4, 1), (f4, 0), (alt, 0)):
            xtst.XTestFakeKeyEvent(self.d, code, down, 0)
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


def wait_line(trace, prefix, limit=30.0):
    end = time.time() + limit
    while time.time() < end:
        if os.path.exists(trace):
            for line in open(trace):
                if line.startswith(prefix):
                    return line.split()
        time.sleep(0.02)
    raise SystemExit("no trace line " + prefix)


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
    try:
        time.sleep(1.0)
        screen = Screen(display)
        program = subprocess.Popen(
            [os.path.abspath(os.path.join(BUILD, "ZRVImmag"))], cwd=folder,
            env=dict(env, QT_QPA_PLATFORM="xcb", PICTAVO_TRACE=trace),
            stderr=subprocess.DEVNULL)
        chooser = int(wait_line(trace, "shown FormApri")[2])
        place = wait_line(trace, "place FormApri BtnApri")
        time.sleep(1.5)
        apri = screen.to_root(chooser, int(place[3]) + int(place[5]) // 2,
                              int(place[4]) + int(place[6]) // 2)
        desktop = screen.probe()

        def open_viewer():
            t = time.perf_counter()
            screen.click(*apri)
            took, changes = screen.settle(t)
            if changes == 0:
                raise SystemExit("the viewer's picture never came")
            return took

        def close_viewer():
            screen.alt_f4()
            while screen.probe() != desktop:
                time.sleep(0.001)

        open_viewer()  # the viewer's window is made the first time
        viewer = int(wait_line(trace, "shown FormImages")[2])
        place = wait_line(trace, "place FormImages TBtnAvanti")
        close_viewer()
        idle, at_once, bare, steps = [], [], [], []
        for _ in range(ROUNDS):
            time.sleep(1.2)
            idle.append(open_viewer())
            avanti = screen.to_root(viewer, int(place[3]) + int(place[5]) // 2,
                                    int(place[4]) + int(place[6]) // 2)
            time.sleep(1.2)
            t = time.perf_counter()
            screen.click(*avanti, times=STEPS)
            took, changes = screen.settle(t)
            steps.append(changes / took)  # pictures painted, per second
            close_viewer()
            at_once.append(open_viewer())
            close_viewer()
            t = time.perf_counter()
            subprocess.run(["djpeg", "-outfile", "/dev/null", PHOTOS[0]], check=True)
            bare.append(time.perf_counter() - t)
        b = statistics.median(bare)
        print(f"load average {os.getloadavg()[0]:.2f}, {ROUNDS} rounds")
        print("djpeg ms:          " + " ".join(f"{x * 1000:.0f}" for x in bare))
        print("Apri idle ms:      " + " ".join(f"{x * 1000:.0f}" for x in idle))
        print("Apri at once ms:   " + " ".join(f"{x * 1000:.0f}" for x in at_once))
        print("steps per second:  " + " ".join(f"{x:.2f}" for x in steps))
        print(f"median djpeg {b * 1000:.0f} ms; Apri idle {statistics.median(idle) / b:.2f} x, "
              f"at once {statistics.median(at_once) / b:.2f} x; rapid steps "
              f"{statistics.median(steps):.2f} per s, {statistics.median(steps) * b:.2f} per "
              f"djpeg's time")
    finally:
        for p in (program, wm, xvfb):
            if p and p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
