#!/usr/bin/env python3
"""Runs a command in the terminal as if across a slow link.

    tools/slow_link.py [--delay MS] [--both] COMMAND [ARG ...]

The command gets a pseudo-terminal of its own; what the terminal sends it
(keys, and the terminal's answers to the command's questions) arrives
MS milliseconds late (600 unless told), as over SSH to a far or busy
machine. With --both, what the command writes is held back as long too.
The window size (with its pixel size, as SSH passes it on) follows the
terminal's. The exit status is the command's.

    tools/slow_link.py build/tellux
    tools/slow_link.py --delay 1500 --both ./run-tellux
"""
import argparse
import errno
import fcntl
import heapq
import os
import pty
import select
import signal
import sys
import termios
import time
import tty


def copy_window_size(from_fd, to_fd):
    try:
        size = fcntl.ioctl(from_fd, termios.TIOCGWINSZ, b"\0" * 8)
        fcntl.ioctl(to_fd, termios.TIOCSWINSZ, size)
    except OSError:
        pass


def write_all(fd, data):
    while data:
        try:
            data = data[os.write(fd, data):]
        except InterruptedError:
            continue


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--delay", type=int, default=600, metavar="MS",
                        help="how late the terminal's bytes reach the command (ms)")
    parser.add_argument("--both", action="store_true", help="hold back what the command writes as well")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    if not args.command:
        parser.error("no command given")
    if args.delay < 0:
        parser.error("the delay cannot be negative")
    if not os.isatty(0):
        parser.error("standard input is no terminal")

    pid, master = pty.fork()
    if pid == 0:
        try:
            os.execvp(args.command[0], args.command)
        except OSError as e:
            sys.stderr.write(f"slow_link: {args.command[0]}: {e.strerror}\n")
            os._exit(127)

    copy_window_size(0, master)
    signal.signal(signal.SIGWINCH, lambda *_: copy_window_size(0, master))
    saved = termios.tcgetattr(0)
    tty.setraw(0)
    delay = args.delay / 1000.0
    # Bytes on their way: (time due, order, destination fd, bytes).
    pending = []
    order = 0
    try:
        while True:
            timeout = max(0.0, pending[0][0] - time.monotonic()) if pending else None
            try:
                ready, _, _ = select.select([0, master], [], [], timeout)
            except InterruptedError:
                continue
            now = time.monotonic()
            for fd in ready:
                try:
                    data = os.read(fd, 65536)
                except OSError as e:
                    if e.errno != errno.EIO:
                        raise
                    data = b""
                if fd == master and not data:
                    raise EOFError
                if not data:
                    continue
                target = master if fd == 0 else 1
                late = delay if fd == 0 or args.both else 0.0
                heapq.heappush(pending, (now + late, order, target, data))
                order += 1
            while pending and pending[0][0] <= time.monotonic():
                _, _, target, data = heapq.heappop(pending)
                write_all(target, data)
    except EOFError:
        # What is still on its way to the terminal is shown; keys are lost.
        for _, _, target, data in sorted(pending):
            if target == 1:
                write_all(1, data)
    finally:
        termios.tcsetattr(0, termios.TCSAFLUSH, saved)
    _, status = os.waitpid(pid, 0)
    return os.waitstatus_to_exitcode(status)


if __name__ == "__main__":
    sys.exit(main())
