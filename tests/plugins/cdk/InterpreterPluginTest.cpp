// Tests of the two interpreter libraries as the CDK node uses them: made by the plug-in manager, bound by
// the host wrapper, each accepting only its board set, applying a full system state and a calibration to the
// sensor model and reading them back.
#include "camera-model/CdkSensorModel.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/ImplTypeRegistry.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginImplPtr.h"
#include "plugin-framework/PluginManager.h"
#include "plugin-framework/interfaces/ParameterInterpreter.h"
#include "plugin-framework/requests/setParameterRequest.h"
#include "plugins/cdk/SensorHarness.h"
#include "rom/calibration/Configuration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace Kestravion::Test {
namespace {

using testing::FloatNear;
using testing::UnorderedElementsAre;

constexpr GUID s_qvgaAGUID = findImplTypeRegistryEntry("TICDK_QVGAA_PARAMETER_INTERPRETER").guid;
constexpr GUID s_qvgaDGUID = findImplTypeRegistryEntry("TICDK_QVGAD_PARAMETER_INTERPRETER").guid;

GUID guidOf(Sensor sensor)
{
    return sensor == Sensor::QVGA_A ? s_qvgaAGUID : s_qvgaDGUID;
}

template <typename Request, typename... Values>
Utils::SmartPtr<IO::xuRequest> request(Values... values)
{
    return Utils::makeCounted<Request>(values...);
}

IO::SystemStateMap fullStateMap()
{
    IO::SystemStateMap state;
    state[PARAMETER_TYPE_MIXING_VOLTAGE] =
            request<IO::setFloatParameterRequest>(PARAMETER_TYPE_MIXING_VOLTAGE, 0.5f);
    state[PARAMETER_TYPE_FRAME_RATE] =
            request<IO::setFloatParameterRequest>(PARAMETER_TYPE_FRAME_RATE, 25.0f);
    state[PARAMETER_TYPE_MICRO_FRAME_NUMBER] =
            request<IO::setIntParameterRequest>(PARAMETER_TYPE_MICRO_FRAME_NUMBER, 4);
    state[PARAMETER_TYPE_INTEGRATION_TIME] =
            request<IO::setFloatParameterRequest>(PARAMETER_TYPE_INTEGRATION_TIME, 2.0f);
    state[PARAMETER_TYPE_MODULATION_FREQUENCY] =
            request<IO::setFloatParameterRequest>(PARAMETER_TYPE_MODULATION_FREQUENCY, 18.0f);
    state[PARAMETER_TYPE_DEALIASING_ON] =
            request<IO::setBoolParameterRequest>(PARAMETER_TYPE_DEALIASING_ON, true);
    state[PARAMETER_TYPE_DEALIASING_FREQUENCY] =
            request<IO::setFloatParameterRequest>(PARAMETER_TYPE_DEALIASING_FREQUENCY, 12.0f);
    state[PARAMETER_TYPE_MIXING_SIGNALS_MODE] =
            request<IO::setIntParameterRequest>(PARAMETER_TYPE_MIXING_SIGNALS_MODE, 0);
    state[PARAMETER_TYPE_ILLUMINATION_MODE] =
            request<IO::setIntParameterRequest>(PARAMETER_TYPE_ILLUMINATION_MODE, 0);
    state[PARAMETER_TYPE_RAW_OUTPUT_MODE] =
            request<IO::setIntParameterRequest>(PARAMETER_TYPE_RAW_OUTPUT_MODE, 1);
    state[PARAMETER_TYPE_REGION_OF_INTEREST] =
            request<IO::setRegionOfInterestRequest>(RegionOfInterestInternal{0, 0, 320, 240});
    return state;
}

template <typename Request>
auto valueOf(const IO::SystemStateMap& state, ParameterType type)
{
    return dynamic_cast<const Request&>(*state.at(type)).value;
}

class InterpreterPlugin : public testing::TestWithParam<Sensor>
{
protected:
    Core::PluginImplPtr<IO::ParameterInterpreter> bind(Sensor sensor)
    {
        return Core::PluginImplPtr<IO::ParameterInterpreter>(guidOf(sensor));
    }
    void initialize(IO::ParameterInterpreter& interpreter, const HardwareVersionInternal& version)
    {
        interpreter.initialize(&m_model, CdkSensorModel::readRegister, CdkSensorModel::writeRegister,
                               s_cdkIds, version);
    }

