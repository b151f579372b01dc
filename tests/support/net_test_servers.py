#!/usr/bin/python3
"""Mail and file servers on 127.0.0.1 for the network tests.

    net_test_servers.py smtp  --cert C --key K --user U --password P --dir D
        SMTP that requires STARTTLS before login and login before mail; every received mail is
        written to D as mail-<n>.eml (written under a temporary name, then renamed).
    net_test_servers.py ftp   --user U --password P --dir D [--cert C --key K]
        FTP serving D (passive mode); with a certificate the control connection requires TLS.
    net_test_servers.py imaps --cert C --key K --user U --password P --dir D
        A scripted IMAPS responder over the mails in D (*.eml in name order; a name containing
        "seen" starts with the \\Seen flag): CAPABILITY, LOGIN, SELECT, EXAMINE, STATUS, SEARCH
        (ALL, UNSEEN, or SUBJECT "text"), FETCH, UID STORE, NOOP, LOGOUT.

Each binds a free port first and prints "READY <port>" on its own line once it accepts connections.
It runs until its standard input closes.
"""
import argparse
import email.header
import asyncio
import os
import socket
import ssl
import sys
import threading


def bound_socket():
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", 0))
    s.listen(16)
    return s


def announce(port):
    print("READY %d" % port, flush=True)


def wait_for_stdin_close():
    try:
        while sys.stdin.read(1):
            pass
    except Exception:
        pass
    os._exit(0)


def run_smtp(a):
    import warnings
    warnings.filterwarnings("ignore")
    from aiosmtpd.smtp import SMTP, AuthResult

    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(a.cert, a.key)

    class Handler:
        count = 0

        async def handle_DATA(self, server, session, envelope):
            Handler.count += 1
            path = os.path.join(a.dir, "mail-%d.eml" % Handler.count)
            with open(path + ".part", "wb") as f:
                f.write(envelope.original_content or envelope.content)
            os.rename(path + ".part", path)
            return "250 OK"

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = auth_data.login.decode() == a.user and auth_data.password.decode() == a.password
        return AuthResult(success=ok)

    async def main():
        sock = bound_socket()
        loop = asyncio.get_running_loop()
        await loop.create_server(
            lambda: SMTP(Handler(), hostname="127.0.0.1", tls_context=ctx, require_starttls=True,
                         authenticator=authenticator, auth_required=True, auth_require_tls=True),
            sock=sock)
        announce(sock.getsockname()[1])
        await loop.run_in_executor(None, wait_for_stdin_close)

    asyncio.run(main())


def run_ftp(a):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler
    from pyftpdlib.servers import FTPServer

    auth = DummyAuthorizer()
    auth.add_user(a.user, a.password, a.dir, perm="elradfmwMT")
    if a.cert:
        handler = TLS_FTPHandler
        handler.certfile = a.cert
        handler.keyfile = a.key
        handler.tls_control_required = True
    else:
        handler = FTPHandler
    handler.authorizer = auth
    handler.masquerade_address = "127.0.0.1"
    import logging
    logging.basicConfig(level=logging.CRITICAL)
    sock = bound_socket()
    server = FTPServer(sock, handler)
    threading.Thread(target=wait_for_stdin_close, daemon=True).start()
    announce(sock.getsockname()[1])
    server.serve_forever()


