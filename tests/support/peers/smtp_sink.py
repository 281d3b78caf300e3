#!/usr/bin/python3
"""An SMTP server for tests (aiosmtpd) on a loopback address and a free port.

Every message it accepts is stored in DIR as N.msg (the data as received,
after the transparency dots are removed) with N.env beside it: the line
"MAIL FROM:<sender>" and one line "RCPT TO:<recipient>" per recipient.
The port goes to DIR/port once the server listens. Ends on SIGTERM.

    smtp_sink.py DIR [ADDRESS]
"""
import asyncio
import os
import signal
import sys

from aiosmtpd.smtp import SMTP


class LongLines(SMTP):
    # Lines longer than RFC 5321's 1000 characters are taken too: the tests
    # send them to see that no line is cut.
    line_length_limit = 1 << 20


class Store:
    def __init__(self, directory):
        self.directory = directory
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.directory, str(self.count))
        with open(base + ".tmp", "wb") as out:
            out.write(envelope.original_content or envelope.content)
        with open(base + ".env.tmp", "w") as env:
            env.write("MAIL FROM:<%s>\n" % envelope.mail_from.strip("<>"))
            for rcpt in envelope.rcpt_tos:
                env.write("RCPT TO:<%s>\n" % rcpt.strip("<>"))
        os.rename(base + ".env.tmp", base + ".env")
        os.rename(base + ".tmp", base + ".msg")
        return "250 Message accepted for delivery"


async def main(directory, address):
    loop = asyncio.get_running_loop()
    store = Store(directory)
    server = await loop.create_server(
        lambda: LongLines(store, decode_data=False, data_size_limit=0, enable_SMTPUTF8=False, hostname="sink.test"),
        host=address, port=0)
    port = server.sockets[0].getsockname()[1]
    with open(os.path.join(directory, "port.tmp"), "w") as out:
        out.write(str(port))
    os.rename(os.path.join(directory, "port.tmp"), os.path.join(directory, "port"))
    stop = loop.create_future()
    loop.add_signal_handler(signal.SIGTERM, stop.set_result, None)
    loop.add_signal_handler(signal.SIGINT, stop.set_result, None)
    await stop
    server.close()
    await server.wait_closed()


if __name__ == "__main__":
    asyncio.run(main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else "127.0.0.1"))
