// Tests of the hardware match: which board sets each interpreter accepts, the text of a refusal, and an
// instance that answers nothing after refusing.
#include "plugins/cdk/SensorHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace Kestravion::Test {
namespace {

struct MatchCase
{
    const char* name;
    Sensor boards;
    std::function<void(HardwareIDs&, HardwareVersionInternal&)> change;
    // The sensor whose interpreter accepts the set, if any.
    std::optional<Sensor> acceptedBy;
};

const MatchCase s_matchCases[] = {
        {"QVGA-A set", Sensor::QVGA_A, [](auto&, auto&) {}, Sensor::QVGA_A},
        {"QVGA-A firmware 24", Sensor::QVGA_A, [](auto&, auto& v) { v.tofFirmwareVersion = 24; },
         std::nullopt},
        {"QVGA-A firmware not loaded", Sensor::QVGA_A, [](auto&, auto& v) { v.tofFirmwareLoaded = false; },
         std::nullopt},
        {"QVGA-A sensor board version 2", Sensor::QVGA_A, [](auto&, auto& v) { v.sensorBoard.hwVersion = 2; },
         std::nullopt},
        {"QVGA-D set", Sensor::QVGA_D, [](auto&, auto&) {}, Sensor::QVGA_D},
        {"QVGA-D firmware 0x101", Sensor::QVGA_D, [](auto&, auto& v) { v.tofFirmwareVersion = 0x101; },
         std::nullopt},
        {"QVGA-D sensor 0x1000", Sensor::QVGA_D, [](auto&, auto& v) { v.sensorBoard.hwVersion = 0x1000; },
         Sensor::QVGA_D},
        {"QVGA-D sensor 0x1200", Sensor::QVGA_D, [](auto&, auto& v) { v.sensorBoard.hwVersion = 0x1200; },
         std::nullopt},
        {"QVGA-D controller 0x2001", Sensor::QVGA_D,
         [](auto&, auto& v) { v.controllerBoard.hwVersion = 0x2001; }, std::nullopt},
        {"revision 1", Sensor::QVGA_A, [](auto& ids, auto&) { ids.revision = 1; }, std::nullopt},
        {"interface 1", Sensor::QVGA_D, [](auto& ids, auto&) { ids.interface = 1; }, std::nullopt},
        {"vendor 0x452", Sensor::QVGA_A, [](auto& ids, auto&) { ids.vendorId = 0x452; }, std::nullopt},
        {"product 0x9101", Sensor::QVGA_D, [](auto& ids, auto&) { ids.productId = 0x9101; }, std::nullopt},
        {"controller board absent", Sensor::QVGA_A, [](auto&, auto& v) { v.controllerBoard.present = false; },
         std::nullopt},
        {"sensor board absent", Sensor::QVGA_D, [](auto&, auto& v) { v.sensorBoard.present = false; },
         std::nullopt},
};

TEST(HardwareMatch, ExactlyTheRightInterpreterAcceptsEachBoardSet)
{
    for (const MatchCase& c : s_matchCases) {
        for (const Sensor sensor : {Sensor::QVGA_A, Sensor::QVGA_D}) {
            SCOPED_TRACE(testing::Message() << c.name << " on " << nameOf(sensor));
            HardwareIDs ids = s_cdkIds;
            HardwareVersionInternal version = boardsOf(c.boards);
            c.change(ids, version);
            CdkSensorModel model(sensor);
            const auto interpreter = interpreterOf(sensor);
            const ErrorCode result = interpreter->initialize(&model, CdkSensorModel::readRegister,
                                                             CdkSensorModel::writeRegister, ids, version);
            const bool accepted = c.acceptedBy == sensor;
            EXPECT_EQ(result, accepted ? ERROR_CODE_OK : ERROR_CODE_NOT_SUPPORTED);
            if (accepted)
                continue;
            // Nothing of a refused instance answers.
            for (int type = 0; type <= PARAMETER_TYPE_NATIVE_FRAME_FORMAT; ++type) {
                int unit = 0;
                EXPECT_EQ(interpreter->getUnitType(static_cast<ParameterType>(type), &unit),
                          ERROR_CODE_NOT_SUPPORTED);
            }
            float rate = 0.0f;
            uint32_t value = 0;
            float scaling = 0.0f;
            EXPECT_EQ(interpreter->readParameter(PARAMETER_TYPE_FRAME_RATE, &rate), ERROR_CODE_NOT_SUPPORTED);
            EXPECT_EQ(interpreter->readRegisterField(37, &value), ERROR_CODE_NOT_SUPPORTED);
            EXPECT_EQ(interpreter->getPhaseScaling(&scaling), ERROR_CODE_NOT_SUPPORTED);
            EXPECT_TRUE(model.transfers().empty());
        }
    }
}

TEST(HardwareMatch, ARefusalNamesTheBoardIdsAndTheControllerBoard)
{
    SensorHarness harness(Sensor::QVGA_D, boardsOf(Sensor::QVGA_A));
    EXPECT_EQ(harness.initialized(), ERROR_CODE_NOT_SUPPORTED);
    EXPECT_EQ(harness.lastError(),
              "parameters not found for [ 0x451, 0x9100, 0 ] with [ moduleType: 2, hwVersion: 1 ]");
}

} // namespace
} // namespace Kestravion::Test
