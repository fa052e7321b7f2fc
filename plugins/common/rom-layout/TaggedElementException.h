// The failures of reading a tagged ROM element (marker, CRC-16, length, data) of a KV1xx camera's EEPROM.
#pragma once

#include <exception>

namespace Kestravion::Plugin {

// Plain exceptions, not plug-in exceptions: the ROM layouts catch them, log them and only lose the item.
class TaggedElementException : public std::exception
{};

// The element reserved in the descriptor cannot even hold the 6-byte head.
class RomElementNotSupportedTaggedElementException : public TaggedElementException
{
public:
    const char* what() const noexcept override { return "ROM element not supported for this camera"; }
};

class WrongMarkerTaggedElementException : public TaggedElementException
{
public:
    const char* what() const noexcept override { return "wrong marker found, data not present"; }
};

// The stored length runs past the room the descriptor reserves for the element.
class DataSizeOutOfBoundsTaggedElementException : public TaggedElementException
{
public:
    const char* what() const noexcept override { return "data size too big for this camera"; }
};

class CrcErrorTaggedElementException : public TaggedElementException
{
public:
    const char* what() const noexcept override { return "CRC check failed"; }
};

} // namespace Kestravion::Plugin
