// Drift compensation and laser temperature interpolation on a frame thread while another thread configures
// the depth processor again and again: both go through the processor's lock.
#include "processing/simd/Processor.h"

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
    TemperatureCompensation::TemperatureCompensationData model;
    model.algorithm = ROM::TEMP_SMOOTHING_FACTORS;
    model.parameterCount = 3;
    model.parameters = {0.0f, 0.0f, 0.01f};
    model.sensorIdCount = 2;
    model.sensorIds = {12, 0x112};
    const auto mode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE;
    data.temperatureCompensation.setTemperatureCompensationData({{mode, model}}, false);
    data.temperatureCompensation.setCurrentMode(mode);
    SensorValueArray calibrated;
    calibrated.addSensor(SENSOR_TYPE_DEFAULT, 12, "laser", 40.0f);
    calibrated.addSensor(SENSOR_TYPE_DEFAULT, 0x112, "raw", 1000.0f);
    TemperatureCalibration temperatures;
    temperatures.setSensorValues(mode, calibrated);
    data.temperatureCompensation.setTemperatureCalibration(temperatures);
    processor->configure(data);

    std::atomic<bool> configuring{true};
    std::thread configurer([&] {
        for (int i = 0; i < 100; ++i) {
            data.calibration.m_phaseOffset1.value = static_cast<int16_t>(i);
            processor->configure(data);
        }
        configuring = false;
    });
    int frames = 0;
    while (configuring || frames == 0) {
        SensorValueArray readings;
        readings.addSensor(SENSOR_TYPE_DEFAULT, 12, "laser", 41.0f + static_cast<float>(frames % 3));
        readings.addSensor(SENSOR_TYPE_DEFAULT, 0x112, "raw", 1000.0f + static_cast<float>(frames % 40));
        Calc::setTemperatureDriftCompensation(processor.get(), readings);
        processor->interpolateLaserTemperature(readings);
        ++frames;
    }
    configurer.join();
    EXPECT_GT(frames, 0);
}

} // namespace
