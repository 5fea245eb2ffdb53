#!/usr/bin/env python3
"""The office host under a hostile network, on loopback (127.0.0.0/8, so that the
attackers can come from addresses of their own): connections that never finish their
greeting are dropped at the handshake deadline; 136 slow greeters from 8 addresses
and 10,000 plain TCP connections from 40 more cannot keep a paired computer from
signing in; 20 sign-ins at once from one address all succeed; the host's resident
memory after 400 sign-ins, and after 48 connections that each sent a 3 MB frame,
is back near its idle size; and connections that fail
together write one whole standard-error line each, a repeated one counted and
written when the period (shortened here) is over.

Usage: host_hostile.py SHARE_HOST_TOOL
"""
import os
import re
import resource
import socket
import ssl
import struct
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_client import Host, check, failures, sign_in  # noqa: E402

PORT_WAIT = 10


def tls_context():
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    ctx.check_hostname = False
    ctx.verify_mode = ssl.CERT_NONE
    return ctx


class SlowGreeter:
    """Finishes TLS, reads the Hello, announces a 200-byte greeting and then sends
    one byte of it whenever trickle() is called."""

    def __init__(self, port, source):
        self.sock = None
        try:
            raw = socket.create_connection(("127.0.0.1", port), timeout=PORT_WAIT, source_address=(source, 0))
            self.sock = tls_context().wrap_socket(raw, server_hostname="vellumo-host")
            (n,) = struct.unpack(">I", self.read_exactly(4))
            self.read_exactly(n)
            self.sock.sendall(struct.pack(">I", 200) + b"{")
        except (OSError, ssl.SSLError, ValueError):
            self.close()

    def read_exactly(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise ValueError("closed")
            data += chunk
        return data

    def trickle(self):
        if not self.sock:
            return False
        try:
            self.sock.sendall(b" ")
            return True
        except (OSError, ssl.SSLError):
            self.close()
            return False

    def close(self):
        if self.sock:
            try:
                self.sock.close()
            except OSError:
                pass
        self.sock = None


def plain(port, source):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind((source, 0))
    s.settimeout(PORT_WAIT)
    s.connect(("127.0.0.1", port))
    return s


def rss_mib(pid, field="VmRSS"):
    """The process's resident memory now (VmRSS) or at its highest (VmHWM)."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def at_once(count, work):
    results = [None] * count
    start = threading.Barrier(count)

    def run(i):
        start.wait()
        try:
            results[i] = work(i)
        except Exception as e:  # noqa: BLE001: a reset connection is a result here
            results[i] = "error: %r" % e

    threads = [threading.Thread(target=run, args=(i,)) for i in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(60)
    return results


def welcome_of(port, token):
    try:
        c, w = sign_in(port, token)
    except (OSError, ssl.SSLError) as e:
        return "error: %r" % e
    c.sock.close()
    return w["welcome"] if w else "closed"


def main():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    folder = tempfile.mkdtemp(prefix="vellumo-host-hostile-")

    # The whole handshake has a deadline: a greeting that trickles in, one byte
    # within each read's time-out, is cut when the deadline falls.
    host = Host(os.path.join(folder, "deadline"), "--devices", "1", "--handshake-ms", "2000")
    slow = SlowGreeter(host.port, "127.0.0.1")
    start = time.monotonic()
    alive = True
    while alive and time.monotonic() - start < 6:
        time.sleep(0.3)
        alive = slow.trickle()
    took = time.monotonic() - start
    check(not alive and 1.5 < took < 4.0, "a trickling greeting is cut at the 2 s deadline (%.1f s)" % took)
    slow.close()
    host.close()

    # Slow greeters from 8 addresses and plain connections from 40 more hold the
    # host while a paired computer signs in.
    host = Host(os.path.join(folder, "flood"), "--devices", "1")
    token = host.tokens[0]
    greeters = []
    for i in range(136):
        greeters.append(SlowGreeter(host.port, "127.0.0.%d" % (2 + i % 8)))
    held = []
    for i in range(10000):
        try:
            held.append(plain(host.port, "127.0.1.%d" % (1 + i % 40)))
        except OSError:
            pass
    for g in greeters:
        g.trickle()
    start = time.monotonic()
    answer = welcome_of(host.port, token)
    took = time.monotonic() - start
    check(answer == "authenticated" and took < 5,
          "a paired computer signs in past %d slow greeters and %d plain connections (%s, %.1f s)"
          % (sum(1 for g in greeters if g.sock), len(held), answer, took))
    for g in greeters:
        g.close()
    for s in held:
        s.close()

    # People behind one address sign in together.
    results = at_once(20, lambda i: welcome_of(host.port, token))
    check(results == ["authenticated"] * 20, "20 sign-ins at once from one address: %s" % sorted(set(results)))

    # Memory after many sign-ins comes back near its idle size (a fresh host, idle
    # after its first sign-in).
    mem = Host(os.path.join(folder, "memory"), "--devices", "1")
    welcome_of(mem.port, mem.tokens[0])
    time.sleep(1.0)
    idle = rss_mib(mem.proc.pid)
    peak, signed_in = idle, 0
    for _ in range(20):
        signed_in += at_once(20, lambda i: welcome_of(mem.port, mem.tokens[0])).count("authenticated")
        peak = max(peak, rss_mib(mem.proc.pid, "VmHWM"))
    time.sleep(1.5)
    after = rss_mib(mem.proc.pid)
    check(signed_in == 400 and after < idle + 64,
          "resident memory after %d sign-ins: %.0f MiB, idle %.0f MiB, peak %.0f MiB" % (signed_in, after, idle, peak))
    check(peak < idle + 200, "and bursts of 20 at once stay bounded (peak %.0f MiB)" % peak)
    mem.close()

    # Large frames from many connections at once, after one larger still: once the
    # connections end, their frames' memory is given back (not kept in the arenas
    # of the threads that read them).
    mem = Host(os.path.join(folder, "frames"), "--devices", "8")
    warm, _ = sign_in(mem.port, mem.tokens[0])
    time.sleep(1.0)
    idle = rss_mib(mem.proc.pid)

    def whoami_of(size):
        body = b'{"id":7,"command":{"command":"whoami"}}'
        return struct.pack(">I", size) + body + b" " * (size - len(body))

    def answered(c, size):
        c.sock.sendall(whoami_of(size))
        r = c.recv_frame(timeout=60)
        return r is not None and r.get("id") == 7

    check(answered(warm, 4 << 20), "a 4 MB frame is answered")
    warm.sock.close()
    conns = [sign_in(mem.port, mem.tokens[i % 8])[0] for i in range(48)]
    results = at_once(48, lambda i: answered(conns[i], 3 << 20))
    for c in conns:
        c.sock.close()
    deadline = time.monotonic() + 20
    after = rss_mib(mem.proc.pid)
    while after >= idle + 32 and time.monotonic() < deadline:
        time.sleep(0.2)
        after = rss_mib(mem.proc.pid)
    check(results == [True] * 48 and after < idle + 32,
          "after 48 connections sent 3 MB frames and ended the host is back to %.0f MiB (idle %.0f MiB)"
          % (after, idle))
    mem.close()

    # Connections that fail together: one whole line each on the standard error.
    def broken(i):
        s = socket.create_connection(("127.0.0.1", host.port), timeout=PORT_WAIT)
        t = tls_context().wrap_socket(s, server_hostname="vellumo-host")
        t.recv(65536)
        t.sendall(struct.pack(">I", 0xFFFFFFFF))  # over the greeting's limit
        try:
            t.recv(1)
        except (OSError, ssl.SSLError):
            pass
        t.close()
        return True

    at_once(40, broken)
    time.sleep(0.5)
    err = host.close()
    lines = [line for line in err.splitlines() if line]
    whole = [line for line in lines
             if line.startswith("vellumo: connection ended: ") and line.count("vellumo:") == 1]
    check(whole == lines, "%d standard-error lines, %d of them whole" % (len(lines), len(whole)))
    if len(whole) != len(lines):
        print("\n".join(lines[:10]))
    # The same failure is written once and then counted: one line at once and one
    # with the count (here at the stop, else once a minute).
    over = "protocol: peer announced a 4294967295 byte message, over the 65536 byte limit"
    first = [line for line in lines if line == "vellumo: connection ended: " + over]
    more = [re.fullmatch(re.escape("vellumo: connection ended: " + over) + r" \((\d+) more in the last minute\)", line)
            for line in lines]
    counted = sum(int(m.group(1)) for m in more if m)
    check(len(first) == 1 and len([m for m in more if m]) == 1 and counted == 39,
          "40 like failures: one line, then one counting %d more (%d lines in all)" % (counted, len(lines)))

    # While the host runs, the count is written once the period is over (1.5 s
    # here, a minute in the program), and the next like failure is written at once.
    lines_host = Host(os.path.join(folder, "lines"), "--end-lines-ms", "1500")
    seen = []
    reader = threading.Thread(target=lambda: seen.extend(line.rstrip("\n") for line in lines_host.proc.stderr),
                              daemon=True)

    def counted_lines():
        return [int(m.group(1)) for m in (re.fullmatch(re.escape("vellumo: connection ended: " + over)
                                                        + r" \((\d+) more in the last minute\)", line)
                                           for line in list(seen)) if m]

    def wait_for(predicate, limit=30):
        deadline = time.monotonic() + limit
        while not predicate() and time.monotonic() < deadline:
            time.sleep(0.1)
        return predicate()

    def told():
        # Failures told so far: one for each line written at once, and the counts.
        return len([line for line in list(seen) if line == "vellumo: connection ended: " + over]) + sum(counted_lines())

    reader.start()
    host = lines_host  # broken() connects to `host`
    at_once(10, broken)
    check(wait_for(lambda: told() == 10 and counted_lines()),
          "10 like failures are all told while the host runs, the repeats in a count (%s)" % list(seen)[:4])
    # A period has ended since: the next one is written at once, its repeats counted.
    firsts = told() - sum(counted_lines())
    at_once(5, broken)
    check(wait_for(lambda: told() == 15 and told() - sum(counted_lines()) >= firsts + 1),
          "5 more after the count: one line at once, then a count (%s)" % list(seen))
    lines_host.close()
    reader.join(10)

    if failures:
        print("%d failed" % len(failures))
        sys.exit(1)
    print("0 failed")


if __name__ == "__main__":
    main()
