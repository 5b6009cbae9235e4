#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into corpus/<target>/, cut from the sample data
(the example model database, the sample images' layout) and the command line's example
machines. Run it again after a change of an input format; the seeds are kept in the repository.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
KEYWORD = b"FUZZ-KEYWORD-1\0"  # the fuzz targets' own key-word

SAMPLE_DB = (b"[MODEL00]\nModel=CDW-4816\nInquiry=NORDA   CDW-4816\nFW-Range=A100-A1ZZ\n"
             b"BINMask=A1*.BIN\nVendor=NORDA\nNote=RELEASE\n\n[MODEL01]\nModel=CDW-5224\n"
             b"Inquiry=NORDA   CDW-5224\nFW-Range=---------\nBINMask=B5*.BIN\nVendor=NORDA\n"
             b"Note=FLASH-ALL\n")


def write(target, name, data):
    directory = os.path.join(HERE, "corpus", target)
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, name), "wb") as out:
        out.write(data)


def field(text, width=25):
    return text[: width - 1].ljust(width, b"\0")


def header(model, inquiry, fw_range, vendor, note, version, image_size):
    return (KEYWORD + field(model) + field(inquiry) + field(fw_range) + field(vendor) +
            field(note) + version[:5].ljust(5, b"\0") + b"\0\0\0" + struct.pack("<I", image_size))


def image(size, method, revision=b"A130"):
    """The sample images' pattern, with the family marker of `method`."""
    data = bytearray(((i & 0xFF) ^ ((i >> 8) & 0xFF) ^ 0x5A) for i in range(size))
    data[0:0x40] = bytes(0x40)
    data[0x40:0x44] = revision
    for offset in (0x4000, 0x4008, 0x14000, 0x1100):
        if offset + 2 <= size:
            data[offset:offset + 2] = b"\0\0"
    if method == "profile":
        data[0x4000:0x4002] = b"\x05\x80"
        data[0x4010:0x401F] = b"DVD-ROM KRV-204"
    elif method == "critical":
        data[0x1100:0x1102] = b"\x05\x80"
    return bytes(data)


def region(method, size, fields=None):
    fields = fields or (b"KRV-204", b"NORDA   DVD-ROM KRV-204", b"A100-A199", b"norda", b"",
                        b"A130.")
    body = image(size, method)
    return header(*fields, len(body)) + body


# INI reader and model database: the example database, lower-case keys, a gap, a broken line.
write("ini_database", "sample", SAMPLE_DB)
write("ini_database", "lower-case", SAMPLE_DB.lower())
write("ini_database", "gap", b"[MODEL01]\nModel=CDW-4816\n")
write("ini_database", "half", SAMPLE_DB.split(b"\n\n")[0] + b"\n[MODEL01]\nModel=X\n[broken\n"
      b"  Inquiry = 'quoted value'  \r\n=\n")

# ... and a large one from the start: more models than the database holds (120, full sections
# with CRLF line ends) and a value past the value limit.
write("ini_database", "many-models", b"".join(
    b"[MODEL%02d]\r\nModel=CDW-%04d\r\nInquiry=NORDA   CDW-%04d\r\nFW-Range=A100-A1ZZ\r\n"
    b"BINMask=A1*.BIN\r\nVendor=NORDA\r\nNote=RELEASE\r\n\r\n" % (i, i, i) for i in range(120))
    + b"[MODEL99]\nModel=" + b"L" * 4096 + b"\n")

# MACHINE.json: the examples, and one with every key.
for name in ("machine.json", "faulty-machine.json"):
    with open(os.path.join(REPO, "cli", "examples", name), "rb") as example:
        write("machine_json", name, example.read())
write("machine_json", "every-key", b'{"drives": [{"vendor": "NORDA", "product": "CDW-4816", '
      b'"revision": "A150", "flash_id": "37 8C 00 01", "becoming_ready": 2, "medium": true, '
      b'"revision_after_burn": "A1B3", "faults": [{"opcode": "DF", "occurrence": 1, '
      b'"sense": "00 00 00"}, {"opcode": "3B", "occurrence": 2, "transport": "timeout"}, '
      b'{"opcode": "3C", "occurrence": 2, "corrupt_offset": 100}, '
      b'{"opcode": "3C", "occurrence": 3, "short_transfer": 12288}]}]}')

