# -*- coding: utf-8 -*-
# The controller's side of fwpak.flash.flash: a flasher given as src (a file on the controller)
# is copied to the host's temporary directory, flashed from there and removed with it.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

from ansible.errors import AnsibleAction, AnsibleActionFail, AnsibleError
from ansible.module_utils.common.text.converters import to_text
from ansible.plugins.action import ActionBase


class ActionModule(ActionBase):

    TRANSFERS_FILES = True

    def run(self, tmp=None, task_vars=None):
        result = super(ActionModule, self).run(tmp, task_vars)
        del tmp
        module_args = self._task.args.copy()
        source = module_args.pop('src', None)
        try:
            if source is not None:
                if module_args.get('flasher'):
                    raise AnsibleActionFail('give src or flasher, not both')
                try:
                    source = self._loader.get_real_file(self._find_needle('files', source))
                except AnsibleError as error:
                    raise AnsibleActionFail(to_text(error))
                shell = self._connection._shell
                remote = shell.join_path(shell.tmpdir, 'flasher.exe')
                self._transfer_file(source, remote)
                self._fixup_perms2((shell.tmpdir, remote))
                module_args['flasher'] = remote
            result.update(self._execute_module(module_name='fwpak.flash.flash',
                                               module_args=module_args, task_vars=task_vars))
        except AnsibleAction as error:
            result.update(error.result)
        finally:
            self._remove_tmp_path(self._connection._shell.tmpdir)
        return result
