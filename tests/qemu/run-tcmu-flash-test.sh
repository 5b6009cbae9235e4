#!/usr/bin/env bash
# Whole flashes through a real kernel: the shipped fwpak-cli flashes simulated drives through
# sr, sg, the SCSI midlayer and SG_IO of Debian's cloud kernel under QEMU (TCG).
#
# Each drive is a TCMU device of the kernel's SCSI target (target_core_user) answered by
# fwpak_tcmu_simdrive (tests/qemu/tcmu: a SimDrive described as `--sim` reads it), shown to the
# kernel by the loopback fabric (tcm_loop, one target portal group and LUN 0 per drive) as a
# CD/DVD drive, /dev/srN. One boot serves every row of the table below: each row has a drive of
# its own, flashes it (or tries to), and is checked here on the host against its expectation:
# the exit code, a text the program shows, how many burns the drive received, its flash memory
# afterwards, and fwpak-cli's --trace against the same flash with --sim on the host.
# Then, printed and not checked: the time of a whole flash beside sg3-utils' sg_write_buffer
# and sg_read_buffer doing the same 32 blocks written and read back on the same kind of drive.
#
# Usage:  bash tests/qemu/run-tcmu-flash-test.sh [BUILD_DIR]     (default: build/default)
# Environment (optional):
#   FWPAK_QEMU_WORK     where run-qemu-test.sh keeps the kernel download (shared); default
#                       BUILD_DIR/qemu-test
#   FWPAK_QEMU_TIMEOUT  seconds the virtual machine may run; default 300
#   FWPAK_TCMU_ROWS     a file holding another table (the stage fails on a wrong expectation:
#                       tests/qemu/tcmu/wrong-expectation.sh shows it)
set -euo pipefail

readonly started=$SECONDS
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
readonly repo
build_dir=${1:-$repo/build/default}
build_dir=$(cd "$build_dir" 2>/dev/null && pwd) || {
    echo "tcmu-test: build directory '${1:-build/default}' not found; configure and build first" >&2
    exit 2
}
readonly build_dir
readonly work=$build_dir/tcmu-test
readonly download=${FWPAK_QEMU_WORK:-$build_dir/qemu-test}/download
readonly time_limit=${FWPAK_QEMU_TIMEOUT:-300}

log() { echo "tcmu-test: $*"; }
die() {
    echo "tcmu-test: $*" >&2
    exit 2
}

