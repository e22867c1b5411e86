"""A Web API server on the loopback interface, for loopback_test.cpp.

    loopback_server.py [certificate-folder]

With a folder it speaks HTTPS, under a self-signed certificate that it makes there. It prints its
port, then a line for each request, and ends when its standard input closes. The account id in a
request's path chooses the answer.
"""

import http.server
import json
import os
import ssl
import subprocess
import sys
import threading

GOOD, RATE_LIMITED, CUT, STALLED, REDIRECTED = "1001", "2", "3", "4", "5"
PROFILE = json.dumps({"user": {"onlineId": "wired"}, "padding": "x" * 100_000}).encode()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *_):
        pass

    def reply(self, status, body, headers=(), announced_length=None):
        self.send_response(status)
        self.send_header("Content-Length", announced_length or len(body))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def answer(self):
        self.close_connection = True
        body = self.rfile.read(int(self.headers.get("Content-Length", 0))).decode()
        fields = [self.headers.get(name, "") for name in ("X-Api-Group", "Content-Type")]
        print(self.command, self.path.split("?")[0], *fields, body, sep="|", flush=True)

        account = self.path.split("/")[3]
        if account == GOOD:
            self.reply(200, PROFILE)
        elif account == RATE_LIMITED:
            self.reply(429, b"slow down", [("x-ratelimit-next-available", "1000090")])
        elif account == CUT:
            self.reply(200, b"{}", announced_length=1000)
        elif account == STALLED:
            threading.Event().wait()
        elif account == REDIRECTED:
            self.reply(302, b"", [("Location", f"/v1/users/{GOOD}/profile")])

    do_GET = do_PUT = do_DELETE = answer


def secure(server, folder):
    certificate, key = (os.path.join(folder, name) for name in ("certificate.pem", "key.pem"))
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-days", "1", "-subj", "/CN=loopback", "-addext", "subjectAltName=IP:127.0.0.1",
         "-keyout", key, "-out", certificate],
        check=True, capture_output=True)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.handle_error = lambda *_: None  # clients are meant to hang up
    if len(sys.argv) > 1:
        secure(server, sys.argv[1])
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_port, flush=True)
    sys.stdin.read()


main()
