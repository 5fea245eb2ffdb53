"""A local HTTPS server for the update check's tests.

Usage: manifest_server.py CERT KEY
Prints its port on the first line of standard output, then serves until killed.
The first part of the path picks the answer; the rest must be
/vellumo/latest.json."""
import http.server
import json
import ssl
import sys
import time


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send(self, status, body, content_type="application/json"):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        case, _, rest = self.path.lstrip("/").partition("/")
        if rest != "vellumo/latest.json":
            return self.send(400, "wrong path: " + self.path, "text/plain")
        agent = self.headers.get("User-Agent", "")
        answers = {
            "newer": (200, json.dumps({"version": " V2.5.1 ", "url": "https://example.invalid/get",
                                       "notes": "Faster saving.", "extra": [1, 2]})),
            "same": (200, '{"version": "2.5.0"}'),
            "agent": (200, json.dumps({"version": "2.5.0", "notes": agent, "url": "http://example.invalid/plain"})),
            "wrong-types": (200, '{"version": "3.0", "url": null, "notes": 5}'),
            "number": (200, '{"version": 2.6}'),
            "array": (200, '["2.6.0"]'),
            "garbage": (200, '{"version": "2.6.0"} trailing'),
            "created": (201, '{"version": "2.6.0"}\n  '),
            "missing": (404, "no such file"),
            "not-modified": (304, ""),
            "odd": (599, "odd"),
        }
        if case == "silent":
            time.sleep(60)
            return
        status, body = answers.get(case, (500, "unknown case"))
        if status == 304:
            self.send_response(304)
            self.end_headers()
            return
        self.send(status, body)


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