# --- The rows ---------------------------------------------------------------------------------
# Every expectation of the stage is in this table, one row each, columns separated by "|":
#   name     the row (and its drive's name)
#   program  cli: the shipped fwpak-cli; test: fwpak_cli_stand_in_test, fwpak-cli built with the
#            test-only switch that sends the stand-in profile code to any drive (never
#            installed); command: fwpak_helper_command (one command no flash sends)
#   how      root: flash as root; background: the same, beside the rows after it; drives: the same, then `fwpak-cli drives` (its line of this
#            drive shown as "drives: IDENTITY"); helper: as uid 65534 with --helper (the helper
#            setuid root); nobody: as uid 65534 without it; pair: two flashes at once on the same
#            /dev/srN (the loser is refused at its exclusive open, or finds the drive locked in
#            its drive list, as the two happen to meet: its text is not fixed, its exit code is
#            4, the drive in use, either way); read10, eject: that command as uid 65534 through the helper
#   flasher  the flasher file (of the demonstration's sample data)
#   drive    the drive, as MACHINE.json describes one: 5224 (NORDA CDW-5224 B510) or 4816 (NORDA
#            CDW-4816 A150, flash id 37 8C 00 01), then more of its members. A "transport"
#            fault: "fail" ends the handler at that command (the drive disappears), "timeout"
#            holds the command past the device's time-out (cmd_time_out 3 s on such drives)
#   exit     the exit code (pair: both, the lower first); A/B: either of two
#   burns    burn commands the drive received
#   memory   its flash memory afterwards: equal to that image, or "erased" (never written)
#   trace    fwpak-cli's --trace against --sim's on the host: same (byte-identical), cdbs (the
#            same commands; the outcome of the last may differ), prefix (the first commands of
#            --sim's, nothing after), none (nothing sent), - (not compared)
#   says     a text the program's output (stdout and stderr) holds; - for none
readonly default_rows='
not-ready     | cli     | background | B5A2.EXE | 5224 ,"becoming_ready": 1000, "faults": [{"opcode": "3B", "occurrence": 1, "sense": "02 04 01"}] | 1 | 0 | erased | same | Fail!
plain         | cli     | drives | B5A2.EXE | 5224                                            | 0   | 1 | B5A2.BIN | same   | drives: NORDA   CDW-5224        B5A2
profile       | test    | root   | A1C5.EXE | 4816                                            | 0   | 1 | A1C5.BIN | same   | Flash Completed.
critical      | test    | root   | A1B3.EXE | 4816 ,"becoming_ready": 3                       | 0   | 1 | A1B3.BIN | same   | Flash Completed.
stand-in      | cli     | root   | A1C5.EXE | 4816                                            | 1   | 0 | erased   | prefix | This build carries stand-in flash profiles
flash-id      | test    | root   | A1C5.EXE | 4816 ,"faults": [{"opcode": "DF", "occurrence": 1, "sense": "05 24 00"}] | 1 | 0 | erased | same | Fail!
profile-write | test    | root   | A1C5.EXE | 4816 ,"faults": [{"opcode": "3B", "occurrence": 1, "sense": "03 0C 00"}] | 1 | 0 | erased | same | Fail!
download      | cli     | root   | B5A2.EXE | 5224 ,"faults": [{"opcode": "3B", "occurrence": 5, "sense": "03 0C 00"}] | 1 | 0 | erased | same | Write BIN to drive'"'"'s DRAM... , Fail!
entry-critical| test    | root   | A1B3.EXE | 4816 ,"faults": [{"opcode": "3B", "occurrence": 34, "sense": "04 44 00"}] | 1 | 0 | erased | same | Fail!
read-back     | cli     | root   | B5A2.EXE | 5224 ,"faults": [{"opcode": "3C", "occurrence": 2, "corrupt_offset": 100}] | 1 | 0 | erased | same | Fail!
burn          | cli     | root   | B5A2.EXE | 5224 ,"faults": [{"opcode": "3B", "occurrence": 33, "sense": "03 0C 00"}] | 5 | 1 | erased | same | -
killed        | cli     | root   | B5A2.EXE | 5224 ,"faults": [{"opcode": "3B", "occurrence": 10, "transport": "fail"}] | 1 | 0 | erased | cdbs | Fail!
held          | cli     | root   | B5A2.EXE | 5224 ,"faults": [{"opcode": "3B", "occurrence": 10, "transport": "timeout"}] | 1 | 0 | erased | cdbs | Fail!
helper        | cli     | helper | B5A2.EXE | 5224                                            | 0   | 1 | B5A2.BIN | same   | Flash Completed.
nobody        | cli     | nobody | B5A2.EXE | 5224                                            | 4   | 0 | erased   | none   | -
pair          | cli     | pair   | B5A2.EXE | 5224                                            | 0 4 | 1 | B5A2.BIN | same   | -
read10        | command | read10 | -        | 5224                                            | 0   | 0 | erased   | -      | helper-command read10 refused
eject         | command | eject  | -        | 5224                                            | 0   | 0 | erased   | -      | helper-command eject refused
'
rows=$default_rows
if [ -n "${FWPAK_TCMU_ROWS:-}" ]; then rows=$(cat "$FWPAK_TCMU_ROWS"); fi
readonly rows

field() { # field LINE N: the Nth column of a row, without the blanks around it
    awk -F'|' -v n="$2" '{ gsub(/^[ \t]+|[ \t]+$/, "", $n); print $n }' <<<"$1"
}
row_lines() { grep -v '^[[:space:]]*$' <<<"$rows"; }

# The MACHINE.json of a row's drive.
readonly base_5224='"vendor": "NORDA", "product": "CDW-5224", "revision": "B510"'
readonly base_4816='"vendor": "NORDA", "product": "CDW-4816", "revision": "A150", "flash_id": "37 8C 00 01"'
machine_json() { # machine_json DRIVE-COLUMN
    local base=${1%% *} more=
    [ "$base" = "$1" ] || more=${1#* }
    case $base in
        5224) echo "{\"drives\": [{$base_5224$more}]}" ;;
        4816) echo "{\"drives\": [{$base_4816$more}]}" ;;
        *) die "unknown drive $base" ;;
    esac
}

