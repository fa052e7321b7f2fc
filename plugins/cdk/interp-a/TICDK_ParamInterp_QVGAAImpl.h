// The interpreter of the QVGA-A sensor: the shared core over the QVGA-A register table, parameters and
// system-state order.
#pragma once

#include "plugins/cdk/interpreter/TICDKParameterInterpreter.h"

namespace Kestravion {

// Accepts controller board 2 version 1 with sensor board 3 version 1 and controller firmware above 24.
// Threads: as the core's.
class TICDK_ParamInterp_QVGAAImpl final : public TICDKParameterInterpreter
{
public:
    TICDK_ParamInterp_QVGAAImpl();

    // Micro-frames, illumination and mixing-signals modes, raw output mode, mixing voltage, the voltages of
    // fitted illumination boards, region of interest, modulation and dealiasing frequency (whose failure
    // counts only while dealiasing is turned on), dealiasing, frame rate, integration time. Entries the state
    // lacks are skipped.
    ErrorCode writeSystemState(const unsigned char* data, unsigned int size) override;
};

} // namespace Kestravion
