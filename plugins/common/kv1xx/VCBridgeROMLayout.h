// The ROM layout the KV170 and KV150 cameras share: serial number, production id, phase delays and the
// image-registration record in the memories of their VC bridge.
#pragma once

#include "plugins/common/kv1xx/KV1xxROMLayout.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace Kestravion::Plugin {

// The items sit in ROM elements 4 (serial number), 3 (production id), 0 (phase delays) and 2 (image
// registration) of the node descriptor. Strings are USB string descriptors; the image registration is 40
// little-endian floats: the colour camera's 3 x 3 matrix and k1, k2, p1, p2, k3, the depth camera's the same,
// the rotation row by row and the translation in millimetres. A record whose fixed matrix entries are not
// exactly 0 and 1 (an erased one reads NaN) is no calibration: the descriptor's defaults stand in. An
// undefined element 4, 3 or 2 leaves its item with a warning; an undefined element 0 throws the store's
// NotSupportedPluginException; chip failures and an unsupported resolution of a camera block
// (ArgumentPluginException) pass to the caller. Nothing is read outside an element.
//
// Threads: loaded on the node's thread with the device open; a reload rewrites the items in place.
class VCBridgeROMLayout : public KV1xxROMLayout
{
public:
    static constexpr uint64_t s_imageRegistrationElement = 2;
    static constexpr uint32_t s_imageRegistrationSize = 160;

    // A string descriptor wholly in the firmware memory.
    void readSerialNumber() override;
    void readImageRegistration() override;

    // The KV170's table: the element's 16-bit values, 4 for both modes or 8 (close mode, then long range).
    void readPhaseList();
    // The KV150's one 16-bit word v, both modes' delays worked out from it (phaseWordDelays).
    void readPhaseWord();

    // The close-mode and long-range delays of phase word v: d = v x 32768 / 65535; long range d + 24576,
    // close mode d + 6057 (less 32768 above 32768) + 24576, each as a wrapping signed 16-bit number.
    static std::pair<int16_t, int16_t> phaseWordDelays(uint16_t v);
    // Overwrites the first entry of list with intrinsics' frame format; a list without one is unchanged.
    static void replaceIntrinsics(const CameraIntrinsics& intrinsics, std::vector<CameraIntrinsics>& list);

protected:
    VCBridgeROMLayout(Core::DescriptorStore* store, KV1xxEEPROM* eeprom);

private:
    // The camera block of 14 floats at block (fx, cx, fy, cy, k1, k2, p1, p2, k3 in the matrix order); its
    // size is twice the truncated centre.
    static CameraIntrinsics blockIntrinsics(std::span<const float> block);
    static bool isCalibrated(std::span<const float> record);
    // The defaults in record become the layout's, the flag cleared, with the two warnings.
    void useDefaultRegistration(const ImageRegistrationCalibration& record);
};

} // namespace Kestravion::Plugin