# --- Programs, sample data, kernel ------------------------------------------------------------

log "building the programs"
# Only the compiler's messages reach the log (not ninja's progress), so a failed build says why.
cmake --build "$build_dir" --target fwpak-cli fwpak-drive-helper fwpak_tcmu_simdrive \
    fwpak_helper_command fwpak_cli_stand_in_test -j2 | { grep -v '^\[' || true; }
readonly cli=$build_dir/cli/fwpak-cli
readonly test_cli=$build_dir/tests/qemu/fwpak_cli_stand_in_test
readonly handler=$build_dir/tests/qemu/fwpak_tcmu_simdrive
readonly command_tool=$build_dir/tests/qemu/fwpak_helper_command
readonly helper=$build_dir/programs/fwpak-drive-helper
for program in "$cli" "$test_cli" "$handler" "$command_tool" "$helper"; do
    [ -x "$program" ] || die "no $program"
done
for program in sg_write_buffer sg_read_buffer; do
    command -v "$program" >/dev/null || die "no $program (Debian package sg3-utils)"
done

rm -rf "$work"
mkdir -p "$work/kernel" "$work/root" "$work/host"
readonly data=$work/root/data
"$cli" demo --keep "$data" >/dev/null
"$cli" build --db "$data/Fwpak.INI" --model 1 --image "$data/B5A2.BIN" --out-dir "$data" >/dev/null
"$cli" build --db "$data/Fwpak.INI" --model 0 --image "$data/A1C5.BIN" --out-dir "$data" >/dev/null
for flasher in A1B3.EXE A1C5.EXE B5A2.EXE; do [ -f "$data/$flasher" ] || die "no $flasher"; done
head -c 524288 /dev/zero | tr '\0' '\377' >"$work/erased.bin"

# The cloud kernel, downloaded by run-qemu-test.sh (or here, into the same place, which need not
# exist yet: run alone, this test is the first to download it).
kernel_deb=""
if [ -d "$download" ]; then
    kernel_deb=$(find "$download" -name 'linux-image-*-cloud-amd64_*.deb' | head -n 1)
fi
if [ -z "$kernel_deb" ]; then
    pkg=$(apt-cache depends linux-image-cloud-amd64 | awk '/Depends: linux-image-[0-9]/ { print $2; exit }')
    [ -n "$pkg" ] || die "cannot resolve linux-image-cloud-amd64 (apt-get update?)"
    mkdir -p "$download"
    chown _apt "$download" 2>/dev/null || true
    (cd "$download" && apt-get download -qq "$pkg")
    kernel_deb=$(find "$download" -name "${pkg}_*.deb" | head -n 1)
fi
dpkg-deb -x "$kernel_deb" "$work/kernel"
kernel_image=$(find "$work/kernel/boot" -name 'vmlinuz-*' | head -n 1)
readonly kernel_image

# --- The initramfs ----------------------------------------------------------------------------

readonly modules=(scsi_common scsi_mod cdrom sr_mod sg configfs uio target_core_mod
    target_core_user tcm_loop)
root=$work/root
mkdir -p "$root"/{bin,dev,proc,sys,lib/modules,tmp,etc}
cp /bin/busybox "$root/bin/busybox"
for module in "${modules[@]}"; do
    file=$(find "$work/kernel/lib/modules" -name "$module.ko*" | head -n 1)
    case "$file" in
        *.ko) cp "$file" "$root/lib/modules/$module.ko" ;;
        *.ko.xz) xz -dc "$file" >"$root/lib/modules/$module.ko" ;;
        *.ko.zst) zstd -qdc "$file" >"$root/lib/modules/$module.ko" ;;
        *) die "module $module not found in the kernel package" ;;
    esac
done
copy_with_libraries() {
    cp "$1" "$root/bin/"
    strip "$root/bin/$(basename "$1")" 2>/dev/null || true
    local library
    for library in $(ldd "$1" 2>/dev/null | grep -o '/[^ ]*'); do
        mkdir -p "$root$(dirname "$library")"
        cp -L "$library" "$root$library"
    done
}
for program in "$cli" "$test_cli" "$handler" "$command_tool" "$helper" \
    "$(command -v sg_write_buffer)" "$(command -v sg_read_buffer)"; do
    copy_with_libraries "$program"
