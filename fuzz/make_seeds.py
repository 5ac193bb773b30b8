#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora, one folder per target, under the
folder given (default: seeds beside this script)."""
import os
import random
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "seeds")
rng = random.Random(1)


def put(target, name, data):
    folder = os.path.join(out, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data.encode("latin-1") if isinstance(data, str) else data)


def byte_lines(values, sep="\r\n"):
    return "".join(f"{v}{sep}" for v in values)


# Frame sync: the target draws its stream from any bytes.
put("frame_sync_fuzz", "counting", bytes(range(256)) * 3)
put("frame_sync_fuzz", "random", bytes(rng.randrange(256) for _ in range(1500)))
put("frame_sync_fuzz", "zeros", bytes(700))

# Map files: sound, with other separators, a bad number, cut short, with
# blank lines after the image, with one number more.
image = [rng.randrange(256) for _ in range(2048)]
put("map_file_fuzz", "sound", byte_lines(image))
put("map_file_fuzz", "commas", byte_lines(image, ", ") + "trailing words")
put("map_file_fuzz", "too_large", byte_lines(image[:100]) + "256\r\n" + byte_lines(image[101:]))
put("map_file_fuzz", "short", byte_lines(image[:2047]))
put("map_file_fuzz", "blank_end", byte_lines(image) + " \t\r\n\r\n")
put("map_file_fuzz", "one_more", byte_lines(image + [7]))

# .osl files: three samples, none, not a log, a header naming more samples than held.
def osl(last, samples, magic=b"DL^&#>"):
    head = magic + struct.pack("<i", last) + bytes(4) + struct.pack("<ih", 3, 30)
    data = head.ljust(128, b"\0")
    for ms, sec, minute, values in samples:
        record = struct.pack("<hhh", ms, sec, minute) + struct.pack("<15f", *values)
        data += record.ljust(128, b"\0")
    return data

three = [(i * 100, i, 0, [rng.uniform(-100, 9000) for _ in range(15)]) for i in range(3)]
put("osl_file_fuzz", "three", osl(2, three))
put("osl_file_fuzz", "empty", osl(-1, []))
put("osl_file_fuzz", "not_a_log", osl(2, three, b"DL^&#?"))
put("osl_file_fuzz", "cut_short", osl(5, three)[:-62])

# ECU logs: sound, one line short, a bad line.
log = [rng.randrange(256) for _ in range(53248)]
put("kvl_file_fuzz", "sound", byte_lines(log))
put("kvl_file_fuzz", "short", byte_lines(log[:20]))
put("kvl_file_fuzz", "bad_line", byte_lines(log[:7]) + "12a\r\n")

# Settings: ports, the recent list, the log path and air-fuel targets.
put("settings_fuzz", "all", "\r\n".join([
    "[Ports]", "COM1=/dev/ttyUSB0", "COM2=", 'COM3="  /dev/tty S1 \\n"', "COM15= /dev/ttyACM0 ",
    "[Recent]", "L0=/home/u/a.map", "L1=/home/u/b,c.map", "L2=/home/u/a.map", "L4=/stale.map",
    "[Logging]", "Default_Path=/home/u/Ostrevane.osl",
    "[%204]", "%201=%2012", "%202=-3", "%203=1e9", "%204=12.5", "%205=nan", "%206=\"7\"",
    "[%200]", "%208=255", "",
]) + "\x00\x02")
put("settings_fuzz", "broken", "[Ports\nCOM1\n=x\n[Recent]\nL0=\"unterminated\\\nL1=/b\n\x00\x01")
