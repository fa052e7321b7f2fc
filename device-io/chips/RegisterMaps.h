// The register maps of the camera models: their strobe tables and the numbers their command lists and GPIO
// commands may name.
#pragma once

#include "device-io/chips/Register.h"
#include "device-io/chips/RegisterMap.h"
#include "foundation/messages/EnumCast.h"

namespace Kestravion::IO {

// Each map is complete once constructed. Its enumerations have no named values: Strobes holds the strobe
// numbers 0 to N-1 of its table, Commands the register addresses (and meta ids from 1000) its command lists
// name, GpioPin its GPIO pin numbers; enum_cast<E, int> turns a number into E, or -1 when E does not hold it.

// Used by the KV290 and Molbrin depth node plug-ins, whose GPIO commands name its pins.
class FX2_register_map : public RegisterMap
{
public:
    enum Strobes : int
    {};
    enum Commands : int
    {};
    enum GpioPin : int
    {};

    FX2_register_map();
    ~FX2_register_map() override;
};

// Used by libKV290Depth and libKV290LegacyDepth.
class KV290_register_map : public RegisterMap
{
public:
    enum Strobes : int
    {};
    enum Commands : int
    {};

    KV290_register_map();
    ~KV290_register_map() override;
};

// Used by libKV160Depth, with the OV0570 chip object.
class KV160_register_map : public RegisterMap
{
public:
    enum Strobes : int
    {};
    enum Commands : int
    {};
    enum GpioPin : int
    {};

    KV160_register_map();
    ~KV160_register_map() override;
};

// Used by libMolbrinDepth.
class MOLBRIN_register_map : public RegisterMap
{
public:
    enum Strobes : int
    {};
    enum Commands : int
    {};

    MOLBRIN_register_map();
    ~MOLBRIN_register_map() override;
};

// Used by libKV290Depth. Its Commands are the sensor's field ids 0 to 432 (QVGADRegisterTable.h).
class QVGAD_register_map : public RegisterMap
{
public:
    enum Strobes : int
    {};
    enum Commands : int
    {};

    QVGAD_register_map();
    ~QVGAD_register_map() override;

    // The field of that id, its name "REG_" and the sensor's name in upper case (a name that begins with
    // "reg_" only upper case). An id outside the table gives an empty name, address 0, value 0, bit 0 and
    // mask 1.
    static Register get_register(Commands command);
};

// Used by no plug-in.
class StereoLR_register_map : public RegisterMap
{
public:
    enum Strobes : int
    {};
    enum Commands : int
    {};

    StereoLR_register_map();
    ~StereoLR_register_map() override;
};

// Used by libKV17Xv3Depth, with the OV0570 chip object.
class KV170V3_register_map : public RegisterMap
{
public:
    enum Strobes : int
    {};
    enum Commands : int
    {};
    enum GpioPin : int
    {};

    KV170V3_register_map();
    ~KV170V3_register_map() override;
};

// Used by libKV170v2Depth and libKV17Xv3Depth, with the OV0570 chip object.
class KV170V2_register_map : public RegisterMap
{
public:
    enum Strobes : int
    {};
    enum Commands : int
    {};
    enum GpioPin : int
    {};

    KV170V2_register_map();
    ~KV170V2_register_map() override;
};

// Used by libKV170Depth, with the VC0258 chip object.
class KV170_register_map : public RegisterMap
{
public:
    enum Strobes : int
    {};
    enum Commands : int
    {};

    KV170_register_map();
    ~KV170_register_map() override;
};

// Used by libKV150Depth, with the VC0345 chip object; its strobe values are codes, not bit
// patterns: the chip object writes code + 1 to switch a strobe on and the code to switch it off.
class KV150_register_map : public RegisterMap
{
public:
    enum Strobes : int
    {};
    enum Commands : int
    {};

    KV150_register_map();
    ~KV150_register_map() override;
};

} // namespace Kestravion::IO

namespace Kestravion {

template <>
IO::FX2_register_map::Strobes enum_cast<IO::FX2_register_map::Strobes, int>(int value);
template <>
IO::FX2_register_map::Commands enum_cast<IO::FX2_register_map::Commands, int>(int value);
template <>
IO::FX2_register_map::GpioPin enum_cast<IO::FX2_register_map::GpioPin, int>(int value);
template <>
IO::KV290_register_map::Strobes enum_cast<IO::KV290_register_map::Strobes, int>(int value);
template <>
IO::KV290_register_map::Commands enum_cast<IO::KV290_register_map::Commands, int>(int value);
template <>
IO::KV160_register_map::Strobes enum_cast<IO::KV160_register_map::Strobes, int>(int value);
template <>
IO::KV160_register_map::Commands enum_cast<IO::KV160_register_map::Commands, int>(int value);
template <>
IO::KV160_register_map::GpioPin enum_cast<IO::KV160_register_map::GpioPin, int>(int value);
template <>
IO::MOLBRIN_register_map::Strobes enum_cast<IO::MOLBRIN_register_map::Strobes, int>(int value);
template <>
IO::MOLBRIN_register_map::Commands enum_cast<IO::MOLBRIN_register_map::Commands, int>(int value);
template <>
IO::QVGAD_register_map::Strobes enum_cast<IO::QVGAD_register_map::Strobes, int>(int value);
template <>
IO::QVGAD_register_map::Commands enum_cast<IO::QVGAD_register_map::Commands, int>(int value);
template <>
IO::StereoLR_register_map::Strobes enum_cast<IO::StereoLR_register_map::Strobes, int>(int value);
template <>
IO::StereoLR_register_map::Commands enum_cast<IO::StereoLR_register_map::Commands, int>(int value);
template <>
IO::KV170V3_register_map::Strobes enum_cast<IO::KV170V3_register_map::Strobes, int>(int value);
template <>
IO::KV170V3_register_map::Commands enum_cast<IO::KV170V3_register_map::Commands, int>(int value);
template <>
IO::KV170V3_register_map::GpioPin enum_cast<IO::KV170V3_register_map::GpioPin, int>(int value);
template <>
IO::KV170V2_register_map::Strobes enum_cast<IO::KV170V2_register_map::Strobes, int>(int value);
template <>
IO::KV170V2_register_map::Commands enum_cast<IO::KV170V2_register_map::Commands, int>(int value);
template <>
IO::KV170V2_register_map::GpioPin enum_cast<IO::KV170V2_register_map::GpioPin, int>(int value);
template <>
IO::KV170_register_map::Strobes enum_cast<IO::KV170_register_map::Strobes, int>(int value);
template <>
IO::KV170_register_map::Commands enum_cast<IO::KV170_register_map::Commands, int>(int value);
template <>
IO::KV150_register_map::Strobes enum_cast<IO::KV150_register_map::Strobes, int>(int value);
template <>
IO::KV150_register_map::Commands enum_cast<IO::KV150_register_map::Commands, int>(int value);

} // namespace Kestravion
