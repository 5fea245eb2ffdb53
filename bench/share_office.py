"""Benchmark of the office through the real back end on 127.0.0.1 (one vellumo-invoke
process hosts, two others are signed in to it, each with its own data folder).
Figures only; nothing is judged.

- Live markup: on a document whose layer holds 1,000 annotations, the time from a
  mark pushed by one client (`put_markup`) to its arriving at the other client and
  at the hosting window, each following the office's news as the window does
  ("share-news", `catch_up`, then `markup` since the revision it holds): median
  and 99th percentile over the rounds, beside one round trip of the mark's bytes
  through `openssl s_server -rev` on a TLS connection kept open (a ratio). A
  window adds its 250 ms push delay before the push.
- A document of SIZE MB: adding, opening, saving, and checking in (after a
  check-out) with share_execute, beside openssl s_client moving the same bytes to
  openssl s_server (a ratio), and the peak memory (VmHWM) of the host and of the
  client against the document's size.

    VELLUMO_BUILD_DIR=build python3 bench/share_office.py [--short] [SIZE_MB]
"""
import base64
import json
import os
import queue
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'sharing'))
from two_peers import Peer  # noqa: E402


def make_pdf(path, size):
    """A one-page PDF carrying `size` bytes of random data, laid out by qpdf."""
    raw = path + '.raw'
    with open(raw, 'wb') as f:
        f.write(b'%PDF-1.7\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n'
                b'2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n'
                b'3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]/Contents 4 0 R>>endobj\n'
                b'4 0 obj<</Length 0>>stream\n\nendstream endobj\n')
        f.write(b'5 0 obj<</Length %d>>stream\n' % size)
        left = size
        while left:
            n = min(left, 1 << 20)
            f.write(os.urandom(n))
            left -= n
        f.write(b'\nendstream endobj\ntrailer<</Root 1 0 R/Size 6>>\n%%EOF\n')
    subprocess.run(['qpdf', '--preserve-unreferenced', raw, path], stderr=subprocess.DEVNULL, check=False)
    os.remove(raw)


def peak_kib(pid):
    with open('/proc/%d/status' % pid) as f:
        for line in f:
            if line.startswith('VmHWM:'):
                return int(line.split()[1])
    return 0


def free_port():
    s = socket.socket()
    s.bind(('127.0.0.1', 0))
    port = s.getsockname()[1]
    s.close()
    return port


def openssl_move(path, cert, key, received):
    """Seconds to move the file through one TLS connection with openssl's tools,
    until the server has written the last byte it received."""
    port = free_port()
    with open(received, 'wb') as out:
        server = subprocess.Popen(['openssl', 's_server', '-accept', '127.0.0.1:%d' % port, '-cert', cert, '-key',
                                   key, '-quiet', '-naccept', '1'], stdin=subprocess.PIPE, stdout=out,
                                  stderr=subprocess.DEVNULL)
        # Until it listens (a connection would be its one accepted connection).
        for _ in range(500):
            with open('/proc/net/tcp') as f:
                if any(l.split()[1].endswith(':%04X' % port) and l.split()[3] == '0A' for l in f.readlines()[1:]):
                    break
            time.sleep(0.01)
        start = time.perf_counter()
        with open(path, 'rb') as f:
            # -nocommands: lines of the file that begin with K, R or Q are data.
            subprocess.run(['openssl', 's_client', '-connect', '127.0.0.1:%d' % port, '-quiet', '-no_ign_eof',
                            '-nocommands'], stdin=f, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        server.wait(timeout=120)
        took = time.perf_counter() - start
    assert os.path.getsize(received) == os.path.getsize(path), 'openssl moved %d bytes' % os.path.getsize(received)
    return took


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * share))]


def execute(peer, command, args=None, timeout=120):
    """One office command through the peer's back end; its answer's args."""
    form = {'command': command} if args is None else {'command': command, 'args': args}
    return peer.ok('share_execute', {'command': form}, timeout=timeout)['args']


class Follower:
    """Follows the office's news for one document as a window does: on "share-news"
    above what it has seen, `catch_up`; on a markup notice for the document, `markup`
    since the revision it holds. Every item that comes in is put on `arrived` with
    the moment it came."""

    def __init__(self, peer, doc):
        self.peer, self.doc = peer, doc
        self.seen = execute(peer, 'catch_up', {'seen': 0})['high']
        self.rev = execute(peer, 'markup', {'id': doc, 'since': 0})['rev']
        self.arrived = queue.Queue()
        self.stopping = False
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        while not self.stopping:
            try:
                name, payload = self.peer.events.get(timeout=0.1)
            except queue.Empty:
                continue
            if name != 'share-news' or payload <= self.seen:
                continue
            told = time.perf_counter()
            news = execute(self.peer, 'catch_up', {'seen': self.seen})
            self.seen = news['high']
            if not any(n.get('kind') == 'markup_changed' and n.get('id') == self.doc for n in news['notices']):
                continue
            state = execute(self.peer, 'markup', {'id': self.doc, 'since': self.rev})
            now = time.perf_counter()
            self.rev = state['rev']
            for item in state['items']:
                self.arrived.put((item['id'], told, now))

    def wait_for(self, item, timeout=15):
        """When the news that brought `item` was told, and when the item came."""
        end = time.perf_counter() + timeout
        while True:
            got, told, came = self.arrived.get(timeout=max(0.01, end - time.perf_counter()))
            if got == item:
                return told, came

    def stop(self):
        self.stopping = True
        self.thread.join(timeout=10)


