// The shared ranges of the interpreter parameters and the hardware test.
#include "plugins/cdk/interpreter/ParameterTable.h"

#include "foundation/counting/MakeCounted.h"

#include <algorithm>
#include <vector>

namespace Kestravion {
namespace {

constexpr HardwareIDs s_cdkBoard{0x0451, 0x9100, 0, 0};

ParameterRangeInternal<int>* newIntRange(int min, int max, int step)
{
    return Utils::makeCounted<ParameterRangeInternal<int>>(min, max, step).detach();
}

} // namespace

Utils::SmartPtr<ParameterRangeBaseInternal> makeFloatRange(float min, float max, float step)
{
    return Utils::makeCounted<ParameterRangeInternal<float>>(min, max, step);
}

Utils::SmartPtr<ParameterRangeBaseInternal> makeIntSet(std::initializer_list<int> values)
{
    return Utils::makeCounted<ParameterDiscreteSetInternal<int>>(std::vector<int>(values));
}

Utils::SmartPtr<ParameterRangeBaseInternal> makeRegionRange()
{
    return Utils::makeCounted<RegionOfInterestRangeInternal>(newIntRange(0, 303, 16), newIntRange(0, 239, 1),
                                                             newIntRange(16, 320, 16),
                                                             newIntRange(1, 240, 1));
}

bool matchesHardware(const HardwareMatch& match, const HardwareIDs& ids,
                     const HardwareVersionInternal& version)
{
    const BoardVersion& controller = version.controllerBoard;
    const BoardVersion& sensor = version.sensorBoard;
    return ids == s_cdkBoard && version.tofFirmwareLoaded &&
           version.tofFirmwareVersion > match.firmwareAbove && controller.present &&
           controller.moduleType == match.controllerBoard.moduleType &&
           controller.hwVersion == match.controllerBoard.hwVersion && sensor.present &&
           sensor.moduleType == match.sensorModuleType &&
           std::find(match.sensorHwVersions.begin(), match.sensorHwVersions.end(), sensor.hwVersion) !=
                   match.sensorHwVersions.end();
}

} // namespace Kestravion
