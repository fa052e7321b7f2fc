// The Shampoo filter, scalar forms: one iteration, the plain filter and the first fill-holes front end.
#include "ZQFilter/ShampooFilter.h"

#include "ShampooSteps.h"

#include <cstddef>

using namespace Kestravion::Calc::Shampoo;

// Runs the filter one pixel at a time, in raster order. The plain filter stores tau and sigma,
// prepares data and weight in place, and then repeats the iteration on result and the duals. The
// fill-holes form derives data and weight from depth and mask, calls the plain filter, and copies
// selected pixels back to depth.
void Shampoo_iterate(ShampooData& state)
{
    const std::size_t width = std::size_t(state.width);
    const std::size_t height = std::size_t(state.height);
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            const Border border{x == 0, x + 1 == width, y == 0, y + 1 == height};
            updatePixel(state, y * width + x, width, state.sigma, state.sigma, border);
        }
    }
}

void ZQFilter_Shampoo_Filter_ALU(ZQFilter_Shampoo_Handle handle, float tau, float sigma,
                                 std::int32_t iterations)
{
    handle->tau = tau;
    handle->sigma = sigma;
    const std::size_t count = std::size_t(handle->width) * std::size_t(handle->height);
    for (std::size_t i = 0; i < count; ++i)
        preparePixel(*handle, i);
    // A count of zero or less leaves result as the copy of data made by preparePixel. The duals
    // carry over from an earlier run on the same handle.
    for (std::int32_t k = 0; k < iterations; ++k)
        Shampoo_iterate(*handle);
}

void ZQFilter_ShampooFillHoles_Filter_ALU(ZQFilter_ShampooFillHoles_Handle handle, float weightMeasured,
                                          float weightBackground, float weightOther, std::int32_t iterations,
                                          float sigma, float tau)
{
    const std::size_t count = std::size_t(handle->width) * std::size_t(handle->height);
    for (std::size_t i = 0; i < count; ++i)
        fillHolesInputs(*handle, i, weightMeasured, weightBackground, weightOther);
    ZQFilter_Shampoo_Filter_ALU(handle, tau, sigma, iterations);
    for (std::size_t i = 0; i < count; ++i) {
        // Pixels of other classes keep their old depth.
        if (writtenBackByFillHoles(handle->mask[i]))
            handle->depth[i] = toMillimetres(handle->result[i]);
    }
}
