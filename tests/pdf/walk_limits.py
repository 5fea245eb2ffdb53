"""The whole-document walks through the real back end (vellumo-invoke): a
walk past its time is refused within it, naming the document's size and the
limit; a back end killed (kill -9) in the middle of a walk leaves no process
behind; the document on disk is never touched.

    python3 tests/pdf/walk_limits.py build/vellumo-invoke
"""
import hashlib
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

PAGES = 150_000
LIMIT = 120  # seconds: far above anything awaited here


def document(pages):
    """`pages` pages in one flat list, written object by object."""
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [" + b" ".join(b"%d 0 R" % (3 + 2 * i) for i in range(pages)) +
               b"] /Count %d >>" % pages]
    content = b"0 0 1 rg 10 10 50 50 re f"
    for i in range(pages):
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d 200] /Contents %d 0 R >>" % (101 + i, 4 + 2 * i))
        objects.append(b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream")
    parts, offsets, at = [b"%PDF-1.7\n"], [], 9
    for number, body in enumerate(objects, 1):
        chunk = b"%d 0 obj\n" % number + body + b"\nendobj\n"
        offsets.append(at)
        parts.append(chunk)
        at += len(chunk)
    parts.append(b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1))
    parts.append(b"".join(b"%010d 00000 n \n" % o for o in offsets))
    parts.append(b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, at))
    return b"".join(parts)


def processes():
    """{pid: (parent, name)} of the live processes (zombies not counted)."""
    out = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                line = f.read()
        except OSError:
            continue  # ended meanwhile
        name = line[line.index("(") + 1:line.rindex(")")]
        state, parent = line[line.rindex(")") + 2:].split()[:2]
        if state != "Z":
            out[int(entry)] = (int(parent), name)
    return out


def below(root):
    """The live processes below `root`, with their names."""
    table = processes()
    found = {}
    for pid, (parent, name) in table.items():
        p = parent
        while p > 1:
            if p == root:
                found[pid] = name
                break
            p = table.get(p, (0, ""))[0]
    return found


def main():
    invoke = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "pages.pdf")
        with open(path, "wb") as f:
            f.write(document(PAGES))
        digest = hashlib.sha256(open(path, "rb").read()).hexdigest()
        megabytes = (os.path.getsize(path) + 999_999) // 1_000_000

        # Past its time: refused with the record, within the limit's time.
        env = dict(os.environ, VELLUMO_WALK_TIME_LIMIT_MS="500")
        for command, args in [("sanitize_pdf", {}), ("rotate_pdf_page", {"pageNumber": 1, "degrees": 90})]:
            start = time.monotonic()
            r = subprocess.run([invoke, command, json.dumps(args), "--bytes", "data=" + path],
                               env=env, capture_output=True, text=True, timeout=LIMIT)
            took = time.monotonic() - start
            try:
                record = json.loads(r.stdout or r.stderr)
            except ValueError:
                record = {}
            if r.returncode == 0 or record.get("key") != "budget.tooSlow":
                failures.append("%s past its time answered %d: %s" % (command, r.returncode, (r.stdout + r.stderr)[:300]))
            elif record["params"] != {"megabytes": megabytes, "seconds": 1, "count": 1}:
                failures.append("%s named %s" % (command, record["params"]))
            if took > 60:
                failures.append("%s was refused after %.1f s" % (command, took))

        # The back end killed in the middle of a walk: its worker and the
        # worker's supervisor end with it.
        back_end = subprocess.Popen([invoke, "sanitize_pdf", "{}", "--bytes", "data=" + path],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + LIMIT
        left = {}
        while time.monotonic() < deadline and "vellumo-walk" not in left.values():
            left = below(back_end.pid)
            time.sleep(0.01)
        if "vellumo-walk" not in left.values():
            failures.append("no walk was seen running: %s" % left)
        os.kill(back_end.pid, signal.SIGKILL)
        back_end.wait()
        deadline = time.monotonic() + LIMIT
        while time.monotonic() < deadline and any(pid in processes() for pid in left):
            time.sleep(0.05)
        still = {pid: name for pid, name in left.items() if pid in processes()}
        if still:
            failures.append("left running after the back end was killed: %s" % still)

        if hashlib.sha256(open(path, "rb").read()).hexdigest() != digest:
            failures.append("the document on disk changed")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