# ... and a large one: more drives than a machine holds (30), each with faults, and a text far
# longer than any field.
write("machine_json", "many-drives", b'{"drives": [' + b", ".join(
    b'{"vendor": "NORDA", "product": "CDW-%04d", "revision": "A150", "flash_id": "37 8C 00 01", '
    b'"faults": [{"opcode": "3B", "occurrence": %d, "sense": "02 04 01"}, '
    b'{"opcode": "3C", "occurrence": 1, "corrupt_offset": %d}]}' % (i, i + 1, i * 100)
    for i in range(30)) + b', {"vendor": "' + b"V" * 4096 + b'"}]}')

# Package files: a flasher, a template, a cut flasher, an image without key-word.
program = b"MZ" + bytes(200)
write("package_file", "flasher", program + region("critical", 0x1200) + b"tail")
write("package_file", "template", program + header(b"", b"", b"", b"", b"", b"", 0) + b"PRUX" +
      bytes(64))
write("package_file", "cut", program + region("plain", 4096)[:300])
write("package_file", "image", image(0x1200, "critical"))

# Image classifier: place byte, offset byte, then the bytes from there (marker, model text).
write("image_classifier", "profile", b"\x00\x00\x05\x80" + bytes(14) + b"DVD-ROM KRV-204")
write("image_classifier", "kmv317", b"\x01\x00\x05\x80" + bytes(14) + b"dvd-rom kmv-317")
write("image_classifier", "combo", b"\x02\x00\x05\x80" + bytes(14) + b"COMBO")
write("image_classifier", "critical", b"\x03\x00\x05\x80" + bytes(40))

# SG_IO replies: call, status, host status, driver status, sense.
fixed = bytes([0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x24, 0x00]) + bytes(4)
write("sg_outcome", "good", bytes([0, 0]) + bytes(4))
write("sg_outcome", "check-fixed", bytes([0, 2, 0, 0, 8, 0]) + fixed)
write("sg_outcome", "check-empty", bytes([0, 2, 0, 0, 8, 0]) + bytes(18))
write("sg_outcome", "check-descriptor", bytes([0, 2, 0, 0, 8, 0, 0x72, 0x05, 0x24, 0x00]))
write("sg_outcome", "host-timeout", bytes([0, 0, 3, 0, 0, 0]))
write("sg_outcome", "ioctl-failed", bytes([0x85, 0, 0, 0, 0, 0]))

# Key-word search and flasher writer: six texts, the image, its scale, the template.
def texts(*values):
    return b"".join(bytes([len(v)]) + v for v in values)


small_image = image(0x1200, "critical")
write("keyword_writer", "sample", texts(b"CDW-4816", b"NORDA   CDW-4816", b"A100-A1ZZ", b"NORDA",
      b"RELEASE", b"A1B3.BIN") + struct.pack("<H", len(small_image)) + small_image + b"\x00" +
      program + header(b"", b"", b"", b"", b"", b"", 0) + b"PRUX" + bytes(0x1300))
write("keyword_writer", "no-keyword", texts(b"M", b"I", b"F", b"V", b"N", b"X") +
      struct.pack("<H", 4) + b"PRUX" + b"\x00" + program)

# A whole flash on the simulated machine: drive and fault bytes, then the region.
write("flash_sim", "plain", bytes(5) + region("plain", 5000))
write("flash_sim", "critical", bytes([0, 0, 0, 0, 0]) + region("critical", 0x1200))
write("flash_sim", "profile", bytes([0, 0, 0, 0, 0]) + region("profile", 0x4020))
write("flash_sim", "empty-sense-on-burn", bytes([0, 2, 0, 3, 0]) + region("plain", 5000))
write("flash_sim", "flash-all", bytes([0x10, 4, 1, 1, 0]) + region(
    "plain", 5000, (b"KRV-204", b"NORDA   DVD-ROM KRV-204", b"---------", b"norda", b"FLASH-ALL",
                    b"A130.")))
