#!/usr/bin/env python3
"""A stand-in for the maker's web server, for tests and benchmarks.

It listens on loopback as an HTTP proxy, so the program reaches it only through the proxy
environment variables: plain requests arrive in absolute form ("GET http://host/path"),
https arrives as CONNECT and is then spoken over TLS with a certificate from a test
authority that this server makes (ca.pem in its folder; trusted through SSL_CERT_FILE).

Usage: maker_server.py FOLDER HOST [PARENT]
  PARENT              the starting process id: the server ends once that process is gone
  FOLDER/www/         files served, by path
  FOLDER/behaviour    one line per rule, "PATH MODE" ("CONNECT" stands for the tunnel, "*"
                      for every path); read at every request, so tests change it at will
  FOLDER/requests.log one line per request received (fields tab-separated)
  FOLDER/port         written once the server listens
Modes: normal, error (500 page), empty (200, no body), silent (never answers),
slow (answers after a pause, then trickles the body), break (sends half the body and hangs
up), trickle (the body at 2 bytes a second), endless (a body without length that never
ends, as fast as it is taken), refuse (closes the connection at once), redirect-http and redirect-https (send the
client to "/moved" + path under that scheme, which serves the same file).
For "CONNECT" alone, forward-PORT passes the tunnel's bytes untouched to 127.0.0.1:PORT, so
another server on loopback (a real web server) answers as the maker's host.
"""
import os
import select
import socket
import socketserver
import ssl
import subprocess
import sys
import threading
import time

FOLDER = sys.argv[1]
HOST = sys.argv[2]
LOCK = threading.Lock()


