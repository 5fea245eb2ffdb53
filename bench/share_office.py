"""Benchmark of the office through the real back end on 127.0.0.1: adding, opening
and saving one PDF of SIZE MB with share_execute (one vellumo-invoke process hosts,
another is signed in to it), beside openssl s_client moving the same bytes to
openssl s_server (a ratio), and the peak memory (VmHWM) of the host and of the
client against the document's size. Figures only; nothing is judged.

    VELLUMO_BUILD_DIR=build python3 bench/share_office.py [--short] [SIZE_MB]
"""
import base64
import json
import os
import socket
import subprocess
import sys
import tempfile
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


def main():
    args = [a for a in sys.argv[1:] if a != '--short']
    short = '--short' in sys.argv
    size_mb = int(args[0]) if args else (10 if short else 100)
    invoke = os.path.join(os.environ.get('VELLUMO_BUILD_DIR', 'build'), 'vellumo-invoke')
    with tempfile.TemporaryDirectory() as root:
        library = os.path.join(root, 'library')
        os.makedirs(library)
        pdf = os.path.join(root, 'big.pdf')
        make_pdf(pdf, size_mb * 1000 * 1000)
        size = os.path.getsize(pdf)
        host = Peer(invoke, os.path.join(root, 'host'))
        client = Peer(invoke, os.path.join(root, 'client'))
        try:
            host.ok('share_set_library', {'folder': library})
            host.ok('share_add_person', {'login': 'ann', 'displayName': 'Ann', 'role': 'editor',
                                         'password': 'correct horse battery'})
            good, started = host.call('share_start')
            if not good:
                print('share_office: hosting is not available in this build (%s); nothing measured' % started)
                return 0
            port = int(started['hosting']['address'].rsplit(':', 1)[1]) if started['hosting']['address'] else 7374
            code = host.ok('share_begin_pairing')['hosting']['pairing']['code']
            known = client.ok('share_pair_address', {'address': '127.0.0.1:%d' % port, 'code': code})
            client.ok('share_connect', {'fingerprint': known['fingerprint'], 'login': 'ann',
                                        'password': 'correct horse battery'})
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
            save_s, _ = timed('save_document', {'id': doc, 'base_version': version, 'bytes': data})
            host_peak, client_peak = peak_kib(host.proc.pid), peak_kib(client.proc.pid)
            identity = os.path.join(root, 'host', 'vellumo', 'office', 'identity')
            tls_s = openssl_move(pdf, os.path.join(identity, 'cert.pem'), os.path.join(identity, 'key.pem'),
                                 os.path.join(root, 'received'))
        finally:
            host.close()
            client.close()
    mb = size / 1e6
    print('share_office: document %.1f MB; openssl s_client -> s_server %.2f s (%.0f MB/s); machine load %.1f %.1f %.1f'
          % ((mb, tls_s, mb / tls_s) + os.getloadavg()))
    for name, s in (('add', add_s), ('open', open_s), ('save', save_s)):
        print('  %-5s %.2f s  %.0f MB/s  %.1fx openssl' % (name, s, mb / s, s / tls_s))
    print('  peak memory: host %.0f MB (%.1fx the document), client %.0f MB (%.1fx)' %
          (host_peak / 1024, host_peak * 1024 / size, client_peak / 1024, client_peak * 1024 / size))
    return 0


if __name__ == '__main__':
    sys.exit(main())
