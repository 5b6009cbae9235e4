# -*- coding: utf-8 -*-
# Runs fwpak-cli with --json and reads its one JSON object, checking the contract's version.
# Shared by the modules of fwpak.flash.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json

# The version of fwpak-cli's JSON output these modules read (its "schema_version").
SCHEMA_VERSION = 1

# The options every module takes (documented once, in doc_fragments/fwpak_cli.py): the program,
# and the simulated machine it is pointed at instead of the host's drives (for tests and
# demonstrations only: nothing on a real fleet sets it).
FWPAK_CLI_OPTIONS = dict(
    fwpak_cli=dict(type='path', default='fwpak-cli'),
    test_simulated_machine=dict(type='path', required=False),
)


def run_json(module, arguments):
    """Runs fwpak-cli ARGUMENTS --json. Returns (exit code, document, stderr); fails the module
    when the standard output is not one JSON object of the version this collection reads."""
    command = [module.params['fwpak_cli']] + arguments + ['--json']
    rc, out, err = module.run_command(command)
    try:
        document = json.loads(out)
    except ValueError:
        module.fail_json(msg='fwpak-cli printed no JSON result (exit code %d): %s'
                         % (rc, (err or out).strip()), rc=rc, cmd=command, stderr=err)
    if not isinstance(document, dict) or document.get('schema_version') != SCHEMA_VERSION:
        version = document.get('schema_version') if isinstance(document, dict) else None
        module.fail_json(msg='fwpak-cli speaks JSON schema_version %r; this collection reads %d'
                         % (version, SCHEMA_VERSION), rc=rc, cmd=command)
    return rc, document, err


def drive_list(module):
    """The host's optical drives as fwpak-cli drives --json lists them."""
    arguments = ['drives']
    if module.params.get('test_simulated_machine'):
        arguments += ['--sim', module.params['test_simulated_machine']]
    rc, document, err = run_json(module, arguments)
    if rc != 0:
        module.fail_json(msg='fwpak-cli drives failed (exit code %d): %s' % (rc, err.strip()),
                         rc=rc, stderr=err)
    return document['drives']
