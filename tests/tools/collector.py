#!/usr/bin/env python3
"""A report collector for tests and benchmarks: an HTTPS server that stores every
request it receives. Python 3 standard library only.

Command line:
  collector.py --cert CERT.pem --key KEY.pem --out FOLDER [--port N] [--host ADDR]
               [--mode ok|slow|late|silence|drip|STATUS] [--tls13-only] [--deadline SECONDS]
               [--response TEXT] [--no-store]

  --port       port to listen on; 0 (the default) picks a free one
  --host       address to listen on (default 127.0.0.1)
  --mode       ok: answer 200 with --response as body (default "Report accepted");
               slow: the same, a second after the request has arrived;
               late: the same, once the file FOLDER/n/release exists;
               STATUS (three digits, e.g. 500, 302, 503, 400): read the whole request,
               then answer with that status (302 with a Location);
               silence: read the request head, then never read or answer again;
               drip: read the whole request, then answer 200 with a body that comes
               one byte every half second and never ends
  --tls13-only offer TLS 1.3 and nothing older
  --deadline   the server ends by itself after this many seconds (default 600)
  --no-store   read and parse requests but keep only request.json (benchmarks)

On start it prints the port it listens on as one line on standard output.

For the n-th request (n = 1, 2, ...) it writes the folder FOLDER/n/ with:
  request.json  {"method", "path", "version", "headers": [[name, value], ...],
                 "parts": [{"name", "filename", "headers": [[name, value], ...],
                            "size", "file"}, ...]}
  part-<i>.bin  the content of the i-th form part (i from 1), byte for byte
  done          written last: the request is complete
The multipart body is split on its boundary here (no e-mail parser), streamed to disk
while it arrives and never held whole in memory.
"""
import argparse
import http.server
import json
import mmap
import os
import re
import socketserver
import ssl
import sys
import threading
import time

COPY_CHUNK = 1 << 20


