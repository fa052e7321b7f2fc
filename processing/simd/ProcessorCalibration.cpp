// The depth processor's calibration tables: cyclic-error tables from the calibration records and the
// gradient tables from the camera's calibration file or the calibration's polynomials.
#include "processing/simd/Processor.h"

#include "processing/calibration/DepthCalibrationFile.h"
#include "processing/calibration/GradientCalibration.h"
#include "processing/calibration/GradientTable.h"

#include "foundation/messages/ZQLogger.h"

#include <cstring>

namespace Kestravion::Calc {

// Rebuilds the cyclic-error and gradient tables from the settings record in _processorData, which
// must therefore hold the new size and calibration first. Both in-memory loaders leave their first
// table active. The file loader then writes over the first gradient table, so it has to run after
// loadGradientCalibration. The methods that touch members take the recursive lock, so a caller
// already holding it may call them.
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
    // A zero or negative side gives 0 entries; 640 by 480 gives 307200 per table.
    const std::size_t n = width > 0 && height > 0 ? static_cast<std::size_t>(width) * height : 0;
    _gradientTable1.reset();
    _gradientTable2.reset();
    _gradientTable3.reset();
    // This pointer owns nothing. Clearing it before the allocations, which can throw
    // std::bad_alloc, keeps it from dangling into a freed table.
    _activeGradientTable = nullptr;
    _gradientTable3 = allocateAligned<std::int16_t>(n);
    _gradientTable1 = allocateAligned<std::int16_t>(n);
    _gradientTable2 = allocateAligned<std::int16_t>(n);
    // The allocation is uninitialised, and fillGradientTables is handed only the other two tables.
    std::memset(_gradientTable3.get(), 0, n * sizeof(std::int16_t));
    fillGradientTables(_processorData, _gradientTable1.get(), _gradientTable2.get());
    _activeGradientTable = _gradientTable1.get();
}

bool Processor::loadGradientCalibrationFile()
{
    Utils::Threading::RecursiveAutoLock guard(_lock);
    // Without a first table there is no buffer to load into.
    if (!_gradientTable1)
        return false;
    return loadDepthCalibrationFile(_processorData.deviceSerialId, cameraModelName(_processorData),
                                    static_cast<std::int16_t>(_processorData.width),
                                    static_cast<std::int16_t>(_processorData.height), _gradientTable1.get())
                   .status == CalibrationFileStatus::Loaded;
}

bool Processor::buildGradientTable(std::int16_t* table, const ROM::GradientDistortionCorrectionData& record)
{
    Utils::Threading::RecursiveAutoLock guard(_lock);
    // The Calc:: qualifier picks the free function; the bare name would find this member.
    return Calc::buildGradientTable(table, static_cast<std::int16_t>(_processorData.width),
                                    static_cast<std::int16_t>(_processorData.height), record);
}

bool Processor::computeGradientTable(std::int16_t* table, int width, int height,
                                     const ROM::GradientDistortionCorrectionData& coefficients, int columns)
{
    // Takes no lock because it uses only its arguments.
    return Calc::computeGradientTable(table, width, height, coefficients, columns);
}

} // namespace Kestravion::Calc
