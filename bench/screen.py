"""Paint seen on the screen: a thread grabs a small box of the X screen every
10 ms (XGetImage through libX11, nothing inside the program or the peer) and
keeps the moments its pixels changed. The benchmarks time a side from its
start to the last change of the box (the page's pixels, as they stay), the
same way for ours and the peer.

    watch = ScreenWatch(env["DISPLAY"]); watch.start(); ...; seen = watch.stop()
    seen.last_change  # the clock's time of the grab that first showed the final pixels
"""
import ctypes
import threading
import time

_X = None


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p), ("create_image", ctypes.c_void_p), ("destroy_image", ctypes.c_void_p)]


def _xlib():
    global _X
    if _X is None:
        x = ctypes.cdll.LoadLibrary("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XGetImage.restype = ctypes.POINTER(_XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        _X = x
    return _X


class Seen:
    def __init__(self, changes):
        self.changes = changes  # (time.time(), pixels) at each change of the box

    @property
    def last_change(self):
        """When the box took the pixels it kept (None when it never changed)."""
        return self.changes[-1][0] if len(self.changes) > 1 else None


class ScreenWatch:
    """Grabs a box of `width` by `height` pixels at the centre of the screen
    every `every` seconds from start() to stop()."""

    def __init__(self, display, width=200, height=120, every=0.010, clock=time.time):
        self.display, self.width, self.height, self.every, self.clock = display, width, height, every, clock
        self._stop = threading.Event()
        self._thread = None
        self._changes = []

    def start(self):
        x = _xlib()
        dpy = x.XOpenDisplay(self.display.encode())
        if not dpy:
            raise RuntimeError(f"cannot open display {self.display}")
        root = x.XDefaultRootWindow(dpy)
        left = max(0, x.XDisplayWidth(dpy, 0) // 2 - self.width // 2)
        top = max(0, x.XDisplayHeight(dpy, 0) // 2 - self.height // 2)
        destroy = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(_XImage))

        def grab():
            image = x.XGetImage(dpy, root, left, top, self.width, self.height, 0xFFFFFFFF, 2)  # ZPixmap
            if not image:
                return None
            pixels = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * image.contents.height)
            destroy(image.contents.destroy_image)(image)
            return pixels

        def run():
            try:
                last = None
                while not self._stop.is_set():
                    t = self.clock()
                    pixels = grab()
                    if pixels is not None and pixels != last:
                        self._changes.append((t, pixels))
                        last = pixels
                    self._stop.wait(max(0.0, self.every - (self.clock() - t)))
            finally:
                x.XCloseDisplay(dpy)

        self._thread = threading.Thread(target=run, daemon=True)
        self._thread.start()
        return self

    def stop(self):
        self._stop.set()
        self._thread.join()
        return Seen(self._changes)
