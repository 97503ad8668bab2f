#!/usr/bin/env python3
"""Writes starting corpora for the fuzz targets into <out>/dispatch,
<out>/identlist, <out>/errlist, <out>/recording, <out>/linktrace,
<out>/replay and <out>/cli.  Usage: make_seeds.py <out> [data dir]"""
import os
import shutil
import sys


def block(title, data):
    length = 3 + len(data)
    b = [length, 1, title] + list(data) + [3]
    return bytes(b + [0] * (36 - len(b)))


class Trace:
    """A link trace as the tester writes it, built step by step."""

    def __init__(self, ecu, baud):
        self.lines = ["KALVERIN-LINK-TRACE 1 program=1.21 ecu=%s baud=%d started=2026-12-13T02:45:00.123Z dropped=0"
                      % (ecu, baud)]
        self.us = 0
        self.baud = baud
        self.ecu_blocks = 0
        self.tester_blocks = 0

    def ev(self, text, step=1100):
        self.us += step
        self.lines.append("%d %s" % (self.us, text))

    def connect(self, key=(0x01, 0x8A)):
        self.ev("BAUD %d" % self.baud, 0)
        self.ev("OPEN %d" % self.baud)
        self.ev("PURGE")
        self.ev("MARK wake-up")
        self.ev("BREAK ON")
        self.ev("BREAK OFF", 200000)
        self.ev("MARK sync", 1800000)
        self.ev("RX 55", 40000)
        self.ev("MARK key-bytes")
        self.ev("RX %02X" % key[0], 3000)
        self.ev("RX %02X" % key[1], 1100)
        self.ev("TC %02X" % (~key[1] & 0xFF), 30000)
        self.ev("EC %02X" % (~key[1] & 0xFF))
        self.ev("MARK dialogue", 0)
        self.ecu_blocks = self.tester_blocks = 0

    def ecu_block(self, body, cut_after=None):
        self.ecu_blocks += 1
        self.ev("BLOCK ECU %d" % self.ecu_blocks, 0)
        b = [len(body) + 2, self.ecu_blocks * 2 - 1] + list(body)
        for i, x in enumerate(b):
            if cut_after is not None and i == cut_after:
                self.ev("TIMEOUT RX", 500000)
                return
            self.ev("RX %02X" % x, 3000)
            self.ev("TC %02X" % (~x & 0xFF))
            self.ev("EC %02X" % (~x & 0xFF))
        self.ev("RX 03", 3000)

    def tester_block(self, body, wrong_at=None):
        self.tester_blocks += 1
        self.ev("BLOCK TESTER %d" % self.tester_blocks, 0)
        b = [len(body) + 2, self.ecu_blocks * 2] + list(body)
        for i, x in enumerate(b):
            self.ev("TX %02X" % x, 25000)
            self.ev("EC %02X" % x)
            if i == wrong_at:
                self.ev("RC %02X WANT %02X" % (~x & 0xFE, ~x & 0xFF), 1500)
                return
            self.ev("RC %02X" % (~x & 0xFF), 1500)
        self.ev("TX 03", 25000)
        self.ev("EC 03")

    def end(self, why):
        self.ev("BREAK OFF")
        self.ev("PURGE")
        self.ev("CLOSE")
        self.ev("LOST " + why)

    def text(self):
        return ("\n".join(self.lines) + "\n").encode()


def traces():
    """A good session of each ECU, and sessions ending in each kind of fault."""
    out = {}
    t = Trace("ML4.1", 8861)
    t.connect()
    t.ecu_block([0xF6] + list(b"0250021620"))
    t.tester_block([0x09])
    t.ecu_block([0xF6] + list(b"3217537621"))
    t.tester_block([0x09])
    t.ecu_block([0x09])
    t.tester_block([0x08, 0x12])
    t.ecu_block([0xFE, 60])
    t.tester_block([0x09])
    t.ecu_block([0x09])
    t.end("stopped")
    out["ml41.trace"] = t.text()

    t = Trace("M1.5", 9600)
    t.connect((0x01, 0x8A))
    t.ecu_block([0xF6] + list(b"0261200520"))
    t.tester_block([0x09])
    t.ecu_block([0x09])
    t.tester_block([0x07])
    t.ecu_block([0xFC, 12, 0xE0, 0, 0, 3])
    t.tester_block([0x09])
    t.ecu_block([0x09], cut_after=1)
    t.ev("LOST no-answer")
    out["m15-cut.trace"] = t.text()

    t = Trace("ML4.1", 8861)
    t.connect()
    t.ecu_block([0x09])
    t.tester_block([0x08, 0x15], wrong_at=2)
    t.end("wrong-complement")
    t.connect()
    t.ecu_block([0x09])
    t.tester_block([0x09])
    t.ecu_block([0x40])
    t.end("length-out-of-range")
    out["ml41-faults.trace"] = t.text()

    t = Trace("none", 0)
    for rate in (9600, 8861):
        t.ev("BAUD %d" % rate)
        t.ev("OPEN %d" % rate)
        t.ev("PURGE")
        t.ev("MARK wake-up")
        t.ev("BREAK ON")
        t.ev("BREAK OFF", 200000)
        t.ev("MARK sync")
        t.ev("TIMEOUT RX", 2000000)
        t.ev("CLOSE")
        t.ev("FAIL no-sync")
    t.ev("OPEN-FAIL 9600")
    t.ev("BREAK FAIL-ON")
    t.ev("RA 00")
    t.ev("TA FF")
    t.ev("EC 12 WANT 34")
    t.ev("TIMEOUT RC")
    t.ev("FAIL port")
    out["none.trace"] = t.text() + b"# a comment\n\n99999999 SPARKLE 3\n"
    return out


def main():
    out = sys.argv[1]
    data_dir = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "data")
    for d in ("dispatch", "identlist", "errlist", "recording", "linktrace", "replay", "cli"):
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

    for name, content in traces().items():
        for d in ("linktrace", "replay"):
            with open(os.path.join(out, d, name), "wb") as f:
                f.write(content)

    # Command lines, the arguments separated by NUL bytes.
    lines = {
        "ports": ["ports"],
        "help": ["--help"],
        "ident": ["ident", "--port", "/dev/ttyUSB0", "--ecu", "ml41", "--lang=ru", "--json"],
        "faults": ["faults", "--port=virtual:m15", "--erase", "--json"],
        "switches": ["switches", "--port", "virtual:ml41", "--ecu=auto"],
        "live": ["live", "--port", "virtual:ml41", "--params", "ES,CT,BAT,TPSens", "--seconds", "2.5", "--csv", "-"],
        "live-sweeps": ["live", "--port=/dev/pts/3", "--params=es,inj", "--sweeps=10", "--csv=drive.csv"],
        "eprom": ["eprom", "--port", "virtual:m15", "--out", "image.bin"],
        "actuator": ["actuator", "iac", "--port", "virtual:ml41", "--seconds", "3", "--ecu", "m15"],
        "sub-help": ["live", "--params", "ES", "-h"],
    }
    for name, words in lines.items():
        with open(os.path.join(out, "cli", name), "wb") as f:
            f.write("\0".join(words).encode())


if __name__ == "__main__":
    main()
