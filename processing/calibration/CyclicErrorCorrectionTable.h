// The cyclic-error correction table: the 65,536-entry phase look-up table built from a calibration record,
// its exported generator, and the record it was last built from.
#pragma once

#include "processing/calibration/AlignedAllocator.h"
#include "rom/calibration/CalibrationRecords.h"

#include <cstddef>
#include <vector>

namespace Kestravion::Calc {

// Entry k holds the corrected phase of the measured phase k - 32768 (units of 1/32768 turn), 32-byte aligned
// for the pipeline's vector loads.
using CyclicErrorLookupTable = std::vector<short, Utils::aligned_allocator<short, 32>>;

constexpr std::size_t s_cyclicErrorTableSize = 65536;

// Overwrites table from record and returns true; returns false and leaves table untouched for an unknown
// algorithm, a record with fewer coefficients than its algorithm reads (4 or 16), or a table that does not
// hold exactly 65,536 entries. direct and exact choose among the harmonic model's evaluations: the inverse
// table (direct false), the fast forward table (direct true, exact false) or the exact one (both true).
bool generate_cyclic_error_correction_lookup_table_brads(const ROM::CyclicErrorCorrectionData& record,
                                                         CyclicErrorLookupTable& table, bool direct,
                                                         bool exact);

// A table with the record it was built from; starts as the identity (algorithm NONE). Copies point centre
// at their own table.
class CyclicErrorCorrectionTable
{
public:
    CyclicErrorCorrectionTable();
    CyclicErrorCorrectionTable(const CyclicErrorCorrectionTable& other);
    CyclicErrorCorrectionTable& operator=(const CyclicErrorCorrectionTable& other);

    // Rebuilds the table when record differs from data (a NaN coefficient always differs). False, with
    // table and data unchanged, when the generator refuses the record.
    bool update(const ROM::CyclicErrorCorrectionData& record);

    ROM::CyclicErrorCorrectionData data;
    CyclicErrorLookupTable table;
    // Entry 32768: centre[p] is the entry of the signed phase p.
    const short* centre;
};

} // namespace Kestravion::Calc
