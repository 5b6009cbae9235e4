#!/usr/bin/env python3
"""Runs every command README quotes after a "$ " prompt and compares what it prints with the
lines README shows under it, so README cannot drift from the program.

    check-readme-examples.py README SOURCE-DIR BUILD-DIR

The commands run as README says: from a directory laid out as the repository's root after the
Quick start (cli/examples from the sources, build/default as the build tree, the demonstration's
files kept in demo-files), with the build's cli/ first on the path, no terminal and no input.
What the program prints goes through the same two pipes a reader's terminal shows merged, so
stdout and stderr are compared as one text.

README's conventions, applied to both sides:
  - a line holding only "..." stands for any number of lines (none included);
  - /tmp/ in a command is a private directory of this check, shown as /tmp/ again;
  - the demonstration's scratch directory is /tmp/fwpak-demo- and mktemp's characters;
  - the repository's absolute path is shown as /home/user/fwpak (the build tree's as
    /home/user/fwpak/build/default);
  - trailing blanks are ignored.
"""
import os
import re
import subprocess
import sys
import tempfile

README_ROOT = "/home/user/fwpak"


def quoted_examples(readme_text):
    """(line number, command, expected lines) for each "$ " line in README's plain fences."""
    examples = []
    fence = None  # None outside a fence, else its language ("" for a plain one)
    current = None
    for number, line in enumerate(readme_text.splitlines(), 1):
        if line.startswith("```"):
            if fence is not None and current:
                examples.append(current)
            fence = line[3:].strip() if fence is None else None
            current = None
            continue
        if fence != "":
            continue
        if line.startswith("$ "):
            if current:
                examples.append(current)
            current = (number, line[2:], [])
        elif current:
            current[2].append(line)
    return examples


def normalised(lines, private_tmp, build_dir):
    out = []
    for line in lines:
        line = line.replace(build_dir, README_ROOT + "/build/default")
        line = line.replace(private_tmp + "/", "/tmp/")
        line = re.sub(r"/tmp/fwpak-demo-[A-Za-z0-9]+", "/tmp/fwpak-demo-XXXXXX", line)
        out.append(line.rstrip())
    return out


def matches(expected, actual):
    """Whether actual fits expected, where a "..." line stands for any run of lines."""
    memo = {}

    def fit(e, a):
        key = (e, a)
        if key in memo:
            return memo[key]
        if e == len(expected):
            result = a == len(actual)
        elif expected[e].strip() == "...":
            result = any(fit(e + 1, k) for k in range(a, len(actual) + 1))
        else:
            result = a < len(actual) and expected[e] == actual[a] and fit(e + 1, a + 1)
        memo[key] = result
        return result

    return fit(0, 0)


def main():
    readme, source_dir, build_dir = sys.argv[1:4]
    source_dir = os.path.realpath(source_dir)
    build_dir = os.path.realpath(build_dir)
    with open(readme, encoding="utf-8") as f:
        examples = quoted_examples(f.read())
    if not examples:
        print("FAIL: README quotes no command")
        return 1

    failures = 0
    with tempfile.TemporaryDirectory(prefix="fwpak-readme-") as work:
        root = os.path.join(work, "root")
        private_tmp = os.path.join(work, "tmp")
        os.makedirs(os.path.join(root, "cli"))
        os.makedirs(os.path.join(root, "build"))
        os.makedirs(private_tmp)
        os.symlink(os.path.join(source_dir, "cli", "examples"), os.path.join(root, "cli", "examples"))
        os.symlink(build_dir, os.path.join(root, "build", "default"))
        env = dict(os.environ)
        env["PATH"] = os.path.join(build_dir, "cli") + os.pathsep + env.get("PATH", "")
        env["TMPDIR"] = private_tmp
        env["LC_ALL"] = "C.UTF-8"
        for name in ("COLUMNS", "LINES", "FWPAK_DRIVE_HELPER"):
            env.pop(name, None)

        def run(command):
            # setsid: no controlling terminal, so no question can wait for the developer.
            return subprocess.run(
                ["setsid", "-w", "bash", "-c", "exec 2>&1; " + command],
                cwd=root, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                timeout=120).stdout.decode("utf-8", "replace")

        setup = run("fwpak-cli demo --keep demo-files >/dev/null; echo $?").strip()
        if setup != "0":
            print(f"FAIL: fwpak-cli demo --keep demo-files ended with {setup}")
            return 1

        for number, command, expected in examples:
            shown = re.sub(r"(?<=\s)/tmp(?=[/\s]|$)", private_tmp, command)
            actual = normalised(run(shown).splitlines(), private_tmp, build_dir)
            wanted = normalised(expected, private_tmp, build_dir)
            if matches(wanted, actual):
                print(f"ok    README:{number}: $ {command}")
            else:
                failures += 1
                print(f"FAIL  README:{number}: $ {command}")
                print("  README shows:")
                print("".join(f"    | {line}\n" for line in wanted), end="")
                print("  the program printed:")
                print("".join(f"    | {line}\n" for line in actual), end="")
    print(f"{len(examples)} commands, {failures} differ from README")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
