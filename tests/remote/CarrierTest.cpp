// Tests of the KVR::String and KVR::Vector carriers: box sharing, boxes made on demand, conversions, and
// their wire forms with counts from outside.
#include <Kestravion/Device.h>
#include <Kestravion/Node.h>
#include <Kestravion/String.h>
#include <Kestravion/Values.h>
#include <Kestravion/Vector.h>

#include "foundation/counting/MakeCounted.h"
#include "foundation/messages/UException.h"
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "remote/CarrierWire.h"
#include "remote/DeviceImpl.h"
#include "remote/NodeImpl.h"
#include "support/FakeObjects.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace KVR {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(StringTest, WithoutABoxTheTextIsEmptyNotNull)
{
    const String text;
    ASSERT_NE(text.c_str(), nullptr);
    EXPECT_STREQ(text.c_str(), "");
    EXPECT_EQ(text.length(), 0);
    EXPECT_EQ(toStdString(text), "");
}

TEST(StringTest, KeepsEveryByte)
{
    const std::string withNul("a\0b", 3);
    const String text(withNul);
    EXPECT_EQ(text.length(), 3);
    EXPECT_EQ(toStdString(text), withNul);
    EXPECT_EQ(String("").length(), 0);
    EXPECT_EQ(toStdString(String("plain")), "plain");
}

TEST(StringTest, ANullTextIsRefused)
{
    EXPECT_THROW(String(static_cast<const char*>(nullptr)), std::logic_error);
}

TEST(StringTest, CopiesShareOneBox)
{
    String first("shared");
    const String copy(first);
    String assigned;
    assigned = first;
    EXPECT_EQ(copy.c_str(), first.c_str());
    EXPECT_EQ(assigned.c_str(), first.c_str());

    first = String();
    EXPECT_STREQ(copy.c_str(), "shared");
    // Through an alias: clang refuses a plain self-assignment.
    const String& itself = assigned;
    assigned = itself;
    EXPECT_STREQ(assigned.c_str(), "shared");
}

TEST(VectorTest, WithoutABoxItIsEmpty)
{
    const Vector<unsigned int> items;
    EXPECT_EQ(items.size(), 0);
    EXPECT_THAT(items.unmarshal(), IsEmpty());
}

TEST(VectorTest, CapacityMakesAnEmptyBox)
{
    Vector<unsigned int> items;
    EXPECT_EQ(items.capacity(), 0);
    EXPECT_EQ(items.size(), 0);
    // It is the box now, shared by a copy.
    Vector<unsigned int> copy(items);
    items.push_back(7);
    EXPECT_EQ(copy.size(), 1);
}

TEST(VectorTest, HoldsExactlyItsItems)
{
    Vector<float> items(std::vector<float>{1.5f, 2.5f, 3.5f});
    EXPECT_EQ(items.size(), 3);
    EXPECT_EQ(items.capacity(), 3);
    EXPECT_THAT(items.unmarshal(), ElementsAre(1.5f, 2.5f, 3.5f));

    Vector<float> empty(std::vector<float>{});
    EXPECT_EQ(empty.size(), 0);
    Vector<float> copy(empty);
    empty.push_back(1.0f);
    EXPECT_EQ(copy.size(), 1) << "an empty list still makes a box";
}

TEST(VectorTest, MarshalReservesTheExactCount)
{
    Vector<unsigned int> items = Vector<unsigned int>::marshal({4, 5, 6, 7, 8});
    EXPECT_EQ(items.capacity(), 5);
    EXPECT_THAT(items.unmarshal(), ElementsAre(4u, 5u, 6u, 7u, 8u));

    Vector<unsigned int> empty = Vector<unsigned int>::marshal({});
    Vector<unsigned int> copy(empty);
    empty.push_back(1);
    EXPECT_EQ(copy.size(), 1) << "marshal of nothing still makes a box";
}

TEST(VectorTest, AssignmentSharesTheBoxWithoutCopyOnWrite)
{
    Vector<unsigned int> source = Vector<unsigned int>::marshal({1});
    Vector<unsigned int> target;
    target = source;
    target.push_back(2);
    source.push_back(3);
    EXPECT_THAT(source.unmarshal(), ElementsAre(1u, 2u, 3u));
    EXPECT_THAT(target.unmarshal(), ElementsAre(1u, 2u, 3u));
}

TEST(VectorTest, ACopyOfABoxlessVectorStaysApart)
{
    Vector<unsigned int> source;
    Vector<unsigned int> target;
    target = source;
    target.push_back(1);
    EXPECT_EQ(source.size(), 0);
    EXPECT_EQ(target.size(), 1);
}

TEST(VectorTest, SelfAssignmentKeepsTheOnlyBox)
{
    Vector<unsigned int> items = Vector<unsigned int>::marshal({9, 8});
    const Vector<unsigned int>& alias = items;
    items = alias;
    EXPECT_THAT(items.unmarshal(), ElementsAre(9u, 8u));
}

TEST(VectorTest, ANegativeReserveIsALengthErrorAfterTheBoxIsMade)
{
    Vector<unsigned int> items;
    try {
        items.reserve(-1);
        FAIL() << "reserve(-1) succeeded";
    } catch (const std::length_error& error) {
        EXPECT_STREQ(error.what(), "vector::reserve");
    }
    Vector<unsigned int> copy(items);
    items.push_back(1);
    EXPECT_EQ(copy.size(), 1);
}

