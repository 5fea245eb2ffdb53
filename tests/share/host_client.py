#!/usr/bin/env python3
"""An independent client of the office host, written with Python's ssl, struct,
hashlib and hmac (and the argon2 command-line tool for the pairing key), driving
share_host_tool on 127.0.0.1: the Hello, pairing with a right and a wrong code,
sign-in, pipelined requests, two frames and stray bytes in one write, an over-limit
header, a stalled frame, news pushes, the 64-computer cap and the throttle's timing;
and `openssl s_client` sees the Hello after the handshake.

Usage: host_client.py SHARE_HOST_TOOL
"""
import hashlib
import hmac
import json
import os
import secrets
import socket
import ssl
import struct
import subprocess
import sys
import tempfile
import time

TOOL = sys.argv[1]
PASSWORD = "correct horse"
ALPHABET = "23456789ABCDEFGHJKLMNPQRTUVWXY"
CLIENT_LABEL = b"vellumo-pair-client-v1"
SERVER_LABEL = b"vellumo-pair-server-v1"
failures = []


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what, flush=True)
    if not cond:
        failures.append(what)
    return cond


class Host:
    def __init__(self, folder, *args):
        self.proc = subprocess.Popen([TOOL, folder, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
        first = json.loads(self.proc.stdout.readline())
        self.port, self.fingerprint, self.tokens = first["port"], first["fingerprint"], first["tokens"]

    def ask(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        return json.loads(self.proc.stdout.readline())

    def close(self):
        self.proc.stdin.write("quit\n")
        self.proc.stdin.flush()
        self.proc.wait(timeout=10)
        return self.proc.stderr.read()


def frame(obj):
    body = json.dumps(obj, separators=(",", ":")).encode()
    return struct.pack(">I", len(body)) + body


class Conn:
    def __init__(self, port):
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
        ctx.check_hostname = False
        ctx.verify_mode = ssl.CERT_NONE
        raw = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.sock = ctx.wrap_socket(raw, server_hostname="vellumo-host")
        self.fingerprint = hashlib.sha256(self.sock.getpeercert(binary_form=True)).hexdigest()
        self.buf = b""

    def send(self, data):
        self.sock.sendall(data)

    def recv_frame(self, timeout=10):
        self.sock.settimeout(timeout)
        while True:
            if len(self.buf) >= 4:
                (n,) = struct.unpack(">I", self.buf[:4])
                if len(self.buf) >= 4 + n:
                    body, self.buf = self.buf[4:4 + n], self.buf[4 + n:]
                    return json.loads(body)
            chunk = self.sock.recv(65536)
            if not chunk:
                return None
            self.buf += chunk

    def closed_within(self, seconds):
        """True when the host closes the connection within `seconds`."""
        self.sock.settimeout(seconds)
        try:
            while True:
                if not self.sock.recv(65536):
                    return True
        except (socket.timeout, TimeoutError):
            return False
        except (ConnectionResetError, ssl.SSLError, OSError):
            return True


def be8(b):
    return struct.pack(">Q", len(b)) + b


def pairing_key(code, fp, nonce):
    normalized = "".join(c for c in code.upper() if c.isalnum()).encode()
    salt = hashlib.sha256(be8(fp.encode()) + be8(nonce.encode())).digest()
    out = subprocess.run(["argon2", salt, "-id", "-t", "2", "-k", "19456", "-p", "1", "-l", "32", "-r"],
                         input=normalized, capture_output=True, check=True)
    return bytes.fromhex(out.stdout.decode().strip())


def proof(label, key, fp, nonce):
    return hmac.new(key, be8(label) + be8(fp.encode()) + be8(nonce.encode()), hashlib.sha256).hexdigest()


def new_nonce(fp):
    # The argon2 tool takes its salt as an argument: draw again the rare nonce whose
    # salt holds a NUL byte.
    while True:
        nonce = "".join(secrets.choice(ALPHABET) for _ in range(24))
        if b"\0" not in hashlib.sha256(be8(fp.encode()) + be8(nonce.encode())).digest():
            return nonce


def pair(port, code, name="python"):
    c = Conn(port)
    hello = c.recv_frame()
    nonce = new_nonce(c.fingerprint)
    key = pairing_key(code, c.fingerprint, nonce)
    c.send(frame({"greeting": "pair", "args": {"device_name": name, "nonce": nonce,
                                               "proof": proof(CLIENT_LABEL, key, c.fingerprint, nonce),
                                               "replaces": None}}))
    welcome = c.recv_frame()
    host_ok = welcome.get("welcome") == "paired" and hmac.compare_digest(
        welcome["args"]["proof"], proof(SERVER_LABEL, key, c.fingerprint, nonce))
    return hello, welcome, host_ok


def sign_in(port, token, login="alice", password=PASSWORD):
    c = Conn(port)
    c.recv_frame()
    c.send(frame({"greeting": "authenticate", "args": {"device_token": token, "login": login,
                                                       "password": password}}))
    return c, c.recv_frame()


def main():
    folder = tempfile.mkdtemp(prefix="vellumo-host-client-")
    host = Host(os.path.join(folder, "a"), "--devices", "65", "--stall-ms", "1500")

    # The Hello, and pairing with a wrong and then the right code.
    code = host.ask("window")["code"]
    wrong = "2222-2222" if code != "2222-2222" else "3333-3333"
    hello, welcome, _ = pair(host.port, wrong)
    check(hello == {"protocol": 1, "server": "hostbox", "office": "hostbox", "pairing_open": True},
          "the Hello: " + json.dumps(hello))
    check(welcome == {"welcome": "refused", "args": {
        "reason": "that code is not right \u2014 2 attempt(s) left",
        "said": {"key": "share.pair.incorrect", "params": {"count": 2}}}}, "a wrong code: " + json.dumps(welcome))
    hello, welcome, host_ok = pair(host.port, code.lower().replace("-", " "))
    check(welcome["welcome"] == "paired" and host_ok, "the right code pairs and the host proves it knows it")
    token = welcome["args"]["device_token"]
    check(len(token) == 24 and all(ch in ALPHABET for ch in token), "a 24-symbol device token")
    check(Conn(host.port).fingerprint == host.fingerprint, "the certificate is the host's")

    # Sign-in, then pipelined requests in one write, with stray bytes of the next frame.
    c, welcome = sign_in(host.port, token)
    check(welcome == {"welcome": "authenticated", "args": {"actor": {
        "user_id": welcome["args"]["actor"]["user_id"], "display_name": "Alice", "role": "editor",
        "is_host": False}}}, "sign-in: " + json.dumps(welcome))
    burst = b"".join(frame({"id": i, "command": {"command": "whoami"}}) for i in range(1, 11))
    tail = frame({"id": 11, "command": {"command": "describe"}})
    c.send(burst + tail[:3])
    ids = []
    for _ in range(10):
        reply = c.recv_frame()
        ids.append(reply["id"])
    check(ids == list(range(1, 11)), "ten pipelined requests answered in order")
    time.sleep(0.5)
    c.send(tail[3:])
    reply = c.recv_frame()
    check(reply["id"] == 11 and reply["result"]["Ok"]["response"] == "office", "a frame split across writes")
    c.send(frame({"id": 12, "command": {"command": "list_documents"}}) +
           frame({"id": 13, "command": {"command": "open_document", "args": {"id": "d1"}}}))
    r12, r13 = c.recv_frame(), c.recv_frame()
    check(r12["result"]["Ok"]["response"] == "documents" and r13["result"]["Ok"]["response"] == "document",
          "two frames in one write")
    c.send(frame({"id": 14, "command": {"command": "whoami", "args": {}}}))
    check(c.closed_within(3), "a request the reader refuses ends the connection")

    # News pushes reach every signed-in client within about 200 ms.
    clients = [sign_in(host.port, token)[0] for _ in range(3)]
    time.sleep(0.3)
    high = host.ask("notice")["high"]
    start = time.monotonic()
    pushes = [cl.recv_frame(timeout=3) for cl in clients]
    elapsed = time.monotonic() - start
    check(all(p == {"id": 0, "result": {"Ok": {"response": "news", "args": {
        "high": high, "start_over": False, "notices": []}}}} for p in pushes),
          "a news push to each client (%.0f ms)" % (elapsed * 1000))

    # An over-limit header ends the connection before any body; a stalled frame ends
    # it after the stall time (1.5 s here) without a new byte, not after it began.
    c, _ = sign_in(host.port, token)
    c.send(struct.pack(">I", 268435457))
    check(c.closed_within(3), "an over-limit header is refused at once")
    c, _ = sign_in(host.port, token)
    c.send(struct.pack(">I", 1000) + b"{")
    for _ in range(3):
        time.sleep(1.0)
        c.send(b" ")  # progress keeps it alive
    check(not c.closed_within(1.0), "a slow frame that keeps coming is not cut")
    start = time.monotonic()
    check(c.closed_within(5), "a stalled frame is cut (%.1f s after its last byte)" % (time.monotonic() - start + 1.0))
    idle, _ = sign_in(host.port, token)
    check(not idle.closed_within(2), "a client that sends nothing stays connected")

    # The throttle: two failures answered at once, the third locks the name for 1 s.
    tok2 = host.tokens[0]
    answers = []
    for login in ("alice", "Alice", "ALICE"):
        answers.append(sign_in(host.port, tok2, login, "wrong password")[1]["args"]["said"]["key"])
    check(answers == ["share.signIn.wrongPassword"] * 3, "three wrong passwords")
    w = sign_in(host.port, tok2, "aLiCe", PASSWORD)[1]
    check(w["welcome"] == "refused" and w["args"]["said"] == {"key": "share.signIn.throttled", "params": {"count": 1}},
          "the name is locked on that computer whatever its case: " + json.dumps(w["args"]))
    check(sign_in(host.port, host.tokens[1], "aLiCe", PASSWORD)[1]["welcome"] == "authenticated",
          "and not on another computer")
    check(sign_in(host.port, tok2, " alice", PASSWORD)[1]["welcome"] == "authenticated",
          "a name with a blank before it is counted on its own")
    time.sleep(1.1)
    check(sign_in(host.port, tok2)[1]["welcome"] == "authenticated", "and free again after 1 s")

    # The cap: 64 computers signed in; a 65th computer is refused, another person
    # (here the same one again) on one of the 64 is admitted.
    held = [sign_in(host.port, t)[0] for t in [token] + host.tokens[1:64]]
    peers = host.ask("peers")["peers"]
    w = sign_in(host.port, host.tokens[64])[1]
    check(w["welcome"] == "refused" and w["args"]["said"] == {"key": "share.signIn.full", "params": {"count": 64}},
          "the 65th computer is refused (%d rows signed in)" % peers)
    check(sign_in(host.port, host.tokens[5])[1]["welcome"] == "authenticated", "one of the 64 is admitted again")
    for h in held:
        h.sock.close()

    # openssl s_client sees the Hello frame after the handshake.
    out = subprocess.run(["openssl", "s_client", "-connect", "127.0.0.1:%d" % host.port, "-quiet"],
                         input=b"", capture_output=True, timeout=20)
    check(b'{"protocol":1,"server":"hostbox","office":"hostbox","pairing_open":false}' in out.stdout,
          "openssl s_client reads the Hello")

    log = host.close()
    check("correct horse" not in log and token not in log, "no password or token in the host's log")
    if failures:
        print("%d failed" % len(failures))
        sys.exit(1)


if __name__ == "__main__":
    main()