def run_imaps(a):
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(a.cert, a.key)
    names = sorted(n for n in os.listdir(a.dir) if n.endswith(".eml"))
    mails = []
    for i, n in enumerate(names):
        with open(os.path.join(a.dir, n), "rb") as f:
            mails.append({"uid": 100 + i, "data": f.read(),
                          "flags": ["\\Seen"] if "seen" in n else []})
    lock = threading.Lock()

    def subject(m):
        for line in m["data"].split(b"\r\n"):
            if line.lower().startswith(b"subject:"):
                raw = line[8:].strip().decode("utf-8", "replace")
                return str(email.header.make_header(email.header.decode_header(raw)))
        return ""

    def serve(conn):
        f = conn.makefile("rb")

        def send(b):
            conn.sendall(b if isinstance(b, bytes) else b.encode())

        send("* OK IMAP4rev1 test responder ready\r\n")
        authed = False
        while True:
            line = f.readline()
            if not line:
                return
            parts = line.decode("utf-8", "replace").rstrip("\r\n").split(" ", 2)
            tag = parts[0]
            cmd = parts[1].upper() if len(parts) > 1 else ""
            rest = parts[2] if len(parts) > 2 else ""
            with lock:
                if cmd == "CAPABILITY":
                    send("* CAPABILITY IMAP4rev1\r\n%s OK done\r\n" % tag)
                elif cmd == "LOGIN":
                    user, _, pw = rest.partition(" ")
                    if user.strip('"') == a.user and pw.strip('"') == a.password:
                        authed = True
                        send("%s OK logged in\r\n" % tag)
                    else:
                        send("%s NO [AUTHENTICATIONFAILED] Invalid credentials\r\n" % tag)
                elif cmd == "LOGOUT":
                    send("* BYE\r\n%s OK bye\r\n" % tag)
                    return
                elif cmd == "NOOP":
                    send("%s OK\r\n" % tag)
                elif not authed:
                    send("%s BAD not logged in\r\n" % tag)
                elif cmd in ("SELECT", "EXAMINE"):
                    send("* %d EXISTS\r\n* 0 RECENT\r\n* OK [UIDVALIDITY 7] ok\r\n"
                         "%s OK [READ-WRITE] done\r\n" % (len(mails), tag))
                elif cmd == "STATUS":
                    unseen = sum(1 for m in mails if "\\Seen" not in m["flags"])
                    send("* STATUS INBOX (MESSAGES %d UNSEEN %d)\r\n%s OK done\r\n" % (len(mails), unseen, tag))
                elif cmd == "SEARCH":
                    term = rest.strip()
                    hits = []
                    for i, m in enumerate(mails):
                        if term.upper() == "ALL" or (term.upper() == "UNSEEN" and "\\Seen" not in m["flags"]):
                            hits.append(i + 1)
                        elif term.upper().startswith("SUBJECT "):
                            if term[8:].strip('"').lower() in subject(m).lower():
                                hits.append(i + 1)
                    send("* SEARCH%s\r\n%s OK done\r\n" % ("".join(" %d" % h for h in hits), tag))
                elif cmd == "FETCH":
                    n_text, _, what = rest.partition(" ")
                    n = int(n_text)
                    if n < 1 or n > len(mails):
                        send("%s NO no such message\r\n" % tag)
                        continue
                    m = mails[n - 1]
                    if "BODY" in what.upper():
                        send(b"* %d FETCH (BODY[] {%d}\r\n" % (n, len(m["data"])) + m["data"] + b")\r\n")
                    else:
                        send("* %d FETCH (UID %d FLAGS (%s))\r\n" % (n, m["uid"], " ".join(m["flags"])))
                    send("%s OK done\r\n" % tag)
                elif cmd == "UID" and rest.upper().startswith("STORE "):
                    _, uid, mode, flags = rest.split(" ", 3)
                    flags = flags.strip("()").split()
                    for i, m in enumerate(mails):
                        if m["uid"] == int(uid):
                            m["flags"] = flags if mode.upper() == "FLAGS" else sorted(set(m["flags"] + flags))
                            send("* %d FETCH (UID %d FLAGS (%s))\r\n" % (i + 1, m["uid"], " ".join(m["flags"])))
                    send("%s OK done\r\n" % tag)
                else:
                    send("%s BAD unknown command\r\n" % tag)

    sock = bound_socket()
    threading.Thread(target=wait_for_stdin_close, daemon=True).start()
    announce(sock.getsockname()[1])
    while True:
        raw, _ = sock.accept()

        def handle(raw=raw):
            try:
                with ctx.wrap_socket(raw, server_side=True) as conn:
                    serve(conn)
            except Exception:
                pass

        threading.Thread(target=handle, daemon=True).start()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("kind", choices=["smtp", "ftp", "imaps"])
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--dir", required=True)
    a = p.parse_args()
    {"smtp": run_smtp, "ftp": run_ftp, "imaps": run_imaps}[a.kind](a)


if __name__ == "__main__":
    main()
