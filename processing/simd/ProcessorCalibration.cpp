// The depth processor's calibration tables: cyclic-error tables from the calibration records and the
// gradient tables, zero until the calibration files and polynomials are read.
#include "processing/simd/Processor.h"

#include "foundation/ZQLogger.h"

#include <cstring>

namespace Kestravion::Calc {

void Processor::loadSystemCalibration()
{
    Utils::Threading::RecursiveAutoLock guard(_lock);
    _cyclicErrorTable1.update(_processorData.calibration.m_cyclicErrorCorrection1);
    _cyclicErrorTable2.update(_processorData.calibration.m_cyclicErrorCorrection2);
    _activeCyclicErrorTable = &_cyclicErrorTable1;
    Utils::ScopedLogger logger;
    if (logger)
        logger->info("Successfully loaded system calibration values");
}

void Processor::loadGradientCalibration()
{
    Utils::Threading::RecursiveAutoLock guard(_lock);
    const int width = static_cast<std::int16_t>(_processorData.width);
    const int height = static_cast<std::int16_t>(_processorData.height);
    const std::size_t n = width > 0 && height > 0 ? static_cast<std::size_t>(width) * height : 0;
    _gradientTable1.reset();
    _gradientTable2.reset();
    _gradientTable3.reset();
    _activeGradientTable = nullptr;
    _gradientTable3 = allocateAligned<std::int16_t>(n);
    _gradientTable1 = allocateAligned<std::int16_t>(n);
    _gradientTable2 = allocateAligned<std::int16_t>(n);
    std::memset(_gradientTable1.get(), 0, n * sizeof(std::int16_t));
    std::memset(_gradientTable2.get(), 0, n * sizeof(std::int16_t));
    std::memset(_gradientTable3.get(), 0, n * sizeof(std::int16_t));
    _activeGradientTable = _gradientTable1.get();
}

bool Processor::loadGradientCalibrationFile()
{
    return false;
}

bool Processor::buildGradientTable(std::int16_t*, const ROM::GradientDistortionCorrectionData&)
{
    return false;
}

bool Processor::computeGradientTable(std::int16_t*, int, int, const ROM::GradientDistortionCorrectionData&,
                                     int)
{
    return true;
}

} // namespace Kestravion::Calc
