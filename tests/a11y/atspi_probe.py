#!/usr/bin/python3
"""Reads the running program over AT-SPI, as a screen reader does, while a person drives it.

Run inside an X server and a D-Bus session (check-atspi.sh sets both up):

    atspi_probe.py PROGRAM

It starts the accessibility bus, builds a small directory tree, starts PROGRAM in it with Qt's
AT-SPI bridge on, and checks: the drive box is named "Dysk" and the directory list "Lista
podkatalogów"; after a report driven through the window (Auto off, a click on a directory, Ctrl+D
on the list, then the view menu's bar chart) the pie chart has the parts "Rozmiar Katalogu" and
"Reszta Dysku", and the bar chart one part per subdirectory with the size text the bar info window
shows; with the grid on, its column headers are read, and pressing "Rozmiar" sorts its rows by
size. A directory whose name holds a right-to-left override is read with the control as its
code, in the list and as a bar. Every wait has a deadline; the whole run ends within about a
minute and a half.
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

DEADLINE = time.monotonic() + 90


class ProgramEnded(Exception):
    """The program under test is gone: waiting for it any longer is in vain."""


class Probe:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, what, ok, detail=""):
        if ok:
            self.passed += 1
            print(f"ok: {what}")
        else:
            self.failed += 1
            print(f"FAIL: {what} {detail}", file=sys.stderr)
        return ok


def wait_for(what, probe, timeout=20.0, interval=0.2):
    """Polls `probe` until it gives something true; the tree may change under it meanwhile."""
    end = min(time.monotonic() + timeout, DEADLINE)
    while True:
        try:
            value = probe()
        except ProgramEnded:
            raise
        except Exception:  # an object went away while the program rebuilt its lists
            value = None
        if value:
            return value
        if time.monotonic() > end:
            raise TimeoutError(f"waited in vain for {what}")
        time.sleep(interval)


# A name that would read "biditxt.live" if the override it holds took effect, and as it is read.
DISGUISED = "bidi\u202eevil.txt"
DISGUISED_READ = "bidi\u2039U+202E\u203aevil.txt"


def make_tree(root):
    """Projekt/ with alfa (1536 bytes), beta (5120 bytes), the empty gamma and the empty
    disguised name; the disguised name beside Projekt too."""
    for name, size in (("alfa", 1536), ("beta", 5120), ("gamma", 0), (DISGUISED, 0)):
        os.makedirs(os.path.join(root, "Projekt", name))
        if size:
            with open(os.path.join(root, "Projekt", name, "f"), "wb") as f:
                f.write(b"x" * size)
    os.makedirs(os.path.join(root, DISGUISED))


def start_accessibility_bus():
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                           start_new_session=True)
    from gi.repository import Gio, GLib

    def address():
        connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        reply = connection.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                     "GetAddress", None, GLib.VariantType("(s)"),
                                     Gio.DBusCallFlags.NO_AUTO_START, 1000, None)
        return reply.unpack()[0]

    wait_for("the accessibility bus", address, timeout=15)
    return bus


def stop(process):
    """Ends a process started in its own session, with everything it started."""
    if process.poll() is None:
        try:
            os.killpg(process.pid, signal.SIGTERM)
            process.wait(timeout=5)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


def descendants(node, depth=0):
    yield node
    if depth > 12:
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from descendants(child, depth + 1)


def find(root, role, name):
    for node in descendants(root):
        if node.getRole() == role and node.name == name:
            return node
    return None


def centre(node):
    import pyatspi
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x + box.width // 2, box.y + box.height // 2


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True, timeout=10)


def click(node, button=1):
    x, y = centre(node)
    xdotool("mousemove", "--sync", x, y)
    xdotool("click", button)


class FocusWatch:
    """Collects the names of the objects that take the focus, as a reader hears them."""

    def __init__(self):
        import pyatspi
        self.names = []
        pyatspi.Registry.registerEventListener(self._event, "object:state-changed:focused")

    def _event(self, event):
        if event.detail1:
            self.names.append(event.source.name)

    def last(self, seconds):
        """Serves the bus for `seconds` (until a new name arrives) and gives the last name."""
        from gi.repository import GLib
        context = GLib.MainContext.default()
        count = len(self.names)
        end = time.monotonic() + seconds
        while time.monotonic() < end and len(self.names) == count:
            while context.iteration(False):
                pass
            time.sleep(0.02)
        return self.names[-1] if self.names else None


def parts(chart):
    return [(chart.getChildAtIndex(i).name, chart.getChildAtIndex(i).description)
            for i in range(chart.childCount)]


def rows(grid):
    """The grid's data rows as (name, size), the header row (row 0) left out."""
    table = grid.queryTable()
    return [(table.getAccessibleAt(row, 0).name, table.getAccessibleAt(row, 1).name)
            for row in range(1, table.nRows)]


