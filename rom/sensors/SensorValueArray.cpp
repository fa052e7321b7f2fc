// A camera's sensor readings by sensor id.
#include "rom/sensors/SensorValueArray.h"

namespace Kestravion {
namespace {

// Keeps sensor readings in a hash map and looks them up, updates them and lists them by id.
// Entries come in through the constructors and addSensor(), while set() and get() never create
// one. Positions and lists follow the map's iteration order, so an insertion that rehashes the map
// can change them.
constexpr std::size_t s_initialBuckets = 10;

} // namespace

SensorValueArray::SensorValueArray()
    : m_values(s_initialBuckets)
{}

SensorValueArray::SensorValueArray(const std::unordered_map<uint32_t, std::string>& names)
    : SensorValueArray()
{
    for (const auto& [id, name] : names)
        addSensor(SENSOR_TYPE_DEFAULT, id, name, 0.0F);
}

SensorValueArray::SensorValueArray(const std::vector<SensorValueInternal>& values)
    : SensorValueArray()
{
    for (const SensorValueInternal& value : values)
        m_values[value.id] = value;
}

// The copy holds equal entries but may iterate in another order, so an index from getIndexOf()
// should not be carried over to it.
SensorValueArray::SensorValueArray(const SensorValueArray& other) = default;

SensorValueArray& SensorValueArray::operator=(const SensorValueArray& other)
{
    // Copying before the swap leaves this array untouched if the copy throws, and makes
    // self-assignment harmless.
    Map copy = other.m_values;
    m_values.swap(copy);
    return *this;
}

SensorValueArray::~SensorValueArray() = default;

void SensorValueArray::addSensor(SensorType type, uint32_t id, const std::string& name, float value)
{
    SensorValueInternal& entry = m_values[id];
    entry.value = value;
    entry.type = type;
    // operator[] creates a missing entry with id 0, so the id is written here to match the key.
    entry.id = id;
    entry.name = name;
}

SensorValueInternal SensorValueArray::get(uint32_t id) const
{
    const auto position = m_values.find(id);
    if (position != m_values.end())
        return position->second;
    SensorValueInternal unknown;
    unknown.id = id;
    unknown.name = "unknown sensor";
    return unknown;
}

void SensorValueArray::set(uint32_t id, float value)
{
    // find() rather than operator[], which would add a nameless entry for an unknown id.
    const auto position = m_values.find(id);
    if (position != m_values.end())
        position->second.value = value;
}

bool SensorValueArray::contains(uint32_t id) const
{
    return m_values.find(id) != m_values.end();
}

int SensorValueArray::getIndexOf(uint32_t id) const
{
    int index = 0;
    for (const auto& entry : m_values) {
        if (entry.first == id)
            return index;
        ++index;
    }
    return -1;
}

std::vector<SensorValueInternal> SensorValueArray::getInternal() const
{
    std::vector<SensorValueInternal> values;
    values.reserve(m_values.size());
    for (const auto& entry : m_values)
        values.push_back(entry.second);
    return values;
}

} // namespace Kestravion
