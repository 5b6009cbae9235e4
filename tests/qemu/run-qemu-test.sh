#!/usr/bin/env bash
# Real-kernel test of our SG_IO transport.
#
# The unit tests check our code against the simulated drive; this test checks it against the
# real thing: a real Linux kernel (Debian's cloud kernel) with its real SCSI stack (libata,
# ata_piix, sr_mod, sg) talking to an emulated ATAPI DVD drive (QEMU's ide-cd). Nothing here
# needs KVM: QEMU runs in pure emulation (TCG), so any x86-64 Debian 12 machine will do.
#
# How it works:
#   1. install the tools (qemu-system-x86, busybox-static, cpio) when they are missing;
#   2. build our test program, tests/qemu/qemu_probe.cpp (static, so it needs no libraries);
#   3. download Debian's cloud kernel package with apt-get and take from it the kernel and the
#      seven modules the CD/DVD drives need;
#   4. pack a tiny initramfs: busybox, the modules, the probe, fwpak-cli and the drive helper,
#      and an /init script that loads the modules, runs the probe and the programs, and powers
#      off;
#   5. make the medium: a small file that the loaded drive holds;
#   6. boot with two emulated drives, one holding the medium, one empty;
#   7. read the "FWPAK ..." result lines from the serial console and check them.
#
# The probe prints facts, this script judges them: every expectation stands in step 7.
#
# Usage:  bash tests/qemu/run-qemu-test.sh [BUILD_DIR]      (default: build/default)
# Needs root when a tool is missing (apt-get install). Exits non-zero when any check fails.
#
#         bash tests/qemu/run-qemu-test.sh bench [BUILD_DIR]
# The real kernel's figures instead of the checks: in the same machine, hyperfine times
# `fwpak-cli drives` beside `lsscsi -g` and `sg_scan -i`, and 1000 TEST UNIT READY through our
# transport (the probe's --test-unit-ready) beside `sg_turs -n 1000`, the reference programs
# copied from Debian (sg3-utils, lsscsi) with their libraries. Prints a table of ratios. Slow
# (everything runs emulated): not part of CI; use a Release build (bench/run.sh makes build/bench).
#
# Environment (optional):
#   FWPAK_QEMU_WORK     work directory (kernel download is kept there); default BUILD_DIR/qemu-test
#   FWPAK_QEMU_TIMEOUT  seconds the virtual machine may run; default 300
set -euo pipefail

readonly started=$SECONDS
mode=test
if [ "${1:-}" = bench ]; then
    mode=bench
    shift
fi
readonly mode
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
readonly repo
build_dir=${1:-$repo/build/default}
build_dir=$(cd "$build_dir" 2>/dev/null && pwd) || {
    echo "qemu-test: build directory '${1:-build/default}' not found; configure and build first" >&2
    exit 2
}
readonly build_dir
readonly work=${FWPAK_QEMU_WORK:-$build_dir/qemu-test}
readonly time_limit=${FWPAK_QEMU_TIMEOUT:-300}

# The modules, in the order they must be loaded (each needs the ones before it).
readonly modules=(scsi_common scsi_mod cdrom libata ata_piix sr_mod sg)

# What QEMU's ide-cd answers to INQUIRY: vendor, product and revision, 28 characters.
readonly identity='QEMU    QEMU DVD-ROM    2.5+'

log() { echo "qemu-test: $*"; }
die() {
    echo "qemu-test: $*" >&2
    exit 2
}

# --- 1. Tools -----------------------------------------------------------------------------

install_missing_packages() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    [ "$(id -u)" -eq 0 ] || die "missing packages ${missing[*]}; run as root or install them"
    log "installing ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
        >/dev/null
}

install_missing_packages qemu-system-x86 busybox-static cpio
if [ "$mode" = bench ]; then install_missing_packages hyperfine sg3-utils lsscsi jq; fi

# --- 2. Our programs ----------------------------------------------------------------------

log "building the probe"
cmake --build "$build_dir" --target fwpak_qemu_probe -j2 >/dev/null
readonly probe=$build_dir/tests/qemu/fwpak_qemu_probe
[ -x "$probe" ] || die "no probe at $probe"

# fwpak-cli comes along: the build makes it, and the check of `fwpak-cli drives` must run.
readonly cli=$build_dir/cli/fwpak-cli
[ -x "$cli" ] || die "no fwpak-cli at $cli (build the tree first)"

