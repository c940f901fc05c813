"""An X server of its own (Xvfb, which picks a free display) with a window
manager (openbox), on which the gui scripts start packages of the program
and drive them with xdotool.

Every run of the program through a session (a package build, a package
started) writes its stderr to a file of its own in the scratch folder;
stderr_findings() answers the lines of all of them that name a fault by the
rule in stderr_faults.txt: GTK's, Gdk's and GLib's warnings, criticals and
debug lines, with a domain or none, pixman's BUG lines, wx's warnings,
assertions and debug messages. A suite fails on any.
"""
import os
import re
import subprocess
import time


def stderr_rule(path=os.path.join(os.path.dirname(os.path.abspath(__file__)), "stderr_faults.txt")):
    """The pattern of a stderr line that names a fault: the one line of
    stderr_faults.txt that is not a comment (the file says what it
    catches, a GLib line with no domain among them)."""
    with open(path, encoding="utf-8") as f:
        lines = [line.rstrip("\n") for line in f if line.strip() and not line.startswith("#")]
    if len(lines) != 1:
        raise RuntimeError("%s: %d patterns, one expected" % (path, len(lines)))
    return lines[0]


# A line of a program's stderr that names a fault.
BAD_STDERR = re.compile(stderr_rule())


def window_manager_runs(env):
    """Whether a window manager has said it manages the display's screen."""
    done = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True, text=True,
                          timeout=60)
    return "window id" in done.stdout


def start_openbox(env, log_path, limit=30, attempts=3):
    """openbox on the display of env, once it manages the screen.

    A fresh server can refuse one of many clients connecting at once
    ("Failed to open the display"), and openbox then ends at once: it is
    started again, a few times, before the suite gives up. Its output
    goes to log_path, and a failure says the log's last lines."""
    with open(log_path, "a") as log:
        for attempt in range(1, attempts + 1):
            wm = subprocess.Popen(["openbox"], env=env, stdout=log, stderr=log)
            deadline = time.monotonic() + limit
            while wm.poll() is None and time.monotonic() < deadline:
                if window_manager_runs(env):
                    return wm
                time.sleep(0.1)
            if wm.poll() is None:
                wm.kill()
                wm.wait()
                break  # running but not managing: another start would not help
            log.write("(openbox ended with exit status %d on start %d)\n" % (wm.returncode, attempt))
            log.flush()
            time.sleep(0.2)
    with open(log_path, errors="replace") as log:
        tail = "; ".join(line.strip() for line in log.readlines()[-5:])
    raise RuntimeError("openbox did not manage the screen: %s" % (tail or "it printed nothing"))


