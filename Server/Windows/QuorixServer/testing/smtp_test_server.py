"""A real SMTP server on 127.0.0.1 for the alert mail tests (python3-aiosmtpd).

Usage: smtp_test_server.py FOLDER
Listens on a port of its own choosing and writes it to FOLDER/port. Every
accepted mail is written to FOLDER/mailN.txt: the HELO name, the envelope
sender and recipients, a blank line, then the message as received (dot-
stuffing undone). A recipient starting with "refused" is answered 550.
Ends by itself after two minutes, in case the test that started it did not.
"""
import asyncio
import os
import socket
import sys

from aiosmtpd.smtp import SMTP


class Handler:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.startswith("refused"):
            return "550 mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        path = os.path.join(self.folder, "mail%d.txt" % self.count)
        head = "HELO %s\nFROM %s\nTO %s\n\n" % (session.host_name, envelope.mail_from, ",".join(envelope.rcpt_tos))
        with open(path + ".tmp", "wb") as out:
            out.write(head.encode())
            out.write(envelope.original_content)
        os.rename(path + ".tmp", path)
        return "250 Message accepted"


async def main(folder):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    handler = Handler(folder)
    loop = asyncio.get_running_loop()
    server = await loop.create_server(lambda: SMTP(handler, hostname="quorix-test"), sock=listener)
    with open(os.path.join(folder, "port.tmp"), "w") as out:
        out.write(str(listener.getsockname()[1]))
    os.rename(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
    async with server:
        await asyncio.sleep(120)


if __name__ == "__main__":
    asyncio.run(main(sys.argv[1]))