# The drive helper: an unprivileged fwpak-cli reaches the drives through it.
cmake --build "$build_dir" --target fwpak-drive-helper -j2 >/dev/null
readonly helper=$build_dir/programs/fwpak-drive-helper
[ -x "$helper" ] || die "no fwpak-drive-helper at $helper"

# --- 3. The kernel ------------------------------------------------------------------------

mkdir -p "$work/download"
rm -rf "$work/kernel" "$work/root"
mkdir -p "$work/kernel" "$work/root"

# linux-image-cloud-amd64 is a metapackage; the kernel is in the package it depends on.
kernel_package() {
    apt-cache depends linux-image-cloud-amd64 2>/dev/null |
        awk '/Depends: linux-image-[0-9]/ { print $2; exit }'
}
kernel_pkg=$(kernel_package)
if [ -z "$kernel_pkg" ]; then
    log "package lists are empty or old: apt-get update"
    apt-get update -qq
    kernel_pkg=$(kernel_package)
fi
[ -n "$kernel_pkg" ] || die "cannot resolve linux-image-cloud-amd64"

if [ -z "$(find "$work/download" -name "${kernel_pkg}_*.deb")" ]; then
    log "downloading $kernel_pkg"
    rm -f "$work/download"/*.deb
    # apt downloads as its own unprivileged user where it can write the directory.
    chown _apt "$work/download" 2>/dev/null || true
    if ! (cd "$work/download" && apt-get download -qq "$kernel_pkg"); then
        # Old package lists may name a version the archive no longer has.
        log "download failed: apt-get update and try once more"
        apt-get update -qq
        kernel_pkg=$(kernel_package)
        (cd "$work/download" && apt-get download -qq "$kernel_pkg")
    fi
fi
dpkg-deb -x "$(find "$work/download" -name "${kernel_pkg}_*.deb" | head -n 1)" "$work/kernel"
kernel_image=$(find "$work/kernel/boot" -name 'vmlinuz-*' | head -n 1)
readonly kernel_image

# --- 4. The initramfs ---------------------------------------------------------------------

root=$work/root
mkdir -p "$root"/{bin,dev,proc,sys,lib/modules,tmp}
cp /bin/busybox "$root/bin/busybox"

# A module may be stored compressed (.ko.xz, .ko.zst, .ko.gz); the initramfs gets it plain,
# so busybox's insmod needs no decompressor.
for module in "${modules[@]}"; do
    file=$(find "$work/kernel/lib/modules" -name "$module.ko*" | head -n 1)
    [ -n "$file" ] || die "module $module not in $kernel_pkg"
    case "$file" in
        *.ko) cp "$file" "$root/lib/modules/$module.ko" ;;
        *.ko.xz)
            install_missing_packages xz-utils
            xz -dc "$file" >"$root/lib/modules/$module.ko"
            ;;
        *.ko.zst)
            install_missing_packages zstd
            zstd -qdc "$file" >"$root/lib/modules/$module.ko"
            ;;
        *.ko.gz) gzip -dc "$file" >"$root/lib/modules/$module.ko" ;;
        *) die "unknown module format: $file" ;;
    esac
done

# The probe is linked statically (nothing to copy but itself). A dynamically linked program
# needs its shared libraries and loader at the same paths.
copy_with_libraries() {
    local program=$1
    cp "$program" "$root/bin/"
    local library
    for library in $(ldd "$program" 2>/dev/null | grep -o '/[^ ]*'); do
        mkdir -p "$root$(dirname "$library")"
        cp -L "$library" "$root$library"
    done
}
copy_with_libraries "$probe"
strip "$root/bin/fwpak_qemu_probe" 2>/dev/null || true  # smaller initramfs, faster boot
if [ -n "$cli" ]; then
    log "including $cli"
    copy_with_libraries "$cli"
fi
copy_with_libraries "$helper"
if [ "$mode" = bench ]; then
    for program in hyperfine lsscsi sg_scan sg_turs; do
        copy_with_libraries "$(command -v "$program")"
    done
fi
# An unprivileged user for the programs to run as (busybox su asks root for no password).
mkdir -p "$root/etc"
echo 'root:x:0:0:root:/:/bin/sh' >"$root/etc/passwd"
echo 'nobody:x:65534:65534:nobody:/:/bin/sh' >>"$root/etc/passwd"
printf 'root:x:0:\nnogroup:x:65534:\n' >"$root/etc/group"

# /init: runs as process 1 inside the virtual machine. Everything it prints goes to the
# serial console, which QEMU writes to a file for step 7.
cat >"$root/init" <<EOF
#!/bin/busybox sh
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
echo "FWPAK boot kernel=\$(uname -r)"

for module in ${modules[*]}; do
    insmod /lib/modules/\$module.ko || echo "FWPAK insmod-failed module=\$module"
done

# The ATA ports are probed in the background: wait (at most 30 s) until both drives are there.
tries=0
while [ \$(ls -d /sys/class/block/sr* 2>/dev/null | wc -l) -lt 2 ] && [ \$tries -lt 300 ]; do
    sleep 0.1
    tries=\$((tries + 1))
done
echo "FWPAK devices found=\$(ls /sys/class/block | grep '^sr' | tr '\n' ' ')"

EOF
if [ "$mode" = bench ]; then
    # Each hyperfine run leaves its results as JSON on the console, between markers.
    cat >>"$root/init" <<'EOF'
bench() { # bench NAME HYPERFINE-ARGUMENTS...
    name=$1
    shift
    /bin/hyperfine -N --style none --export-json /tmp/$name.json "$@" >/dev/null 2>/tmp/$name.err ||
        cat /tmp/$name.err
    echo "FWPAK-JSON-BEGIN $name"
    cat /tmp/$name.json
    echo "FWPAK-JSON-END $name"
}
bench drives --warmup 5 --runs 40 "/bin/fwpak-cli drives" "/bin/lsscsi -g" "/bin/sg_scan -i"
bench turs --warmup 1 --runs 10 "/bin/fwpak_qemu_probe --test-unit-ready 1000" \
    "/bin/sg_turs -n 1000 /dev/sr0"
echo "FWPAK end"
poweroff -f
EOF
fi
cat >>"$root/init" <<EOF
/bin/fwpak_qemu_probe

if [ -x /bin/fwpak-cli ]; then
    echo "FWPAK-CLI-BEGIN"
    /bin/fwpak-cli drives
    echo "FWPAK cli-drives exit=\$?"
    echo "FWPAK-CLI-END"
fi

# The drive helper, started by fwpak-cli running as uid 65534. The guest has no pkexec: the
# helper is made setuid root here, so that fwpak-cli starts it directly with the same pipes
# and it runs as root as pkexec would run it. The drives are made root's alone, so only the
# helper can open them.
chown 0:0 /bin/fwpak-drive-helper
chmod 4755 /bin/fwpak-drive-helper
chmod 600 /dev/sr*
echo "FWPAK-HELPER-BEGIN"
su -s /bin/sh nobody -c '/bin/fwpak-cli drives --helper /bin/fwpak-drive-helper; echo "FWPAK helper-drives exit=\$?"'
echo "FWPAK-HELPER-END"
echo "FWPAK-NOHELPER-BEGIN"
su -s /bin/sh nobody -c '/bin/fwpak-cli drives; echo "FWPAK nohelper-drives exit=\$?"'
echo "FWPAK-NOHELPER-END"

# The kernel's own log, for reading when a check fails.
dmesg | sed 's/^/kernel: /'
echo "FWPAK end"
poweroff -f
EOF
chmod +x "$root/init"
(cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) >"$work/initramfs.gz"

# --- 5. The media -------------------------------------------------------------------------

# Any file serves as a medium: 1 MiB of zeros is a disc of 512 sectors of 2048 bytes.
head -c 1048576 /dev/zero >"$work/medium.img"

# --- 6. Boot ------------------------------------------------------------------------------

console=$work/console.log
: >"$console"
log "booting $(basename "$kernel_image") under QEMU (TCG, limit ${time_limit}s)"
boot_started=$SECONDS
# Two drives on the first IDE channel: the loaded one is the master (SCSI address 0:0:0:0),
# the empty one the slave (0:0:1:0). -nodefaults keeps QEMU's own default CD-ROM out.
qemu_status=0
timeout "$time_limit" qemu-system-x86_64 \
    -M pc -accel tcg -m 256 -smp 1 -nodefaults -no-reboot \
    -display none -serial "file:$console" \
    -kernel "$kernel_image" -initrd "$work/initramfs.gz" \
    -append "console=ttyS0 loglevel=3 panic=-1 rdinit=/init" \
    -drive if=none,id=loaded,media=cdrom,readonly=on,format=raw,file="$work/medium.img" \
    -device ide-cd,drive=loaded,bus=ide.0,unit=0 \
    -drive if=none,id=empty,media=cdrom \
    -device ide-cd,drive=empty,bus=ide.0,unit=1 ||
    qemu_status=$?
readonly boot_seconds=$((SECONDS - boot_started))
case $qemu_status in
    0) ;;
    124) log "the virtual machine ran out of time" ;;
    *) log "qemu-system-x86_64 ended with status $qemu_status" ;;
esac

# --- 7. Checks ----------------------------------------------------------------------------

if [ "$mode" = bench ]; then
    # The table: median wall time of each command, against its reference from the same run.
    json_of() {
        tr -d '\r' <"$console" | sed -n "/^FWPAK-JSON-BEGIN $1\$/,/^FWPAK-JSON-END $1\$/p" |
            sed '1d;$d'
    }
    # The host is shared and the guest emulated: each figure is the median of the runs and,
    # in brackets, the fastest run (the least disturbed by other work).
    median_of() { json_of "$1" | jq -r ".results[$2].median * 1000"; }
    min_of() { json_of "$1" | jq -r ".results[$2].min * 1000"; }
    ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", (b > 0 ? a / b : 0) }'; }
    ms() { awk -v a="$1" 'BEGIN { printf "%.1f ms", a }'; }
    figure() { echo "$(ms "$(median_of "$1" "$2")") ($(ms "$(min_of "$1" "$2")"))"; }
    ratios() { # ratios NAME A B: the ratio of the medians (of the fastest runs)
        echo "$(ratio "$(median_of "$1" "$2")" "$(median_of "$1" "$3")")" \
            "($(ratio "$(min_of "$1" "$2")" "$(min_of "$1" "$3")"))"
    }
    if ! json_of drives | jq -e . >/dev/null 2>&1 || ! json_of turs | jq -e . >/dev/null 2>&1; then
        echo "---- serial console ----"
        tr -d '\r' <"$console"
        die "the benchmark left no results"
    fi
    kernel=$(tr -d '\r' <"$console" | sed -n 's/^FWPAK boot kernel=//p')
    echo "Real kernel $kernel under QEMU (TCG), host load $(cut -d' ' -f1-3 /proc/loadavg)"
    echo
    echo "| what | Fwpak | reference, same run | ratio | goal |"
    echo "|---|---|---|---|---|"
    echo "| \`fwpak-cli drives\` (2 drives) | $(figure drives 0) |" \
        "\`lsscsi -g\` $(figure drives 1) | $(ratios drives 0 1) | <= 1.3x |"
    echo "| \`fwpak-cli drives\` (2 drives) | $(figure drives 0) |" \
        "\`sg_scan -i\` $(figure drives 2) | $(ratios drives 0 2) |  |"
    echo "| 1000 TEST UNIT READY, our transport | $(figure turs 0) |" \
        "\`sg_turs -n 1000\` $(figure turs 1) | $(ratios turs 0 1) |  |"
    log "virtual machine ${boot_seconds}s, whole run $((SECONDS - started))s"
    exit 0
fi

# Serial output ends lines with CR LF.
results=$(tr -d '\r' <"$console" | grep -a '^FWPAK' || true)
passed=0
failed=0

check() { # check NAME yes|no DETAIL-SHOWN-ON-FAILURE
    if [ "$2" = yes ]; then
        echo "PASS $1"
        passed=$((passed + 1))
    else
        echo "FAIL $1: $3"
        failed=$((failed + 1))
    fi
}
yes_if() { "$@" && echo yes || echo no; }
starts_with() { [[ "$1" == "$2"* ]]; }
# The device line that /dev/srN must have.
line_for() { echo "0-0-0 ${1#/dev/sr}: $identity"; }
# The result lines about one thing ("drive", "checkdisc", ...).
lines_of() { grep "^FWPAK $1 " <<<"$results" || true; }
# A one-word value (key=word) of a result line, and the value of the line's last key, which
# runs to the end of the line and may hold spaces.
word_of() { sed -n "s/.* $2=\([^ ]*\).*/\1/p" <<<"$1"; }
last_of() { sed -n "s/.* $2=//p" <<<"$1"; }

