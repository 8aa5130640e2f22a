"""Prints figures for scripts/bench. It borrows the tests' desktop, but judges nothing."""

import random
import re
import statistics
import subprocess
import tempfile
import time
from pathlib import Path

from desktop import Desktop, end
from programs import LinuxProgram
from test_scenarios import expect_question, packed, refuse
from Xlib import X


def milliseconds_to_map(desktop, command):
    desktop.events()
    start = time.perf_counter()
    process = subprocess.Popen(command, env=desktop.environment, start_new_session=True)
    while desktop.x.next_event().type != X.MapNotify:
        pass
    elapsed = time.perf_counter() - start
    end(process)
    time.sleep(0.02)
    return elapsed * 1000


def start_up(desktop, program):
    desktop.root.change_attributes(event_mask=X.SubstructureNotifyMask)
    commands = program.command(), ["xeyes"]
    rounds = [[milliseconds_to_map(desktop, command) for command in commands] for _ in range(50)]
    ours, theirs = (statistics.median(times) for times in zip(*rounds))
    print(f"Start to mapped window: {ours:.1f} ms (xeyes: {theirs:.1f} ms)")


def at_rest(desktop, program):
    def figure(file, name):
        text = Path(f"/proc/{program.process.pid}/{file}").read_text()
        return int(re.search(rf"^{name}:\s*(\d+)", text, re.MULTILINE)[1])

    def counters():
        return figure("status", "voluntary_ctxt_switches"), figure("io", "wchar")

    program.start()
    expect_question(desktop)
    resident = [figure("status", "VmRSS")]
    seconds, before = 10, counters()
    time.sleep(seconds)
    wakeups, sent = ((new - old) / seconds for old, new in zip(before, counters()))
    print(f"At rest: {wakeups:.1f} wake-ups a second")
    print(f"Sent for each pulse: {sent / 5:,.0f} bytes")

    resident.append(figure("status", "VmRSS"))
    for _ in range(5):
        refuse(desktop, desktop.window())
        expect_question(desktop)
        resident.append(figure("status", "VmRSS"))
    print(f"Resident KiB at the start, after {seconds} s and after each refusal:", *resident)


def shaping(desktop, program, count, spread):
    corners = ((random.randrange(spread), random.randrange(spread)) for _ in range(count))
    program.region_file.write_bytes(packed((x, x + 1, y, y + 1) for x, y in corners))
    start = time.perf_counter()
    program.start()
    desktop.wait_until_active(desktop.window())  # It is activated after it is shaped.
    elapsed = time.perf_counter() - start
    print(f"{count:,} dots scattered over {spread} x {spread} pixels: shaped in {elapsed:.2f} s")


def measure(what, *arguments):
    with tempfile.TemporaryDirectory() as folder, Desktop() as desktop:
        with LinuxProgram(desktop, Path(folder)) as program:
            what(desktop, program, *arguments)


if __name__ == "__main__":
    measure(start_up)
    measure(at_rest)
    for records in 1_000_000, 2_000_000, 4_000_000:
        measure(shaping, records, 461)
    measure(shaping, 1_000_000, 32767)
    # Covers a random half of the window's pixels: a very ragged shape, which is slow to apply.
    measure(shaping, 1_000_000, 1200)
