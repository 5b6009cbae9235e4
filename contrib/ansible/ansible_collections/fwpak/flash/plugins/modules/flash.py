#!/usr/bin/python
# -*- coding: utf-8 -*-
# Flashes a flasher's firmware onto a host's drive with fwpak-cli flash, which makes every
# decision and every refusal; this module passes it the flags a person would have to give and
# reports its JSON result in Ansible's terms.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
---
module: flash
short_description: Flash a drive's firmware with a flasher
description:
  - Runs C(fwpak-cli flash FLASHER --yes --json) on the host, onto the one eligible drive (the
    drive whose identity and firmware revision the flasher's package accepts) or the drive
    named by I(device).
  - fwpak-cli decides and refuses as it does at a terminal. The module only adds the flags its
    options stand for, the same a person gives. C(--yes) answers the plain upgrade question,
    I(allow_older) and I(allow_reinstall) the questions C(--yes) does not answer.
  - A drive that already carries the package's firmware is C(ok), not C(changed), unless
    I(allow_reinstall) is set.
  - In check mode the module runs the same command with C(--dry-run) added. fwpak-cli makes
    every decision of the flash (the flasher, the flags, the rights, the revision order, the
    power) and stops before the first command that would change the drive, sending only the
    drive list's requests. Check mode therefore reports C(would-flash), C(up-to-date) or the
    refusal the run gives, except for a flash chip that no profile entry names (see
    I(allow_unknown_chip)), which only the flash itself reads from the drive.
version_added: 1.0.0
author:
  - Fwpak developers
extends_documentation_fragment:
  - fwpak.flash.fwpak_cli
options:
  flasher:
    description:
      - The flasher on the host. Give this or I(src).
    type: path
  src:
    description:
      - The flasher on the controller; it is copied to a temporary file on the host, flashed
        from there and removed. Give this or I(flasher).
    type: path
  device:
    description:
      - The drive to flash (a path of C(fwpak-cli drives), e.g. C(/dev/sr0)). Without it, the
        host's one eligible drive; several eligible drives are refused, name one.
      - Not with I(test_simulated_machine), whose flash takes the simulated machine's first
        eligible drive.
    type: str
  allow_older:
    description: Flash a package older than the drive's firmware (C(--allow-older)).
    type: bool
    default: false
  allow_reinstall:
    description: Flash the firmware the drive already carries again (C(--allow-reinstall)).
    type: bool
    default: false
  allow_any_drive:
    description:
      - Flash with a package that accepts any drive (Inquiry C(--)), C(--allow-any-drive);
        without it such a package is refused before anything is sent.
    type: bool
    default: false
  allow_short_image:
    description:
      - Flash an image that does not fill the image area (524288 bytes),
        C(--allow-short-image); without it such a package is refused before anything is sent.
    type: bool
    default: false
  allow_unknown_chip:
    description:
      - Flash a drive whose flash chip matches no profile entry (an empty profile is written
        and burnt), C(--allow-unknown-chip). Without it the flash stops after reading the
        chip's id, before anything is written to the drive.
      - The chip is known only from the drive's answer during the flash, so check mode cannot
        foresee this refusal.
    type: bool
    default: false
  allow_low_battery:
    description:
      - Flash when the host runs on its battery below 25 % (C(--allow-low-battery)); without
        it the flash is refused before anything is sent.
    type: bool
    default: false
  trace:
    description:
      - A file on the host to which fwpak-cli writes every command sent to the flashed drive,
        one line each, as it returns (C(--trace)); a symbolic link or anything but a regular
        file is refused. In check mode it holds the drive list's requests.
    type: path
  edition:
    description:
      - The edition the flasher must be (C(--edition)); a flasher of another edition is
        refused. Without it, the flasher's own.
    type: int
    choices: [1, 2]
notes:
  - Flashing needs the rights to send commands that change a drive; run it as root
    (C(become)). Without them fwpak-cli refuses before anything is sent and the module fails.
  - A flash that fails after the burn was sent (I(burn_sent)) may leave the drive needing
    recovery; the rollout playbook stops on failures with C(max_fail_percentage).
'''

EXAMPLES = r'''
- name: Flash the flasher copied from the controller
  fwpak.flash.flash:
    src: files/A1B3.EXE
  become: true

- name: Flash a flasher already on the host onto one drive, accepting a downgrade
  fwpak.flash.flash:
    flasher: /srv/firmware/A1B3.EXE
    device: /dev/sr1
    allow_older: true
  become: true
'''

RETURN = r'''
status:
  description: >-
    fwpak-cli's outcome (done, failed, bad-input, nothing-done, not-allowed, burn-failed,
    interrupted); C(up-to-date) when the drive already carries the package's firmware;
    C(would-flash) in check mode when the run would flash.
  returned: always
  type: str
  sample: done