check "the probe ran to its end" "$(yes_if grep -qx 'FWPAK done exit=0' <<<"$results")" \
    "no 'FWPAK done exit=0'"

# Two drives, each with the device line "0-0-0 N: <identity>", the character N naming /dev/srN.
drives=$(lines_of drive)
check "two drives found" "$(yes_if [ "$(grep -c . <<<"$drives")" -eq 2 ])" "$drives"
while read -r line; do
    [ -n "$line" ] || continue
    path=$(word_of "$line" path)
    check "device line of $path" \
        "$(yes_if [ "$(last_of "$line" line)" = "$(line_for "$path")" ])" "$line"
done <<<"$drives"

# A command without data: TEST UNIT READY finds the loaded drive ready (GOOD, no sense) and the
# empty one not ready, medium not present (02 3A 00, CHECK CONDITION).
loaded=$(lines_of testunitready | grep ' scsi=0:0:0:0 ' || true)
empty=$(lines_of testunitready | grep ' scsi=0:0:1:0 ' || true)
check "TEST UNIT READY: loaded drive ready" \
    "$(yes_if [ "$(last_of "$loaded" sense)" = "00 00 00. 00, 0000" ])" "'$loaded'"
check "TEST UNIT READY: empty drive has no medium" \
    "$(yes_if [ "$(last_of "$empty" sense)" = "02 3A 00. 02, 0000" ])" "'$empty'"

