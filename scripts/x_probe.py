"""Watches a game window on the X server and stamps the moments scripts/measure.sh and
scripts/compare.sh need, with the same clock as `date +%s%N`. Reads pixels with XGetSubImage
through ctypes (libX11, as tests/e2e/close_window.py uses it, and libXtst for the clicks),
fast enough to poll every few milliseconds.

As a command, for the player's window:

  x_probe.py startup READY_FILE STAGE_REFERENCE
      waits for the first top-level window of the player to be mapped, then for its stage
      to show the reference picture; prints "WINDOW MAPPED_NS PICTURE_NS"
  x_probe.py title WINDOW TITLE_REFERENCE
      waits for the title menu (the title picture with the new-game button over it);
      prints "READY_NS"
  x_probe.py click WINDOW X Y
      moves the pointer to window point (X, Y) with xdotool, then clicks through XTest and
      waits for the message label to change; prints "START_NS CHANGED_NS SETTLED" (SETTLED
      is 1 when the label did not change again within 0.3 s)

As a module, the same for any window whose stage lies at a known place (`Layout`).

A reference is the picture as raw 640 x 480 BGR bytes (ImageMagick: convert P -depth 8 bgr:-).
Pictures are compared on a grid of sample points; a point differs when one of its channels
is off by more than FUZZ.
"""
import collections
import ctypes
import ctypes.util
import subprocess
import sys
import time

# Where a window shows its 640 x 480 stage and its text, in window coordinates, and the size
# below which a mapped window is not the game's.
Layout = collections.namedtuple("Layout", "stage text min_width min_height")

# The player: a menu bar of 19 pixels, the stage 10 pixels into the client area, and the
# message label left of the read-on button that lies over it.
MENU_BAR = 19
PLAYER = Layout(stage=(10, MENU_BAR + 10), text=(8, MENU_BAR + 496, 584, 105),
                min_width=600, min_height=500)
FUZZ = 16              # about 6 % of 255
STEP = 8               # the sample grid
TIMEOUT_S = 20

x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")


class XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage; the rest is never touched.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class MapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("map", MapEvent), ("pad", ctypes.c_long * 24)]


class WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
# A window not yet viewable answers GetImage with BadMatch; Xlib's default handler would
# end the probe, so errors are only counted, and the poll tries again.
errors = [0]
ignore_errors = ERROR_HANDLER(lambda display, event: errors.__setitem__(0, errors[0] + 1) or 0)

x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                     ctypes.POINTER(WindowAttributes)]
x11.XGetImage.restype = ctypes.POINTER(XImage)
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XGetSubImage.restype = ctypes.POINTER(XImage)
x11.XGetSubImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                             ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int,
                             ctypes.POINTER(XImage), ctypes.c_int, ctypes.c_int]
x11.XSetErrorHandler(ignore_errors)

xtest = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst") or "libXtst.so.6")
xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                       ctypes.c_ulong]

ALL_PLANES = 0xFFFFFFFF
Z_PIXMAP = 2
MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY = 1 << 19

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("probe: cannot open the display")


def now_ns():
    return time.time_ns()


class Region:
    """A rectangle of a window, read again and again into one client-side image."""

    def __init__(self, window, x, y, width, height):
        self.window, self.x, self.y, self.width, self.height = window, x, y, width, height
        self.image = None

    def grab(self):
        """The region as bytes, four per pixel (B, G, R, pad), and the bytes a row, or None
        while the window cannot be read. Every grab goes through XGetSubImage, so the pad
        bytes are filled alike and two grabs of the same pixels compare equal."""
        before = errors[0]
        if self.image is None:
            image = x11.XGetImage(display, self.window, self.x, self.y, self.width,
                                  self.height, ALL_PLANES, Z_PIXMAP)
            x11.XSync(display, 0)
            if not image or errors[0] != before:
                return None
            if image.contents.bits_per_pixel != 32:
                sys.exit("probe: needs a 24-bit screen (32 bits a pixel)")
            self.image = image
        x11.XGetSubImage(display, self.window, self.x, self.y, self.width, self.height,
                         ALL_PLANES, Z_PIXMAP, self.image, 0, 0)
        x11.XSync(display, 0)
        if errors[0] != before:
            return None
        image = self.image.contents
        return ctypes.string_at(image.data, image.bytes_per_line * image.height), \
            image.bytes_per_line


