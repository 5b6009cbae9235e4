# -*- coding: utf-8 -*-
# The options every module of the collection shares: which fwpak-cli runs, and the simulated
# machine the tests and demonstrations give it instead of the host's drives.

from __future__ import absolute_import, division, print_function

__metaclass__ = type


class ModuleDocFragment(object):
    DOCUMENTATION = r'''
options:
  fwpak_cli:
    description: The fwpak-cli program on the host.
    type: path
    default: fwpak-cli
  test_simulated_machine:
    description:
      - For tests and demonstrations only. A simulated machine's description (MACHINE.json)
        on the host, given to C(fwpak-cli --sim) instead of the host's drives; no real drive
        is touched.
    type: path
'''