done
echo 'root:x:0:0:root:/:/bin/sh' >"$root/etc/passwd"
echo 'nobody:x:65534:65534:nobody:/:/bin/sh' >>"$root/etc/passwd"
printf 'root:x:0:\nnogroup:x:65534:\n' >"$root/etc/group"

# The guest's part of the table: name, program, how, flasher; and each row's drive.
: >"$data/rows"
n=0
while IFS= read -r line; do
    n=$((n + 1))
    name=$(field "$line" 1)
    machine_json "$(field "$line" 5)" >"$data/$name.json"
    timeout=30
    grep -q '"transport"' "$data/$name.json" && timeout=3
    echo "$n $name $(field "$line" 2) $(field "$line" 3) $(field "$line" 4) $timeout" >>"$data/rows"
done < <(row_lines)
# The drive the figures are taken on.
n=$((n + 1))
machine_json 5224 >"$data/bench.json"
echo "$n bench cli bench B5A2.EXE 30" >>"$data/rows"
head -c 524288 /dev/urandom >"$data/blocks.bin"

cat >"$root/init" <<EOF
#!/bin/busybox sh
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
chmod 1777 /tmp
echo "TCMU boot kernel=\$(uname -r)"
for module in ${modules[*]}; do
    insmod /lib/modules/\$module.ko || echo "TCMU insmod-failed module=\$module"
done
EOF
cat >>"$root/init" <<'EOF'
mount -t configfs configfs /sys/kernel/config
T=/sys/kernel/config/target
W=$T/loopback/naa.5001405fa0000001
up() { cut -d' ' -f1 /proc/uptime; }
chown 0:0 /bin/fwpak-drive-helper
chmod 4755 /bin/fwpak-drive-helper

# A drive per row: the TCMU device and its handler (all handlers start together), then target
# portal group N with the device on LUN 0 (linking it makes the kernel probe the drive, so the
# handler must be answering by then).
echo "TCMU set-up started=$(up)"
while read -r n name program how flasher timeout; do
    D=$T/core/user_$n/$name
    mkdir -p $D
    echo -n "dev_config=$name/sim,dev_size=1048576,max_data_area_mb=8" >$D/control
    echo -n $timeout >$D/attrib/cmd_time_out
    echo -n 1 >$D/enable
    /bin/fwpak_tcmu_simdrive --machine /data/$name.json --drive 0 --device $name \
        --state /tmp/$name --hold 5 --ready /tmp/ready.$name 2>/tmp/handler.$name &
    echo $! >/tmp/pid.$name
