// Gadget: a class of the tests with a property of every value type.
#include "types/Gadget.h"

#include "remote/ExceptionFactoryPrivate.h"
#include "remote/HandleAccess.h"
#include "types/PropertyRow.h"
#include "types/TypePrivate.h"

#include <atomic>
#include <typeinfo>
#include <utility>

namespace Kestravion::Test {

namespace {

// Binds property names to accessors and carries each Gadget call to the GadgetImpl behind its
// handle. A read or write through get or set first obtains the object from local(), then runs its
// failure hook, and only then touches the value. Values are stored by type, so rows of one type
// share one value: writing "number" also changes what "frozenNumber" reads, and "level" and
// "quietLevel" are the same float. The last four rows use Widget's accessors instead.
// Gadget::type() hands this table over when the type's properties are registered.
constexpr auto gadgetProperties = std::tuple{
        readWrite("enabled", &Gadget::get<bool>, &Gadget::set<bool>, &Gadget::isLocked),
        readWrite("number", &Gadget::get<int>, &Gadget::set<int>, &Gadget::isLocked),
        readWrite("mask", &Gadget::get<unsigned int>, &Gadget::set<unsigned int>, &Gadget::isLocked),
        readWrite("stamp", &Gadget::get<unsigned long long>, &Gadget::set<unsigned long long>,
                  &Gadget::isLocked),
        readWrite("level", &Gadget::get<float>, &Gadget::set<float>, &Gadget::isLocked),
        readWrite("exposureAuto", &Gadget::get<ExposureAuto>, &Gadget::set<ExposureAuto>, &Gadget::isLocked),
        readWrite("coordinateSystemType", &Gadget::get<CoordinateSystemType>,
                  &Gadget::set<CoordinateSystemType>, &Gadget::isLocked),
        readWrite("imuDataType", &Gadget::get<Depth::ImuDataType>, &Gadget::set<Depth::ImuDataType>,
                  &Gadget::isLocked),
        readWrite("buttonID", &Gadget::get<Depth::ButtonID>, &Gadget::set<Depth::ButtonID>,
                  &Gadget::isLocked),
        readWrite("model", &Gadget::get<Device::Model>, &Gadget::set<Device::Model>, &Gadget::isLocked),
        readWrite("capabilities", &Gadget::get<Device::Capabilities>, &Gadget::set<Device::Capabilities>,
                  &Gadget::isLocked),
        readWrite("audioCapture", &Gadget::get<Audio::Configuration>, &Gadget::set<Audio::Configuration>,
                  &Gadget::isLocked),
        readWrite("audioConfiguration", &Gadget::get<AudioNode::Configuration>,
                  &Gadget::set<AudioNode::Configuration>, &Gadget::isLocked),
        readWrite("colorCapture", &Gadget::get<Color::Configuration>, &Gadget::set<Color::Configuration>,
                  &Gadget::isLocked),
        readWrite("colorConfiguration", &Gadget::get<ColorNode::Configuration>,
                  &Gadget::set<ColorNode::Configuration>, &Gadget::isLocked),
        readWrite("depthCapture", &Gadget::get<Depth::Configuration>, &Gadget::set<Depth::Configuration>,
                  &Gadget::isLocked),
        readWrite("depthConfiguration", &Gadget::get<DepthNode::Configuration>,
                  &Gadget::set<DepthNode::Configuration>, &Gadget::isLocked),
        readWrite("acceleration", &Gadget::get<Depth::Acceleration>, &Gadget::set<Depth::Acceleration>,
                  &Gadget::isLocked),
        readWrite("stereoCameraParameters", &Gadget::get<StereoCameraParameters>,
                  &Gadget::set<StereoCameraParameters>, &Gadget::isLocked),
        readWrite("imuData", &Gadget::get<Depth::IMUData>, &Gadget::set<Depth::IMUData>, &Gadget::isLocked),
        readWrite("bytes", &Gadget::get<Pointer<unsigned char>>, &Gadget::set<Pointer<unsigned char>>,
                  &Gadget::isLocked),
        readWrite("shorts", &Gadget::get<Pointer<short>>, &Gadget::set<Pointer<short>>, &Gadget::isLocked),
        readWrite("floats", &Gadget::get<Pointer<float>>, &Gadget::set<Pointer<float>>, &Gadget::isLocked),
        readWrite("vertices", &Gadget::get<Pointer<Vertex>>, &Gadget::set<Pointer<Vertex>>,
                  &Gadget::isLocked),
        readWrite("fpVertices", &Gadget::get<Pointer<FPVertex>>, &Gadget::set<Pointer<FPVertex>>,
                  &Gadget::isLocked),
        readWrite("uvMap", &Gadget::get<Pointer<UV>>, &Gadget::set<Pointer<UV>>, &Gadget::isLocked),
        readWrite("text", &Gadget::get<std::string>, &Gadget::setText, &Gadget::isLocked),
        readWrite("words", &Gadget::get<std::vector<unsigned int>>, &Gadget::set<std::vector<unsigned int>>,
                  &Gadget::isLocked),
        readWrite("samples", &Gadget::get<std::vector<float>>, &Gadget::set<std::vector<float>>,
                  &Gadget::isLocked),
        readWrite("names", &Gadget::get<std::vector<std::string>>, &Gadget::set<std::vector<std::string>>,
                  &Gadget::isLocked),
        readWrite("audioConfigurations", &Gadget::get<std::vector<AudioNode::Configuration>>,
                  &Gadget::set<std::vector<AudioNode::Configuration>>, &Gadget::isLocked),
        readWrite("colorConfigurations", &Gadget::get<std::vector<ColorNode::Configuration>>,
                  &Gadget::set<std::vector<ColorNode::Configuration>>, &Gadget::isLocked),
        readWrite("depthConfigurations", &Gadget::get<std::vector<DepthNode::Configuration>>,
                  &Gadget::set<std::vector<DepthNode::Configuration>>, &Gadget::isLocked),
        readWrite("nodeList", &Gadget::get<std::vector<Node>>, &Gadget::set<std::vector<Node>>,
                  &Gadget::isLocked),
        readWrite("devices", &Gadget::get<std::vector<Device>>, &Gadget::set<std::vector<Device>>,
                  &Gadget::isLocked),
        readOnly("frozenNumber", &Gadget::get<int>),
        readOnly("frozenText", &Gadget::get<std::string>),
        readOnly("frozenWords", &Gadget::get<std::vector<unsigned int>>),
        readWrite("quietLevel", &Gadget::get<float>, &Gadget::set<float>, &Gadget::isLocked, 0),
        readWrite("count", &Widget::getCount, &Widget::setCount, &Widget::countIsReadOnly),
        readOnly("label", &Widget::getLabel),
        readWrite("colors", &Widget::getColors, &Widget::setColors, &Widget::colorsIsReadOnly),
        readOnly("nodes", &Widget::getNodes),
};

} // namespace

// The test uses the object's type mask, not its exact class, so a type that carries bit 41 is
// accepted. An unset handle skips the test, and a refused object is never stored.
Gadget::Gadget(const Interface& object)
{
    if (object.isSet() && !((object.getType().typeMask() >> typeID) & 1))
        throw std::bad_cast();
    m_object = object;
}

// Both the static callers and GadgetImpl::getType() come through here, so an object and its class
// report the same type.
Type Gadget::type()
{
    // One slot serves the whole process; it is atomic because calls may come from several threads.
    static std::atomic<TypeData*> slot{nullptr};
    // Sets Gadget's own bit, Widget's bit and bit 0. The 64-bit operand is needed because shifting
    // a 32-bit int by 41 would be undefined. With Widget's bit set, a mask test for Widget also
    // accepts a Gadget.
    constexpr std::uint64_t mask = (std::uint64_t{1} << typeID) | (std::uint64_t{1} << Widget::typeID) | 1;
    return TypePrivate::publish(slot, {"Test.Gadget", typeID, mask,
                                       [](TypeData& type) { registerProperties(type, gadgetProperties); }});
}

// Every accessor of Gadget goes through this check. The reference returned takes no count of its
// own, so it is good only while the object lives.
GadgetImpl& Gadget::local() const
{
    // The process is checked before the object, so a client process gets the not-supported
    // exception whatever its handle holds.
    if (!ContextImpl::getStandalone())
        throw PNotSupportedException::create("a Gadget works in a standalone process only");
    // The cast gives null both for a null pointer and for an object of another class, so the two
    // cases end in the same exception.
    auto* gadget = dynamic_cast<GadgetImpl*>(KVR::HandleAccess::instance(m_object));
    if (!gadget)
        throw PInvalidOperationException::create("the object is not set");
    return *gadget;
}

// Returns a copy, so changing the result does not change the object. The body is visible in this
// file only: a new value type needs a row in the table above to have its accessors instantiated,
// and must occur exactly once in PropertyValueTypes for the lookup by type to compile.
template <typename T>
T Gadget::get()
{
    GadgetImpl& gadget = local();
    // The hook makes an access fail by throwing; if it returns, the read goes on normally.
    if (gadget.failure)
        gadget.failure();
    return gadget.value<T>();
}

template <typename T>
void Gadget::set(T value)
{
    GadgetImpl& gadget = local();
    // Running the hook before the assignment means that a write it rejects leaves both the value
    // and the write count as they were.
    if (gadget.failure)
        gadget.failure();
    // The parameter is already the caller's copy, so moving it spares a second copy of strings and
    // vectors.
    gadget.value<T>() = std::move(value);
    ++gadget.writes;
}

// The type is named explicitly because deduction would choose const char*, which is not among the
// stored types. The text must not be null, since a std::string is built from it.
void Gadget::setText(const char* text)
{
    set<std::string>(text);
}

// One flag answers for all the writable rows that Gadget declares itself. It is only reported
// here: set() does not consult it, and the failure hook is not run.
bool Gadget::isLocked()
{
    return local().locked;
}

// The qualification matters: the bare name would mean this method, not the constant 41.
std::int32_t GadgetImpl::typeID() const
{
    return Gadget::typeID;
}

Type GadgetImpl::getType() const
{
    return Gadget::type();
}

} // namespace Kestravion::Test
