# The LibreOffice a user's processes share for conversions: one headless
# soffice with a profile of its own, driven through UNO over a private pipe,
# serving one conversion at a time on the Unix socket SOCKET of a 0700
# runtime folder. It ends when no process holds clients.lock shared (the last
# API object is gone), after IDLE seconds without a request, or when asked to;
# a soffice that died is started again. Run by the library as
#   python3 -c <this text> FOLDER SOCKET SOFFICE IDLE START_TIMEOUT
# with fd 3 open for one status line ("ready" or "error: ...").
import os
import secrets
import select
import shutil
import signal
import socket
import subprocess
import sys
import time

FOLDER, SOCKET, SOFFICE = sys.argv[1], sys.argv[2], sys.argv[3]
IDLE, START_TIMEOUT = float(sys.argv[4]), float(sys.argv[5])
MAX_REQUEST = 65536
SEED = "profile-seed"

# Spreadsheet and text filters by the format names the library uses.
CALC_FILTERS = {"pdf": ("calc_pdf_Export", ""), "xlsx": ("Calc Office Open XML", ""),
                "xls": ("MS Excel 97", ""), "ods": ("calc8", ""),
                "csv": ("Text - txt - csv (StarCalc)", "44,34,76,1")}
WRITER_FILTERS = {"pdf": ("writer_pdf_Export", ""), "odt": ("writer8", "")}


def report(status_fd, text):
    if status_fd is None:
        return None
    try:
        os.write(status_fd, (text + "\n").encode("utf-8", "replace"))
        os.close(status_fd)
    except OSError:
        pass
    return None


