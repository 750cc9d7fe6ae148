#!/usr/bin/env python3
"""Presses Ctrl-C (sends SIGINT) during a `tessel run` of an endless filter
and checks that the run ends with exit status 130 and writes nothing.

Usage: interrupt_run.py PRESSES OUT COMMAND...
  COMMAND runs `tessel run FILTER IN OUT` (under Wine for the Windows build;
  Wine passes SIGINT on to the program as a console Ctrl-C).
  PRESSES 1: the filter loops in the language, so the loop check sees the
  first Ctrl-C. PRESSES 2: the filter is raw machine code that never reaches a
  loop check; the test makes sure it is still spinning after the first Ctrl-C
  and that the second one ends it.

FILTER must raise a compile warning: tessel run takes over Ctrl-C before it
compiles, so the warning on stderr marks the moment a press counts."""
import glob
import os
import queue
import signal
import subprocess
import sys
import threading
import time

TIMEOUT = 60.0


def cpu_seconds(pid):
    """User and system time of a process, from /proc."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Run:
    def __init__(self, command):
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE)
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stderr:
            self.lines.put(line.decode(errors="replace").replace("\r\n", "\n"))
        self.lines.put(None)

    def wait_for_text(self, text):
        deadline = time.monotonic() + TIMEOUT
        while not any(text in line for line in self.seen):
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                line = None
            if line is None:
                raise SystemExit(f"no '{text}' on stderr; it said:\n{''.join(self.seen)}")
            self.seen.append(line)

    def wait_for_cpu(self, seconds):
        """Waits until the process has used `seconds` more processor time."""
        start = cpu_seconds(self.process.pid)
        deadline = time.monotonic() + TIMEOUT
        while cpu_seconds(self.process.pid) - start < seconds:
            if self.process.poll() is not None:
                raise SystemExit(f"the run ended (status {self.process.returncode}) before a second Ctrl-C:\n"
                                 f"{''.join(self.seen)}")
            if time.monotonic() > deadline:
                raise SystemExit("the run used no processor time after the first Ctrl-C")
            time.sleep(0.01)  # polling interval of the condition, not a wait for an event

    def finish(self):
        try:
            return self.process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise SystemExit("the run went on after the last Ctrl-C")


def main():
    presses, out, command = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    for leftover in [out] + glob.glob(glob.escape(out) + ".tmp*"):
        if os.path.exists(leftover):
            os.remove(leftover)
    run = Run(command)
    try:
        run.wait_for_text("warning:")
        run.process.send_signal(signal.SIGINT)
        run.wait_for_text("cancelling at the end of the current row")
        if presses == 2:
            run.wait_for_cpu(0.3)
            run.process.send_signal(signal.SIGINT)
        status = run.finish()
    finally:
        if run.process.poll() is None:
            run.process.kill()
    if status != 130:
        raise SystemExit(f"exit status {status}, expected 130:\n{''.join(run.seen)}")
    # Its last words were written before it ended; a Wine server started by
    # the run may hold the pipe open, so the text is waited for, not the end.
    run.wait_for_text(f"{'stopped' if presses == 2 else 'cancelled'}; '{out}' was not written")
    for leftover in [out] + glob.glob(glob.escape(out) + ".tmp*"):
        if os.path.exists(leftover):
            raise SystemExit(f"the interrupted run left {leftover}")
    print(f"exit status 130 after {presses} Ctrl-C, nothing written")
    return 0


if __name__ == "__main__":
    sys.exit(main())
