#!/usr/bin/env python3
"""The office host against its own users, across network namespaces that this test
makes (a host namespace, and "guess" and "user" namespaces behind veth pairs;
nothing leaves through the machine's interfaces):

  - a paired computer guessing Alice's password from 200 addresses, eight at a time,
    is throttled, while Alice on another paired computer signs in every time;
  - sixteen connections from two computers each send a 24 MB request frame: the
    host reads them within its frame budget (48 MiB in all, 32 MiB per computer),
    so its resident memory stays bounded, every frame is answered in turn, a frame
    over a computer's share is refused at once, and another computer's requests
    are answered meanwhile.

Usage: host_namespaces.py SHARE_HOST_TOOL   (exit 77: namespaces cannot be made)
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

HOST_ADDR = "10.91.0.1"
USER_ADDR = "10.91.2.10"
GUESS_ADDRS = ["10.91.1.%d" % i for i in range(10, 210)]
MiB = 1 << 20


def sh(*args):
    subprocess.run(list(args), check=True)


def make_namespaces():
    """Inside a fresh net and mount namespace: "guess" and "user" namespaces, each
    joined to this one by a veth pair, routed through this one's 10.91.0.1."""
    sh("mount", "-t", "tmpfs", "tmpfs", "/run")
    sh("ip", "link", "set", "lo", "up")
    sh("ip", "addr", "add", HOST_ADDR + "/32", "dev", "lo")
    for name, net, addrs in (("guess", "10.91.1", GUESS_ADDRS), ("user", "10.91.2", [USER_ADDR])):
        sh("ip", "netns", "add", name)
        sh("ip", "link", "add", "h" + name, "type", "veth", "peer", "name", "n" + name, "netns", name)
        sh("ip", "addr", "add", net + ".1/24", "dev", "h" + name)
        sh("ip", "link", "set", "h" + name, "up")
        sh("ip", "netns", "exec", name, "ip", "link", "set", "lo", "up")
        for a in addrs:
            sh("ip", "netns", "exec", name, "ip", "addr", "add", a + "/24", "dev", "n" + name)
        sh("ip", "netns", "exec", name, "ip", "link", "set", "n" + name, "up")
        sh("ip", "netns", "exec", name, "ip", "route", "add", HOST_ADDR + "/32", "via", net + ".1")


def in_namespace(name, *role_args):
    """This script in another role, inside namespace `name`; its stdout lines."""
    return subprocess.Popen(["ip", "netns", "exec", name, sys.executable, os.path.abspath(__file__), "--role",
                             *role_args], stdout=subprocess.PIPE, text=True)