def label_of(node):
    import pyatspi
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            return [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return []


def probe_program(probe, app):
    import pyatspi
    combo = wait_for("the drive box", lambda: find(app, pyatspi.ROLE_COMBO_BOX, "Dysk"))
    probe.check('the drive box is named "Dysk"', combo is not None)
    probe.check("the drive box is labelled by its caption", label_of(combo) == ["Dysk :"],
                label_of(combo))
    dirs = find(app, pyatspi.ROLE_LIST, "Lista podkatalogów")
    probe.check('the directory list is named "Lista podkatalogów"', dirs is not None)
    probe.check('the current directory is named "Bieżący katalog"',
                find(app, pyatspi.ROLE_TEXT, "Bieżący katalog") is not None)
    for picture in ("Otwarty katalog", "Dysk twardy"):
        probe.check(f'a picture named "{picture}"',
                    find(app, pyatspi.ROLE_IMAGE, picture) is not None)
    pie = find(app, pyatspi.ROLE_CHART, "Wykres")
    probe.check("the pie is a chart, empty before a report", pie is not None and not parts(pie))

    # Auto off, so that only Ctrl+D measures the directory clicked.
    auto = find(app, pyatspi.ROLE_CHECK_BOX, "Auto")
    click(auto)
    wait_for("Auto off", lambda: not auto.getState().contains(pyatspi.STATE_CHECKED), 10)
    project = wait_for("the entry Projekt", lambda: find(dirs, pyatspi.ROLE_LIST_ITEM, "Projekt"))
    items = [node.name for node in descendants(dirs) if node.getRole() == pyatspi.ROLE_LIST_ITEM]
    probe.check("a name's right-to-left override is read as its code",
                DISGUISED_READ in items and DISGUISED not in items, items)
    click(project)
    time.sleep(1)
    probe.check("a click with Auto off measures nothing", not parts(pie), parts(pie))
    xdotool("key", "ctrl+d")
    slices = wait_for("the pie's slices", lambda: parts(pie) if len(parts(pie)) == 2 else None)
    names = [name for name, _ in slices]
    probe.check('the pie has the parts "Rozmiar Katalogu" and "Reszta Dysku"',
                names == ["Rozmiar Katalogu", "Reszta Dysku"], names)
    probe.check("the directory's slice gives its size and share",
                slices[0][1].startswith("6.50 KB, ") and slices[0][1].endswith(" %"), slices[0])
    size = find(app, pyatspi.ROLE_LABEL, "Katalog zajmuje")
    probe.check("the size is read under its caption",
                size is not None and size.description == "6.50 KB"
                and label_of(size) == ["Katalog zajmuje :"],
                size and (size.description, label_of(size)))

    # The bar chart through the view menu of the pane area. A popup menu is no child of the
    # application on the bus: a reader follows it by its focus events, and so does this.
    focused = FocusWatch()
    click(pie, 3)
    time.sleep(0.5)
    for _ in range(8):
        xdotool("key", "Down")
        name = focused.last(1.0)
        if name == "Wykres podkatalogów":
            break
    probe.check("the view menu's items are read as the keys move through them",
                focused.names[:2] == ["Widok :", "Wykres"] and name == "Wykres podkatalogów",
                focused.names)
    xdotool("key", "Return")
    bars = wait_for("the bar chart's parts", lambda: next(
        (node for node in descendants(app)
         if node.getRole() == pyatspi.ROLE_CHART and node.name == "Wykres podkatalogów"
         and node.childCount == 4), None))
    expected = [("alfa", "1.50 KB (1536 b)"), ("beta", "5.00 KB (5120 b)"),
                (DISGUISED_READ, "0.00 B (0 b)"), ("gamma", "0.00 B (0 b)")]
    probe.check("one part per subdirectory's bar with the info window's size text",
                parts(bars) == expected, parts(bars))
    probe.check("the pie keeps its two parts", [n for n, _ in parts(pie)] == names, parts(pie))

    # The grid through the same menu; its column headers are read, and pressing "Rozmiar" sorts
    # the rows by size, the largest first.
    click(pie, 3)
    time.sleep(0.5)
    for _ in range(8):
        xdotool("key", "Down")
        if focused.last(1.0) == "Lista podkatalogów":
            break
    xdotool("key", "Return")
    grid = wait_for("the grid's rows", lambda: next(
        (node for node in descendants(app)
         if node.getRole() == pyatspi.ROLE_TABLE and node.name == "Lista podkatalogów"
         and rows(node) == [("alfa", "1.50 KB"), ("beta", "5.00 KB"), (DISGUISED_READ, "0.00 B"),
                            ("gamma", "0.00 B")]),
        None))
    headers = [child for child in (grid.getChildAtIndex(i) for i in range(grid.childCount))
               if child is not None and child.getRole() == pyatspi.ROLE_TABLE_COLUMN_HEADER
               and child.name]
    probe.check("the grid's column headers are read by their names",
                [h.name for h in headers] == ["Nazwa podkatalogu", "Rozmiar"],
                [h.name for h in headers])
    table = grid.queryTable()
    probe.check("each column names its header",
                [table.getColumnHeader(col).name for col in range(table.nColumns)]
                == ["Nazwa podkatalogu", "Rozmiar"])
    size = headers[-1].queryAction()
    probe.check("the size header can be pressed", size.nActions == 1, size.nActions)
    size.doAction(0)
    # The two empty ones keep their order by name.
    by_size = [("beta", "5.00 KB"), ("alfa", "1.50 KB"), (DISGUISED_READ, "0.00 B"),
               ("gamma", "0.00 B")]
    try:
        wait_for("the rows sorted by size", lambda: rows(grid) == by_size, timeout=10)
    except TimeoutError:
        pass
    probe.check("pressing it puts the largest first", rows(grid) == by_size, rows(grid))


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    program = os.path.abspath(sys.argv[1])
    probe = Probe()
    with tempfile.TemporaryDirectory(prefix="varnelo-atspi-") as root:
        make_tree(root)
        bus = start_accessibility_bus()
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LANG="C.UTF-8")
        for name in ("LC_ALL", "LC_NUMERIC", "QT_QPA_PLATFORM"):
            env.pop(name, None)
        log = open(os.path.join(root, "program.log"), "w")
        app_process = subprocess.Popen([program], cwd=root, env=env, stdout=log, stderr=log,
                                       start_new_session=True)
        try:
            import pyatspi
            desktop = pyatspi.Registry.getDesktop(0)

            def on_bus():
                if app_process.poll() is not None:
                    raise ProgramEnded(f"the program ended with status {app_process.returncode}")
                return next((a for a in desktop
                             if a is not None and a.get_process_id() == app_process.pid), None)

            app = wait_for("the program on the accessibility bus", on_bus, timeout=30)
            probe_program(probe, app)
        except (TimeoutError, ProgramEnded) as error:
            probe.check(str(error), False)
        finally:
            stop(app_process)
            stop(bus)
            log.close()
            if probe.failed:
                with open(os.path.join(root, "program.log")) as f:
                    sys.stderr.write(f.read())
    print(f"{probe.passed} passed, {probe.failed} failed")
    return 0 if probe.failed == 0 and probe.passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
