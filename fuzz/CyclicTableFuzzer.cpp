// Fuzz target: arbitrary calibration records (any algorithm id, any number of coefficients, any float bits)
// through the cyclic-error table generator and the table's update; a refused record must leave the table as
// it was.
#include "processing/calibration/CyclicErrorCorrectionTable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace Kestravion;

// The sizes a caller might pass by mistake, besides the right one.
constexpr std::size_t s_tableSizes[] = {Calc::s_cyclicErrorTableSize, 0, 1, Calc::s_cyclicErrorTableSize - 1,
                                        Calc::s_cyclicErrorTableSize + 1};

} // namespace

// Input: a control byte (bits 0-1: direct, exact; bits 2-4: the table size index), a 4-byte algorithm id,
// then the coefficients, 4 bytes each (at most 20; a trailing partial value is ignored).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 5)
        return 0;
    const uint8_t control = data[0];
    const bool direct = control & 0x1;
    const bool exact = control & 0x2;
    const std::size_t tableSize = s_tableSizes[((control >> 2) & 0x7) % std::size(s_tableSizes)];
    int32_t id;
    std::memcpy(&id, data + 1, sizeof id);
    std::vector<float> coefficients(std::min<std::size_t>((size - 5) / sizeof(float), 20));
    for (std::size_t i = 0; i < coefficients.size(); ++i)
        std::memcpy(&coefficients[i], data + 5 + i * sizeof(float), sizeof(float));
    const ROM::CyclicErrorCorrectionData record(static_cast<ROM::CyclicErrorAlgorithmID>(id), coefficients);

    Calc::CyclicErrorLookupTable table(tableSize, 0x1234);
    const bool built =
            Calc::generate_cyclic_error_correction_lookup_table_brads(record, table, direct, exact);
    if (!built && table != Calc::CyclicErrorLookupTable(tableSize, 0x1234))
        std::abort();
    if (built && tableSize != Calc::s_cyclicErrorTableSize)
        std::abort();

    Calc::CyclicErrorCorrectionTable corrected;
    const Calc::CyclicErrorLookupTable identity = corrected.table;
    if (!corrected.update(record) &&
        (corrected.table != identity || corrected.data.algorithm != ROM::CYCLIC_ERROR_NONE))
        std::abort();
    if (corrected.centre != corrected.table.data() + Calc::s_cyclicErrorTableSize / 2)
        std::abort();
    return 0;
}
