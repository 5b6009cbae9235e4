#!/usr/bin/python3
"""The drive fwpak.flash.flash picks on a real host, where it names the device to fwpak-cli:
the drives the flasher's package accepts as its start-up does (identity, revision range, any
drive, any revision), the one named, and a refusal to guess among several.

  PYTHONPATH=contrib/ansible /usr/bin/python3 contrib/ansible/tests/test_flash_plan.py
"""
import unittest

from ansible_collections.fwpak.flash.plugins.modules import flash

PACKAGE = {"inquiry": "NORDA   CDW-4816        ", "fw_range": "A100-A1ZZ", "version": "A1B3"}
ID = PACKAGE["inquiry"]


def drive(path, revision, product_id=ID):
    return {"path": path, "revision": revision, "product_id": product_id}


class Module:
    def __init__(self, device=None, simulated=None):
        self.params = {"device": device, "test_simulated_machine": simulated}


class FlashPlan(unittest.TestCase):
    def test_accepts_as_the_start_up_does(self):
        cases = [
            (PACKAGE, drive("/dev/sr0", "A150"), True),
            (PACKAGE, drive("/dev/sr0", "A100"), True),   # the range's ends are in it
            (PACKAGE, drive("/dev/sr0", "A1ZZ"), True),
            (PACKAGE, drive("/dev/sr0", "A0ZZ"), False),
            (PACKAGE, drive("/dev/sr0", "B100"), False),
            (PACKAGE, drive("/dev/sr0", "A150", "NORDA   CDW-5224        "), False),
            (dict(PACKAGE, fw_range="---------"), drive("/dev/sr0", "Z999"), True),
            (dict(PACKAGE, inquiry="--" + ID[2:]), drive("/dev/sr0", "1.00", "OTHERCO"), True),
        ]
        for package, one, accepted in cases:
            with self.subTest(package=package, drive=one):
                self.assertEqual(flash.accepts(package, one), accepted)

    def test_chooses_the_one_eligible_drive_or_the_one_named(self):
        other = drive("/dev/sr0", "1.00", "OTHERCO DVD-RW 9000     ")
        eligible = drive("/dev/sr1", "A150")
        second = drive("/dev/sr2", "A1B0")
        self.assertEqual(flash.choose_drive(Module(), PACKAGE, [other, eligible]),
                         (eligible, None))
        self.assertEqual(flash.choose_drive(Module("/dev/sr2"), PACKAGE, [eligible, second]),
                         (second, None))
        refusals = [
            (Module(), [other], "no drive of this host"),
            (Module(), [eligible, second], "several drives may take this flasher"),
            (Module("/dev/sr9"), [eligible], "/dev/sr9 is not an optical drive"),
            (Module("/dev/sr0"), [other, eligible], "not a drive this flasher may flash"),
        ]
        for module, drives, reason in refusals:
            with self.subTest(reason=reason):
                chosen, error = flash.choose_drive(module, PACKAGE, drives)
                self.assertIsNone(chosen)
                self.assertIn(reason, error)


if __name__ == "__main__":
    unittest.main()
