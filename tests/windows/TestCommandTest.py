#!/usr/bin/env python3
"""The tests that read the build's files with the build machine's tools run
there, not under the Windows emulator.

    TestCommandTest.py CTEST BUILD_DIR EMULATOR PYTHON TEST...

Asks ctest how it would run each named TEST (ctest --show-only=json-v1, which
runs nothing) and checks that the command starts with PYTHON itself and names
EMULATOR nowhere. CMake puts the emulator in front of a test whose command is
an executable target, an imported interpreter included; under it, Python
would be started by Wine in an X server of its own, for nothing.
Prints one line a test and fails if any check does.
"""

import json
import os
import subprocess
import sys


def main():
    ctest, build, emulator, python = sys.argv[1:5]
    wanted = sys.argv[5:]
    listing = subprocess.run([ctest, "--show-only=json-v1"], cwd=build, capture_output=True, text=True, check=True)
    commands = {t["name"]: t.get("command", []) for t in json.loads(listing.stdout)["tests"]}

    failed = 0
    for name in wanted:
        command = commands.get(name)
        if command is None:
            problem = "no such test"
        elif os.path.realpath(command[0]) != os.path.realpath(python):
            problem = f"starts with {command[0]}, not {python}"
        elif any(os.path.basename(arg) == os.path.basename(emulator) for arg in command):
            problem = f"goes through {emulator}"
        else:
            problem = None
        if problem:
            failed += 1
            print(f"FAIL {name}: {problem}: {' '.join(command or [])}")
        else:
            print(f"ok   {name}: runs {os.path.basename(python)} on the build machine")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
