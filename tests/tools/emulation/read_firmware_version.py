#!/usr/bin/python3
"""Reads the bridge firmware version of a camera's video node through the UVC extension-unit query call.

usage: read_firmware_version.py DEVICE
Prints "length <n>" (GET_LEN of the version control) and "firmware 0x<version>" (its GET_CUR, little-endian).
"""
import ctypes
import fcntl
import os
import sys


class XUControlQuery(ctypes.Structure):
    """struct uvc_xu_control_query of linux/uvcvideo.h."""
    _fields_ = [("unit", ctypes.c_uint8), ("selector", ctypes.c_uint8), ("query", ctypes.c_uint8),
                ("size", ctypes.c_uint16), ("data", ctypes.POINTER(ctypes.c_uint8))]


def ioc(direction, kind, number, size):
    return direction << 30 | size << 16 | ord(kind) << 8 | number


UVCIOC_CTRL_QUERY = ioc(3, "u", 0x21, ctypes.sizeof(XUControlQuery))
GET_CUR, GET_LEN = 0x81, 0x85
BRIDGE_UNIT, FIRMWARE_VERSION = 4, 7


def query(fd, request, size):
    data = (ctypes.c_uint8 * size)()
    record = XUControlQuery(BRIDGE_UNIT, FIRMWARE_VERSION, request, size, data)
    fcntl.ioctl(fd, UVCIOC_CTRL_QUERY, record)
    return bytes(data)


def main():
    fd = os.open(sys.argv[1], os.O_RDWR)
    try:
        length = int.from_bytes(query(fd, GET_LEN, 2), "little")
        print("length", length)
        print("firmware 0x%08x" % int.from_bytes(query(fd, GET_CUR, length), "little"))
    finally:
        os.close(fd)


if __name__ == "__main__":
    main()
