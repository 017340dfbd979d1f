#!/usr/bin/python3
"""Listens to the program through Orca, the screen reader, as a blind user hears it.

Run inside an X server, a D-Bus session and a PID namespace of its own (check-orca.sh sets them
up):

    orca_probe.py PROGRAM

It starts openbox, the accessibility bus and Orca, which speaks to no speech server: what it says
is read from its debug log. It builds a small tree and starts PROGRAM in it, once under C.UTF-8
(Polish) and once under en_US.UTF-8 (English), and presses the keys a person would. It checks:
- the directory list is spoken when it takes the focus, and each entry as the selection moves;
- after the Auto report of an entry and after Ctrl+D, the result is spoken as a notification in
  one sentence, the same one twice, and the focus stays in the list (the next key moves in it);
- under English the sentence is English, once the program's window is English at all.
Every wait has a deadline; the whole run ends within about two minutes.
"""
import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import tty

import atspi_probe
from atspi_probe import Probe, ProgramEnded, start_accessibility_bus, stop

# Every wait of this run, the helpers' included, ends by then.
DEADLINE = time.monotonic() + 120
atspi_probe.DEADLINE = DEADLINE

SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)'(?: voice=\S+)? ?\{[^{}]*\}$")
POLISH_WORDS = re.compile(r"\b(Katalog|plików|podkatalogów|dysku)\b")
# The share as the header writes it, with either decimal separator or in scientific form.
SHARE = r"\d+[.,]\d+(?:E\d+)? %"


class SpeechLog:
    """What Orca says, read from its debug log as it writes it.

    Orca writes the log through a buffer that it empties only now and then, unless the log is a
    terminal: then it writes every line at once. So the log is a pseudo-terminal whose lines a
    thread collects here.
    """

    def __init__(self):
        self._master, self._terminal = pty.openpty()
        tty.setraw(self._terminal)  # lines as written, without carriage returns
        self.path = os.ttyname(self._terminal)
        self._lines = []
        self._lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self._master, 65536)
            except OSError:
                return
            if not chunk:
                return
            pending += chunk
            *lines, pending = pending.split(b"\n")
            with self._lock:
                self._lines += [line.decode("utf-8", errors="replace") for line in lines]

    def lines(self):
        with self._lock:
            return list(self._lines)

    def mark(self):
        """The place in the log from which later waits look."""
        with self._lock:
            return len(self._lines)

    def spoken(self, since=0):
        """What Orca said from `since` on, one text per utterance."""
        texts = []
        for line in self.lines()[since:]:
            match = SPEECH.search(line)
            if match:
                texts.append(match.group(1))
        return texts

    def wait_for(self, what, pattern, since, count=1, timeout=30, alive=lambda: None):
        """Waits until Orca has said `count` texts matching `pattern` since `since`; `alive`
        raises ProgramEnded when there is no one left to wait for."""
        regex = re.compile(pattern)

        def heard():
            alive()
            said = [text for text in self.spoken(since) if regex.search(text)]
            return said if len(said) >= count else None

        return atspi_probe.wait_for(f'Orca to say {what} ("{pattern}")', heard, timeout)

    def heard(self, pattern, since, count=1, timeout=30, alive=lambda: None):
        """The texts matching `pattern` that Orca says from `since` on, once there are `count` of
        them; fewer, or none, when it has not said them within `timeout` seconds."""
        try:
            return self.wait_for(pattern, pattern, since, count, timeout, alive)
        except TimeoutError:
            return [text for text in self.spoken(since) if re.search(pattern, text)]


def start(command, output, **options):
    """Starts `command` in a session of its own (so that stop() ends all it starts), its output
    going to the file `output`."""
    with open(output, "w") as out:
        return subprocess.Popen(command, stdout=out, stderr=subprocess.STDOUT,
                                start_new_session=True, **options)


def start_window_manager(work):
    wm = start(["openbox", "--sm-disable"], f"{work}/openbox.log")

    def running():
        if wm.poll() is not None:
            raise ProgramEnded(f"openbox ended with status {wm.returncode}")
        check = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                               capture_output=True, text=True, timeout=10)
        return "window id" in check.stdout

    atspi_probe.wait_for("openbox", running, timeout=15)
    return wm


def start_orca(work, log):
    """Orca with settings of its own, no speech server and its speech in `log`."""
    home = f"{work}/home"
    runtime = f"{work}/runtime"
    os.makedirs(home)
    os.makedirs(runtime, mode=0o700)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f"{home}/.config",
               XDG_DATA_HOME=f"{home}/.local/share", XDG_CACHE_HOME=f"{home}/.cache",
               XDG_RUNTIME_DIR=runtime, GSETTINGS_BACKEND="memory", LANG="C.UTF-8",
               # The speech client finds no server and may start none.
               SPEECHD_ADDRESS=f"unix_socket:{runtime}/no-speech-server",
               SPEECHD_CMD="/bin/false")
    env.pop("LANGUAGE", None)
    env.pop("LC_ALL", None)
    orca = start(["orca", "--replace", f"--user-prefs={work}/orca-settings",
                  f"--debug-file={log.path}"], f"{work}/orca.out", env=env)

    def listening():
        if orca.poll() is not None:
            raise ProgramEnded(f"Orca ended with status {orca.returncode}")
        return any("ORCA: Starting registry" in line for line in log.lines())

    atspi_probe.wait_for("Orca to listen", listening, timeout=30)
    return orca


