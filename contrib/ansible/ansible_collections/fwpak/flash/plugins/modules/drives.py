#!/usr/bin/python
# -*- coding: utf-8 -*-
# The optical drives of a host as facts, from fwpak-cli drives --json.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
---
module: drives
short_description: The optical drives of a host, as facts
description:
  - Lists the host's optical drives with C(fwpak-cli drives --json) and sets them as the fact
    C(fwpak_drives).
  - Listing sends each drive an identification request only; nothing that changes a drive.
    Runs the same in check mode.
version_added: 1.0.0
author:
  - Fwpak developers
extends_documentation_fragment:
  - fwpak.flash.fwpak_cli
notes:
  - Listing drives needs no rights to write to them; a drive the user cannot open is not
    listed, and fwpak-cli says so (the module then fails with its message).
'''

EXAMPLES = r'''
- name: Read the optical drives
  fwpak.flash.drives:

- name: Show each drive
  ansible.builtin.debug:
    msg: "{{ item.path }}: {{ item.product_id | trim }} {{ item.revision }}"
  loop: "{{ ansible_facts.fwpak_drives }}"
'''

RETURN = r'''
ansible_facts:
  description: The facts set.
  returned: always
  type: dict
  contains:
    fwpak_drives:
      description: The drives, in the order fwpak-cli lists them.
      returned: always
      type: list
      elements: dict
      contains:
        line:
          description: The drive's line as the flasher's list shows it.
          type: str
          sample: "0-0-0 D: NORDA   CDW-4816        A150"
        path:
          description: The device path the flash module's I(device) takes.
          type: str
          sample: /dev/sr0
        product_id:
          description: Vendor and product as the drive reports them (24 characters).
          type: str
          sample: "NORDA   CDW-4816        "
        revision:
          description: The drive's firmware revision.
          type: str
          sample: A150
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.fwpak.flash.plugins.module_utils.fwpak_cli import (
    FWPAK_CLI_OPTIONS, drive_list)


def main():
    module = AnsibleModule(
        argument_spec=dict(
            **FWPAK_CLI_OPTIONS,
        ),
        supports_check_mode=True,
    )
    module.exit_json(changed=False, ansible_facts=dict(fwpak_drives=drive_list(module)))


if __name__ == '__main__':
    main()