done </data/rows
while read -r n name program how flasher timeout; do
    tries=0
    while [ ! -e /tmp/ready.$name ] && [ $tries -lt 200 ]; do sleep 0.05; tries=$((tries + 1)); done
    mkdir -p $W/tpgt_$n/lun/lun_0
    echo -n naa.5001405fb$(printf %07d $n) >$W/tpgt_$n/nexus
    ln -s $T/core/user_$n/$name $W/tpgt_$n/lun/lun_0/$name
    tries=0
    while ! ls /sys/class/scsi_device/*:0:$n:0/device/block >/dev/null 2>&1 && [ $tries -lt 100 ]; do
        sleep 0.05
        tries=$((tries + 1))
    done
    block=$(ls /sys/class/scsi_device/*:0:$n:0/device/block 2>/dev/null)
    echo /dev/$block >/tmp/dev.$name
    echo "TCMU drive $name device=/dev/$block at=$(up)"
done </data/rows
echo "TCMU set-up ended=$(up)"
chmod 600 /dev/sr* /dev/sg*

flash() { # flash PROGRAM NAME DEVICE FLASHER TRACE-SUFFIX
    /bin/$1 flash /data/$4 --device $3 --yes --trace /tmp/trace.$2$5 </dev/null 2>&1
}
program_of() { [ "$1" = test ] && echo fwpak_cli_stand_in_test || echo fwpak-cli; }

while read -r n name program how flasher timeout; do
    [ "$how" = bench ] && continue
    dev=$(cat /tmp/dev.$name)
    cli=$(program_of $program)
    if [ $how = background ]; then
        # Mostly waiting: it runs beside the rows after it, and is shown after them.
        (t0=$(up); flash $cli $name $dev $flasher "" >/tmp/out.$name; echo $? >/tmp/rc.$name
            awk -v a=$t0 -v b=$(up) 'BEGIN { print b - a }' >/tmp/seconds.$name) &
        echo $! >/tmp/background.$name
        continue
    fi
    echo "TCMU-ROW-BEGIN $name"
    t0=$(up)
    case $how in
        root | drives)
            flash $cli $name $dev $flasher ""
            rc=$?
            if [ $how = drives ]; then
                /bin/fwpak-cli drives | grep "^$dev " | sed 's/^[^:]*: /drives: /'
            fi
            ;;
        helper | nobody)
            option=
            [ $how = helper ] && option="--helper /bin/fwpak-drive-helper"
            su -s /bin/sh nobody -c "/bin/$cli flash /data/$flasher --device $dev --yes \
                --trace /tmp/trace.$name $option </dev/null 2>&1"
            rc=$?
            ;;
        pair)
            (flash $cli $name $dev $flasher .a >/tmp/out.$name.a; echo $? >/tmp/rc.$name.a) &
            a=$!
            (flash $cli $name $dev $flasher .b >/tmp/out.$name.b; echo $? >/tmp/rc.$name.b) &
            wait $a $!  # not the handlers, which are this shell's children too
            cat /tmp/out.$name.a /tmp/out.$name.b
            rc="$(cat /tmp/rc.$name.a /tmp/rc.$name.b | sort -n | tr '\n' ' ')"
            for x in a b; do
                [ "$(cat /tmp/rc.$name.$x)" = 0 ] && cp /tmp/trace.$name.$x /tmp/trace.$name
            done
            ;;
        read10 | eject)
            su -s /bin/sh nobody -c "/bin/fwpak_helper_command /bin/fwpak-drive-helper $dev $how 2>&1"
            rc=$?
            ;;
    esac
    echo "TCMU row $name device=$dev exit=$rc seconds=$(awk -v a=$t0 -v b=$(up) 'BEGIN { print b - a }')"
    echo "TCMU-ROW-END $name"
done </data/rows

while read -r n name program how flasher timeout; do
    [ $how = background ] || continue
    while [ ! -e /tmp/seconds.$name ]; do sleep 0.1; done
    echo "TCMU-ROW-BEGIN $name"
    cat /tmp/out.$name
    echo "TCMU row $name device=$(cat /tmp/dev.$name) exit=$(cat /tmp/rc.$name) seconds=$(cat /tmp/seconds.$name)"
    echo "TCMU-ROW-END $name"
done </data/rows

# The figures: a whole flash (B5A2.EXE, 73 commands), then sg3-utils doing the same 32 WRITE
# BUFFER blocks of 16 KB (mode 5, buffer 1, from offset 0) and the 32 READ BUFFER blocks back
# (mode 1, buffer 1), on the same drive. Three runs each; /proc/uptime counts hundredths.
dev=$(cat /tmp/dev.bench)
for run in 1 2 3; do
    t0=$(up)
    /bin/fwpak-cli flash /data/B5A2.EXE --device $dev --yes --allow-reinstall </dev/null >/dev/null 2>&1
    rc=$?
    t1=$(up)
    /bin/sg_write_buffer --mode=5 --id=1 --bpw=16384 --length=524288 --in=/data/blocks.bin $dev
    wrc=$?
    tw=$(up)
    offset=0
    rrc=0
    while [ $offset -lt 524288 ]; do
        /bin/sg_read_buffer --mode=1 --id=1 --offset=$offset --length=16384 --raw $dev >/dev/null ||
            rrc=$?
        offset=$((offset + 16384))
    done
    t2=$(up)
    echo "TCMU bench run=$run flash-exit=$rc flash=$(awk -v a=$t0 -v b=$t1 'BEGIN { print b - a }') sg-exit=$wrc/$rrc sg=$(awk -v a=$t1 -v b=$t2 'BEGIN { print b - a }') sg-write=$(awk -v a=$t1 -v b=$tw 'BEGIN { print b - a }')"
done

# The drives' side: each handler writes its flash memory and command log.
while read -r n name rest; do
    kill -USR1 $(cat /tmp/pid.$name) 2>/dev/null
done </data/rows
sleep 1
while read -r n name rest; do
    echo "TCMU-STATE-BEGIN $name"
    echo "memory $(md5sum </tmp/$name.flash | cut -d' ' -f1)"
    cat /tmp/$name.log
    echo "TCMU-STATE-END $name"
    echo "TCMU-TRACE-BEGIN $name"
    cat /tmp/trace.$name 2>/dev/null
    echo "TCMU-TRACE-END $name"
    echo "TCMU-HANDLER-BEGIN $name"
    cat /tmp/handler.$name
    echo "TCMU-HANDLER-END $name"
done </data/rows
dmesg | sed 's/^/kernel: /'
echo "TCMU end"
poweroff -f
EOF
chmod +x "$root/init"
(cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) >"$work/initramfs.gz"

# --- Boot -------------------------------------------------------------------------------------

console=$work/console.log
: >"$console"
log "booting $(basename "$kernel_image") with $(row_lines | wc -l) drives (TCG, limit ${time_limit}s)"
boot_started=$SECONDS
qemu_status=0
timeout "$time_limit" qemu-system-x86_64 \
    -M pc -accel tcg -m 512 -smp 1 -nodefaults -no-reboot \
    -display none -serial "file:$console" \
    -kernel "$kernel_image" -initrd "$work/initramfs.gz" \
    -append "console=ttyS0 loglevel=3 panic=-1 rdinit=/init" || qemu_status=$?
readonly boot_seconds=$((SECONDS - boot_started))
[ "$qemu_status" = 0 ] || log "qemu-system-x86_64 ended with status $qemu_status"
tr -d '\r' <"$console" >"$work/console.txt"

# --- Checks -----------------------------------------------------------------------------------

between() { # between WHAT NAME: the lines between TCMU-WHAT-BEGIN NAME and TCMU-WHAT-END NAME
    sed -n "/^TCMU-$1-BEGIN $2\$/,/^TCMU-$1-END $2\$/p" "$work/console.txt" | sed '1d;$d'
}
passed=0
failed=0
check() { # check ROW WHAT yes|no SEEN
    if [ "$3" = yes ]; then
        passed=$((passed + 1))
    else
        echo "FAIL $1: $2 (seen: $4)"
        failed=$((failed + 1))
    fi
}
yes_if() { "$@" && echo yes || echo no; }
# exit_is_one_of SEEN WANTED: WANTED is one exit code (or pair), or two separated by "/".
exit_is_one_of() { [ "$1" = "${2%%/*}" ] || [ "$1" = "${2#*/}" ]; }
program_path() { [ "$1" = test ] && echo "$test_cli" || echo "$cli"; }

