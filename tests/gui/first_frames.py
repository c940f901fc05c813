"""What the screen showed of each window at the moment the X server mapped
it, read through libX11 (ctypes; no module beyond Python's own).

A window the server maps shows, until its program first draws into it,
what its X background gives: a colour, or with none whatever lay under it.
A watcher started before a window opens selects the root window's
structure events and, at each map of a window on the root (under a window
manager: the frame around a program's window), reads the screen's pixels
of that window's rectangle at once. The read is the server's next request
after the map, so it shows the window's first frame or one soon after it,
never an earlier one.
"""
import ctypes
import ctypes.util
import select
import threading

_x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_x.XOpenDisplay.restype = ctypes.c_void_p
_x.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x.XDefaultRootWindow.restype = ctypes.c_ulong
_x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
_x.XPending.argtypes = [ctypes.c_void_p]
_x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
_x.XConnectionNumber.argtypes = [ctypes.c_void_p]
_x.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x.XGetImage.restype = ctypes.c_void_p
_x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                         ctypes.c_ulong, ctypes.c_int]
_x.XFree.argtypes = [ctypes.c_void_p]
_x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]


class _WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormaps_installed", ctypes.c_int),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("colormap", ctypes.c_ulong), ("screen", ctypes.c_void_p)]


_x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_WindowAttributes)]


class _Image(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


# A window gone between its map and the read is no reason to end the test
# (Xlib's own handler would exit the process).
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_IGNORE_ERRORS = _ERROR_HANDLER(lambda display, error: 0)
_x.XSetErrorHandler.argtypes = [_ERROR_HANDLER]
_x.XSetErrorHandler.restype = ctypes.c_void_p

_MAP_NOTIFY = 19
_SUBSTRUCTURE_NOTIFY = 1 << 19
_ZPIXMAP = 2
_EVENT_WINDOW = 40  # XMapEvent.window on a 64-bit client


def _rgb(display, root, x, y, w, h):
    """The root's pixels in the rectangle as RGB bytes (a 24-bit TrueColor
    screen's 32-bit pixels: blue, green, red, unused in memory)."""
    ptr = _x.XGetImage(display, root, x, y, w, h, 0xFFFFFFFF, _ZPIXMAP)
    if not ptr:
        return None
    img = _Image.from_address(ptr)
    raw = ctypes.string_at(img.data, img.bytes_per_line * img.height)
    out = bytearray(w * h * 3)
    for row in range(h):
        line = raw[row * img.bytes_per_line:row * img.bytes_per_line + w * 4]
        out[row * w * 3:(row + 1) * w * 3:3] = line[2::4]
        out[row * w * 3 + 1:(row + 1) * w * 3:3] = line[1::4]
        out[row * w * 3 + 2:(row + 1) * w * 3:3] = line[0::4]
    _x.XFree(img.data)
    _x.XFree(ptr)
    return bytes(out)


class FirstFrames:
    """Started, it keeps for each window mapped on the root from then on the
    screen's pixels of its rectangle (clipped to the screen) read right
    after the map: frames[window] = ((x, y, w, h), rgb). stop() ends it."""

    def __init__(self):
        self.frames = {}
        self._stop = False
        self._display = _x.XOpenDisplay(None)
        if not self._display:
            raise RuntimeError("cannot open the X display")
        self._root = _x.XDefaultRootWindow(self._display)
        root = _WindowAttributes()
        _x.XGetWindowAttributes(self._display, self._root, ctypes.byref(root))
        self._size = (root.width, root.height)
        _x.XSetErrorHandler(_IGNORE_ERRORS)
        _x.XSelectInput(self._display, self._root, _SUBSTRUCTURE_NOTIFY)
        _x.XSync(self._display, 0)
        self._thread = threading.Thread(target=self._watch, daemon=True)
        self._thread.start()

    def _watch(self):
        event = ctypes.create_string_buffer(192)
        fd = _x.XConnectionNumber(self._display)
        while not self._stop:
            if _x.XPending(self._display) == 0:
                select.select([fd], [], [], 0.05)
                continue
            _x.XNextEvent(self._display, event)
            if ctypes.c_int.from_buffer(event, 0).value != _MAP_NOTIFY:
                continue
            window = ctypes.c_ulong.from_buffer(event, _EVENT_WINDOW).value
            attrs = _WindowAttributes()
            if window in self.frames or not _x.XGetWindowAttributes(self._display, window, ctypes.byref(attrs)):
                continue
            x0, y0 = max(0, attrs.x), max(0, attrs.y)
            x1 = min(self._size[0], attrs.x + attrs.width)
            y1 = min(self._size[1], attrs.y + attrs.height)
            if x1 - x0 < 20 or y1 - y0 < 20:
                continue
            rect = (x0, y0, x1 - x0, y1 - y0)
            pixels = _rgb(self._display, self._root, *rect)
            if pixels is not None:
                self.frames[window] = (rect, pixels)

    def stop(self):
        if self._stop:
            return
        self._stop = True
        self._thread.join()
        _x.XCloseDisplay(self._display)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
