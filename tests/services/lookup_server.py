#!/usr/bin/env python3
"""A store lookup service on 127.0.0.1 over HTTPS, for the version check's tests.

Makes a self-signed certificate with the openssl command in a folder of its
own, prints one JSON line {"port": N, "cert": PATH}, then answers by the first
part of the path:

  /version/V/lookup   a reply whose first result has version V
  /malformed/lookup   a body that is not JSON
  /empty/lookup       an empty results list
  /status/N/lookup    status N
  /redirect/lookup    a redirect to itself, for ever
  /huge/lookup        a valid reply of 2 MiB
  /stall/lookup       nothing, for a minute ("holding" is printed when it starts)

Only POST with no body and a numeric id is answered; anything else gets 400.
Ends when its standard input closes.
"""
import http.server
import json
import os
import shutil
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse


def release(version):
    return {"resultCount": 1, "results": [{"version": version, "trackViewUrl": "https://apps.apple.com/app/id1"}]}


class Lookup(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, body, headers=()):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        for k, v in headers:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        self.send(400, "POST only")

    def do_POST(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        length = int(self.headers.get("Content-Length") or 0)
        ids = query.get("id", [])
        if length != 0 or len(ids) != 1 or not ids[0].isdigit() or not url.path.endswith("/lookup"):
            self.send(400, "a POST to /lookup with a numeric id and no body")
            return
        parts = url.path.strip("/").split("/")
        case = parts[0]
        if case == "version" and len(parts) == 3:
            self.send(200, json.dumps(release(parts[1])))
        elif case == "malformed":
            self.send(200, '{"results": [{"version": "9.0"')
        elif case == "empty":
            self.send(200, json.dumps({"resultCount": 0, "results": []}))
        elif case == "status" and len(parts) == 3:
            self.send(int(parts[1]), json.dumps(release("9.0")))
        elif case == "redirect":
            self.send(302, "", [("Location", self.path)])
        elif case == "huge":
            body = json.dumps(dict(release("9.0"), padding="z" * (2 << 20)))
            self.send(200, body)
        elif case == "stall":
            print("holding", flush=True)
            time.sleep(60)
        else:
            self.send(404, "no such case")


def main():
    folder = tempfile.mkdtemp(prefix="zubzubs-lookup-")
    try:
        cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1",
                        "-addext", "subjectAltName=IP:127.0.0.1"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Lookup)
        server.daemon_threads = True
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        print(json.dumps({"port": server.server_address[1], "cert": cert}), flush=True)
        sys.stdin.read()  # until the test closes it, or ends
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    os._exit(0)  # stalled handlers are not waited for


if __name__ == "__main__":
    main()
