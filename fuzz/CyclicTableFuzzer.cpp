// Fuzz target: arbitrary calibration records (any algorithm id, any number of coefficients, any float bits)
// through the cyclic-error table generator and the table's update; a refused record must leave the table as
// it was.
//
// Slower by design: every input whose record is taken builds a 65,536-entry table, each entry a sum of
// harmonics of its phase. Optimised, the fast forward table takes 0.2 ms, the inverse one 0.26 ms and the
// exact one 5.7 ms (sixteen library cosines and sines for each pair of phases p and -p); here, under the
// sanitizers and the coverage hooks, about 0.45, 3 and 9 ms. The inverse table, which the update builds for
// about four inputs in ten and which takes nearly nine tenths of the run, walks its slots one phase at a time
// wherever the forward table does not step evenly, as it does not for most fuzzed records; about 60 % of the
// run goes to the hooks libFuzzer puts on each comparison, the sanitizers' own checks of each slot access
// among them. So the target runs about 500 inputs a second, not 1,700.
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
constexpr short s_filler = 0x1234;

// The filler of the largest table, copied over a table and compared with it as whole blocks: entry by
// entry, refilling and checking a table cost as much as a cheap build.
const std::vector<short>& filler()
{
    static const std::vector<short> entries(Calc::s_cyclicErrorTableSize + 1, s_filler);
    return entries;
}

// The tables of the whole run, refilled for each input: a table's storage costs as much as a cheap build.
Calc::CyclicErrorLookupTable& tableOf(std::size_t size)
{
    static std::vector<Calc::CyclicErrorLookupTable> tables = [] {
        std::vector<Calc::CyclicErrorLookupTable> made;
        for (const std::size_t each : s_tableSizes)
            made.emplace_back(each, s_filler);
        return made;
    }();
    Calc::CyclicErrorLookupTable& table = tables[static_cast<std::size_t>(
            std::find(std::begin(s_tableSizes), std::end(s_tableSizes), size) - std::begin(s_tableSizes))];
    std::copy_n(filler().begin(), table.size(), table.begin());
    return table;
}

// A forward table into a table of any size: refused, leaving it as it was, unless it is the right size.
void generate(const ROM::CyclicErrorCorrectionData& record, std::size_t tableSize, bool exact)
{
    Calc::CyclicErrorLookupTable& table = tableOf(tableSize);
    const bool built = Calc::generate_cyclic_error_correction_lookup_table_brads(record, table, true, exact);
    if (!built && !std::equal(table.begin(), table.end(), filler().begin()))
        std::abort();
    if (built && tableSize != Calc::s_cyclicErrorTableSize)
        std::abort();
}

// The inverse table through the update of a correction table kept over the run: a refused record leaves
// its table and record as they were.
void update(const ROM::CyclicErrorCorrectionData& record)
{
    static Calc::CyclicErrorCorrectionTable corrected;
    // Kept over the run and copied into as a block: a new copy of a table goes entry by entry.
    static std::vector<short> before(Calc::s_cyclicErrorTableSize);
    std::copy(corrected.table.begin(), corrected.table.end(), before.begin());
    const ROM::CyclicErrorAlgorithmID algorithmBefore = corrected.data.algorithm;
    if (!corrected.update(record) &&
        (!std::equal(corrected.table.begin(), corrected.table.end(), before.begin()) ||
         corrected.data.algorithm != algorithmBefore))
        std::abort();
    if (corrected.centre != corrected.table.data() + Calc::s_cyclicErrorTableSize / 2)
        std::abort();
}

} // namespace

// Input: a control byte (bit 0: the forward table, bit 1: exact; bits 2-4: the table size index of the
// forward table), a 4-byte algorithm id, then the coefficients, 4 bytes each (at most 20; a trailing partial
// value is ignored). Each input builds one table: the forward one into a table of the size it names, or the
// inverse one through the update.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 5)
        return 0;
    const uint8_t control = data[0];
    int32_t id;
    std::memcpy(&id, data + 1, sizeof id);
    std::vector<float> coefficients(std::min<std::size_t>((size - 5) / sizeof(float), 20));
    for (std::size_t i = 0; i < coefficients.size(); ++i)
        std::memcpy(&coefficients[i], data + 5 + i * sizeof(float), sizeof(float));
    const ROM::CyclicErrorCorrectionData record(static_cast<ROM::CyclicErrorAlgorithmID>(id), coefficients);
    if (control & 0x1)
        generate(record, s_tableSizes[((control >> 2) & 0x7) % std::size(s_tableSizes)], control & 0x2);
    else
        update(record);
    return 0;
}