exit_code:
  description: fwpak-cli's exit code (of its dry run in check mode).
  returned: always
  type: int
  sample: 0
device:
  description: The drive's device path.
  returned: always
  type: str
  sample: /dev/sr0
identity:
  description: The drive's vendor and product.
  returned: always
  type: str
  sample: "NORDA   CDW-4816        "
revision_before:
  description: The drive's firmware revision before.
  returned: always
  type: str
  sample: A150
revision_after:
  description: The drive's firmware revision after a flash; the one it would get in check mode.
  returned: always
  type: str
  sample: A1B3
package_version:
  description: The firmware revision the flasher installs.
  returned: always
  type: str
  sample: A1B3
burn_sent:
  description: Whether the command that burns the drive's flash chip was sent.
  returned: always
  type: bool
  sample: false
failed_phase:
  description: The phase that failed.
  returned: always
  type: str
  sample: Read back and Verify drive's DRAM...
message:
  description: fwpak-cli's last message of the outcome, or its refusal.
  returned: always
  type: str
  sample: Flash Completed.
sense:
  description: A failed drive command's sense, status and error code in words.
  returned: always
  type: str
  sample: "Sense: MEDIUM ERROR, write error. Status: CHECK CONDITION."
cmd:
  description: The fwpak-cli command run (with C(--dry-run) in check mode).
  returned: always
  type: list
  elements: str
result:
  description: fwpak-cli flash's JSON result as it printed it.
  returned: when fwpak-cli flash was run
  type: dict
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.fwpak.flash.plugins.module_utils.fwpak_cli import (
    FWPAK_CLI_OPTIONS, drive_list, run_json)


def right_aligned(text, width):
    """printf's %W.Ws: at most WIDTH characters, padded on the left."""
    return text[:width].rjust(width)


def revision_key(revision):
    # Revisions compare as unsigned bytes, a prefix before the longer text.
    return revision.encode('utf-8', 'surrogateescape')


def accepts(package, drive):
    """Whether the flasher's start-up lists the drive as one it may flash."""
    if package['inquiry'][:2] == '--':
        return True
    if drive['product_id'] != package['inquiry']:
        return False
    fw_range = package['fw_range']
    if fw_range[0:1] == '-' and fw_range[5:6] == '-':
        return True
    low, high = right_aligned(fw_range, 4), right_aligned(fw_range[5:], 4)
    return revision_key(low) <= revision_key(drive['revision']) <= revision_key(high)


def choose_drive(module, package, drives):
    """The drive a flash would take: the one named, or the one eligible drive."""
    if module.params['device']:
        named = [d for d in drives if d['path'] == module.params['device']]
        if not named:
            return None, '%s is not an optical drive of this host' % module.params['device']
        if not accepts(package, named[0]):
            return None, '%s (%s %s) is not a drive this flasher may flash' % (
                named[0]['path'], named[0]['product_id'].strip(), named[0]['revision'])
        return named[0], None
    eligible = [d for d in drives if accepts(package, d)]
    if not eligible:
        return None, 'no drive of this host is one this flasher may flash'
    if len(eligible) > 1 and not module.params['test_simulated_machine']:
        return None, 'several drives may take this flasher (%s): name one with device' % (
            ', '.join(d['path'] for d in eligible))
    return eligible[0], None


def read_package(module, flasher):
    rc, info, err = run_json(module, ['info', flasher])
    if rc != 0 or info.get('kind') != 'flasher':
        module.fail_json(msg='%s is not a flasher: %s' % (
            flasher, info.get('reason') or err.strip() or info.get('kind')), rc=rc)
    return info


