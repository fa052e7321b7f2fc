// The Shampoo state record and the creation and release of the three Shampoo handles.
#include "ZQFilter/ShampooData.h"
#include "ZQFilter/AlignedMemory.h"
#include "ZQFilter/ShampooFilter.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace {

// Builds and destroys the record that a filter handle points to. The three Initialize functions
// share createRecord, which checks the size and allocates the two dual maps, and then store the
// caller's pointers in the record. The record owns only the dual maps; the other maps stay the
// caller's and must outlive the filter calls that use them. A failed creation gives a null handle.
float* zeroedMap(std::int32_t width, std::int32_t height)
{
    const std::size_t bytes = sizeof(float) * std::size_t(width) * std::size_t(height);
    auto* map = static_cast<float*>(ZQFilter_aligned_malloc(bytes));
    // The zeros matter: the plain filter does not clear the duals itself, so its first run starts
    // from what is written here.
    if (map)
        std::memset(map, 0, bytes);
    return map;
}

// A record for a map of this size, or null when the size does not fit the record's signed fields or memory
// is short; the null handle is how the library reports that, since it neither throws nor logs.
std::unique_ptr<ShampooData> createRecord(std::uint32_t width, std::uint32_t height)
{
    constexpr std::uint64_t largest = std::numeric_limits<std::int32_t>::max();
    // The product is taken in 64 bits, where two 32-bit factors cannot overflow. 50000 × 50000 is
    // refused although each side fits. The single checks still count when the other side is 0 and
    // the product hides an oversized one.
    if (width > largest || height > largest || std::uint64_t(width) * height > largest)
        return nullptr;
    std::unique_ptr<ShampooData> record;
    try {
        record = std::make_unique<ShampooData>(std::int32_t(width), std::int32_t(height));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // A map that could not be allocated shows up as a null pointer, not as an exception. Returning
    // here destroys the record, and its destructor gives back the other map.
    if (!record->dualX || !record->dualY)
        return nullptr;
    return record;
}

} // namespace

ShampooData::ShampooData(std::int32_t width, std::int32_t height)
    : dualX(zeroedMap(width, height))
    , dualY(zeroedMap(width, height))
    , width(width)
    , height(height)
{}

ShampooData::~ShampooData()
{
    ZQFilter_aligned_free(dualX);
    ZQFilter_aligned_free(dualY);
}

void ZQFilter_Shampoo_Initialize(ZQFilter_Shampoo_Handle* handleOut, std::uint32_t width,
                                 std::uint32_t height, float* data, float* weight, float* result)
{
    std::unique_ptr<ShampooData> record = createRecord(width, height);
    // Without a record there is nothing to fill in, and release() below then hands out null.
    if (record) {
        record->data = data;
        record->weight = weight;
        record->result = result;
    }
    *handleOut = record.release();
}

void ZQFilter_ShampooFillHoles_Initialize(ZQFilter_ShampooFillHoles_Handle* handleOut, std::uint32_t width,
                                          std::uint32_t height, std::int16_t* depth, const std::uint8_t* mask,
                                          float* data, float* weight, float* result)
{
    std::unique_ptr<ShampooData> record = createRecord(width, height);
    if (record) {
        record->depth = depth;
        record->mask = mask;
        record->data = data;
        record->weight = weight;
        record->result = result;
    }
    *handleOut = record.release();
}

void ZQFilter_ShampooFillHoles2_Initialize(ZQFilter_ShampooFillHoles2_Handle* handleOut, std::uint32_t width,
                                           std::uint32_t height, std::int16_t* depth,
                                           const std::uint8_t* mask, float* sigmaX, float* sigmaY,
                                           float* data, float* weight, float* result)
{
    std::unique_ptr<ShampooData> record = createRecord(width, height);
    // Only this variant stores step maps; the adaptive sweep reads them, and the second fill-holes
    // filter writes them before each run.
    if (record) {
        record->depth = depth;
        record->mask = mask;
        record->sigmaX = sigmaX;
        record->sigmaY = sigmaY;
        record->data = data;
        record->weight = weight;
        record->result = result;
    }
    *handleOut = record.release();
}

void ZQFilter_Shampoo_Release(ZQFilter_Shampoo_Handle handle)
{
    // The unique_ptr takes ownership back and deletes the record at the end of the scope. A null
    // handle does nothing; any other must be released only once.
    std::unique_ptr<ShampooData> released(handle);
}

void ZQFilter_ShampooFillHoles_Release(ZQFilter_ShampooFillHoles_Handle handle)
{
    std::unique_ptr<ShampooData> released(handle);
}

void ZQFilter_ShampooFillHoles2_Release(ZQFilter_ShampooFillHoles2_Handle handle)
{
    std::unique_ptr<ShampooData> released(handle);
}