    CdkSensorModel m_model{GetParam()};
};

TEST_P(InterpreterPlugin, BothLibrariesAreInterpretersAndAcceptOnlyTheirBoards)
{
    Core::PluginManager* manager = Core::PluginManager::instance();
    EXPECT_THAT(manager->getGUIDs(IMPL_TYPE_PARAMETER_INTERPRETER),
                UnorderedElementsAre(s_qvgaAGUID, s_qvgaDGUID));
    Core::PluginManager::release();

    // As the node chooses: every interpreter in turn, the first that accepts the boards is kept.
    std::vector<GUID> accepting;
    for (const Sensor sensor : {Sensor::QVGA_A, Sensor::QVGA_D}) {
        auto interpreter = bind(sensor);
        ASSERT_TRUE(interpreter);
        try {
            initialize(*interpreter, boardsOf(GetParam()));
            accepting.push_back(guidOf(sensor));
        } catch (const Plugin::InitializationPluginException& failure) {
            EXPECT_EQ(failure.message(), "Failed to initialize plugin");
            EXPECT_EQ(interpreter->getLastError(), sensor == Sensor::QVGA_A
                                                           ? "parameters not found for [ 0x451, 0x9100, 0 ] "
                                                             "with [ moduleType: 258, hwVersion: "
                                                             "8192 ]"
                                                           : "parameters not found for [ 0x451, 0x9100, 0 ] "
                                                             "with [ moduleType: 2, hwVersion: 1 ]");
        }
        interpreter->dispose();
    }
    EXPECT_EQ(accepting, std::vector<GUID>{guidOf(GetParam())});
}

TEST_P(InterpreterPlugin, AppliesAFullSystemStateAndReadsItBack)
{
    const Sensor sensor = GetParam();
    auto interpreter = bind(sensor);
    ASSERT_TRUE(interpreter);
    initialize(*interpreter, boardsOf(sensor));
    SensorHarness fields(sensor);
    // The QVGA-D modulation read divides by the sensor's own sub-frame field.
    const auto field = [&](uint32_t number) {
        const SubRegisterRow& row = fields.row(number);
        return (m_model.sensorRegister(row.address) >> row.lsb) & fieldMask(row);
    };
    if (sensor == Sensor::QVGA_D)
        m_model.setSensorRegister(387, 0x46);

    interpreter->write(fullStateMap());
    EXPECT_EQ(field(sensor == Sensor::QVGA_A ? 501 : 3), 80000u);
    EXPECT_EQ(field(sensor == Sensor::QVGA_A ? 453 : 45), 159u);
    EXPECT_EQ(m_model.deviceByte(CdkSensorModel::s_mixingVoltage), 1);

    IO::SystemStateMap state = fullStateMap();
    interpreter->read(state);
    EXPECT_THAT(valueOf<IO::setFloatParameterRequest>(state, PARAMETER_TYPE_FRAME_RATE),
                FloatNear(25.0f, 1e-3f));
    EXPECT_THAT(valueOf<IO::setFloatParameterRequest>(state, PARAMETER_TYPE_MODULATION_FREQUENCY),
                FloatNear(18.0f, 1e-3f));
    EXPECT_THAT(valueOf<IO::setFloatParameterRequest>(state, PARAMETER_TYPE_DEALIASING_FREQUENCY),
                FloatNear(12.0f, 1e-3f));
    EXPECT_EQ(valueOf<IO::setFloatParameterRequest>(state, PARAMETER_TYPE_MIXING_VOLTAGE), 50.0f);
    EXPECT_TRUE(valueOf<IO::setBoolParameterRequest>(state, PARAMETER_TYPE_DEALIASING_ON));
    EXPECT_EQ(
            dynamic_cast<const IO::setRegionOfInterestRequest&>(*state.at(PARAMETER_TYPE_REGION_OF_INTEREST))
                    .regionOfInterest,
            (RegionOfInterestInternal{0, 0, 320, 240}));
    EXPECT_NEAR(interpreter->getPhaseScaling(), 5.3333f, 1e-4f);
    EXPECT_NEAR(interpreter->getRange(), 24.9827f, 1e-4f);

    // Dealiasing is written only with the state; a failed state names the parameter.
    EXPECT_THROW(interpreter->write(PARAMETER_TYPE_DEALIASING_ON, false), Plugin::IOPluginException);
    IO::SystemStateMap refused;
    refused[PARAMETER_TYPE_MICRO_FRAME_NUMBER] =
            request<IO::setIntParameterRequest>(PARAMETER_TYPE_MICRO_FRAME_NUMBER, 3);
    try {
        interpreter->write(refused);
        ADD_FAILURE() << "no failure";
    } catch (const Plugin::IOPluginException& failure) {
        EXPECT_EQ(failure.message(), "Failed to set system state: failed to write parameter 4");
    }
    interpreter->dispose();
}

TEST_P(InterpreterPlugin, AppliesACalibrationAndReadsItBack)
{
    auto interpreter = bind(GetParam());
    ASSERT_TRUE(interpreter);
    initialize(*interpreter, boardsOf(GetParam()));
    ROM::Configuration calibration;
    calibration.m_phaseOffset1 = ROM::PhaseOffset(1000);
    calibration.m_phaseOffset1Source = ROM::OBJECT_SOURCE_USER;
    calibration.m_phaseOffset2 = ROM::PhaseOffset(-800);
    calibration.m_phaseOffset2Source = ROM::OBJECT_SOURCE_USER;
    calibration.m_temperatureCalibration1 = ROM::TemperatureCalibrationData({40.7f, 35.2f});
    calibration.m_temperatureCalibration1Source = ROM::OBJECT_SOURCE_USER;
    calibration.m_temperatureCompensation1 =
            ROM::TemperatureCompensationData(ROM::TEMP_ONE_FACTOR, {-1.25f, 1.2f});
    calibration.m_temperatureCompensation1Source = ROM::OBJECT_SOURCE_USER;
    interpreter->writeCalibration(calibration);
    // The first phase offset's register: 125 in bits 15:4.
    EXPECT_EQ(m_model.sensorRegister(55), 125u << 4);

    ROM::Configuration readBack;
    interpreter->readCalibration(&readBack);
    EXPECT_EQ(readBack.m_phaseOffset1.value, 1000);
    EXPECT_EQ(readBack.m_phaseOffset2.value, -800);
    EXPECT_EQ(readBack.m_temperatureCompensation1.algorithm, ROM::TEMP_N_FACTORS);
    EXPECT_EQ(readBack.m_temperatureCalibration1.values, (std::vector<float>{40.0f, 35.0f}));
    EXPECT_EQ(readBack.m_temperatureCompensation1.parameters, (std::vector<float>{-1.5f, 1.0f}));

    calibration.m_temperatureCompensation1.parameters.push_back(0.0f);
    m_model.clearTransfers();
    try {
        interpreter->writeCalibration(calibration);
        ADD_FAILURE() << "no failure";
    } catch (const Plugin::NotSupportedPluginException& failure) {
        EXPECT_EQ(failure.message(), "failed to write calibration: expecting 2 reference temperatures");
    }
    EXPECT_TRUE(m_model.writes().empty());
    interpreter->dispose();
}

TEST_P(InterpreterPlugin, RangesReachTheHost)
{
    auto interpreter = bind(GetParam());
    ASSERT_TRUE(interpreter);
    initialize(*interpreter, boardsOf(GetParam()));
    const auto region = interpreter->getParameterRange(PARAMETER_TYPE_REGION_OF_INTEREST);
    const auto* regionRange = dynamic_cast<RegionOfInterestRangeInternal*>(region.get());
    ASSERT_NE(regionRange, nullptr);
    EXPECT_EQ(regionRange->getWidthRange()->getMax(), 320);
    const auto rate = interpreter->getParameterRange(PARAMETER_TYPE_FRAME_RATE);
    const auto* rateRange = dynamic_cast<ParameterRangeInternal<float>*>(rate.get());
    ASSERT_NE(rateRange, nullptr);
    EXPECT_EQ(rateRange->getMax(), 60.0f);
    EXPECT_FALSE(interpreter->getParameterRange(PARAMETER_TYPE_RANGE));
    EXPECT_EQ(interpreter->getUnitType(PARAMETER_TYPE_MODULATION_FREQUENCY), UNIT_TYPE_MEGAHERTZ);
    // The region is written only with a system state; it reads back from the sensor's reset values.
    EXPECT_THROW(interpreter->setRegionOfInterest({0, 0, 16, 16}), Plugin::IOPluginException);
    EXPECT_EQ(interpreter->getRegionOfInterest(), (RegionOfInterestInternal{0, 0, 320, 240}));
    interpreter->dispose();
}

INSTANTIATE_TEST_SUITE_P(BothSensors, InterpreterPlugin, testing::Values(Sensor::QVGA_A, Sensor::QVGA_D),
                         [](const testing::TestParamInfo<Sensor>& info) { return nameOf(info.param); });

} // namespace
} // namespace Kestravion::Test
