// The depth camera's lens in a VC bridge camera's image-registration record.
#include "camera-model/RegistrationLens.h"

#include <array>
#include <cstring>
#include <utility>

namespace Kestravion::CameraModel {
namespace {

// The depth camera block of the record: its 3 x 3 matrix, then k1, k2, p1, p2, k3.
constexpr std::size_t depthBlock = 14;

// The scene's lens from the block's floats.
constexpr std::pair<double Test::DepthScene::*, std::size_t> lensFields[] = {
        {&Test::DepthScene::focalLengthX, 0}, {&Test::DepthScene::principalPointX, 2},
        {&Test::DepthScene::focalLengthY, 4}, {&Test::DepthScene::principalPointY, 5},
        {&Test::DepthScene::k1, 9},           {&Test::DepthScene::k2, 10},
        {&Test::DepthScene::p1, 11},          {&Test::DepthScene::p2, 12},
        {&Test::DepthScene::k3, 13},
};

} // namespace

bool useRegistrationLens(std::span<const uint8_t> record, bool imageFromCentre, Test::DepthScene& scene)
{
    if (record.size() != registrationRecordBytes)
        return false;
    std::array<float, registrationRecordBytes / 4> floats{};
    std::memcpy(floats.data(), record.data(), record.size());
    const float* lens = floats.data() + depthBlock;
    const auto inImage = [](float centre) { return centre > 0.0F && centre < 16384.0F; };
    if (!(lens[8] == 1.0F) || !(lens[0] > 0.0F) || !(lens[4] > 0.0F) || !inImage(lens[2]) ||
        !inImage(lens[5]))
        return false;
    for (const auto& [field, index] : lensFields)
        scene.*field = lens[index];
    if (imageFromCentre) {
        scene.width = 2 * static_cast<int>(lens[2]);
        scene.height = 2 * static_cast<int>(lens[5]);
    }
    return true;
}

} // namespace Kestravion::CameraModel