def make_certificates():
    ca_key, ca_pem = os.path.join(FOLDER, "ca.key"), os.path.join(FOLDER, "ca.pem")
    key, pem = os.path.join(FOLDER, "server.key"), os.path.join(FOLDER, "server.pem")
    if os.path.exists(pem):
        return pem, key
    csr = os.path.join(FOLDER, "server.csr")
    ext = os.path.join(FOLDER, "server.ext")
    with open(ext, "w") as f:
        f.write("subjectAltName=DNS:%s\nbasicConstraints=CA:FALSE\n" % HOST)
    run = lambda *a: subprocess.run(a, check=True, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
    run("openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
        "-nodes", "-keyout", ca_key, "-out", ca_pem, "-days", "3", "-subj", "/CN=Test Maker CA")
    run("openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
        "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=" + HOST)
    run("openssl", "x509", "-req", "-in", csr, "-CA", ca_pem, "-CAkey", ca_key,
        "-CAcreateserial", "-out", pem, "-days", "3", "-extfile", ext)
    return pem, key


def behaviour(path):
    rules = {}
    try:
        with open(os.path.join(FOLDER, "behaviour")) as f:
            for line in f:
                parts = line.split()
                if len(parts) == 2:
                    rules[parts[0]] = parts[1]
    except OSError:
        pass
    return rules.get(path, rules.get("*", "normal"))


FIELDS = ("method", "scheme", "host", "path", "agent", "cache_control", "pragma")


def log(entry):
    """One line per request: the fields above, tab-separated."""
    clean = [entry[k].replace("\t", " ").replace("\n", " ") for k in FIELDS]
    with LOCK, open(os.path.join(FOLDER, "requests.log"), "a") as f:
        f.write("\t".join(clean) + "\n")


def read_head(sock):
    """The request line and headers, read byte by byte so nothing behind them is taken."""
    data = b""
    while not data.endswith(b"\r\n\r\n"):
        b = sock.recv(1)
        if not b:
            return None, {}
        data += b
        if len(data) > 65536:
            return None, {}
    lines = data.decode("latin-1").split("\r\n")
    headers = {}
    for line in lines[1:]:
        if ":" in line:
            name, value = line.split(":", 1)
            headers[name.strip().lower()] = value.strip()
    return lines[0], headers


def hold(sock):
    """Never answer: wait until the client gives up."""
    sock.settimeout(300)
    try:
        while sock.recv(4096):
            pass
    except OSError:
        pass


def forward(sock, port):
    """Splices the client's tunnel to a loopback port until either side hangs up."""
    try:
        upstream = socket.create_connection(("127.0.0.1", port), timeout=10)
    except OSError:
        return
    with upstream:
        upstream.settimeout(None)
        sock.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
        ends = [sock, upstream]
        while True:
            ready, _, _ = select.select(ends, [], [], 300)
            if not ready:
                return
            for end in ready:
                data = end.recv(65536)
                if not data:
                    return
                (upstream if end is sock else sock).sendall(data)


def send_head(sock, status, length, extra=""):
    sock.sendall(("HTTP/1.1 %s\r\nContent-Length: %d\r\nContent-Type: application/octet-stream"
                  "\r\nConnection: close\r\n%s\r\n" % (status, length, extra)).encode())


def answer(sock, scheme, host, path, headers, method):
    log({"method": method, "scheme": scheme, "host": host, "path": path,
         "agent": headers.get("user-agent", ""),
         "cache_control": headers.get("cache-control", ""),
         "pragma": headers.get("pragma", "")})
    mode = behaviour(path)
    if mode == "silent":
        hold(sock)
        return
    if mode == "refuse":
        return
    if mode == "error":
        body = b"<html><body><h1>500 Internal Server Error</h1></body></html>"
        send_head(sock, "500 Internal Server Error", len(body))
        sock.sendall(body)
        return
    if mode == "empty":
        send_head(sock, "200 OK", 0)
        return
    if mode == "endless":
        sock.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                     b"Connection: close\r\n\r\n")
        piece = b"x" * 65536
        try:
            while True:
                sock.sendall(piece)
        except OSError:
            return
    if mode.startswith("redirect-"):
        # redirect-http or redirect-https: the same host and path, "moved" to that scheme,
        # under the name "/moved" + path.
        target = "%s://%s/moved%s" % (mode[len("redirect-"):], host, path)
        send_head(sock, "302 Found", 0, "Location: %s\r\n" % target)
        return
    if path.startswith("/moved/"):
        path = path[len("/moved"):]
    file = os.path.join(FOLDER, "www", path.lstrip("/"))
    if path.endswith("/") or not os.path.isfile(file):
        body = b"<html><body><h1>404 Not Found</h1></body></html>"
        send_head(sock, "404 Not Found", len(body))
        sock.sendall(body)
        return
    size = os.path.getsize(file)
    with open(file, "rb") as f:
        if mode == "slow":
            time.sleep(1.5)
            send_head(sock, "200 OK", size)
            while True:
                piece = f.read(700)
                if not piece:
                    break
                sock.sendall(piece)
                time.sleep(0.2)
            return
        if mode == "trickle":
            send_head(sock, "200 OK", size)
            try:
                while True:
                    piece = f.read(2)
                    if not piece:
                        break
                    sock.sendall(piece)
                    time.sleep(1)
            except OSError:
                pass
            return
        if mode == "break":
            send_head(sock, "200 OK", size)
            sock.sendall(f.read(size // 2))
            return
        send_head(sock, "200 OK", size)
        sock.sendfile(f)


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        sock = self.request
        try:
            line, headers = read_head(sock)
            if line is None:
                return
            method, target = line.split(" ")[:2]
            if method == "CONNECT":
                host = target.rsplit(":", 1)[0]
                log({"method": "CONNECT", "scheme": "", "host": host, "path": "",
                     "agent": headers.get("user-agent", ""), "cache_control": "", "pragma": ""})
                mode = behaviour("CONNECT")
                if mode == "silent":
                    hold(sock)
                    return
                if mode == "refuse":
                    return
                if mode.startswith("forward-"):
                    forward(sock, int(mode[len("forward-"):]))
                    return
                sock.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
                tls = self.server.tls.wrap_socket(sock, server_side=True)
                line, headers = read_head(tls)
                if line is None:
                    return
                method, path = line.split(" ")[:2]
                answer(tls, "https", host, path, headers, method)
                tls.close()
                return
            # A proxy request names the whole URL.
            rest = target.split("://", 1)
            scheme = rest[0] if len(rest) == 2 else ""
            hostpath = rest[-1]
            slash = hostpath.find("/")
            host = hostpath if slash < 0 else hostpath[:slash]
            path = "/" if slash < 0 else hostpath[slash:]
            answer(sock, scheme, host, path, headers, method)
        except (OSError, ssl.SSLError, ValueError):
            pass


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64


def watch_parent(parent):
    """Ends the server once the process that started it is gone."""
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)


def main():
    if len(sys.argv) > 3:
        threading.Thread(target=watch_parent, args=(int(sys.argv[3]),), daemon=True).start()
    os.makedirs(os.path.join(FOLDER, "www"), exist_ok=True)
    pem, key = make_certificates()
    server = Server(("127.0.0.1", 0), Handler)
    server.tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    server.tls.load_cert_chain(pem, key)
    port_file = os.path.join(FOLDER, "port")
    with open(port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(port_file + ".tmp", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