def split_parts(body_path, boundary, folder, store):
    """Splits the stored body on the boundary; returns the parts' descriptions."""
    parts = []
    size = os.path.getsize(body_path)
    if size == 0:
        return parts
    delimiter = b"--" + boundary
    with open(body_path, "rb") as f, mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as m:
        pos = m.find(delimiter + b"\r\n")
        if pos < 0:
            raise ValueError("no opening boundary")
        pos += len(delimiter) + 2
        index = 0
        while True:
            head_end = m.find(b"\r\n\r\n", pos)
            if head_end < 0:
                raise ValueError("part without header end")
            head = m[pos:head_end].decode("latin-1")
            content_start = head_end + 4
            content_end = m.find(b"\r\n" + delimiter, content_start)
            if content_end < 0:
                raise ValueError("part without closing boundary")
            index += 1
            headers = []
            for line in head.split("\r\n"):
                name, _, value = line.partition(":")
                headers.append([name.strip(), value.strip()])
            disposition = next((v for n, v in headers if n.lower() == "content-disposition"), "")
            name = re.search(r'(?:^|;)\s*name="([^"]*)"', disposition)
            filename = re.search(r'filename="([^"]*)"', disposition)
            file_name = "part-%d.bin" % index
            if store:
                with open(os.path.join(folder, file_name), "wb") as out:
                    at = content_start
                    while at < content_end:
                        step = min(COPY_CHUNK, content_end - at)
                        out.write(m[at:at + step])
                        at += step
            parts.append({"name": name.group(1) if name else None,
                          "filename": filename.group(1) if filename else None,
                          "headers": headers, "size": content_end - content_start,
                          "file": file_name})
            after = content_end + 2 + len(delimiter)
            if m[after:after + 2] == b"--":
                break
            if m[after:after + 2] != b"\r\n":
                raise ValueError("garbage after boundary")
            pos = after + 2
    return parts


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def setup(self):
        self.request.settimeout(self.server.args.deadline)
        self.request = self.server.ssl_context.wrap_socket(self.request, server_side=True)
        super().setup()

    def log_message(self, fmt, *args):
        sys.stderr.write("collector: " + (fmt % args) + "\n")

    def do_POST(self):
        self.handle_request()

    def do_GET(self):
        self.handle_request()

    def handle_request(self):
        server = self.server
        with server.lock:
            server.count += 1
            folder = os.path.join(server.args.out, str(server.count))
        os.makedirs(folder, exist_ok=True)
        info = {"method": self.command, "path": self.path, "version": self.request_version,
                "headers": [[n, v] for n, v in self.headers.items()], "parts": []}
        mode = server.args.mode
        if mode == "silence":
            with open(os.path.join(folder, "request.json"), "w") as f:
                json.dump(info, f, indent=1)
            open(os.path.join(folder, "done"), "w").close()
            time.sleep(server.args.deadline)
            return
        length = int(self.headers.get("Content-Length", "0") or 0)
        body_path = os.path.join(folder, "body.tmp")
        with open(body_path, "wb") as body:
            left = length
            while left > 0:
                chunk = self.rfile.read(min(COPY_CHUNK, left))
                if not chunk:
                    break
                body.write(chunk)
                left -= len(chunk)
        match = re.search(r'boundary="?([^";]+)"?', self.headers.get("Content-Type", ""))
        try:
            if match:
                info["parts"] = split_parts(body_path, match.group(1).encode("latin-1"), folder,
                                            not server.args.no_store)
        except ValueError as error:
            info["parse_error"] = str(error)
        os.remove(body_path)
        with open(os.path.join(folder, "request.json"), "w") as f:
            json.dump(info, f, indent=1)
        if mode == "drip":
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100000000\r\n\r\n")
            self.wfile.flush()
            end = time.monotonic() + server.args.deadline
            while time.monotonic() < end:
                self.wfile.write(b"a")
                self.wfile.flush()
                time.sleep(0.5)
            return
        if mode == "slow":
            time.sleep(1)
        if mode == "late":
            release = os.path.join(folder, "release")
            deadline = time.monotonic() + server.args.deadline
            while not os.path.exists(release) and time.monotonic() < deadline:
                time.sleep(0.05)
        if mode in ("ok", "slow", "late"):
            status, text, extra = 200, server.args.response, []
        elif mode == "302":
            status, text, extra = 302, "Moved", [("Location", "https://127.0.0.1:1/elsewhere")]
        else:
            status, text, extra = int(mode), "Status " + mode, []
        payload = text.encode("utf-8")
        self.send_response(status)
        for name, value in extra:
            self.send_header(name, value)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(payload)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(payload)
        self.wfile.flush()
        open(os.path.join(folder, "done"), "w").close()


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    # Simultaneous reporters connect at once: with the default queue of 5 the kernel drops
    # the connections beyond it, and each comes back only after a second's retransmission.
    request_queue_size = 64

    def handle_error(self, request, client_address):
        sys.stderr.write("collector: connection from %s failed: %s\n" % (client_address, sys.exc_info()[1]))


def main():
    parser = argparse.ArgumentParser(description="HTTPS report collector for tests")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--mode", default="ok")
    parser.add_argument("--tls13-only", action="store_true")
    parser.add_argument("--deadline", type=float, default=600)
    parser.add_argument("--response", default="Report accepted")
    parser.add_argument("--no-store", action="store_true")
    args = parser.parse_args()
    if args.mode not in ("ok", "slow", "late", "silence", "drip") and not re.fullmatch(r"[1-5][0-9][0-9]", args.mode):
        parser.error("unknown mode " + args.mode)

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    if args.tls13_only:
        context.minimum_version = ssl.TLSVersion.TLSv1_3
    os.makedirs(args.out, exist_ok=True)

    server = Server((args.host, args.port), Handler)
    server.args = args
    server.ssl_context = context
    server.lock = threading.Lock()
    server.count = 0
    print(server.server_address[1], flush=True)
    threading.Timer(args.deadline, lambda: os._exit(0)).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