# The request carries the command's time-out in milliseconds and its data length: a READ(10)
# of one block from the loaded drive with a 180 s time-out was given 180000 ms by the kernel,
# took less than that, and brought exactly 2048 bytes.
timed=$(lines_of timed-read | grep ' scsi=0:0:0:0 ' || true)
check "a 180 s command reaches the kernel as 180000 ms" \
    "$(yes_if [ "$(word_of "$timed" timeout)" = 180000 ])" "'$timed'"
timed_within() {
    [ "$(word_of "$timed" ioctl)" = 0 ] && [ "$(word_of "$timed" status)" = 0 ] &&
        [ "$(word_of "$timed" duration)" -lt 180000 ] 2>/dev/null
}
check "the timed READ completed within its time-out" "$(yes_if timed_within)" "'$timed'"
check "the timed READ brought its length, 2048 bytes" \
    "$(yes_if [ "$(last_of "$timed" transferred)" = 2048 ])" "'$timed'"

# CheckDisc: false for the loaded drive (master, 0:0:0:0), true for the empty one (slave).
loaded=$(lines_of checkdisc | grep ' scsi=0:0:0:0 ' || true)
empty=$(lines_of checkdisc | grep ' scsi=0:0:1:0 ' || true)
check "CheckDisc false on the loaded drive" "$(yes_if [ "$(word_of "$loaded" result)" = false ])" \
    "'$loaded'"
