#!/usr/bin/python3
"""The mail benchmark's peer side: Python's smtplib sends MESSAGE to the
SMTP server on 127.0.0.1:PORT; prints the seconds the send took.

    smtplib_send.py PORT MESSAGE
"""
import smtplib
import sys
import time

port, path = int(sys.argv[1]), sys.argv[2]
with open(path, "rb") as f:
    message = f.read()
start = time.monotonic()
with smtplib.SMTP("127.0.0.1", port) as client:
    client.helo("bench")
    client.sendmail("bench@example.org", ["bench@example.org"], message)
print("%.3f" % (time.monotonic() - start))
