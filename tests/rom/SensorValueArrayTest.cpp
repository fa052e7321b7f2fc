// Tests of the sensor value array and the temperature calibration: absent ids, overwrites, one iteration
// order for every positional operation, and deep copies.
#include "rom/sensors/SensorValueArray.h"
#include "rom/sensors/TemperatureCalibration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kestravion {
namespace {

// Pins down how sensor values are stored by id and how the temperature calibration keeps one such
// array per camera mode. Entries come in through addSensor or a constructor, and an id that is
// already present is overwritten, while set changes the value of existing entries only. Iteration,
// getInternal and getIndexOf have to agree on one order, whatever it is. Copies of both classes
// have to be independent of their source, which the tests show by changing the original after
// copying.
void expectEntry(const SensorValueInternal& entry, float value, SensorType type, uint32_t id,
                 const std::string& name)
{
    EXPECT_EQ(entry.value, value);
    EXPECT_EQ(entry.type, type);
    EXPECT_EQ(entry.id, id);
    EXPECT_EQ(entry.name, name);
}

// A lookup of an absent id gives a placeholder that carries the requested id, here 99, with value
// 0. The checks after it show that the lookup inserted nothing.
TEST(SensorValueArray, AbsentIdReadsAsUnknownSensorAndIsNeverCreated)
{
    SensorValueArray values;
    expectEntry(values.get(99), 0.0F, SENSOR_TYPE_DEFAULT, 99, "unknown sensor");
    EXPECT_FALSE(values.contains(99));
    EXPECT_EQ(values.getIndexOf(99), -1);
    EXPECT_EQ(values.find(99), values.end());
    // set does not add an entry: without a type and a name for the id, the call has no effect.
    values.set(99, 20.5F);
    EXPECT_FALSE(values.contains(99));
    EXPECT_EQ(values.size(), 0U);
}

TEST(SensorValueArray, AddingAnIdAgainOverwritesAllItsFields)
{
    SensorValueArray values;
    values.addSensor(SENSOR_TYPE_DEFAULT, 10, "Temperature Sensor A", 21.0F);
    // Name and value differ from the first call, so a field left over from it would show up below.
    values.addSensor(static_cast<SensorType>(3), 10, "renamed", 22.5F);
    EXPECT_EQ(values.size(), 1U);
    expectEntry(values.get(10), 22.5F, static_cast<SensorType>(3), 10, "renamed");
    values.set(10, 30.0F);
    EXPECT_EQ(values.get(10).value, 30.0F);
    // get and find have to show the same stored value after set.
    EXPECT_EQ(values.find(10)->second.value, 30.0F);
}

TEST(SensorValueArray, NameMapGivesZeroValuesOfKindZero)
{
    const SensorValueArray values({{10, "Temperature Sensor A"}, {274, "Temperature Sensor 112"}});
    EXPECT_EQ(values.size(), 2U);
    expectEntry(values.get(10), 0.0F, SENSOR_TYPE_DEFAULT, 10, "Temperature Sensor A");
    expectEntry(values.get(274), 0.0F, SENSOR_TYPE_DEFAULT, 274, "Temperature Sensor 112");
}

// The key is the id inside the element, not its position: ids 12, 13, 12 give two entries, and 12
// ends up with 3.0 and "second".
TEST(SensorValueArray, VectorIsKeyedByEachElementsIdAndLaterElementsWin)
{
    const SensorValueArray values(std::vector<SensorValueInternal>{
            {1.0F, SENSOR_TYPE_DEFAULT, 12, "first"},
            {2.0F, SENSOR_TYPE_DEFAULT, 13, "other"},
            {3.0F, SENSOR_TYPE_DEFAULT, 12, "second"},
    });
    EXPECT_EQ(values.size(), 2U);
    expectEntry(values.get(12), 3.0F, SENSOR_TYPE_DEFAULT, 12, "second");
}

TEST(SensorValueArray, PositionsFollowTheOneIterationOrder)
{
    SensorValueArray values;
    // Enough ids to make the hash map rehash past its first buckets.
    for (uint32_t id : {10U, 11U, 12U, 13U, 274U, 66U, 72U, 73U, 75U, 79U, 0U, 5000U, 7U})
        values.addSensor(SENSOR_TYPE_DEFAULT, id, "sensor " + std::to_string(id), static_cast<float>(id));

    const std::vector<SensorValueInternal> internal = values.getInternal();
    // This has to stop the test on a mismatch, since the loop below indexes internal by position.
    ASSERT_EQ(internal.size(), values.size());
    int index = 0;
    // No particular order is expected, as a hash map promises none. The iterator sets the
    // reference, and index counts along: the third id visited has to be at internal[2] and have
    // getIndexOf 2.
    for (auto position = values.begin(); position != values.end(); ++position, ++index) {
        SCOPED_TRACE(position->first);
        EXPECT_EQ(position->second.id, position->first);
        EXPECT_EQ(internal[static_cast<std::size_t>(index)].id, position->first);
        EXPECT_EQ(values.getIndexOf(position->first), index);
    }
}

TEST(SensorValueArray, CopiesAreDeep)
{
    SensorValueArray original;
    original.addSensor(SENSOR_TYPE_DEFAULT, 10, "A", 1.0F);
    SensorValueArray copy(original);
    SensorValueArray assigned;
    // Id 99 is there to show that assignment replaces the old entries instead of merging them.
    assigned.addSensor(SENSOR_TYPE_DEFAULT, 99, "gone", 9.0F);
    assigned = original;
    // Changed only after both copies exist; shared storage would make them read 2.0 instead of
    // 1.0.
    original.set(10, 2.0F);
    EXPECT_EQ(copy.get(10).value, 1.0F);
    EXPECT_EQ(assigned.get(10).value, 1.0F);
    EXPECT_FALSE(assigned.contains(99));
    // same refers to assigned itself, so the next line is a self-assignment. Clearing the target
    // before copying would lose id 10 here.
    const SensorValueArray& same = assigned;
    assigned = same;
    EXPECT_EQ(assigned.get(10).value, 1.0F);
}

TEST(TemperatureCalibration, ModesHoldTheirOwnArraysAndUnsetModesAreEmpty)
{
    TemperatureCalibration calibration;
    // A mode that was never set reads as an empty array, not as an error.
    EXPECT_EQ(calibration.getSensorValues(DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE).size(), 0U);

    SensorValueArray first;
    first.addSensor(SENSOR_TYPE_DEFAULT, 12, "C", 35.0F);
    SensorValueArray second;
    second.addSensor(SENSOR_TYPE_DEFAULT, 13, "D", 36.0F);
    calibration.setSensorValues(DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, first);
    // Setting a mode again replaces its whole array: id 12 is gone, not kept beside 13.
    calibration.setSensorValues(DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, second);
    const SensorValueArray stored =
            calibration.getSensorValues(DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE);
    EXPECT_FALSE(stored.contains(12));
    EXPECT_EQ(stored.get(13).value, 36.0F);
    // Writing one mode leaves the other unset.
    EXPECT_EQ(calibration.getSensorValues(DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE).size(), 0U);

    TemperatureCalibration copy(calibration);
    // The original gets the array with id 12, while the copy has to keep id 13 with 36.0.
    calibration.setSensorValues(DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, first);
    EXPECT_EQ(copy.getSensorValues(DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE).get(13).value, 36.0F);
    const TemperatureCalibration& same = copy;
    copy = same;
    EXPECT_TRUE(copy.getSensorValues(DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE).contains(13));
}

} // namespace
} // namespace Kestravion