check "CheckDisc true on the empty drive" "$(yes_if [ "$(word_of "$empty" result)" = true ])" \
    "'$empty'"

# The drive rejects WRITE BUFFER: ILLEGAL REQUEST, invalid command (05 20 00), CHECK CONDITION
# (02); the error code is 0 since the command itself reached the drive.
rejected=$(last_of "$(lines_of writebuffer)" message)
check "WRITE BUFFER rejected by the drive" \
    "$(yes_if starts_with "$rejected" "Write Buffer> 05 20 00. 02, ")" "message: '$rejected'"

# Exclusive use: while another program holds the drive with O_EXCL, FLASH is refused by the
# device's name and the system's reason, before any question and with nothing sent; listing
# still opens it shared; once the holder has gone, the exclusive open succeeds.
holder=$(lines_of exclusive-holder)
held_path=$(word_of "$holder" path)
check "another program holds $held_path exclusively" \
    "$(yes_if [ "$(last_of "$holder" holding)" = true ])" "'$holder'"
refused=$(lines_of exclusive-refused)
check "flash on a held drive refused by name and reason" \
    "$(yes_if [ "$(last_of "$refused" message)" = "The drive $held_path can't be opened for \
this program alone, as a flash needs; nothing was sent to it.\\nError: 16, Device or resource \
busy\\nA drive that is mounted or in use by another program (a burning application) is \
refused: unmount it or close that program, then try again." ])" "'$refused'"
check "nothing sent to the held drive" \
    "$(yes_if [ "$(word_of "$refused" commands-sent)" = 0 ])" "'$refused'"
