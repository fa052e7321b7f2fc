// Fuzz target: arbitrary bytes as the byte forms an interpreter library hands the host: a parameter range,
// read for the value type the input chooses, and a system-state answer, read into a map that holds a command
// for every parameter. What is read must be written back the same.
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/configurations/ParameterRangeInternal.h"
#include "plugin-framework/interfaces/ParameterInterpreter.h"
#include "plugin-framework/requests/setParameterRequest.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace Kestravion;

// The record written again gives back the bytes it was read from; a region-of-interest range does not read
// the type bytes of its four ranges.
void checkRange(const ParameterRangeBaseInternal& range, const uint8_t* form, unsigned int length)
{
    unsigned int size = 0;
    range.marshal(nullptr, &size);
    if (size > length)
        std::abort();
    std::vector<uint8_t> again(size);
    range.marshal(again.data(), &size);
    if (range.getType() == PARAMETER_RANGE_TYPE_REGION_OF_INTEREST) {
        for (const std::size_t typeByte : {1, 14, 27, 40})
            again[typeByte] = form[typeByte];
    }
    if (std::memcmp(again.data(), form, size) != 0)
        std::abort();
}

// A command of the parameter's value type for each parameter; with wrongType, stream enable has an integer
// command where a bool belongs.
IO::SystemStateMap everyParameter(bool wrongType)
{
    IO::SystemStateMap state;
    for (int id = 0; id <= PARAMETER_TYPE_CAMERA_MODE; ++id) {
        const auto parameter = static_cast<ParameterType>(id);
        Utils::SmartPtr<IO::xuRequest> command;
        switch (IO::ParameterInterpreter::getParameterValueType(parameter)) {
        case PARAMETER_VALUE_TYPE_FLOAT:
            command = Utils::makeCounted<IO::setFloatParameterRequest>(parameter, 0.0f);
            break;
        case PARAMETER_VALUE_TYPE_BOOL:
            command = Utils::makeCounted<IO::setBoolParameterRequest>(parameter, false);
            break;
        case PARAMETER_VALUE_TYPE_REGION_OF_INTEREST:
            command = Utils::makeCounted<IO::setRegionOfInterestRequest>(RegionOfInterestInternal{});
            break;
        default:
            command = Utils::makeCounted<IO::setIntParameterRequest>(parameter, 0);
            break;
        }
        state[parameter] = command;
    }
    if (wrongType)
        state[PARAMETER_TYPE_STREAM_ENABLE] =
                Utils::makeCounted<IO::setIntParameterRequest>(PARAMETER_TYPE_STREAM_ENABLE, 0);
    return state;
}

// The maps are made once: unmarshal() only stores values, so what it accepts does not depend on what an
// earlier input left there, and the state goes back to its zero values (the form of a fresh map) after every
// input, so that what is written back depends on that input alone. Making the maps per input took most of
// the time of a run.
struct StateMaps
{
    IO::SystemStateMap mixed = everyParameter(true);
    IO::SystemStateMap state = everyParameter(false);
    IO::SystemStateMap again = everyParameter(false);
    const std::vector<uint8_t> zeroForm = IO::ParameterInterpreter::marshal(state);
};

} // namespace

// Input: a control byte (its low three bits the value type the range is read for), then the form.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 1u << 20)
        return 0;
    const int valueType = data[0] & 0x7;
    const auto length = static_cast<unsigned int>(size - 1);
    // A block of exactly the form's size, so that a read past it is caught.
    const auto form = std::make_unique<uint8_t[]>(length);
    std::memcpy(form.get(), data + 1, length);

    const Utils::SmartPtr<ParameterRangeBaseInternal> range(
            unmarshalParameterRange(valueType, form.get(), length));
    if (range)
        checkRange(*range, form.get(), length);

    static StateMaps maps;
    IO::ParameterInterpreter::unmarshal(maps.mixed, form.get(), length);
    const bool stored = IO::ParameterInterpreter::unmarshal(maps.state, form.get(), length);
    const std::vector<uint8_t> written = IO::ParameterInterpreter::marshal(maps.state);
    // A form that fails stores nothing: the state is still the fresh one, whose round trip the empty form
    // makes, so the trip below would only repeat it.
    if (!stored) {
        if (written != maps.zeroForm)
            std::abort();
        return 0;
    }
    IO::ParameterInterpreter::unmarshal(maps.again, written.data(),
                                        static_cast<unsigned int>(written.size()));
    if (IO::ParameterInterpreter::marshal(maps.again) != written)
        std::abort();
    // Only a form that passed leaves values to take back.
    if (!IO::ParameterInterpreter::unmarshal(maps.state, maps.zeroForm.data(),
                                             static_cast<unsigned int>(maps.zeroForm.size())))
        std::abort();
    return 0;
}
