#!/usr/bin/env bash
# The Ansible collection fwpak.flash with the real engine: ansible-playbook runs the rollout
# playbook against an inventory of hosts, each with its own simulated machine, one of them
# reached over SSH (an sshd on loopback with a key made here, started and stopped here), the
# others over the local connection. A check-mode run first, which must run no flash; then the
# rollout, whose second batch fails and stops it; then the host whose downgrade is refused; then
# the flashes fwpak-cli refuses (a short image, a package for any drive, an unknown flash chip,
# a trace path it will not write), each in check mode and for real, which must agree. Each
# host's report and recap are compared with what is expected here, and ansible-lint checks the
# collection. Runs as root (sshd).
# A changed expectation (a host's result, its recap, the flags a flash is given) fails it.
#   run-ansible-test.sh BUILD-DIR      (e.g. build/default: fwpak-cli, Fwpak and the sample data)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
collections=$(dirname "$here")
build=$(cd "${1:?usage: run-ansible-test.sh BUILD-DIR}" && pwd)
work=$(mktemp -d /tmp/fwpak-ansible.XXXXXX)
sshd_pid=""
cleanup() {
  [ -z "$sshd_pid" ] || kill "$sshd_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The flasher, written from the template with the sample data as a user does.
mkdir -p "$work/files" "$work/machines" "$work/bin" "$work/reports" "$work/tmp"
"$build/cli/fwpak-cli" build --db "$build/sample/Fwpak.INI" --model 0 \
  --image "$build/sample/A1B3.BIN" --template "$build/programs/Fwpak" --out-dir "$work/files" >/dev/null
# fwpak-cli on the hosts: the build tree's, each run noted (the check-mode run must run no flash).
cat >"$work/bin/fwpak-cli" <<EOF
#!/bin/sh
echo "\$*" >>"$work/calls.log"
exec "$build/cli/fwpak-cli" "\$@"
EOF
chmod +x "$work/bin/fwpak-cli"

# One simulated machine per host: the drive the sample flasher (A1B3, for A100-A1ZZ) takes.
machine() {
  printf '{"drives": [{"vendor": "NORDA", "product": "CDW-4816", "revision": "%s", "flash_id": "37 8C 00 01", "faults": [%s]}]}\n' "$2" "${3:-}" >"$work/machines/$1.json"
}
machine upgrade-ssh A150
machine current A1B3
machine older A1C0
machine older-allowed A1C0
machine readback A150 '{"opcode": "3C", "occurrence": 2, "corrupt_offset": 100}'
machine spare A150

# sshd on loopback, a high port, its own host key and one client key made for this run.
port=$((20000 + RANDOM % 20000))
ssh-keygen -q -t ed25519 -N "" -f "$work/host_key"
ssh-keygen -q -t ed25519 -N "" -f "$work/client_key"
cp "$work/client_key.pub" "$work/authorized_keys"
cat >"$work/sshd_config" <<EOF
Port $port
ListenAddress 127.0.0.1
HostKey $work/host_key
PidFile $work/sshd.pid
AuthorizedKeysFile $work/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
Subsystem sftp internal-sftp
EOF
echo "[127.0.0.1]:$port $(cut -d' ' -f1-2 "$work/host_key.pub")" >"$work/known_hosts"
mkdir -p /run/sshd
# sshd's log comes through a pipe read here: the test goes on once sshd says it listens.
mkfifo "$work/sshd.fifo"
/usr/sbin/sshd -D -e -f "$work/sshd_config" 2>"$work/sshd.fifo" &
sshd_pid=$!
exec 3<"$work/sshd.fifo"
listening=no
while IFS= read -r -t 30 line <&3; do
  echo "$line" >>"$work/sshd.log"
  case $line in *"Server listening on 127.0.0.1 port $port"*) listening=yes && break ;; esac
done
[ "$listening" = yes ] || { echo "sshd did not start:"; cat "$work/sshd.log"; exit 1; }
# The rest of sshd's log is drained into its file, so that sshd never waits on the pipe.
cat <&3 >>"$work/sshd.log" &
exec 3<&-

python=/usr/bin/python3
cat >"$work/inventory.ini" <<EOF
[fwpak_fleet]
upgrade-ssh ansible_connection=ssh ansible_host=127.0.0.1 ansible_port=$port ansible_user=root ansible_ssh_private_key_file=$work/client_key ansible_ssh_common_args="-o UserKnownHostsFile=$work/known_hosts -o StrictHostKeyChecking=yes"
current ansible_connection=local
older-allowed ansible_connection=local fwpak_rollout_allow_older=true
readback ansible_connection=local
older ansible_connection=local
spare ansible_connection=local

[fwpak_fleet:vars]
ansible_become=false
ansible_python_interpreter=$python
fwpak_rollout_cli=$work/bin/fwpak-cli
fwpak_rollout_flasher=$work/files/A1B3.EXE
fwpak_rollout_test_simulated_machine=$work/machines/{{ inventory_hostname }}.json
fwpak_rollout_report_dir=$work/reports
EOF

