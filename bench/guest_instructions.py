#!/usr/bin/env python3
"""The instructions a cross-built program executes under qemu-user, for a
processor this machine cannot time natively (the NEON unit of AArch64).

    bench/guest_instructions.py qemu-aarch64 -L /usr/aarch64-linux-gnu build-aarch64/station_means

runs the command in the current folder (a data set's folder) with qemu's log
of every translated block (in_asm) and of every block run (exec, with
chaining off, so that each run is logged), and prints the sum over the runs
of each block's instructions. It gives the count that qemu's -singlestep
mode gives, in a fraction of the log.
"""
import collections
import os
import re
import subprocess
import sys
import tempfile


def count(log_path):
    sizes = {}
    runs = collections.Counter()
    block = None
    instructions = 0
    with open(log_path, errors="replace") as log:
        for line in log:
            if line.startswith("IN:"):
                block, instructions = None, 0
            elif re.match(r"^0x[0-9a-f]+:\s", line):
                if block is None:
                    block = int(line.split(":")[0], 16)
                instructions += 1
            elif not line.strip() and block is not None:
                sizes[block] = instructions
                block = None
            else:
                run = re.search(r"Trace \d+: 0x[0-9a-f]+ \[[0-9a-f]+/([0-9a-f]+)/", line)
                if run:
                    runs[int(run.group(1), 16)] += 1
    return sum(sizes.get(pc, 0) * n for pc, n in runs.items())


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    qemu, rest = sys.argv[1], sys.argv[2:]
    with tempfile.TemporaryDirectory() as scratch:
        log_path = os.path.join(scratch, "qemu.log")
        command = [qemu, "-d", "in_asm,exec,nochain", "-D", log_path] + rest
        subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
        print(count(log_path))


if __name__ == "__main__":
    main()