def outcome(**values):
    result = dict(status=None, exit_code=None, device=None, identity=None,
                  revision_before=None, revision_after=None, package_version=None,
                  burn_sent=False, failed_phase=None, message=None, sense=None, cmd=[])
    result.update(values)
    return result


# The options of the burns --yes alone does not send, and fwpak-cli's flag for each.
CONSENT_FLAGS = (
    ('allow_any_drive', '--allow-any-drive'),
    ('allow_short_image', '--allow-short-image'),
    ('allow_unknown_chip', '--allow-unknown-chip'),
    ('allow_low_battery', '--allow-low-battery'),
)


def flash_arguments(module, flasher, drive):
    arguments = ['flash', flasher, '--yes']
    if module.params['test_simulated_machine']:
        arguments += ['--sim', module.params['test_simulated_machine']]
    else:
        arguments += ['--device', drive['path']]
    if module.params['allow_older']:
        arguments.append('--allow-older')
    if module.params['allow_reinstall']:
        arguments.append('--allow-reinstall')
    for option, flag in CONSENT_FLAGS:
        if module.params[option]:
            arguments.append(flag)
    if module.params['edition']:
        arguments += ['--edition', str(module.params['edition'])]
    if module.params['trace']:
        arguments += ['--trace', module.params['trace']]
    # Check mode runs the same decision, stopped before the first command that changes the drive.
    if module.check_mode:
        arguments.append('--dry-run')
    return arguments


def main():
    module = AnsibleModule(
        argument_spec=dict(
            flasher=dict(type='path'),
            src=dict(type='path'),
            device=dict(type='str'),
            allow_older=dict(type='bool', default=False),
            allow_reinstall=dict(type='bool', default=False),
            allow_any_drive=dict(type='bool', default=False),
            allow_short_image=dict(type='bool', default=False),
            allow_unknown_chip=dict(type='bool', default=False),
            allow_low_battery=dict(type='bool', default=False),
            trace=dict(type='path'),
            edition=dict(type='int', choices=[1, 2]),
            **FWPAK_CLI_OPTIONS,
        ),
        required_one_of=[('flasher', 'src')],
        mutually_exclusive=[('flasher', 'src'), ('device', 'test_simulated_machine')],
        supports_check_mode=True,
    )
    if module.params['src']:
        module.fail_json(msg='src is copied by the action of fwpak.flash.flash; run the module '
                         'through it (as a task), or give flasher')
    flasher = module.params['flasher']
    package = read_package(module, flasher)
    drive, error = choose_drive(module, package, drive_list(module))
    if error:
        module.fail_json(msg=error, **outcome(status='nothing-done',
                                              package_version=package['version']))

    arguments = flash_arguments(module, flasher, drive)
    rc, report, err = run_json(module, arguments)
    result = outcome(
        status=report['status'], exit_code=rc, device=report['device'],
        identity=report['identity'], revision_before=report['revision_before'],
        revision_after=report['revision_after'], package_version=package['version'],
        burn_sent=report['burn_sent'], failed_phase=report['failed_phase'],
        message=report['message'], sense=report['sense'],
        cmd=[module.params['fwpak_cli']] + arguments + ['--json'], result=report)
    if rc == 0 and report['status'] == 'would-flash':
        result['revision_after'] = package['version']
        module.exit_json(changed=True, msg=report['message'], **result)
    if rc == 0:
        module.exit_json(changed=True, msg='flashed %s from %s to %s' % (
            report['device'], report['revision_before'], report['revision_after']), **result)
    # fwpak-cli refused to flash the firmware the drive carries: the state asked for is there.
    if (report['status'] == 'nothing-done' and not report['burn_sent']
            and not module.params['allow_reinstall']
            and report['revision_before'] == package['version']):
        result['status'] = 'up-to-date'
        result['revision_after'] = report['revision_before']
        module.exit_json(changed=False, msg='the drive already carries %s' % package['version'],
                         **result)
    # A refusal's own words are the JSON's message too.
    module.fail_json(msg=report['message'] or 'fwpak-cli flash exited with %d' % rc, rc=rc,
                     stderr=err, **result)

if __name__ == '__main__':
    main()
