// The interpreter of the QVGA-D sensor: the shared core over the QVGA-D register table, parameters and
// system-state order.
#pragma once

#include "plugins/cdk/interpreter/TICDKParameterInterpreter.h"

namespace Kestravion {

// Accepts controller board 0x102 version 0x2000 with sensor board 0x103 version 0x1000 or 0x1100 and
// controller firmware above 0x101. Threads: as the core's.
class TICDK_ParamInterp_QVGADImpl final : public TICDKParameterInterpreter
{
public:
    TICDK_ParamInterp_QVGADImpl();

    // Refuses, before writing anything, illumination and mixing-signals modes that set their shared field
    // apart (when the state holds both); then micro-frames, the modes, raw output mode, mixing voltage, the
    // voltages of fitted illumination boards, region of interest, frame rate, modulation and dealiasing
    // frequency (whose failure counts only while dealiasing is turned on), dealiasing, integration time.
    // Entries the state lacks are skipped.
    ErrorCode writeSystemState(const unsigned char* data, unsigned int size) override;
};

} // namespace Kestravion