def alive(pid):
    """Running: neither gone nor a zombie its parent has not reaped."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            stat = f.read()
    except OSError:
        return False
    return stat[stat.rindex(")") + 2:][:1] != "Z"


class Office:
    """One soffice and the UNO desktop that drives it."""

    def __init__(self):
        self.process = None
        self.desktop = None
        self.profile = None

    def start(self):
        from urllib.request import pathname2url
        self.profile = os.path.join(FOLDER, "profile-%d-%s" % (os.getpid(), secrets.token_hex(4)))
        # A profile LibreOffice left cleanly starts faster than a new one.
        try:
            shutil.copytree(os.path.join(FOLDER, SEED), self.profile, symlinks=True)
        except OSError:
            shutil.rmtree(self.profile, ignore_errors=True)
        pipe = "vesk-office-%s" % secrets.token_hex(16)
        self.process = subprocess.Popen(
            [SOFFICE, "-env:UserInstallation=file://" + pathname2url(self.profile), "--headless", "--invisible",
             "--norestore", "--nologo", "--nodefault", "--nolockcheck", "--accept=pipe,name=%s;urp;" % pipe],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        import uno  # python3-uno, loaded while LibreOffice starts
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + START_TIMEOUT
        while True:
            if self.process.poll() is not None:
                raise RuntimeError("LibreOffice (%s) ended at its start (exit status %s)" % (SOFFICE, self.process.returncode))
            try:
                context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:
                if time.monotonic() > deadline:
                    raise RuntimeError("LibreOffice (%s) did not start within %g s" % (SOFFICE, START_TIMEOUT))
                time.sleep(0.05)
        self.desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)

    def running(self):
        return self.process is not None and self.process.poll() is None

    def answers(self):
        try:
            self.desktop.getComponents()
            return self.running()
        except Exception:
            return False

    def stop(self):
        if self.process is None:
            return
        try:
            if self.running():
                self.desktop.terminate()
        except Exception:
            pass
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            pass
        if self.process.returncode == 0:  # ended cleanly: its profile seeds the next one
            # Replaced by renames, so a server copying the seed meanwhile gets the
            # old one whole or an error (and starts from a new profile).
            seed = os.path.join(FOLDER, SEED)
            old = self.profile + "-old"
            try:
                os.rename(seed, old)
            except OSError:
                pass
            try:
                os.rename(self.profile, seed)
            except OSError:
                pass
            shutil.rmtree(old, ignore_errors=True)
        # The launcher waits for soffice.bin; whatever is left of them now goes.
        for pid in children_of(os.getpid()):
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            pass
        shutil.rmtree(self.profile, ignore_errors=True)
        self.process = self.desktop = None

    def convert(self, fmt, source, target):
        import uno
        from com.sun.star.beans import PropertyValue

        def props(**values):
            out = []
            for name, value in values.items():
                p = PropertyValue()
                p.Name, p.Value = name, value
                out.append(p)
            return tuple(out)

        if not os.path.isfile(source):
            raise ValueError("there is no file " + source)
        # Hidden, no macros, no links to other files refreshed, never shown a dialog.
        doc = self.desktop.loadComponentFromURL(uno.systemPathToFileUrl(source), "_blank", 0,
                                                props(Hidden=True, ReadOnly=True, MacroExecutionMode=0,
                                                      UpdateDocMode=0))
        if doc is None:
            raise ValueError("LibreOffice could not open " + os.path.basename(source))
        try:
            if doc.supportsService("com.sun.star.sheet.SpreadsheetDocument"):
                filters = CALC_FILTERS
            elif doc.supportsService("com.sun.star.text.TextDocument"):
                filters = WRITER_FILTERS
            else:
                filters = {}
            if fmt not in filters:
                raise ValueError("LibreOffice cannot write %s as %s here" % (os.path.basename(source), fmt))
            name, options = filters[fmt]
            store = dict(FilterName=name, Overwrite=True)
            if options:
                store["FilterOptions"] = options
            doc.storeToURL(uno.systemPathToFileUrl(target), props(**store))
        finally:
            doc.close(True)


def children_of(parent):
    """Every process below `parent` (soffice.bin is the launcher's child)."""
    found, frontier = [], [parent]
    by_parent = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
            ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        except (OSError, ValueError):
            continue
        by_parent.setdefault(ppid, []).append(int(entry))
    while frontier:
        for child in by_parent.get(frontier.pop(), []):
            found.append(child)
            frontier.append(child)
    return found


def read_request(conn):
    conn.settimeout(10)
    data = b""
    while data.count(b"\0") < 3:
        chunk = conn.recv(4096)
        if not chunk:
            raise ValueError("the request ended early")
        data += chunk
        if len(data) > MAX_REQUEST:
            raise ValueError("the request is too long")
    fmt, source, target = (part.decode("utf-8", "surrogateescape") for part in data.split(b"\0")[:3])
    return fmt, source, target


def no_clients(lock_fd):
    import fcntl
    try:
        fcntl.flock(lock_fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        return True
    except OSError:
        return False


def serve(status_fd):
    os.umask(0o077)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    clients = os.open(os.path.join(FOLDER, "clients.lock"), os.O_RDWR | os.O_CREAT | os.O_CLOEXEC, 0o600)
    # Profiles of servers that died unasked.
    for entry in os.listdir(FOLDER):
        if entry.startswith("profile-"):
            pid = entry.split("-")[1]
            if pid.isdigit() and not alive(int(pid)):
                shutil.rmtree(os.path.join(FOLDER, entry), ignore_errors=True)
    office = Office()
    try:
        office.start()
    except Exception as e:
        office.stop()
        return report(status_fd, "error: %s" % e)
    path = os.path.join(FOLDER, SOCKET)
    staging = "%s.%d" % (path, os.getpid())
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        os.unlink(staging)
    except FileNotFoundError:
        pass
    listener.bind(staging)
    listener.listen(16)
    os.rename(staging, path)  # seen only once it answers
    mine = os.stat(path).st_ino
    status_fd = report(status_fd, "ready")
    last = checked = time.monotonic()
    try:
        while True:
            ready, _, _ = select.select([listener], [], [], 1.0)
            # Checked each second however often clients knock.
            if time.monotonic() - checked >= 1.0:
                checked = time.monotonic()
                if checked - last > IDLE or no_clients(clients):
                    break
                try:
                    if os.stat(path).st_ino != mine:
                        break  # replaced: another server took over
                except FileNotFoundError:
                    break
            if not ready:
                continue
            conn, _ = listener.accept()
            with conn:
                try:
                    fmt, source, target = read_request(conn)
                except (OSError, ValueError):
                    continue
                answer = "ok"
                for attempt in (1, 2):
                    try:
                        if not office.running():
                            office.stop()
                            office.start()
                        office.convert(fmt, source, target)
                        answer = "ok"
                        break
                    except ValueError as e:
                        answer = "error: %s" % e
                        break
                    except Exception as e:
                        answer = "error: LibreOffice could not convert %s: %s" % (os.path.basename(source), e)
                        if office.answers():
                            break  # the document's fault
                        office.stop()  # the office died or its bridge broke: once more with a new one
                last = time.monotonic()
                try:
                    conn.settimeout(10)
                    conn.sendall((answer + "\n").encode("utf-8", "surrogateescape"))
                except OSError:
                    pass
    finally:
        # Unpublished first, then clients may come and start another server
        # while this one's office ends.
        try:
            if os.stat(path).st_ino == mine:
                os.unlink(path)
        except OSError:
            pass
        listener.close()
        import fcntl
        fcntl.flock(clients, fcntl.LOCK_UN)
        office.stop()


def main():
    # Nothing of the starting process stays open here but the status line.
    os.closerange(4, 65536)
    if os.fork() > 0:
        os._exit(0)
    os.setsid()  # a process group of its own: ended as a whole at a timeout
    status_fd = 3
    try:
        serve(status_fd)
    except SystemExit:
        raise
    except Exception as e:
        report(status_fd, "error: %s" % e)


main()