def bad_lines(path):
    """The lines of a stderr file that name a fault."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return [line.rstrip() for line in f if BAD_STDERR.search(line)]
    except OSError:
        return []


class Session:
    def __init__(self, norvane, work, screen="1600x1000x24"):
        self.norvane = norvane
        self.work = work
        self.screen = screen
        self.display = None
        self._xvfb = None
        self._wm = None
        self.home = os.path.join(work, "home")
        os.makedirs(self.home, exist_ok=True)
        self._stderr_files = []

    def __enter__(self):
        read_end, write_end = os.pipe()
        self._xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen,
                                       "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        try:
            self._wm = start_openbox(self.env(), os.path.join(self.work, "openbox.log"))
        except RuntimeError:
            self.__exit__(None, None, None)  # no server left behind
            raise
        return self

    def __exit__(self, *exc):
        for process in (self._wm, self._xvfb):
            if process is not None and process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
        return False

    def env(self, **extra):
        # GTK's file dialog keeps its own settings through GSettings; with no
        # session bus here dconf could not store them and said so on stderr.
        env = dict(os.environ, NO_AT_BRIDGE="1", TMPDIR=self.work, HOME=self.home, GSETTINGS_BACKEND="memory")
        if self.display is not None:
            env["DISPLAY"] = self.display
        env.update(extra)
        return env

    def stderr_file(self, name):
        """A fresh file for one run's stderr, read by stderr_findings()."""
        path = os.path.join(self.work, "%s-%d.stderr" % (name, len(self._stderr_files)))
        self._stderr_files.append(path)
        return open(path, "w")

    def stderr_findings(self):
        """The faults named on the stderr of every run so far, each as
        "<file>: <line>"."""
        return ["%s: %s" % (os.path.basename(path), line) for path in self._stderr_files for line in bad_lines(path)]

    def package(self, name, board):
        """The share package of a board, built without a display."""
        package = os.path.join(self.work, name + ".exe")
        env = self.env()
        env.pop("DISPLAY", None)
        with self.stderr_file(name + "-build") as err:
            subprocess.run([self.norvane, "-sharepkg", "-src", board, "-dst", package], env=env, timeout=300,
                           stdout=subprocess.DEVNULL, stderr=err)
        return package if os.path.isfile(package) else None

    def show_package(self, name, board, shot, dump_prefix):
        """Starts the board's package until it has painted, with its window's
        picture and its view's dump written; true when the dump came."""
        package = self.package(name, board)
        if package is None:
            return False
        with self.stderr_file(name) as err:
            subprocess.run([package], env=self.env(NORVANE_SCREENSHOT=shot, NORVANE_VIEW_DUMP=dump_prefix),
                           timeout=300, stdout=subprocess.DEVNULL, stderr=err)
        return os.path.isfile(dump_prefix + ".png") and os.path.isfile(dump_prefix + ".txt")

    def start(self, program, **extra):
        with self.stderr_file(os.path.splitext(os.path.basename(program))[0]) as err:
            return subprocess.Popen([program], env=self.env(**extra), stdout=subprocess.DEVNULL, stderr=err)

    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + list(args), env=self.env(), capture_output=True, text=True,
                              timeout=60).stdout.strip()

    def wait_window(self, name, seconds=120):
        """The id of the first visible window whose name holds `name`."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            found = self.xdotool("search", "--onlyvisible", "--name", name)
            if found:
                return found.split()[0]
            time.sleep(0.5)
        return None

    def screenshot(self, path):
        """The whole screen as a PNG; nothing when it cannot be had soon."""
        try:
            subprocess.run(["import", "-window", "root", path], env=self.env(), timeout=30,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            pass

    def origin(self, window):
        """The window's place on the screen (its client area's corner)."""
        shell = self.xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in shell.splitlines() if "=" in line)
        return int(values.get("X", 0)), int(values.get("Y", 0))

    def client_origin(self, window):
        """The screen place of the window's client area's corner, where
        xdotool's --window coordinates start."""
        out = subprocess.run(["xwininfo", "-id", str(window)], env=self.env(), capture_output=True, text=True,
                             timeout=60).stdout
        values = {}
        for line in out.splitlines():
            if "Absolute upper-left" in line:
                values[line.split()[2].rstrip(":")] = int(line.split()[-1])
        return values.get("X", 0), values.get("Y", 0)

    def grab(self, rect):
        """The screen's pixels in rect (x, y, width, height), as RGB bytes."""
        x, y, w, h = rect
        try:
            return subprocess.run(["import", "-silent", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y),
                                   "-depth", "8", "rgb:-"], env=self.env(), capture_output=True,
                                  timeout=30).stdout
        except subprocess.TimeoutExpired:
            return b""

    def wait_until(self, done, seconds=60, pause=0.2):
        """Polls done() until it is true or the time is up; its last value."""
        deadline = time.time() + seconds
        while True:
            value = done()
            if value or time.time() > deadline:
                return value
            time.sleep(pause)

    def settled(self, rect, seconds=60):
        """The pixels of rect once two grabs a moment apart agree."""
        last = [self.grab(rect)]

        def same():
            now = self.grab(rect)
            agreed = now == last[0] and now
            last[0] = now
            return agreed
        return self.wait_until(same, seconds, 0.3)