shared=$(lines_of exclusive-shared-open)
check "listing opens the held drive shared" "$(yes_if [ "$(last_of "$shared" opened)" = true ])" \
    "'$shared'"
released=$(lines_of exclusive-after-release)
check "exclusive open once the holder has gone" \
    "$(yes_if [ "$(word_of "$released" opened)" = true ])" "'$released'"

# As uid 65534: no right to write, so the flash is refused in plain words and nothing is sent.
unprivileged=$(lines_of unprivileged)
check "uid 65534 has no right to write to drives" \
    "$(yes_if [ "$unprivileged" = "FWPAK unprivileged uid=65534 may-write=false" ])" "'$unprivileged'"
refused=$(lines_of flash-refused)
check "flash refused in plain words" \
    "$(yes_if [ "${refused% commands-sent=*}" = "FWPAK flash-refused message=\
Flashing a drive needs administrator rights.\\nRun this program as root (or with the \
CAP_SYS_RAWIO capability) and try again." ])" "'$refused'"
check "nothing sent after the refusal" "$(yes_if [ "$(last_of "$refused" commands-sent)" = 0 ])" \
    "'$refused'"
# Why the program checks first: the kernel itself refuses WRITE BUFFER to that user (EPERM,
# error 1), while INQUIRY still passes.
kernel=$(lines_of kernel-refusal)
check "the kernel refuses WRITE BUFFER without CAP_SYS_RAWIO" \
    "$(yes_if [ "$kernel" = "FWPAK kernel-refusal message=Write Buffer> 00 00 00. 00, 0001 \
error=Operation not permitted" ])" "'$kernel'"
inquiry=$(lines_of unprivileged-inquiry)
check "INQUIRY still passes unprivileged" \
    "$(yes_if [ "$(last_of "$inquiry" line)" = "$(line_for "$(word_of "$inquiry" path)")" ])" \
    "'$inquiry'"

# fwpak-cli drives: both drives, exit code 0.
if [ -n "$cli" ]; then
    cli_output=$(tr -d '\r' <"$console" | sed -n '/^FWPAK-CLI-BEGIN$/,/^FWPAK-CLI-END$/p')
    check "fwpak-cli drives exits 0" \
        "$(yes_if grep -qx 'FWPAK cli-drives exit=0' <<<"$results")" "$cli_output"
    check "fwpak-cli drives lists both drives" \
        "$(yes_if [ "$(grep -cF -- "$identity" <<<"$cli_output")" -eq 2 ])" "$cli_output"
fi

# Through the helper, uid 65534 lists both drives (their INQUIRY answered through the helper);
# without it, the same user opens neither.
helper_output=$(tr -d '\r' <"$console" | sed -n '/^FWPAK-HELPER-BEGIN$/,/^FWPAK-HELPER-END$/p')
check "fwpak-cli drives --helper exits 0 as uid 65534" \
    "$(yes_if grep -qx 'FWPAK helper-drives exit=0' <<<"$results")" "$helper_output"
check "uid 65534 lists both drives through the helper" \
    "$(yes_if [ "$(grep -cF -- "$identity" <<<"$helper_output")" -eq 2 ])" "$helper_output"
for n in 0 1; do
    check "the helper's device line of /dev/sr$n" \
        "$(yes_if grep -qxF "/dev/sr$n  $(line_for /dev/sr$n)" <<<"$helper_output")" "$helper_output"
done
nohelper_output=$(tr -d '\r' <"$console" | sed -n '/^FWPAK-NOHELPER-BEGIN$/,/^FWPAK-NOHELPER-END$/p')
check "uid 65534 without the helper opens no drive" \
    "$(yes_if [ "$(grep -cF -- "$identity" <<<"$nohelper_output")" -eq 0 ])" "$nohelper_output"

if [ "$failed" -ne 0 ]; then
    echo "---- serial console ----"
    tr -d '\r' <"$console"
    echo "------------------------"
fi
log "virtual machine ${boot_seconds}s, whole test $((SECONDS - started))s"
echo "qemu: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
