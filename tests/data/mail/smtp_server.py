"""A real SMTP server on loopback for the e-mail tests (aiosmtpd).

Usage: smtp_server.py OUT_DIR [--user U --password P] [--refuse ADDRESS]... [--tls CERT KEY]
Prints the port it listens on, then serves until its standard input closes.
Each accepted message is written to OUT_DIR/N.json: the envelope, the login
used, the raw Subject header, the decoded headers and every part, decoded.
The verb of every command received (EHLO, STARTTLS, AUTH, ...) is appended to
OUT_DIR/commands.txt, one a line, before the command is answered.
"""
import argparse
import base64
import functools
import json
import logging
import os
import socket
import ssl
import sys
import warnings
from email import policy
from email.parser import BytesParser

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Handler:
    def __init__(self, out_dir, refused):
        self.out_dir = out_dir
        self.refused = refused
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.refused:
            return "550 5.1.1 mailbox refused"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        msg = BytesParser(policy=policy.default).parsebytes(envelope.original_content)
        raw = BytesParser(policy=policy.compat32).parsebytes(envelope.original_content)
        parts = []
        for part in msg.walk():
            if part.is_multipart():
                continue
            payload = part.get_payload(decode=True) or b""
            parts.append({
                "content_type": part.get_content_type(),
                "charset": part.get_content_charset(),
                "filename": part.get_filename(),
                "transfer_encoding": part.get("Content-Transfer-Encoding"),
                "data_b64": base64.b64encode(payload).decode(),
                "text": payload.decode(part.get_content_charset()) if part.get_content_maintype() == "text" else None,
            })
        login = session.auth_data.login.decode() if getattr(session, "auth_data", None) else None
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "login": login,
            "tls": session.ssl is not None,
            "raw_subject": raw["Subject"],
            "raw_content_type": raw["Content-Type"],
            "subject": str(msg["Subject"]),
            "from": str(msg["From"]),
            "to": str(msg["To"]),
            "x_mailer": str(msg["X-Mailer"]),
            "defects": [str(d) for d in msg.defects],
            "parts": parts,
        }
        path = os.path.join(self.out_dir, "%d.json" % self.count)
        self.count += 1
        with open(path + ".tmp", "w", encoding="utf-8") as f:
            json.dump(record, f, ensure_ascii=False)
        os.rename(path + ".tmp", path)
        return "250 2.0.0 Message accepted for delivery"


class RecordingSMTP(SMTP):
    """Notes each command's verb, never its argument (AUTH carries secrets)."""

    def __init__(self, handler, out_dir, **kwargs):
        super().__init__(handler, **kwargs)
        self._smtp_methods = {verb: self._recorded(out_dir, verb, method)
                              for verb, method in self._smtp_methods.items()}

    @staticmethod
    def _recorded(out_dir, verb, method):
        @functools.wraps(method)
        async def call(arg):
            with open(os.path.join(out_dir, "commands.txt"), "a", encoding="ascii") as f:
                f.write(verb + "\n")
            return await method(arg)
        return call


class RecordingController(Controller):
    def __init__(self, handler, out_dir, **kwargs):
        self.out_dir = out_dir
        super().__init__(handler, **kwargs)

    def factory(self):
        return RecordingSMTP(self.handler, self.out_dir, **self.SMTP_kwargs)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("out_dir")
    p.add_argument("--user")
    p.add_argument("--password")
    p.add_argument("--refuse", action="append", default=[])
    p.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"), help="offer STARTTLS with this certificate")
    a = p.parse_args()

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (a.user is not None and auth_data.login.decode() == a.user
              and auth_data.password.decode() == a.password)
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)

    # Refused handshakes are what some tests cause; their tracebacks are noise.
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    # Login without TLS is what the tests need on loopback.
    warnings.simplefilter("ignore")
    kwargs = {}
    if a.user is not None:
        kwargs = dict(authenticator=authenticator, auth_required=True, auth_require_tls=False)
    if a.tls:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(*a.tls)
        kwargs["tls_context"] = context
    port = free_port()
    controller = RecordingController(Handler(a.out_dir, set(a.refuse)), a.out_dir, hostname="127.0.0.1", port=port,
                                     **kwargs)
    controller.start()
    print(port, flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