printf '%-15s %-6s %-5s %-9s %-8s %s\n' row exit burns memory trace seconds
while IFS= read -r line; do
    name=$(field "$line" 1)
    program=$(field "$line" 2)
    flasher=$(field "$line" 4)
    want_exit=$(field "$line" 6)
    want_burns=$(field "$line" 7)
    want_memory=$(field "$line" 8)
    want_trace=$(field "$line" 9)
    says=$(field "$line" 10)
    output=$(between ROW "$name")
    result=$(grep "^TCMU row $name " "$work/console.txt" || true)
    seen_exit=$(sed -n 's/.* exit=\(.*\) seconds=.*/\1/p' <<<"$result" | sed 's/ *$//')
    seconds=$(sed -n 's/.* seconds=//p' <<<"$result")
    check "$name" "exit $want_exit" "$(yes_if exit_is_one_of "$seen_exit" "$want_exit")" "'$seen_exit'"
    if [ "$says" != - ]; then
        check "$name" "says '$says'" "$(yes_if grep -qF -- "$says" <<<"$output")" "$output"
    fi
    state=$(between STATE "$name")
    seen_burns=$(grep -c '^3B 05 01 .. .. .. .. .. .. \(80\|A0\) ' <<<"$state" || true)
    check "$name" "$want_burns burns" "$(yes_if [ "$seen_burns" = "$want_burns" ])" "$seen_burns"
    expected_file=$work/erased.bin
    [ "$want_memory" = erased ] || expected_file=$data/$want_memory
    seen_memory=$(sed -n 's/^memory //p' <<<"$state")
    memory_word=other
    [ "$seen_memory" = "$(md5sum <"$work/erased.bin" | cut -d' ' -f1)" ] && memory_word=erased
    for image in "$data"/*.BIN; do
        [ "$seen_memory" = "$(md5sum <"$image" | cut -d' ' -f1)" ] && memory_word=$(basename "$image")
    done
    check "$name" "flash memory $want_memory" \
        "$(yes_if [ "$seen_memory" = "$(md5sum <"$expected_file" | cut -d' ' -f1)" ])" "$memory_word"
    # Nothing of the flash protocol reached a drive that no flash was to touch.
    if [ "$want_trace" = none ] || [ "$program" = command ]; then
        sent=$(sed -n 's/.* flash-commands=\([0-9]*\).*/\1/p' <<<"$state")
        check "$name" "no flash command at the drive" "$(yes_if [ "$sent" = 0 ])" "$sent"
    fi
    if [ "$program" = command ]; then
        # Nor the command itself.
        opcode=28
        [ "$(field "$line" 3)" = eject ] && opcode=1B
        at_drive=$(grep "^$opcode " <<<"$state" || true)
        check "$name" "no $opcode at the drive" "$(yes_if [ -z "$at_drive" ])" "$at_drive"
    fi
    # The trace against --sim's on the host: the same flash of a drive described alike.
    between TRACE "$name" >"$work/host/$name.guest"
    seen_trace=-
    if [ "$want_trace" != - ]; then
        "$(program_path "$program")" flash "$data/$flasher" --sim "$data/$name.json" --yes \
            --trace "$work/host/$name.sim" >"$work/host/$name.sim-output" 2>&1 || true
        guest=$work/host/$name.guest sim=$work/host/$name.sim
        cdbs() { cut -d'|' -f1,2 "$1"; }
        guest_lines=$(grep -c . "$guest" || true)
        if cmp -s "$guest" "$sim"; then
            seen_trace=same
        elif [ "$guest_lines" = 0 ]; then
            seen_trace=none
        elif [ "$(cdbs "$guest")" = "$(cdbs "$sim")" ]; then
            seen_trace=cdbs
        elif [ "$(head -n "$guest_lines" "$sim")" = "$(cat "$guest")" ]; then
            seen_trace=prefix
        else
            seen_trace=differs
        fi
        check "$name" "trace $want_trace" "$(yes_if [ "$seen_trace" = "$want_trace" ])" \
            "$seen_trace; diff $guest $sim: $(diff "$guest" "$sim" | head -6 | tr '\n' ';')"
    fi
    printf '%-15s %-6s %-5s %-9s %-8s %s\n' "$name" "$seen_exit" "$seen_burns" "$memory_word" \
        "$seen_trace" "$seconds"
