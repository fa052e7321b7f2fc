// Drift compensation and laser temperature interpolation on a frame thread while another thread configures
// the depth processor again and again: both go through the processor's lock.
#include "processing/simd/Processor.h"

#include "CalibrationTesting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace Kestravion;

TEST(DriftCompensationThreads, CompensationAndReconfigurationShareTheProcessorsLock)
{
    const std::unique_ptr<Calc::Processor> processor = Calc::createProcessor(0);
    ASSERT_TRUE(processor);
    DepthProcessorData data;
    data.width = 16;
    data.height = 2;
    data.temperatureCompensation = Kestravion::Test::temperatureCompensation(
            ROM::TEMP_SMOOTHING_FACTORS, {0.0f, 0.0f, 0.01f}, {12, 0x112}, {{12, 40.0f}, {0x112, 1000.0f}});
    // The first configuration is made before the second thread starts, so even the earliest frame
    // meets a configured processor.
    processor->configure(data);

    std::atomic<bool> configuring{true};
    // From here until join() the configurer alone touches data. The frame loop reaches the
    // processor but not data, so data needs no lock of its own.
    std::thread configurer([&] {
        for (int i = 0; i < 100; ++i) {
            data.calibration.m_phaseOffset1.value = static_cast<int16_t>(i);
            processor->configure(data);
        }
        configuring = false;
    });
    int frames = 0;
    // The frames == 0 term gives at least one frame even when the 100 configurations end before
    // the loop is first tested; the count check below relies on it.
    while (configuring || frames == 0) {
        const SensorValueArray readings =
                Kestravion::Test::sensorReadings({{12, 41.0f + static_cast<float>(frames % 3)},
                                                  {0x112, 1000.0f + static_cast<float>(frames % 40)}});
        Calc::setTemperatureDriftCompensation(processor.get(), readings);
        processor->interpolateLaserTemperature(readings);
        ++frames;
    }
    configurer.join();
    EXPECT_GT(frames, 0);
}

} // namespace
