// The range probe of the number editors: writes at both ends of the type, and the range a refusal names.
#pragma once

#include "panels/PropertyRangeParsing.h"

#include <Kestravion/Exception.h>

#include <type_traits>

enum class RangeProbeResult
{
    // A write was refused and its message gave the range: minimum, maximum and (when above 0) step are it.
    RangeRead,
    // A write was refused with a message without the fields: the caller's values stay.
    RefusalUnreadable,
    // Both ends were taken: the range is the whole of wholeMinimum to largest, the step the caller's.
    BothEndsAccepted,
};

// read() gives the current value and write(value) writes one, raising the library's exceptions. Writes
// largest, then smallest, then the value read back; the property ends with the value it had, also when an
// exception other than ArgumentException ends the probe (which then passes on). A step of 0 or below in a
// refusal (every value in between is taken) keeps the caller's step.
template <typename T, typename Read, typename Write>
RangeProbeResult probePropertyRange(Read read, Write write, T largest, T smallest, T wholeMinimum, T& minimum,
                                    T& maximum, T& step)
{
    const T value = read();
    bool moved = false;
    try {
        write(largest);
        moved = true;
        write(smallest);
        write(value);
        moved = false;
    } catch (const Kestravion::ArgumentException& exception) {
        if (moved)
            write(value);
        T readMinimum = minimum;
        T readMaximum = maximum;
        T readStep = step;
        bool parsed = false;
        if constexpr (std::is_same_v<T, int>)
            parsed = parseIntRange(exception.getMessage(), readMinimum, readMaximum, readStep);
        else
            parsed = parseFloatRange(exception.getMessage(), readMinimum, readMaximum, readStep);
        if (!parsed)
            return RangeProbeResult::RefusalUnreadable;
        minimum = readMinimum;
        maximum = readMaximum;
        if (readStep > T(0))
            step = readStep;
        return RangeProbeResult::RangeRead;
    } catch (const Kestravion::Exception&) {
        if (moved)
            write(value);
        throw;
    }
    minimum = wholeMinimum;
    maximum = largest;
    return RangeProbeResult::BothEndsAccepted;
}
