// Tests of the property handles themselves: life cycle and counting, comparison and hashing, and the
// property reference that travels in notifications.
#include <Kestravion/Exception.h>
#include <Kestravion/Property.h>
#include <Kestravion/PropertyBase.h>

#include "foundation/counting/MakeCounted.h"
#include "foundation/messages/UException.h"
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "foundation/serialisation/ByteArray.h"
#include "types/Gadget.h"
#include "types/PropertyData.h"
#include "types/TypePrivate.h"
#include "types/Widget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

// An accessor that counts the references on it and reports its destruction.
class WatchedAccessor : public PropertyDataImpl<Property<int>, Widget>
{
public:
    // The flag belongs to the test and is held by reference, so it has to outlive the accessor,
    // whose destructor writes to it.
    explicit WatchedAccessor(bool& destroyed)
        : PropertyDataImpl(&Widget::type, "watched", 1, nullptr, &Widget::getCount, nullptr)
        , m_destroyed(destroyed)
    {}
    // Runs when the last reference is given back, which lets a test see the moment of destruction
    // without touching the freed object.
    ~WatchedAccessor() override { m_destroyed = true; }

    // Both overrides keep a count of their own beside the one in the base, since the tests read
    // the number of holders directly.
    void incref() override
    {
        ++references;
        PropertyDataImpl::incref();
    }
    void decref() override
    {
        // The own count goes down first: the base call may destroy the object, and after that
        // `references` no longer exists.
        --references;
        PropertyDataImpl::decref();
    }

    // Starts at 1 because a new accessor already carries its creator's reference, for which
    // incref() was not called.
    int references = 1;

private:
    bool& m_destroyed;
};

// Hands out a new accessor with one reference that no handle owns. The caller must pass it to
// take() or give it back with decref(), otherwise the accessor leaks and `destroyed` stays false.
WatchedAccessor* watched(bool& destroyed)
{
    return Utils::makeCounted<WatchedAccessor>(destroyed).detach();
}

// The handles accept an untyped pointer, and a void pointer can only be turned back into the type
// it was made from. The cast to the base therefore comes first; converting the WatchedAccessor
// pointer directly could yield another address.
void* untyped(WatchedAccessor* accessor)
{
    return static_cast<PropertyData<Property<int>>*>(accessor);
}

// An unset handle holds no accessor, so comparing, converting and hashing must all work without
// one. The three ways to make it, by default, from a null pointer and by take(nullptr), give equal
// handles with hash 0.
TEST(PropertyHandle, AnUnsetHandleIsEqualToEveryUnsetHandleAndOrdersFirst)
{
    const Property<int> unset;
    const Property<int> set(Gadget::type().getProperty("number"));
    EXPECT_FALSE(unset.isSet());
    EXPECT_EQ(unset, Property<int>());
    EXPECT_EQ(unset, Property<int>(nullptr));
    EXPECT_EQ(unset, Property<int>::take(nullptr));
    EXPECT_TRUE(unset < set);
    EXPECT_TRUE(set > unset);
    EXPECT_FALSE(PropertyBase(unset).isSet());
    EXPECT_EQ(std::hash<Property<int>>()(unset), 0u);

    const PropertyBase base;
    // With no accessor there is no value type to match, so is() answers false, while as() and the
    // converting constructor give an unset typed handle.
    EXPECT_FALSE(base.is<Property<int>>());
    EXPECT_FALSE(base.as<Property<int>>().isSet());
    EXPECT_FALSE(Property<int>(base).isSet());
    EXPECT_EQ(std::hash<PropertyBase>()(base), 0u);
    EXPECT_TRUE(base < PropertyBase(set));
}

// take() adds no reference. The count stays at 1, and the end of the inner scope brings it to 0;
// had take() counted, one reference would remain and `destroyed` would still be false.
TEST(PropertyHandle, TakeAdoptsTheCreatorsReference)
{
    bool destroyed = false;
    {
        const Property<int> adopted = Property<int>::take(untyped(watched(destroyed)));
        EXPECT_TRUE(adopted.isSet());
    }
    EXPECT_TRUE(destroyed);
}