def make_tree(root):
    """alfa with a file of 1536 bytes; beta with sub, which holds a file of 5120 bytes."""
    for path, size in (("alfa/f", 1536), ("beta/sub/f", 5120)):
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), "wb") as f:
            f.write(b"x" * size)


def key(name):
    subprocess.run(["xdotool", "key", name], check=True, timeout=10)


def start_program(program, root, locale, work):
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LANG=locale)
    for name in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "QT_QPA_PLATFORM"):
        env.pop(name, None)
    return start([program], f"{work}/program-{locale}.log", cwd=root, env=env)


def sentence(polish, name, size, files, dirs):
    """The pattern of the result told for a directory."""
    if polish:
        return (rf"^notification Katalog {name}: {re.escape(size)}, plików: {files}, "
                rf"podkatalogów: {dirs}, {SHARE} dysku\.$")
    # Whatever the words: the name, then the figures in the header's order, as English writes
    # them.
    return (rf"^notification \D*\b{name}\b\D*{re.escape(size)}\D+{files}\D+{dirs}\D+{SHARE}"
            rf"\D*\.$")


def listen_to_program(probe, log, program, locale, work):
    """One run of the program under `locale`, driven by keys, heard through Orca."""
    with tempfile.TemporaryDirectory(prefix="varnelo-orca-") as root:
        make_tree(root)
        since = log.mark()
        app = start_program(program, root, locale, work)
        try:
            check_program(probe, log, locale, since, app)
        finally:
            stop(app)


def check_program(probe, log, locale, since, app):
    def alive():
        if app.poll() is not None:
            raise ProgramEnded(f"the program ended with status {app.returncode}")

    def heard(what, pattern, mark):
        """Checks that Orca says `pattern` from `mark` on; what it said is the check's detail."""
        said = log.heard(pattern, mark, alive=alive)
        probe.check(f"{locale}: {what}", said, log.spoken(mark))
        return said

    # Orca speaks the window and the drive box, which has the focus at start.
    drive_box = log.wait_for("the drive box", r"combo box\.$", since, alive=alive)[0]
    english = locale.startswith("en")
    polish = not english
    if english and drive_box.startswith("Dysk"):
        print(f"skipped: the program speaks no English yet ({drive_box!r}): the English sentence "
              "is checked once the window is translated")
        return

    # Tab moves through the current directory to the directory list.
    mark = log.mark()
    key("Tab")
    log.wait_for("the current directory box", r"\btext\b", mark, alive=alive)
    mark = log.mark()
    key("Tab")
    log.wait_for("the directory list", r"^List with 3 items\.$", mark, alive=alive)
    if polish:
        probe.check(f"{locale}: the directory list is spoken by its name",
                    "Lista podkatalogów." in log.spoken(mark), log.spoken(mark))

    # Down selects alfa: its name, then (Auto being on) the result of its report.
    alfa = sentence(polish, "alfa", "1.50 KB", 1, 0)
    mark = log.mark()
    key("Down")
    heard("the entry alfa is spoken as the selection moves", r"^alfa\.$", mark)
    said = heard("the result of the Auto report is spoken", alfa, mark)
    if not said:
        return
    print(f"  {said[0]!r}")
    if english:
        probe.check(f"{locale}: the result is said in English", not POLISH_WORDS.search(said[0]),
                    said[0])

    # Ctrl+D measures it again: the same sentence is spoken again.
    mark = log.mark()
    key("ctrl+d")
    again = heard("the result of Ctrl+D is spoken", alfa, mark)
    probe.check(f"{locale}: the same result is the same sentence", again == said, again)

    # The focus stayed in the list: Down moves to beta, whose result follows.
    mark = log.mark()
    key("Down")
    heard("the list keeps the focus: the next entry is spoken", r"^beta\.$", mark)
    beta = sentence(polish, "beta", "5.00 KB", 1, 1)
    said = heard("the next entry's result is spoken", beta, mark)
    if said:
        print(f"  {said[0]!r}")
    alive()  # and it outlived all that


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    program = os.path.abspath(sys.argv[1])
    probe = Probe()
    work = tempfile.mkdtemp(prefix="varnelo-orca-work-")
    processes = []
    log = SpeechLog()
    try:
        processes.append(start_window_manager(work))
        processes.append(start_accessibility_bus())
        processes.append(start_orca(work, log))
        for locale in ("C.UTF-8", "en_US.UTF-8"):
            listen_to_program(probe, log, program, locale, work)
    except (TimeoutError, ProgramEnded) as error:
        probe.check(str(error), False)
    finally:
        for process in reversed(processes):
            stop(process)
        if probe.failed:
            print("Orca said:", *log.spoken(), sep="\n  ", file=sys.stderr)
            for name in sorted(os.listdir(work)):
                if name.startswith("program-"):
                    with open(f"{work}/{name}", errors="replace") as f:
                        print(f"{name}:", f.read(), sep="\n", file=sys.stderr)
        shutil.rmtree(work, ignore_errors=True)
    print(f"{probe.passed} passed, {probe.failed} failed")
    return 0 if probe.failed == 0 and probe.passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
