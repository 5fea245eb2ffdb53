"""The share_* commands through the real back end (vellumo-invoke --script -, one
process per computer, each with its own data folder). Without a host server in the
build the second part is skipped; with one, one process hosts on loopback and the
other pairs by code, connects, runs office commands and sees "share-lost" when the
host is killed.

    python3 two_peers.py VELLUMO_INVOKE
"""
import base64
import json
import os
import signal
import subprocess
import sys
import tempfile
import threading
import queue
import time


class Peer:
    """One back end driven line by line; answers and events are read apart."""

    def __init__(self, invoke, data):
        # No advertisement leaves this computer: the bus Avahi is reached by does not exist.
        env = dict(os.environ, XDG_DATA_HOME=data, HOME=data, DBUS_SYSTEM_BUS_ADDRESS='unix:path=/nonexistent/bus')
        self.proc = subprocess.Popen([invoke, '--script', '-'], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True, env=env, bufsize=1)
        self.answers = queue.Queue()
        self.events = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            line = line.rstrip('\n')
            if line.startswith('event: '):
                name, _, payload = line[len('event: '):].partition(' ')
                self.events.put((name, json.loads(payload)))
            else:
                self.answers.put(line)

    def call(self, name, args=None, timeout=60):
        """The answer: (True, value) or (False, error value)."""
        self.proc.stdin.write(name + ' ' + json.dumps(args or {}) + '\n')
        self.proc.stdin.flush()
        line = self.answers.get(timeout=timeout)
        if line.startswith('error: '):
            text = line[len('error: '):]
            try:
                return False, json.loads(text)
            except ValueError:
                return False, text
        return True, json.loads(line)

    def ok(self, name, args=None, timeout=60):
        good, value = self.call(name, args, timeout)
        assert good, '%s failed: %s' % (name, value)
        return value

    def wait_event(self, name, timeout):
        end = time.time() + timeout
        while time.time() < end:
            try:
                got, payload = self.events.get(timeout=max(0.01, end - time.time()))
            except queue.Empty:
                break
            if got == name:
                return payload
        raise AssertionError('no %s event within %ss' % (name, timeout))

    def close(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()


def main(invoke):
    with tempfile.TemporaryDirectory() as root:
        host_dir, client_dir, library = (os.path.join(root, n) for n in ('host', 'client', 'library'))
        os.makedirs(library)
        host = Peer(invoke, host_dir)
        client = Peer(invoke, client_dir)
        try:
            status = host.ok('share_status')
            assert status['hosting']['on'] is False and status['session'] is None, status
            status = host.ok('share_set_library', {'folder': library})
            assert status['office']['library'] == os.path.realpath(library), status
            status = host.ok('share_add_person', {'login': 'ann', 'displayName': 'Ann', 'role': 'editor',
                                                  'password': 'correct horse battery'})
            assert [p['login'] for p in status['office']['people']] == ['ann'], status
            host.ok('share_set_office_name', {'name': 'Studio'})
            # The office's news reaches the window as "share-news".
            assert host.wait_event('share-news', 5) > 1_600_000_000_000
            good, error = client.call('share_execute', {'command': {'command': 'whoami'}})
            assert not good and error['key'] == 'share.err.notConnected', error

            good, started = host.call('share_start')
            if not good and started.get('message', '').startswith('protocol: office networking is not available'):
                print('two_peers: no host server in this build; the network part is skipped')
                return 0
            assert good, started
            port = int(started['hosting']['address'].rsplit(':', 1)[1]) if started['hosting']['address'] else 7374
            code = host.ok('share_begin_pairing')['hosting']['pairing']['code']
            known = client.ok('share_pair_address', {'address': '127.0.0.1:%d' % port, 'code': code})
            assert known['fingerprint'] == started['hosting']['fingerprint'] and known['office'] == 'Studio', known
            session = client.ok('share_connect', {'fingerprint': known['fingerprint'], 'login': 'ann',
                                                  'password': 'correct horse battery'})
            assert session['signed_in_as'] == 'Ann' and session['role'] == 'editor', session

            made = os.path.join(root, 'made.pdf')
            subprocess.run(['gs', '-q', '-sDEVICE=pdfwrite', '-o', made, '-c', '/Helvetica 20 selectfont 72 720 '
                            'moveto (Plan) show showpage'], check=True)
            with open(made, 'rb') as f:
                pdf = f.read()
            added = client.ok('share_execute', {'command': {'command': 'add_document', 'args': {
                'name': 'Plan.pdf', 'bytes': base64.b64encode(pdf).decode()}}})
            assert added['response'] == 'saved', added
            doc = added['args']['id']
            listed = client.ok('share_execute', {'command': {'command': 'list_documents'}})
            assert [d['name'] for d in listed['args']] == ['Plan.pdf'], listed
            opened = client.ok('share_execute', {'command': {'command': 'open_document', 'args': {'id': doc}}})
            assert base64.b64decode(opened['args']['bytes']) == pdf
            saved = client.ok('share_execute', {'command': {'command': 'save_document', 'args': {
                'id': doc, 'base_version': opened['args']['document']['version'],
                'bytes': base64.b64encode(pdf + b'\n%changed\n').decode()}}})
            assert saved['args']['version'] == opened['args']['document']['version'] + 1, saved
            with open(os.path.join(library, 'Plan.pdf'), 'rb') as f:
                assert f.read() == pdf + b'\n%changed\n'
            status = host.ok('share_status')
            assert [c['person'] for c in status['hosting']['connected']] == ['Ann'], status

            # The host goes away: the link is dropped and the window told once.
            host.proc.send_signal(signal.SIGKILL)
            assert client.wait_event('share-lost', 10) is None
            assert client.ok('share_status')['session'] is None
            print('two_peers: paired, connected, added, listed, opened, saved, lost')
            return 0
        finally:
            host.close()
            client.close()


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