export ANSIBLE_COLLECTIONS_PATH=$collections ANSIBLE_LOCAL_TEMP=$work/tmp \
  ANSIBLE_REMOTE_TEMP=$work/tmp/remote ANSIBLE_HOME=$work/ansible-home ANSIBLE_NOCOLOR=1 \
  ANSIBLE_RETRY_FILES_ENABLED=0 ANSIBLE_FORCE_COLOR=0 ANSIBLE_PIPELINING=1
playbook() {
  ansible-playbook -i "$work/inventory.ini" fwpak.flash.rollout "$@" >"$work/playbook.out" 2>&1 || true
  cat "$work/playbook.out"
}
# "HOST changed=N failed=N" per host of the recap.
recap() {
  sed -n '/^PLAY RECAP/,$p' "$work/playbook.out" |
    sed -nE 's/^([a-z-]+) +: ok=[0-9]+ +changed=([0-9]+) .*failed=([0-9]+) .*$/\1 changed=\2 failed=\3/p'
}
# "HOST RESULT BEFORE AFTER BURN-SENT" per report kept.
reports() {
  for report in "$work"/reports/*.json; do
    [ -e "$report" ] || continue
    jq -r '[.host, .result, .before, .after, .burn_sent] | map(tostring) | join(" ")' "$report"
  done | LC_ALL=C sort
}
expect() {
  local what=$1 expected=$2 actual=$3
  [ "$actual" = "$expected" ] ||
    fail "$what:"$'\n'"$(diff <(echo "$expected") <(echo "$actual"))"
}

echo "== The drive the flash module picks on a real host"
PYTHONPATH=$collections "$python" "$here/test_flash_plan.py" 2>&1 | tail -1 || fail "the flash module's choice of drive"

echo "== Check mode: what would be flashed; no flash is run"
playbook --check -e fwpak_serial=10
expect "check mode: the reports" "current ok A1B3 A1B3 false
older failed A1C0  false
older-allowed changed A1C0 A1B3 false
readback changed A150 A1B3 false
spare changed A150 A1B3 false
upgrade-ssh changed A150 A1B3 false" "$(reports)"
expect "check mode: the recap" "current changed=0 failed=0
older changed=0 failed=1
older-allowed changed=1 failed=0
readback changed=1 failed=0
spare changed=1 failed=0
upgrade-ssh changed=1 failed=0" "$(recap | LC_ALL=C sort)"
if grep '^flash ' "$work/calls.log" | grep -qv -- ' --dry-run'; then
  fail "check mode ran a flash: $(grep '^flash ' "$work/calls.log" | grep -v -- ' --dry-run')"
fi
grep -q 'add --allow-older to flash it' "$work/playbook.out" ||
  fail "check mode does not say the downgrade would be refused"

# The shipped playbook's batches of 2 (upgrade-ssh, current | older-allowed, readback | older,
# spare): the read-back failure in the second batch stops the rollout before the third.
echo "== The rollout: a failed host stops it after its batch"
rm -f "$work"/reports/*.json "$work/calls.log"
playbook
expect "rollout: the reports" "current ok A1B3 A1B3 false
older-allowed changed A1C0 A1B3 true
readback failed A150  false
upgrade-ssh changed A150 A1B3 true" "$(reports)"
expect "rollout: the recap" "current changed=0 failed=0
older-allowed changed=1 failed=0
readback changed=0 failed=1
upgrade-ssh changed=1 failed=0" "$(recap | LC_ALL=C sort)"
grep -q 'Compare BIN and DRAM fail!' "$work/playbook.out" || fail "the read-back failure is not shown"
grep -q 'NO MORE HOSTS LEFT' "$work/playbook.out" || fail "the failed batch did not stop the rollout"

echo "== The downgrade, not allowed on its host"
playbook --limit older
expect "downgrade: the report" "older failed A1C0  false" "$(reports | grep '^older ')"
grep -q 'add --allow-older to flash it' "$work/playbook.out" || fail "the downgrade's refusal is not shown"

# The flags each flash was given: the downgrade only where allowed, never the reinstall.
expect "the flashes run" "flash FLASHER --yes --sim $work/machines/current.json
flash FLASHER --yes --sim $work/machines/older-allowed.json --allow-older
flash FLASHER --yes --sim $work/machines/older.json
flash FLASHER --yes --sim $work/machines/readback.json
flash FLASHER --yes --sim $work/machines/upgrade-ssh.json" \
  "$(sed -nE 's#^flash [^ ]*/flasher.exe (.*) --json$#flash FLASHER \1#p' "$work/calls.log" | LC_ALL=C sort)"

echo "== The flashes fwpak-cli refuses: check mode and the run agree"
# A short image and a package for any drive, each flasher built as a user does.
head -c 100000 "$build/sample/A1B3.BIN" >"$work/A1S1.BIN"
"$build/cli/fwpak-cli" build --db "$build/sample/Fwpak.INI" --model 0 --image "$work/A1S1.BIN" \
  --any-size --template "$build/programs/Fwpak" --out-dir "$work/files" >/dev/null
mkdir -p "$work/any" "$work/refusals"
printf '[MODEL00]\nModel=CDW-4816\nInquiry=--\nFW-Range=A100-A1ZZ\nBINMask=A1*.BIN\nVendor=NORDA\nNote=RELEASE\n' >"$work/Any.INI"
"$build/cli/fwpak-cli" build --db "$work/Any.INI" --model 0 --image "$build/sample/A1B3.BIN" \
  --template "$build/programs/Fwpak" --out-dir "$work/any" >/dev/null
for host in short-image short-image-allowed any-drive unknown-chip unknown-chip-allowed bad-trace; do
  machine "$host" A150
done
sed -i 's/"flash_id": "37 8C 00 01"/"flash_id": "12 34 00 00"/' "$work/machines/unknown-chip.json" \
  "$work/machines/unknown-chip-allowed.json"
cat >"$work/refusals.ini" <<EOF
[refusals]
short-image flasher=$work/files/A1S1.EXE
short-image-allowed flasher=$work/files/A1S1.EXE allow_short_image=true
any-drive flasher=$work/any/A1B3.EXE
unknown-chip flasher=$work/files/A1B3.EXE
unknown-chip-allowed flasher=$work/files/A1B3.EXE allow_unknown_chip=true
bad-trace flasher=$work/files/A1B3.EXE trace=$work/no/such/dir/trace.txt

[refusals:vars]
ansible_connection=local
ansible_python_interpreter=$python
EOF
cat >"$work/refusals.yml" <<EOF
- name: Flash with the flags of each host
  hosts: refusals
  gather_facts: false
  tasks:
    - name: Flash
      fwpak.flash.flash:
        src: "{{ flasher }}"
        allow_short_image: "{{ allow_short_image | default(false) }}"
        allow_unknown_chip: "{{ allow_unknown_chip | default(false) }}"
        trace: "{{ trace | default('$work/refusals/' + inventory_hostname + '.trace') }}"
        fwpak_cli: $work/bin/fwpak-cli
        test_simulated_machine: $work/machines/{{ inventory_hostname }}.json
      register: flashed
      ignore_errors: true
    - name: Keep the outcome
      ansible.builtin.copy:
        content: "{{ inventory_hostname }} {{ 'failed' if flashed.failed else ('changed' if flashed.changed else 'ok') }} {{ flashed.exit_code }} {{ flashed.msg }}\n"
        dest: "$work/refusals/{{ inventory_hostname }}.{{ 'check' if ansible_check_mode else 'run' }}"
        mode: "0644"
      check_mode: false
EOF
ansible-playbook -i "$work/refusals.ini" "$work/refusals.yml" --check >"$work/refusals-check.out" 2>&1 || true
ansible-playbook -i "$work/refusals.ini" "$work/refusals.yml" >"$work/refusals-run.out" 2>&1 || true
outcomes() { cat "$work"/refusals/*."$1" | cut -d' ' -f1-3 | LC_ALL=C sort; }
expect "refusals: the run" "any-drive failed 3
bad-trace failed 2
short-image failed 3
short-image-allowed changed 0
unknown-chip failed 3
unknown-chip-allowed changed 0" "$(outcomes run)"
# The flash chip is read by the flash itself: check mode cannot foresee its refusal, and says
# it would flash. Every other case agrees with the run.
expect "refusals: check mode" "$(outcomes run | sed 's/^unknown-chip failed 3$/unknown-chip changed 0/')" \
  "$(outcomes check)"
for host in short-image any-drive bad-trace; do
  expect "refusals: $host's message" "$(cut -d' ' -f4- "$work/refusals/$host.run")" \
    "$(cut -d' ' -f4- "$work/refusals/$host.check")"
done
grep -q 'add --allow-short-image to flash it' "$work/refusals/short-image.check" ||
  fail "check mode does not name --allow-short-image"
grep -q 'add --allow-any-drive to flash it' "$work/refusals/any-drive.check" ||
  fail "check mode does not name --allow-any-drive"

echo "== ansible-doc and ansible-lint"
ansible-doc fwpak.flash.drives fwpak.flash.flash >/dev/null || fail "ansible-doc cannot read the modules' documentation"
lint_start=$SECONDS
(cd "$collections/ansible_collections/fwpak/flash" &&
  XDG_CACHE_HOME=$work/cache ansible-lint --offline --nocolor -q galaxy.yml meta roles playbooks plugins CHANGELOG.md) ||
  fail "ansible-lint"
echo "ansible-lint: $((SECONDS - lint_start))s"

kill "$sshd_pid"
wait "$sshd_pid" 2>/dev/null || true
sshd_pid=""
[ "$failures" -eq 0 ] && echo "The Ansible collection flashes, refuses and stops the rollout as expected."
exit $((failures > 0))
