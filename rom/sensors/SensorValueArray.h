// A camera's sensor readings by sensor id, each with its kind and name.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Kestravion {

// The kind of a sensor (not the image sensor of ROM::SensorType). Every sensor of the system has kind 0.
enum SensorType : int32_t
{
    SENSOR_TYPE_DEFAULT = 0,
};

struct alignas(32) SensorValueInternal
{
    float value = 0.0F; // a temperature in degrees Celsius, in the system's use
    SensorType type = SENSOR_TYPE_DEFAULT;
    uint32_t id = 0;
    std::string name;
};

// One entry per sensor id, whose own id equals the key. Iteration follows the hash map's order, which is
// neither sorted nor the insertion order; getIndexOf, getInternal and begin() all use that one order.
// A value type: copies are deep. Not synchronised.
class SensorValueArray
{
public:
    using Map = std::unordered_map<uint32_t, SensorValueInternal>;
    using const_iterator = Map::const_iterator;

    SensorValueArray();
    // Value 0.0 and kind 0 for each (id, name).
    explicit SensorValueArray(const std::unordered_map<uint32_t, std::string>& names);
    // Keyed by each element's id; a later element replaces an earlier one with the same id.
    explicit SensorValueArray(const std::vector<SensorValueInternal>& values);
    SensorValueArray(const SensorValueArray& other);
    SensorValueArray& operator=(const SensorValueArray& other);
    virtual ~SensorValueArray();

    // Inserts the entry, or overwrites all four fields of the entry with that id.
    void addSensor(SensorType type, uint32_t id, const std::string& name, float value);
    // A copy of the entry; for an absent id: value 0.0, kind 0, that id and the name "unknown sensor".
    SensorValueInternal get(uint32_t id) const;
    // Sets the value of an existing entry; an absent id is ignored.
    void set(uint32_t id, float value);
    bool contains(uint32_t id) const;
    // The position of the id in iteration order, -1 when absent.
    int getIndexOf(uint32_t id) const;

    const_iterator begin() const { return m_values.begin(); }
    const_iterator end() const { return m_values.end(); }
    const_iterator find(uint32_t id) const { return m_values.find(id); }
    std::size_t size() const { return m_values.size(); }

    // Every entry, in iteration order.
    std::vector<SensorValueInternal> getInternal() const;

private:
    Map m_values;
};

} // namespace Kestravion