def differing_share(grabbed, reference, ref_x, ref_y, width, height):
    """The share of sample points of the grab that differ from the reference picture at
    (ref_x, ref_y) of the same size."""
    pixels, stride = grabbed
    differ = total = 0
    for y in range(STEP // 2, height, STEP):
        row = y * stride
        ref_row = ((ref_y + y) * 640 + ref_x) * 3
        for x in range(STEP // 2, width, STEP):
            p = row + 4 * x
            r = ref_row + 3 * x
            total += 1
            if (abs(pixels[p] - reference[r]) > FUZZ
                    or abs(pixels[p + 1] - reference[r + 1]) > FUZZ
                    or abs(pixels[p + 2] - reference[r + 2]) > FUZZ):
                differ += 1
    return differ / total


def stage_region(window, x, y, width, height, layout=PLAYER):
    return Region(window, layout.stage[0] + x, layout.stage[1] + y, width, height)


def wait_for_map(ready_file, layout=PLAYER):
    """Creates READY_FILE once it listens, then waits for the first top-level window of at
    least the layout's size to be mapped; returns the window and the moment."""
    root = x11.XDefaultRootWindow(display)
    x11.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY)
    x11.XSync(display, 0)
    open(ready_file, "w").close()
    event = Event()
    deadline = time.monotonic() + TIMEOUT_S
    while time.monotonic() < deadline:
        while x11.XPending(display):
            x11.XNextEvent(display, ctypes.byref(event))
            if event.type != MAP_NOTIFY or event.map.override_redirect:
                continue
            stamp = now_ns()
            attributes = WindowAttributes()
            x11.XGetWindowAttributes(display, event.map.window, ctypes.byref(attributes))
            if attributes.width >= layout.min_width and attributes.height >= layout.min_height:
                return event.map.window, stamp
        time.sleep(0.0005)
    sys.exit("probe: no window was mapped")


def wait_for_picture(window, reference, layout=PLAYER, height=480, pause=0.001):
    """The moment the stage's top HEIGHT rows first show the reference picture."""
    region = stage_region(window, 0, 0, 640, height, layout)
    deadline = time.monotonic() + TIMEOUT_S
    while time.monotonic() < deadline:
        grabbed = region.grab()
        stamp = now_ns()
        if grabbed and differing_share(grabbed, reference, 0, 0, 640, height) < 0.02:
            return stamp
        time.sleep(pause)
    sys.exit("probe: the picture was not drawn")


def startup(ready_file, reference_file):
    reference = open(reference_file, "rb").read()
    window, mapped = wait_for_map(ready_file)
    print(window, mapped, wait_for_picture(window, reference))


def title(window, reference_file):
    reference = open(reference_file, "rb").read()
    top = stage_region(window, 0, 0, 640, 200)
    button = stage_region(window, 176, 296, 211, 26)
    deadline = time.monotonic() + TIMEOUT_S
    while time.monotonic() < deadline:
        shown_top = top.grab()
        shown_button = button.grab()
        stamp = now_ns()
        if (shown_top and shown_button
                and differing_share(shown_top, reference, 0, 0, 640, 200) < 0.02
                and differing_share(shown_button, reference, 176, 296, 211, 26) > 0.3):
            print(stamp)
            return
        time.sleep(0.005)
    sys.exit("probe: the title menu did not appear")


def click_and_watch(window, x, y, layout=PLAYER, settle_s=0.3):
    """Moves the pointer with xdotool, then presses and releases the left button through
    XTest, as xdotool does, but from here: the start stamp is the moment the click is sent,
    without the start of an xdotool process in it. Watches the layout's text region and
    returns (start, first change, last change), the last change being the last one before
    the region stayed the same for SETTLE_S."""
    subprocess.run(["xdotool", "mousemove", "--window", str(window), str(x), str(y)],
                   check=True)
    time.sleep(0.2)
    text = Region(window, *layout.text)
    before = text.grab()
    if not before:
        sys.exit("probe: cannot read the text region")
    start = now_ns()
    xtest.XTestFakeButtonEvent(display, 1, 1, 0)
    xtest.XTestFakeButtonEvent(display, 1, 0, 0)
    x11.XFlush(display)
    first = last = None
    shown_before = before[0]
    deadline = time.monotonic() + TIMEOUT_S
    while time.monotonic() < deadline:
        shown = text.grab()
        stamp = now_ns()
        if shown and shown[0] != shown_before:
            first = first or stamp
            last = stamp
            shown_before = shown[0]
        elif first and stamp - last > settle_s * 1e9:
            return start, first, last
        time.sleep(0.0005)
    if first:
        return start, first, last
    sys.exit("probe: the text did not change")


def click(window, x, y):
    start, first, last = click_and_watch(window, x, y)
    print(start, first, int(last == first))


def main():
    command = sys.argv[1]
    if command == "startup":
        startup(sys.argv[2], sys.argv[3])
    elif command == "title":
        title(int(sys.argv[2], 0), sys.argv[3])
    elif command == "click":
        click(int(sys.argv[2], 0), int(sys.argv[3]), int(sys.argv[4]))
    else:
        sys.exit("probe: unknown command " + command)


if __name__ == "__main__":
    main()