// Run under AddressSanitizer, a missing or extra reference per element shows as a use after free.
TEST(VectorTest, StringElementsHoldOneReferenceEach)
{
    String text("element");
    const char* characters = text.c_str();
    Vector<String> items;
    items.push_back(text);
    Vector<String> copy(items);
    EXPECT_EQ(items[0].c_str(), characters);
    text = String();
    items = Vector<String>();
    EXPECT_STREQ(copy[0].c_str(), "element");
}

// Tells when the object it watches dies.
struct DeathWatch
{
    bool died = false;
    void onDeath(Kestravion::Utils::Refcounted*, int) { died = true; }
};

// An element handle holds one reference: the object lives exactly as long as the last vector holding it.
template <typename HandleClass, typename Implementation>
void expectElementsHoldTheirObject()
{
    DeathWatch watch;
    Implementation* object = Kestravion::Utils::makeCounted<Implementation>().detach();
    object->template addWeakReference<DeathWatch, int>(&watch, &DeathWatch::onDeath, 0);
    HandleClass handle(static_cast<InstanceBase*>(object));
    object->decref(); // the handle's reference is the only one now
    {
        Vector<HandleClass> items;
        items.push_back(handle);
        const Vector<HandleClass> copy(items);
        handle.unset();
        EXPECT_FALSE(watch.died);
        EXPECT_TRUE(copy[0] == items[0]);
    }
    EXPECT_TRUE(watch.died);
}

TEST(VectorTest, HandleElementsHoldOneReferenceEach)
{
    expectElementsHoldTheirObject<Kestravion::Node, Kestravion::Test::Fake<Kestravion::DepthNodeImpl>>();
    expectElementsHoldTheirObject<Kestravion::Device, Kestravion::Test::Fake<Kestravion::DeviceImpl>>();
}

TEST(VectorTest, ConfigurationsCopyFieldByField)
{
    using Configuration = Kestravion::DepthNodeValues::Configuration;
    const Configuration configuration(Kestravion::FRAME_FORMAT_QVGA, 30,
                                      Kestravion::DepthNodeValues::CAMERA_MODE_LONG_RANGE, true);
    Vector<Configuration> items = Vector<Configuration>::marshal({configuration, Configuration()});
    EXPECT_THAT(items.unmarshal(), ElementsAre(configuration, Configuration()));
}

Kestravion::Utils::ByteArray bytesOf(int count, int elements)
{
    Kestravion::Utils::BinaryWriter writer;
    writer.write(count);
    for (int index = 0; index < elements; ++index)
        writer.write(static_cast<unsigned int>(index * 10));
    return writer.toByteArray();
}

unsigned int readUInt(Kestravion::Utils::BinaryReader& reader)
{
    return reader.readUInt();
}

TEST(CarrierWireTest, AVectorReadsItsCountOfElements)
{
    const Kestravion::Utils::ByteArray bytes = bytesOf(3, 3);
    Kestravion::Utils::BinaryReader reader(bytes.data(), bytes.size());
    const Vector<unsigned int> items = readVector<unsigned int>(reader, 4, readUInt);
    EXPECT_THAT(items.unmarshal(), ElementsAre(0u, 10u, 20u));

    Kestravion::Utils::BinaryWriter writer;
    writeVector(writer, items,
                [](Kestravion::Utils::BinaryWriter& out, unsigned int item) { out.write(item); });
    const Kestravion::Utils::ByteArray written = writer.toByteArray();
    EXPECT_EQ(std::vector<unsigned char>(written.data(), written.data() + written.size()),
              std::vector<unsigned char>(bytes.data(), bytes.data() + bytes.size()));
}

// A count the reply cannot hold fails before anything is reserved for it; a negative one reads as empty.
TEST(CarrierWireTest, CountsFromOutsideAreBoundedByTheReply)
{
    for (const int count : {4, 1000, 2147483647}) {
        const Kestravion::Utils::ByteArray bytes = bytesOf(count, 3);
        Kestravion::Utils::BinaryReader reader(bytes.data(), bytes.size());
        EXPECT_THROW(readVector<unsigned int>(reader, 4, readUInt), Kestravion::Utils::UIOException) << count;
    }
    const Kestravion::Utils::ByteArray negative = bytesOf(-5, 0);
    Kestravion::Utils::BinaryReader reader(negative.data(), negative.size());
    EXPECT_EQ(readVector<unsigned int>(reader, 4, readUInt).size(), 0);
}

TEST(CarrierWireTest, AStringTravelsAsLengthAndBytes)
{
    Kestravion::Utils::BinaryWriter writer;
    writeString(writer, String(std::string("x\0y", 3)));
    const Kestravion::Utils::ByteArray bytes = writer.toByteArray();
    EXPECT_EQ(bytes.size(), 7);
    Kestravion::Utils::BinaryReader reader(bytes.data(), bytes.size());
    EXPECT_EQ(toStdString(readString(reader)), std::string("x\0y", 3));
}

} // namespace
} // namespace KVR
