#!/usr/bin/python3
"""Measures how fast a window's event loop answers, the way a window manager does.

Sends a _NET_WM_PING client message to the window once per interval; the toolkit answers it
from its event loop by sending the message back to the root window. Prints one line per
minute with the worst delay of that minute, and on SIGTERM or at the end the worst delay seen
and how many pings went unanswered for longer than the limit.

usage: answer-probe.py WINDOW_ID SECONDS [INTERVAL]
"""
import select
import signal
import sys
import time

from Xlib import X, display
from Xlib.protocol import event

LATE = 0.2  # a window that answers later than this feels stuck


def main():
    window_id = int(sys.argv[1], 0)
    seconds = float(sys.argv[2])
    interval = float(sys.argv[3]) if len(sys.argv) > 3 else 1.0

    d = display.Display()
    root = d.screen().root
    # The answer is sent to the root window with the structure-notify mask.
    root.change_attributes(event_mask=X.StructureNotifyMask | X.SubstructureNotifyMask)
    protocols = d.intern_atom("WM_PROTOCOLS")
    ping = d.intern_atom("_NET_WM_PING")
    window = d.create_resource_object("window", window_id)

    stopping = []
    signal.signal(signal.SIGTERM, lambda *_: stopping.append(True))

    sent = {}            # ping serial -> time sent
    worst = 0.0
    minute_worst = 0.0
    answered = late = 0
    serial = 1
    start = next_ping = next_report = time.monotonic()
    next_report += 60
    while not stopping and time.monotonic() - start < seconds:
        now = time.monotonic()
        if now >= next_ping:
            message = event.ClientMessage(window=window, client_type=protocols,
                                          data=(32, [ping, serial, window_id, 0, 0]))
            window.send_event(message, event_mask=0)
            d.flush()
            sent[serial] = now
            serial += 1
            next_ping += interval
        # A ping still waiting counts with the time it has waited so far.
        for waiting in sent.values():
            minute_worst = max(minute_worst, now - waiting)
        if now >= next_report:
            print(f"{(now - start) / 60:5.1f} min  worst answer {minute_worst * 1000:8.1f} ms", flush=True)
            worst = max(worst, minute_worst)
            minute_worst = 0.0
            next_report += 60
        select.select([d], [], [], max(0.0, min(next_ping, next_report) - time.monotonic()))
        while d.pending_events():
            e = d.next_event()
            if e.type != X.ClientMessage or e.client_type != protocols:
                continue
            fmt, values = e.data
            if values[0] != ping or values[1] not in sent:
                continue
            delay = time.monotonic() - sent.pop(values[1])
            minute_worst = max(minute_worst, delay)
            answered += 1
            late += delay > LATE
    worst = max(worst, minute_worst)
    print(f"answer delay: worst {worst * 1000:.1f} ms over {answered} pings; "
          f"{late} later than {LATE * 1000:.0f} ms; {len(sent)} unanswered", flush=True)


if __name__ == "__main__":
    main()
