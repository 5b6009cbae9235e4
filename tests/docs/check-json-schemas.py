#!/usr/bin/python3
"""Runs every fwpak-cli command that prints --json, through each kind of outcome, on sample data
and simulated machines, and validates each output against its schema in docs/schema/. The
schemas allow no field they do not list: a field added to an output without its schema fails
here. Every output is also one object whose first key is "schema_version".

  check-json-schemas.py FWPAK-CLI TEMPLATE SAMPLE-DIR SCHEMA-DIR
(Debian's python3 and python3-jsonschema.)
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

import jsonschema

cli, template, samples, schema_dir = (os.path.abspath(a) for a in sys.argv[1:5])

MACHINE = {"drives": [{"vendor": "NORDA", "product": "CDW-4816", "revision": "A150",
                       "flash_id": "37 8C 00 01"}]}


def machine(revision="A150", faults=(), flash_id="37 8C 00 01", **keys):
    drive = dict(MACHINE["drives"][0], revision=revision, faults=list(faults), flash_id=flash_id)
    return dict({"drives": [drive]}, **keys)


WRITE_FAULT = {"opcode": "3B", "occurrence": 5, "sense": "03 0C 00"}
BURN_FAULT = {"opcode": "3B", "occurrence": 35, "sense": "03 0C 00"}
READ_BACK_FAULT = {"opcode": "3C", "occurrence": 2, "corrupt_offset": 100}
SECOND_DRIVE = {"vendor": "OTHERCO", "product": "DVD-RW 9000", "revision": "1.00"}


def flash(name, machine_keys, *more, status):
    return (name, "flash", ["A1B3.EXE", "--sim", name + ".json", "--yes", *more], status,
            machine_keys)


# (name, command, arguments, expected status or None, simulated machine or None)
CASES = [
    ("two-drives", "drives", ["--sim", "two.json"], None,
     {"drives": [MACHINE["drives"][0], SECOND_DRIVE]}),
    ("no-drive", "drives", ["--sim", "none.json"], None, {"drives": []}),
    ("models", "models", ["Fwpak.INI"], None, None),
    ("build-done", "build", ["--db", "Fwpak.INI", "--model", "1", "--image", "B5A2.BIN",
                             "--template", template], "done", None),
    ("build-refused", "build", ["--db", "Fwpak.INI", "--model", "9", "--image", "B5A2.BIN",
                                "--template", template], "bad-input", None),
    ("build-no-db", "build", ["--db", "None.INI", "--model", "0", "--image", "B5A2.BIN",
                              "--template", template], "bad-input", None),
    ("info-flasher", "info", ["A1B3.EXE"], None, None),
    ("info-template", "info", [template], None, None),
    ("info-no-edition", "info", [cli], None, None),
    ("info-image", "info", ["A1B3.BIN"], None, None),
    ("info-unknown", "info", ["Fwpak.INI"], None, None),
    flash("flash-done", machine(), status="done"),
    flash("flash-write-fault", machine(faults=[WRITE_FAULT]), status="failed"),
    flash("flash-read-back", machine(faults=[READ_BACK_FAULT]), status="failed"),
    flash("flash-burn-fault", machine(faults=[BURN_FAULT]), status="burn-failed"),
    flash("flash-older", machine("A1C0"), status="nothing-done"),
    flash("flash-reinstall", machine("A1B3"), status="nothing-done"),
    flash("flash-reinstall-allowed", machine("A1B3"), "--allow-reinstall", status="done"),
    flash("flash-no-rights", machine(write_rights=False), status="not-allowed"),
    flash("flash-unknown-chip", machine(flash_id="12 34 00 00"), status="nothing-done"),
    flash("flash-unknown-chip-allowed", machine(flash_id="12 34 00 00"), "--allow-unknown-chip",
          status="done"),
    flash("flash-wrong-edition", machine(), "--edition", "2", status="bad-input"),
    flash("flash-not-eligible", {"drives": [SECOND_DRIVE]}, status="nothing-done"),
    ("flash-no-file", "flash", ["NONE.EXE", "--sim", "two.json", "--yes"], "bad-input", None),
    # A dry run decides as the flash does and sends nothing that changes the drive.
    ("flash-dry-run", "flash", ["A1B3.EXE", "--sim", "dry.json", "--dry-run"], "would-flash",
     machine()),
    ("flash-dry-run-older", "flash", ["A1B3.EXE", "--sim", "dry-older.json", "--dry-run"],
     "nothing-done", machine("A1C0")),
    # Arguments the parser refuses, and input that cannot be read: still one object each.
    ("flash-bad-argument", "flash", ["A1B3.EXE", "--sim", "two.json", "--bogus"], "bad-input",
     None),
    ("build-bad-argument", "build", ["--db", "Fwpak.INI", "--model", "x", "--image", "B5A2.BIN"],
     "bad-input", None),
    ("build-unwritable", "build", ["--db", "Fwpak.INI", "--model", "1", "--image", "B5A2.BIN",
                                   "--template", template, "--out-dir", "/proc"], "failed", None),
    ("drives-bad-argument", "drives", ["--bogus"], "bad-input", None, "error"),
    ("drives-bad-machine", "drives", ["--sim", "bad.json"], "bad-input", {"drives": "none"},
     "error"),
    ("info-no-file", "info", ["NONE.EXE"], "bad-input", None, "error"),
    ("models-no-db", "models", ["None.INI"], "bad-input", None, "error"),
    ("sign-done", "sign", ["A1B3.EXE", "--key", "maker.key", "--cert", "maker.pem"], "done",
     None),
    ("sign-no-file", "sign", ["NONE.EXE", "--key", "maker.key", "--cert", "maker.pem"],
     "bad-input", None),
    ("build-signed", "build", ["--db", "Fwpak.INI", "--model", "1", "--image", "B5A2.BIN",
                               "--template", template, "--key", "maker.key", "--cert",
                               "maker.pem"], "done", None),
]


def load_schemas():
    schemas = {}
    for command in ("drives", "models", "build", "info", "flash", "sign", "error"):
        with open(os.path.join(schema_dir, command + ".schema.json"), encoding="utf-8") as file:
            schema = json.load(file)
        jsonschema.Draft202012Validator.check_schema(schema)
        schemas[command] = jsonschema.Draft202012Validator(schema)
    return schemas


def main():
    schemas = load_schemas()
    failures = []
    seen_statuses = {}
    work = tempfile.mkdtemp(prefix="fwpak-json-")
    try:
        for name in ("Fwpak.INI", "A1B3.BIN", "B5A2.BIN"):
            shutil.copy(os.path.join(samples, name), work)
        subprocess.run([cli, "build", "--db", "Fwpak.INI", "--model", "0", "--image",
                        "A1B3.BIN", "--template", template], cwd=work, check=True,
                       capture_output=True)
        # A maker's key and self-signed certificate for sign and build --key.
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                        "maker.key", "-out", "maker.pem", "-days", "2", "-subj", "/CN=Maker"],
                       cwd=work, check=True, capture_output=True)
        for name, command, arguments, status, sim, *schema in CASES:
            schema = schema[0] if schema else command
            if sim is not None:
                sim_file = next(a for a in arguments if a.endswith(".json"))
                with open(os.path.join(work, sim_file), "w", encoding="utf-8") as file:
                    json.dump(sim, file)
            run = subprocess.run([cli, command, *arguments, "--json"], cwd=work,
                                 capture_output=True, text=True, stdin=subprocess.DEVNULL)
            try:
                pairs = json.loads(run.stdout, object_pairs_hook=lambda p: p)
                document = json.loads(run.stdout)
            except json.JSONDecodeError as error:
                failures.append(f"{name}: not one JSON document ({error}): {run.stdout!r}")
                continue
            if not pairs or pairs[0][0] != "schema_version":
                failures.append(f"{name}: the first key is not schema_version")
            for error in schemas[schema].iter_errors(document):
                path = "/".join(str(p) for p in error.absolute_path) or "(top)"
                failures.append(f"{name}: {schema}.schema.json at {path}: {error.message}")
            if status is not None and document.get("status") != status:
                failures.append(f"{name}: status {document.get('status')!r}, expected {status!r}"
                                f" (exit code {run.returncode}; {run.stderr.strip()})")
            if "exit_code" in document and document["exit_code"] != run.returncode:
                failures.append(f"{name}: exit_code {document['exit_code']} but the process"
                                f" exited with {run.returncode}")
            if schema == "build" and status == "failed" and not document.get("reason"):
                failures.append(f"{name}: a failed write names no reason")
            seen_statuses.setdefault(command, set()).add(document.get("status"))
    finally:
        shutil.rmtree(work)

    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print(f"{len(CASES)} JSON outputs of fwpak-cli match their schemas.")
    return 0


sys.exit(main())