// The count runs 1, 2 inside the scope, and 1 again after it. The test still owns the creator's
// reference, which is why it may read the accessor there and must call decref() itself.
TEST(PropertyHandle, ThePointerConstructorTakesAReferenceOfItsOwn)
{
    bool destroyed = false;
    WatchedAccessor* accessor = watched(destroyed);
    {
        const Property<int> handle(untyped(accessor));
        EXPECT_EQ(accessor->references, 2);
    }
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(accessor->references, 1);
    accessor->decref();
    EXPECT_TRUE(destroyed);
}

// Assigning a handle to itself while it holds the last reference is the critical case: giving back
// first would take the count from 1 to 0 and destroy the accessor before it could be taken again.
TEST(PropertyHandle, AssignmentTakesBeforeItGivesBack)
{
    bool destroyed = false;
    WatchedAccessor* accessor = watched(destroyed);
    Property<int> only = Property<int>::take(untyped(accessor));
    const Property<int>& self = only;
    only = self;
    EXPECT_EQ(accessor->references, 1);

    // Two handles now share the accessor. Assigning one to the other takes a third reference and
    // gives one back, so the count ends at 2.
    Property<int> other = only;
    only = other;
    EXPECT_EQ(accessor->references, 2);
    other.unset();
    // The second unset() finds nothing to give back. If it did count down, the reference held by
    // `only` would be lost and the accessor destroyed early.
    other.unset();

    // The same check for the untyped handle: the copy makes 2, only.unset() leaves 1, and the
    // self-assignment must keep that last reference.
    PropertyBase untypedOnly = only;
    only.unset();
    const PropertyBase& selfBase = untypedOnly;
    untypedOnly = selfBase;
    EXPECT_EQ(accessor->references, 1);
    EXPECT_FALSE(destroyed);
    // Assigning an unset handle gives back the last reference, and the accessor goes with it.
    untypedOnly = PropertyBase();
    EXPECT_TRUE(destroyed);
}

// Equality follows the accessor, whichever kind of handle refers to it. Typed and untyped handles
// on one entry also share their hash, and neither orders before the other.
TEST(PropertyHandle, HandlesOnOneEntryCompareAndHashAlike)
{
    const PropertyBase fromTable = Gadget::type().getProperty("number");
    const PropertyBase again = Gadget::type().getProperty("number");
    const Property<int> typed = fromTable.as<Property<int>>();
    EXPECT_EQ(fromTable, again);
    EXPECT_EQ(PropertyBase(typed), fromTable);
    EXPECT_EQ(Property<int>(again), typed);
    EXPECT_EQ(std::hash<PropertyBase>()(fromTable), std::hash<PropertyBase>()(again));
    EXPECT_EQ(std::hash<Property<int>>()(typed), std::hash<PropertyBase>()(fromTable));
    EXPECT_FALSE(fromTable < again || fromTable > again);
    EXPECT_NE(fromTable, Gadget::type().getProperty("mask"));
}

// Lookup of the property reference's type id: the classes of the tests, then the library's.
Type lookupType(std::int32_t typeID)
{
    // The tests' own classes, ids 40 and 41 on the wire, are answered here; other ids go on to the
    // library's lookup.
    switch (typeID) {
    case Widget::typeID:
        return Widget::type();
    case Gadget::typeID:
        return Gadget::type();
    default:
        return TypePrivate::fromTypeID(typeID);
    }
}

// Copies the written bytes into a vector, which the test framework can compare and print and which
// outlives the local array.
std::vector<unsigned char> bytes(const Utils::BinaryWriter& writer)
{
    const Utils::ByteArray array = writer.toByteArray();
    return std::vector<unsigned char>(array.data(), array.data() + array.size());
}

// Builds a reference by hand: type id, length, then the raw characters without a terminator. The
// length is a parameter of its own so that a test can state a wrong one; reference(41, "number",
// 7) announces seven characters and supplies six.
std::vector<unsigned char> reference(std::int32_t typeID, const std::string& name, int length)
{
    Utils::BinaryWriter writer;
    writer.write(static_cast<int>(typeID));
    writer.write(length);
    writer.write(reinterpret_cast<const unsigned char*>(name.data()), static_cast<int>(name.size()));
    return bytes(writer);
}

// The reader works on the bytes of `wire`, which stay in place until the property has been looked
// up.
PropertyBase read(const std::vector<unsigned char>& wire)
{
    Utils::BinaryReader reader(wire.data(), static_cast<int>(wire.size()));
    return PropertyBase::deserialize(reader, &lookupType);
}