def vm_rss(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    return 0


# ---- the roles, run inside the guess and user namespaces ----

def role_guesser(port, token, seconds):
    """Eight threads of wrong passwords for alice, each connection from the next of
    200 addresses; prints the counts of each answer."""
    from host_client import Conn, frame
    import socket
    import ssl
    counts = {}
    lock = threading.Lock()
    until = time.monotonic() + float(seconds)
    turn = [0]

    def one():
        while time.monotonic() < until:
            with lock:
                source = GUESS_ADDRS[turn[0] % len(GUESS_ADDRS)]
                turn[0] += 1
            try:
                c = Conn.__new__(Conn)
                raw = socket.create_connection((HOST_ADDR, port), timeout=10, source_address=(source, 0))
                ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
                ctx.check_hostname = False
                ctx.verify_mode = ssl.CERT_NONE
                c.sock = ctx.wrap_socket(raw, server_hostname="vellumo-host")
                c.buf = b""
                c.recv_frame()
                c.send(frame({"greeting": "authenticate", "args": {"device_token": token, "login": "alice",
                                                                   "password": "guess %d" % turn[0]}}))
                w = c.recv_frame()
                key = w["args"]["said"]["key"] if w and w.get("welcome") == "refused" else json.dumps(w)
                c.sock.close()
            except (OSError, ValueError) as e:
                key = "error " + type(e).__name__
            with lock:
                counts[key] = counts.get(key, 0) + 1

    threads = [threading.Thread(target=one) for _ in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    print(json.dumps(counts), flush=True)


def signed_in(port, token, source):
    from host_client import Conn, PASSWORD, frame
    import socket
    import ssl
    c = Conn.__new__(Conn)
    raw = socket.create_connection((HOST_ADDR, port), timeout=30, source_address=(source, 0))
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    ctx.check_hostname = False
    ctx.verify_mode = ssl.CERT_NONE
    c.sock = ctx.wrap_socket(raw, server_hostname="vellumo-host")
    c.buf = b""
    c.recv_frame()
    c.send(frame({"greeting": "authenticate", "args": {"device_token": token, "login": "alice",
                                                       "password": PASSWORD}}))
    return c, c.recv_frame()


def role_user(port, token, times, gap):
    """Alice signing in `times` times, `gap` seconds apart; prints each answer."""
    answers = []
    for _ in range(int(times)):
        try:
            c, w = signed_in(port, token, USER_ADDR)
            answers.append(w.get("welcome") if w.get("welcome") != "refused" else w["args"]["said"]["key"])
            c.sock.close()
        except (OSError, ValueError) as e:
            answers.append("error " + type(e).__name__)
        time.sleep(float(gap))
    print(json.dumps(answers), flush=True)


def role_frames(port, tokens, per_token, size):
    """`per_token` connections per token, each sending one request frame of `size`
    bytes (a whoami padded with blanks) all at once; prints how many were answered."""
    from host_client import frame  # noqa: F401
    import struct
    body = b'{"id":7,"command":{"command":"whoami"}}'
    body += b" " * (int(size) - len(body))
    answered = []
    lock = threading.Lock()
    conns = []
    for i, token in enumerate(tokens.split(",")):
        for j in range(int(per_token)):
            c, w = signed_in(port, token, GUESS_ADDRS[i * 50 + j])
            assert w.get("welcome") == "authenticated", w
            conns.append(c)
    print("ready", flush=True)

    def send(c):
        try:
            c.sock.settimeout(120)
            c.sock.sendall(struct.pack(">I", len(body)))
            for at in range(0, len(body), MiB):
                c.sock.sendall(body[at:at + MiB])
            r = c.recv_frame(timeout=120)
            ok = r is not None and r.get("id") == 7 and "Ok" in r.get("result", {})
        except (OSError, ValueError):
            ok = False
        with lock:
            answered.append(ok)

    threads = [threading.Thread(target=send, args=(c,)) for c in conns]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    print(json.dumps({"answered": sum(answered), "of": len(answered)}), flush=True)


def role_oversize(port, token, size):
    """One frame over the computer's share: prints whether the host closed at once."""
    import struct
    c, w = signed_in(port, token, GUESS_ADDRS[199])
    start = time.monotonic()
    c.sock.sendall(struct.pack(">I", int(size)) + b"{")
    print(json.dumps({"closed": c.closed_within(5), "after": time.monotonic() - start}), flush=True)


def role_whoami(port, token, seconds):
    """Requests from another computer while the frames are being sent: prints how
    many were answered and the slowest answer."""
    from host_client import frame
    c, w = signed_in(port, token, USER_ADDR)
    n, slowest, until, i = 0, 0.0, time.monotonic() + float(seconds), 0
    while time.monotonic() < until:
        i += 1
        start = time.monotonic()
        c.send(frame({"id": i, "command": {"command": "whoami"}}))
        while True:
            r = c.recv_frame(timeout=30)
            if r is None or r.get("id") == i:
                break
        if r is None:
            break
        n += 1
        slowest = max(slowest, time.monotonic() - start)
        time.sleep(0.1)
    print(json.dumps({"answered": n, "slowest": slowest}), flush=True)


# ---- the test, run in the host namespace ----

def main(tool):
    from host_client import Host, check, failures
    folder = tempfile.mkdtemp(prefix="vellumo-host-ns-")
    try:
        host = Host(os.path.join(folder, "a"), "--devices", "4", "--bind", "0.0.0.0", "--frame-budget-mb", "48",
                    "--computer-budget-mb", "32")
        guess_pc, alice_pc, frames_a, frames_b = host.tokens

        # Guesses from one computer; Alice signs in from another every time.
        guesser = in_namespace("guess", "guesser", str(host.port), guess_pc, "12")
        time.sleep(1.0)
        user = in_namespace("user", "user", str(host.port), alice_pc, "20", "0.5")
        answers = json.loads(user.stdout.readline())
        counts = json.loads(guesser.stdout.readline())
        user.wait()
        guesser.wait()
        check(answers == ["authenticated"] * 20, "Alice signs in 20 of 20 times from her computer: %s" % answers)
        check(counts.get("share.signIn.throttled", 0) > 0 and counts.get("share.signIn.wrongPassword", 0) >= 2,
              "the guessing computer is throttled: %s" % counts)
        check(set(counts) <= {"share.signIn.throttled", "share.signIn.wrongPassword"},
              "and is answered every time: %s" % counts)
        check(host.proc.poll() is None, "the host is still running")

        # Frames held open by many connections: the host's memory stays within its budget.
        time.sleep(0.5)
        base = vm_rss(host.proc.pid)
        peak = [base]
        sampling = [True]

        def sample():
            while sampling[0]:
                peak[0] = max(peak[0], vm_rss(host.proc.pid))
                time.sleep(0.02)

        sampler = threading.Thread(target=sample)
        sampler.start()
        frames = in_namespace("guess", "frames", str(host.port), frames_a + "," + frames_b, "8", str(24 * MiB // 1))
        if not check(frames.stdout.readline().strip() == "ready", "sixteen connections signed in"):
            frames.kill()
            raise SystemExit(1)
        whoami = in_namespace("user", "whoami", str(host.port), alice_pc, "6")
        oversize = in_namespace("guess", "oversize", str(host.port), frames_b, str(33 * MiB))
        big = json.loads(oversize.stdout.readline())
        side = json.loads(whoami.stdout.readline())
        done = json.loads(frames.stdout.readline())
        for p in (frames, whoami, oversize):
            p.wait()
        sampling[0] = False
        sampler.join()
        grown = (peak[0] - base) / MiB
        check(done == {"answered": 16, "of": 16}, "every held frame is read in its turn and answered: %s" % done)
        check(grown < 48 + 40, "the host grew by %.0f MiB for 384 MB of frames (budget 48 MiB)" % grown)
        check(big["closed"] and big["after"] < 3, "a frame over the computer's share is refused at once: %s" % big)
        check(side["answered"] >= 20, "another computer is answered meanwhile: %s" % side)
        # The connections have ended: their memory goes back to the system.
        settled = vm_rss(host.proc.pid)
        for _ in range(100):
            settled = vm_rss(host.proc.pid)
            if settled < base + 16 * MiB:
                break
            time.sleep(0.1)
        check(settled < base + 16 * MiB, "after the frames the host is back to %.0f MiB (%.0f MiB before)"
              % (settled / MiB, base / MiB))
        log = host.close()
        check("correct horse" not in log, "no password in the host's log")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if failures:
        print("%d failed" % len(failures))
        sys.exit(1)


ROLES = {"guesser": role_guesser, "user": role_user, "frames": role_frames, "oversize": role_oversize,
         "whoami": role_whoami}

if __name__ == "__main__":
    if sys.argv[1] == "--role":
        role, args = sys.argv[2], sys.argv[3:]
        sys.argv = [sys.argv[0], "-"]  # host_client takes its tool from the first argument
        ROLES[role](*args)
    elif not os.environ.get("VELLUMO_IN_NETNS"):
        if shutil.which("ip") is None or shutil.which("unshare") is None:
            print("missing ip or unshare: install iproute2 and util-linux")
            sys.exit(1)
        if subprocess.run(["unshare", "--mount", "--net", "true"], capture_output=True).returncode != 0:
            print("SKIP: network namespaces cannot be made here (not root?)")
            sys.exit(77)
        os.execvpe("unshare", ["unshare", "--mount", "--net", "--propagation", "private", sys.executable,
                               os.path.abspath(__file__), *sys.argv[1:]], dict(os.environ, VELLUMO_IN_NETNS="1"))
    else:
        make_namespaces()
        main(sys.argv[1])
