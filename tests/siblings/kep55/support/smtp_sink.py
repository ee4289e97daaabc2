"""A local SMTP server for the mail tests.

Listens on 127.0.0.1 on a free port and writes the port to --port-file once it accepts. Every
message received becomes, in --out: msg-N.eml (the message as received), msg-N.part-K (the decoded
body of each leaf part, as Python's own mail parser reads it) and, last, msg-N.json with the
envelope, the headers and the parts.

--mode accept (default), refuse-rcpt (550 to every recipient) or refuse-data (554 to the data).
--user and --password-file: a login the server requires (AUTH without TLS, as on a local relay).
"""
import argparse
import asyncio
import email
import email.policy
import json
import os
import socket

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def write_atomically(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


class Handler:
    def __init__(self, out, mode):
        self.out, self.mode, self.count = out, mode, 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.mode == "refuse-rcpt":
            return "550 5.1.1 Destinatario desconocido"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.mode == "refuse-data":
            return "554 5.6.0 Mensaje rechazado"
        self.count += 1
        base = os.path.join(self.out, "msg-%d" % self.count)
        raw = envelope.original_content
        write_atomically(base + ".eml", raw)
        message = email.message_from_bytes(raw, policy=email.policy.default)
        parts = []
        for k, part in enumerate(p for p in message.walk() if not p.is_multipart()):
            payload = part.get_payload(decode=True) or b""
            name = "%s.part-%d" % (base, k)
            write_atomically(name, payload)
            parts.append({"content_type": part.get_content_type(),
                          "charset": part.get_content_charset(),
                          "disposition": part.get_content_disposition(),
                          "filename": part.get_filename(),
                          "encoding": part.get("Content-Transfer-Encoding"),
                          "file": name})
        manifest = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "login": session.auth_data,
            "from": str(message["From"]),
            "to": str(message["To"]),
            "subject": str(message["Subject"]),
            "date": str(message["Date"]),
            "message_id": str(message["Message-ID"]),
            "mime_version": str(message["MIME-Version"]),
            "content_type": message.get_content_type(),
            "parts": parts,
        }
        write_atomically(base + ".json", json.dumps(manifest, ensure_ascii=False).encode("utf-8"))
        return "250 OK"


def authenticator_for(user, password):
    def authenticate(server, session, envelope, mechanism, auth_data):
        if (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user
                and auth_data.password.decode() == password):
            return AuthResult(success=True, auth_data=user)
        return AuthResult(success=False, handled=False)
    return authenticate


async def serve(args):
    password = None
    if args.password_file:
        with open(args.password_file, encoding="utf-8") as f:
            password = f.read().rstrip("\r\n")
    handler = Handler(args.out, args.mode)
    options = {}
    if args.user:
        options = {"authenticator": authenticator_for(args.user, password),
                   "auth_required": True, "auth_require_tls": False}
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("127.0.0.1", 0))
    loop = asyncio.get_running_loop()
    server = await loop.create_server(lambda: SMTP(handler, **options), sock=sock)
    write_atomically(args.port_file, str(sock.getsockname()[1]).encode())
    async with server:
        await server.serve_forever()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--mode", default="accept", choices=["accept", "refuse-rcpt", "refuse-data"])
    parser.add_argument("--user")
    parser.add_argument("--password-file")
    asyncio.run(serve(parser.parse_args()))


main()