done < <(row_lines)

# The figures (not checked): the fastest of three runs each.
bench=$(grep '^TCMU bench ' "$work/console.txt" || true)
if [ -n "$bench" ]; then
    flash_time=$(sed -n 's/.* flash=\([^ ]*\).*/\1/p' <<<"$bench" | sort -n | head -n 1)
    sg_time=$(sed -n 's/.* sg=\([^ ]*\).*/\1/p' <<<"$bench" | sort -n | head -n 1)
    echo "figures: whole flash (73 commands) ${flash_time}s; sg_write_buffer + 32 sg_read_buffer" \
        "(64 commands) ${sg_time}s; ratio $(awk -v a="$flash_time" -v b="$sg_time" \
            'BEGIN { printf "%.2fx", (b > 0 ? a / b : 0) }') (fastest of 3 runs each)"
    echo "  (sg3-utils: one sg_write_buffer process sends the 32 blocks, 32 sg_read_buffer processes" \
        "read them back: the process starts dominate; sg-write is the first alone)"
    sed 's/^/  /' <<<"$bench"
fi
echo "set-up: $(grep -E '^TCMU set-up' "$work/console.txt" | tr '\n' ' ')"

if [ "$failed" -ne 0 ]; then
    echo "---- serial console (without the kernel log): $work/console.txt ----"
    grep -v '^kernel: ' "$work/console.txt" | grep -v '^TCMU-\(STATE\|TRACE\|HANDLER\)' | head -400 || true
fi
log "virtual machine ${boot_seconds}s, whole test $((SECONDS - started))s"
echo "tcmu: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
