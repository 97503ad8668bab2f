#!/usr/bin/env python3
"""Writes starting corpora for the fuzz targets into <out>/dispatch,
<out>/identlist, <out>/errlist and <out>/recording.  Usage: make_seeds.py <out> [data dir]"""
import os
import shutil
import sys


def block(title, data):
    length = 3 + len(data)
    b = [length, 1, title] + list(data) + [3]
    return bytes(b + [0] * (36 - len(b)))


def main():
    out = sys.argv[1]
    data_dir = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "data")
    for d in ("dispatch", "identlist", "errlist", "recording"):
        os.makedirs(os.path.join(out, d), exist_ok=True)
    # Dispatcher input: setup byte, selection byte, then records of one
    # query-code byte and 36 block bytes.
    seeds = {
        "ident": bytes([0x00, 0xFF])
        + bytes([0]) + block(0xF6, b"0250021620")
        + bytes([0]) + block(0xF6, b"3217537621")
        + bytes([0]) + block(0xF6, b"4321098BA"),
        "ml41": bytes([0x04, 0xFF])
        + bytes([18]) + block(0xFE, [60]) + bytes([15]) + block(0xFB, [1, 2])
        + bytes([21]) + block(0xFE, [0, 0]) + bytes([19]) + block(0xFE, [0x24])
        + bytes([26]) + block(0xFE, [0x20]),
        "m15": bytes([0x05, 0xFF])
        + bytes([22]) + block(0xF4, range(1, 29))
        + bytes([23]) + block(0xEE, [1, 0x81, 0x2C, 0, 0, 0, 128])
        + bytes([24]) + block(0xFE, [4]),
        "faults": bytes([0x00, 0x00])
        + bytes([17]) + block(0xFC, [12, 0xE0, 0, 0, 3] + [0] * 8)
        + bytes([17]) + block(0xFC, [0] * 12)
        + bytes([17]) + block(0xFC, [0]),
        "eprom": bytes([0x01, 0x00]) + (bytes([2]) + block(0xFD, range(32))) * 20,
    }
    for name, content in seeds.items():
        with open(os.path.join(out, "dispatch", name), "wb") as f:
            f.write(content)
    for name in ("BN.lst", "AC.lst"):
        src = os.path.join(data_dir, name)
        if os.path.exists(src):
            shutil.copy(src, os.path.join(out, "identlist", name))
    for name in ("ErrE.lst", "ErrR.lst"):
        src = os.path.join(data_dir, name)
        if os.path.exists(src):
            shutil.copy(src, os.path.join(out, "errlist", name))

    # Recordings: the written form, and what a spreadsheet makes of it.
    recordings = {
        "m15.csv": b"time_s,ES (rpm),SPARK (deg),INJP (ms),AFS (V),BATT (V),CTS (C),TVS pos.\n"
        b"0.000,800,12,3.20,1.50,13.8,85,IDLE\n0.207,840,-3,,1.52,13.9,86,FULL\n"
        b"0.414,2400,30,5.75,2.10,14.1,86,MID\n",
        "ml41.csv": b"time_s,ES (rpm),O2S (mV),TC (ms)\n0.000,760,450,1.5\n0.912,780,-200,2.1\n",
        "spreadsheet.csv": b"\xef\xbb\xbftime_s;ES (rpm);\"INJP (ms)\";Note\r\n0,000;800;3,20;a\r\n"
        b"0,250;;3,25;\"b;c\"\r\n",
        "odd.csv": b"time_s,ES (rpm),Speed,ES (rpm),FTVV (%)\n1e2,+5,x,1,0.5\n,,,\n0.1,1.2.3,,,\n",
    }
    for name, content in recordings.items():
        with open(os.path.join(out, "recording", name), "wb") as f:
            f.write(content)


if __name__ == "__main__":
    main()