TEST(PropertyReference, IsTheDeclaringTypeIdAndTheName)
{
    Utils::BinaryWriter writer;
    PropertyBase::serialize(Gadget::type().getProperty("number"), writer);
    // Fourteen bytes: id 41 and length 6 as four bytes each, lowest byte first, then the six
    // letters.
    const std::vector<unsigned char> expected{41, 0, 0, 0, 6, 0, 0, 0, 'n', 'u', 'm', 'b', 'e', 'r'};
    EXPECT_EQ(bytes(writer), expected);
    EXPECT_EQ(read(expected), Gadget::type().getProperty("number"));
}

// Gadget's "count" names Widget as its declaring type, so id 40 is written rather than 41. Reading
// looks in Widget's table and finds Widget's accessor, which is a different entry from the one
// that was serialized.
TEST(PropertyReference, AnInheritedPropertyComesBackAsTheDeclaringClasssOwn)
{
    Utils::BinaryWriter writer;
    PropertyBase::serialize(Gadget::type().getProperty("count"), writer);
    EXPECT_EQ(bytes(writer), reference(40, "count", 5));
    const PropertyBase back = read(bytes(writer));
    EXPECT_EQ(back, Widget::type().getProperty("count"));
    EXPECT_NE(back, Gadget::type().getProperty("count"));
}

// Passes only if read() throws an E with exactly this message. An exception of another type is not
// caught here and fails the test by leaving it.
template <typename E>
void expectReadFailure(const std::vector<unsigned char>& wire, const std::string& message)
{
    try {
        read(wire);
        ADD_FAILURE() << "no exception; expected " << message;
    } catch (const E& failure) {
        // The two exception families name their accessor differently, and `if constexpr` compiles
        // only the call that E has.
        if constexpr (std::is_base_of_v<Exception, E>)
            EXPECT_EQ(failure.getMessage(), message);
        else
            EXPECT_EQ(failure.message(), message);
    }
}

// The name is looked up in the table of the given class alone: "number" exists in Gadget but is
// not found through Widget's id 40. The explicit sizes 8 and 47 keep the NUL and the "x" behind
// it, which a plain literal would drop.
TEST(PropertyReference, AReferenceThatNamesNoPropertyIsATransportFailure)
{
    expectReadFailure<TransportException>(reference(41, "bogus", 5),
                                          "type Test.Gadget has no property named bogus");
    expectReadFailure<TransportException>(reference(40, "number", 6),
                                          "type Test.Widget has no property named number");
    // A name cut at a NUL byte must not find the property it starts with.
    expectReadFailure<TransportException>(
            reference(41, std::string("number\0x", 8), 8),
            std::string("type Test.Gadget has no property named number\0x", 47));
    for (const std::int32_t typeID : {3, 29, -1})
        expectReadFailure<TransportException>(reference(typeID, "number", 6),
                                              "type id " + std::to_string(typeID) + " names no class");
}

// Lengths beyond the data, whether by one character, by the largest int or by being negative, must
// end like a truncated stream. The last two inputs stop inside the type id, after three bytes, and
// inside the length, after two.
TEST(PropertyReference, AReferenceCutShortIsAnEndOfStream)
{
    expectReadFailure<Utils::UIOException>(reference(41, "number", 7), "unexpected end of stream");
    expectReadFailure<Utils::UIOException>(reference(41, "number", 0x7fffffff), "unexpected end of stream");
    expectReadFailure<Utils::UIOException>(reference(41, "number", -1), "unexpected end of stream");
    expectReadFailure<Utils::UIOException>({41, 0, 0}, "unexpected end of stream");
    expectReadFailure<Utils::UIOException>({41, 0, 0, 0, 6, 0}, "unexpected end of stream");
}

TEST(PropertyReference, AnUnsetHandleHasNoReference)
{
    Utils::BinaryWriter writer;
    EXPECT_THROW(PropertyBase::serialize(PropertyBase(), writer), InvalidOperationException);
    // The refusal comes before the first byte is written, so a message under construction gets no
    // partial reference.
    EXPECT_TRUE(bytes(writer).empty());
}

} // namespace
} // namespace Kestravion::Test
