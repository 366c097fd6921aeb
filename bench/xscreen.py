# SPDX-License-Identifier: MIT
# What the measurements taken from outside the program share: a private Xvfb with a window
# manager, the screen read back pixel by pixel with XGetImage, clicks and keys sent with
# XTest, covering windows, the program's trace (read only to learn where to click and when
# to look) and its memory from /proc.
import ctypes
import os
import subprocess
import time

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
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
x11.XCreateSimpleWindow.restype = ctypes.c_ulong
x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                    ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                    ctypes.c_ulong]
x11.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XUnmapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                      ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                   ctypes.c_ulong]
ALL_PLANES = 0xFFFFFFFF
Z_PIXMAP = 2
CW_OVERRIDE_REDIRECT = 1 << 9
MAGENTA = 0xFF00FF  # a covering window's colour: nothing the program draws
POLL = 0.0005  # seconds between two reads of the screen while waiting for a change


class XSetWindowAttributes(ctypes.Structure):
    _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("cursor", ctypes.c_ulong)]


x11.XChangeWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                        ctypes.POINTER(XSetWindowAttributes)]


class Screen:
    """A connection to the display, reading root-window pixels at given places."""

    def __init__(self, name, probes=()):
        for _ in range(50):  # the server may still be starting
            self.d = x11.XOpenDisplay(name.encode())
            if self.d:
                break
            time.sleep(0.1)
        if not self.d:
            raise SystemExit("cannot open display " + name)
        self.root = x11.XDefaultRootWindow(self.d)
        self.probes = list(probes)
        self.image = x11.XGetImage(self.d, self.root, 0, 0, 1, 1, ALL_PLANES, Z_PIXMAP)

    def points(self, places):
        values = []
        for x, y in places:
            x11.XGetSubImage(self.d, self.root, x, y, 1, 1, ALL_PLANES, Z_PIXMAP, self.image,
                             0, 0)
            data = ctypes.cast(self.image + 16, ctypes.POINTER(ctypes.c_void_p))[0]  # .data
            values.append(ctypes.cast(data, ctypes.POINTER(ctypes.c_uint32))[0] & 0xFFFFFF)
        return tuple(values)

    def probe(self):
        return self.points(self.probes)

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

    def key(self, name):
        code = x11.XKeysymToKeycode(self.d, x11.XStringToKeysym(name.encode()))
        xtst.XTestFakeKeyEvent(self.d, code, 1, 0)
        xtst.XTestFakeKeyEvent(self.d, code, 0, 0)
        x11.XFlush(self.d)

    def cover_window(self, x, y, width, height):
        """An unmapped magenta window over that area, above every managed window once mapped
        (override-redirect: no manager frames or moves it)."""
        w = x11.XCreateSimpleWindow(self.d, self.root, x, y, width, height, 0, 0, MAGENTA)
        attributes = XSetWindowAttributes(override_redirect=1)
        x11.XChangeWindowAttributes(self.d, w, CW_OVERRIDE_REDIRECT, ctypes.byref(attributes))
        x11.XSync(self.d, 0)
        return w

    def map(self, window, shown):
        (x11.XMapRaised if shown else x11.XUnmapWindow)(self.d, window)
        x11.XSync(self.d, 0)

    def settle(self, since, quiet=1.0, limit=30.0):
        """Polls the probes from `since` until they stay unchanged for `quiet` seconds.
        Returns the seconds from `since` to the first sample of the values they keep, and how
        many pictures came (changes of the first probe)."""
        value, changed_at, changes = self.probe(), since, 0
        while True:
            # A pause between reads, so that the probe does not take a core from the program
            # and the X server it watches (0.5 ms at most added to each moment).
            time.sleep(POLL)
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


def trace_lines(trace):
    """The trace's complete lines so far."""
    if not os.path.exists(trace):
        return []
    with open(trace) as f:
        return [line for line in f if line.endswith("\n")]


def wait_line(trace, prefix, limit=30.0, poll=0.002, after=0):
    """The words of the first trace line from line `after` on that starts with prefix."""
    end = time.time() + limit
    while time.time() < end:
        for line in trace_lines(trace)[after:]:
            if line.startswith(prefix):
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


def cpu_seconds(pid):
    """The process's CPU time so far (all its threads, user and system)."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rpartition(")")[2].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def stop(process):
    if process and process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def start_display(manager="openbox", size="1920x1080"):
    """A private Xvfb of the given size with a window manager. Returns the display's name,
    the environment that reaches it and the processes to stop at the end."""
    # A display number of its own, well away from those other runs pick first.
    number = 200 + os.getpid() % 500
    while os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
        number += 1
    display = f":{number}"
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", size + "x24", "-nolisten", "tcp"],
                            stderr=subprocess.DEVNULL)
    for _ in range(100):
        if os.path.exists(f"/tmp/.X11-unix/X{number}"):
            break
        time.sleep(0.05)
    env = dict(os.environ, DISPLAY=display)
    wm = subprocess.Popen([manager], env=env, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    return display, env, [wm, xvfb]