def highlight(n, when='2026-01-02T03:04:05.678Z'):
    """An annotation record as the window shares it: a highlight on page 1."""
    return {'id': 'highlight-%04d' % n, 'type': 'highlight', 'pageNumber': 1, 'x': 72 + (n % 7) * 60,
            'y': 72 + (n % 50) * 13, 'width': 58, 'height': 11, 'color': '#ffeb3b', 'opacity': 0.4,
            'content': '', 'fontSize': 14, 'fontFamily': 'Arial', 'strokeWidth': 2,
            'createdAt': when, 'updatedAt': when}


def openssl_round_trip(line, cert, key, rounds):
    """Median seconds for one line to go to `openssl s_server -rev` and come back
    (reversed) over one TLS connection kept open."""
    port = free_port()
    server = subprocess.Popen(['openssl', 's_server', '-accept', '127.0.0.1:%d' % port, '-cert', cert, '-key', key,
                               '-rev', '-naccept', '1', '-quiet'], stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
        ctx.check_hostname = False
        ctx.verify_mode = ssl.CERT_NONE
        for _ in range(500):
            try:
                raw = socket.create_connection(('127.0.0.1', port), timeout=10)
                break
            except ConnectionRefusedError:
                time.sleep(0.01)
        conn = ctx.wrap_socket(raw, server_hostname='vellumo-host')
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        data = line.encode() + b'\n'
        times = []
        buf = b''
        for _ in range(rounds):
            start = time.perf_counter()
            conn.sendall(data)
            while b'\n' not in buf:
                chunk = conn.recv(65536)
                if not chunk:
                    raise AssertionError('openssl s_server closed the connection')
                buf += chunk
            times.append(time.perf_counter() - start)
            _, _, buf = buf.partition(b'\n')
        conn.close()
        return percentile(times, 0.5)
    finally:
        server.kill()
        server.wait()


def live_markup(root, host, sender, receiver, rounds, annotations=1000):
    """Figures of marks pushed by `sender` arriving at `receiver` and at the host."""
    made = os.path.join(root, 'marked.pdf')
    subprocess.run(['gs', '-q', '-sDEVICE=pdfwrite', '-o', made, '-c',
                    '/Helvetica 20 selectfont 72 720 moveto (Marked) show showpage'], check=True)
    with open(made, 'rb') as f:
        pdf = base64.b64encode(f.read()).decode()
    doc = execute(sender, 'add_document', {'name': 'Marked.pdf', 'bytes': pdf})['id']
    state = execute(sender, 'seed_markup', {'id': doc, 'items': [highlight(n) for n in range(annotations)]})
    assert len(state['items']) == annotations, len(state['items'])
    followers = {'client': Follower(receiver, doc), 'host': Follower(host, doc)}
    took = {name: [] for name in followers}
    told = {name: [] for name in followers}
    answered = []
    try:
        for r in range(rounds):
            # A random pause, so the pushes meet the host window's once-a-second
            # look at its news at every phase.
            time.sleep(0.05 + (r * 0.618034) % 1.0)
            mark = highlight(annotations + r, time.strftime('%Y-%m-%dT%H:%M:%S.000Z', time.gmtime()))
            start = time.perf_counter()
            execute(sender, 'put_markup', {'id': doc, 'item': mark['id'], 'base_version': 0, 'value': mark,
                                           'session': 'bench-sender'})
            answered.append(time.perf_counter() - start)
            for name, follower in followers.items():
                news, came = follower.wait_for(mark['id'])
                told[name].append(news - start)
                took[name].append(came - start)
    finally:
        for follower in followers.values():
            follower.stop()
    identity = os.path.join(root, 'host', 'vellumo', 'office', 'identity')
    tls = openssl_round_trip(json.dumps(highlight(1000)), os.path.join(identity, 'cert.pem'),
                             os.path.join(identity, 'key.pem'), max(rounds, 50))
    print('share_office: live markup, a document with {:,} annotations, {} marks pushed'.format(annotations, rounds))
    print('  one round trip of a mark through openssl s_server -rev: %.2f ms' % (tls * 1000))
    print('  the push answered: median %.1f ms (%.0fx openssl), p99 %.1f ms' %
          (percentile(answered, 0.5) * 1000, percentile(answered, 0.5) / tls, percentile(answered, 0.99) * 1000))
    for name, label in (('client', 'another client'), ('host', 'the hosting window')):
        median, p99 = percentile(took[name], 0.5), percentile(took[name], 0.99)
        print('  at %-18s median %6.1f ms (%.0fx openssl)  p99 %6.1f ms; its news told at median %.1f ms' %
              (label, median * 1000, median / tls, p99 * 1000, percentile(told[name], 0.5) * 1000))


def large_document(root, host, client, size_mb):
    """Figures of one document of `size_mb` MB through the office and through openssl."""
    pdf = os.path.join(root, 'big.pdf')
    make_pdf(pdf, size_mb * 1000 * 1000)
    size = os.path.getsize(pdf)
    with open(pdf, 'rb') as f:
        data = base64.b64encode(f.read()).decode()

    def timed(command, args):
        path = os.path.join(root, 'args.json')
        with open(path, 'w') as f:
            json.dump({'command': {'command': command, 'args': args}}, f)
        start = time.perf_counter()
        client.proc.stdin.write('share_execute @%s\n' % path)
        client.proc.stdin.flush()
        line = client.answers.get(timeout=600)
        took = time.perf_counter() - start
        assert not line.startswith('error: '), line[:300]
        return took, json.loads(line)

    add_s, added = timed('add_document', {'name': 'Big.pdf', 'bytes': data})
    doc = added['args']['id']
    open_s, opened = timed('open_document', {'id': doc})
    version = opened['args']['document']['version']
    del opened
    save_s, saved = timed('save_document', {'id': doc, 'base_version': version, 'bytes': data})
    version = saved['args']['version']
    execute(client, 'check_out', {'id': doc, 'base_version': version, 'session': 'bench-client'})
    check_in_s, _ = timed('check_in', {'id': doc, 'base_version': version, 'bytes': data, 'markup': [],
                                       'session': 'bench-client'})
    del data
    host_peak, client_peak = peak_kib(host.proc.pid), peak_kib(client.proc.pid)
    identity = os.path.join(root, 'host', 'vellumo', 'office', 'identity')
    tls_s = openssl_move(pdf, os.path.join(identity, 'cert.pem'), os.path.join(identity, 'key.pem'),
                         os.path.join(root, 'received'))
    os.remove(os.path.join(root, 'received'))
    mb = size / 1e6
    print('share_office: document %.1f MB; openssl s_client -> s_server %.2f s (%.0f MB/s); machine load %.1f %.1f %.1f'
          % ((mb, tls_s, mb / tls_s) + os.getloadavg()))
    for name, s in (('add', add_s), ('open', open_s), ('save', save_s), ('check in', check_in_s)):
        print('  %-8s %.2f s  %.0f MB/s  %.1fx openssl' % (name, s, mb / s, s / tls_s))
    print('  peak memory: host %.0f MB (%.1fx the document), client %.0f MB (%.1fx)' %
          (host_peak / 1024, host_peak * 1024 / size, client_peak / 1024, client_peak * 1024 / size))


def main():
    args = [a for a in sys.argv[1:] if a != '--short']
    short = '--short' in sys.argv
    size_mb = int(args[0]) if args else (10 if short else 100)
    rounds = 10 if short else 100
    invoke = os.path.join(os.environ.get('VELLUMO_BUILD_DIR', 'build'), 'vellumo-invoke')
    with tempfile.TemporaryDirectory() as root:
        library = os.path.join(root, 'library')
        os.makedirs(library)
        host = Peer(invoke, os.path.join(root, 'host'))
        clients = [Peer(invoke, os.path.join(root, name)) for name in ('client', 'reader')]
        try:
            host.ok('share_set_library', {'folder': library})
            for login, name in (('ann', 'Ann'), ('ben', 'Ben')):
                host.ok('share_add_person', {'login': login, 'displayName': name, 'role': 'editor',
                                             'password': 'correct horse battery'})
            good, started = host.call('share_start')
            if not good:
                print('share_office: hosting is not available in this build (%s); nothing measured' % started)
                return 0
            port = int(started['hosting']['address'].rsplit(':', 1)[1]) if started['hosting']['address'] else 7374
            for client, login in zip(clients, ('ann', 'ben')):
                code = host.ok('share_begin_pairing')['hosting']['pairing']['code']
                known = client.ok('share_pair_address', {'address': '127.0.0.1:%d' % port, 'code': code})
                client.ok('share_connect', {'fingerprint': known['fingerprint'], 'login': login,
                                            'password': 'correct horse battery'})
            live_markup(root, host, clients[0], clients[1], rounds)
            large_document(root, host, clients[0], size_mb)
        finally:
            host.close()
            for client in clients:
                client.close()
    return 0


if __name__ == '__main__':
    sys.exit(main())
