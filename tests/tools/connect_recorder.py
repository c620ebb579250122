#!/usr/bin/env python3
"""A proxy that only records: it stores the head of every request it gets (the
CONNECT line and its headers) and refuses it with 407. With --socks it is a SOCKS5 proxy
instead: it stores the authentication methods of every greeting as one line
"methods XX XX ..." (hexadecimal) and refuses them all. Python 3 standard library only.

Command line:
  connect_recorder.py --out FILE [--socks] [--port N] [--deadline SECONDS]

Prints the port it listens on (127.0.0.1; --port 0, the default, picks a free one) as one
line on standard output; each request head is appended to FILE, followed by an empty line.
"""
import argparse
import os
import socket
import threading


def main():
    parser = argparse.ArgumentParser(description="recording HTTP proxy for tests")
    parser.add_argument("--out", required=True)
    parser.add_argument("--socks", action="store_true")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--deadline", type=float, default=300)
    args = parser.parse_args()
    threading.Timer(args.deadline, lambda: os._exit(0)).start()
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(8)
    print(listener.getsockname()[1], flush=True)
    while True:
        conn, _ = listener.accept()
        conn.settimeout(10)
        head = b""
        try:
            if args.socks:
                greeting = b""
                while len(greeting) < 2 or len(greeting) < 2 + greeting[1]:
                    chunk = conn.recv(256)
                    if not chunk:
                        break
                    greeting += chunk
                methods = " ".join("%02X" % m for m in greeting[2:2 + greeting[1]]) if len(greeting) > 1 else ""
                with open(args.out, "a") as out:
                    out.write("methods " + methods + "\n")
                conn.sendall(b"\x05\xff")  # no acceptable method
                continue
            while b"\r\n\r\n" not in head and len(head) < 65536:
                chunk = conn.recv(4096)
                if not chunk:
                    break
                head += chunk
            with open(args.out, "ab") as out:
                out.write(head.split(b"\r\n\r\n")[0] + b"\r\n\r\n")
            conn.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\n"
                         b"Proxy-Authenticate: Basic realm=\"test\"\r\nContent-Length: 0\r\n\r\n")
        except OSError:
            pass
        finally:
            conn.close()


if __name__ == "__main__":
    main()
