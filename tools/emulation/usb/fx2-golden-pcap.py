#!/usr/bin/python3
"""Writes the golden usbmon capture (pcap, link type 220) of an FX2 board's session as the back end runs it
after its open: a vendor control OUT, a vendor control IN and a bulk OUT, each a submission and its
completion. umockdev replays it in order and stalls on the first transfer that differs from it.

Usage: fx2-golden-pcap.py OUTPUT [BUS DEVICE]"""

import struct
import sys

LINKTYPE_USB_LINUX_MMAPPED = 220
CONTROL, BULK = 2, 3

# The session: (kind, endpoint, setup or None, data sent, data answered).
REGISTER_WRITE = (CONTROL, 0x00, (0x40, 0xA4, 0x0000, 0x0051, 2), bytes([0x34, 0x12]), b"")
VERSION_READ = (CONTROL, 0x80, (0xC0, 0xE0, 0x0000, 0x0000, 2), b"", bytes([0x02, 0x01]))
IMAGE_WRITE = (BULK, 0x02, None, bytes(range(64)), b"")


def record(urb_id, event, kind, endpoint, bus, device, setup, length, data, status=0):
    """One usbmon record: the 64-byte mmapped header, then the captured data."""
    if setup is not None and event == "S":
        setup_bytes = struct.pack("<BBHHH", *setup)
        flag_setup = b"\0"
    else:
        setup_bytes = bytes(8)
        flag_setup = b"-"
    flag_data = b"\0" if data else (b"<" if endpoint & 0x80 else b">")
    header = struct.pack("<QcBBBHccqiiII8siiII", urb_id, event.encode(), kind, endpoint, device, bus,
                         flag_setup, flag_data, 0, 0, status, length, len(data), setup_bytes, 0, 0, 0, 0)
    assert len(header) == 64
    return header + data


def session(bus, device):
    records = []
    for urb_id, (kind, endpoint, setup, sent, answered) in enumerate((REGISTER_WRITE, VERSION_READ, IMAGE_WRITE),
                                                                       start=1):
        length = setup[4] if setup else len(sent)
        records.append(record(urb_id, "S", kind, endpoint, bus, device, setup, length, sent))
        done = len(answered) if endpoint & 0x80 else len(sent)
        records.append(record(urb_id, "C", kind, endpoint, bus, device, setup, done, answered))
    return records


def main():
    output = sys.argv[1]
    bus = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    device = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    with open(output, "wb") as capture:
        capture.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, LINKTYPE_USB_LINUX_MMAPPED))
        for number, packet in enumerate(session(bus, device)):
            capture.write(struct.pack("<IIII", 1, number * 1000, len(packet), len(packet)))
            capture.write(packet)


if __name__ == "__main__":
    main()
