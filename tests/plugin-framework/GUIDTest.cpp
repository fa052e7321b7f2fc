// Tests of GUIDs: the grouped text form, equality and the names and brace form GUID_toString gives.
#include "plugin-framework/GUID.h"
#include "plugin-framework/ImplTypeRegistry.h"

#include <gtest/gtest.h>

#include <string>

namespace Kestravion {
namespace {

TEST(GUID, GroupedFormFillsThePartsInOrder)
{
    constexpr GUID guid = parseGUID("9817672c-bc1f-4998-a037-0f6919ff2a61");
    static_assert(guid.Data1 == 0x9817672c && guid.Data2 == 0xbc1f && guid.Data3 == 0x4998);
    const uint8_t bytes[8] = {0xa0, 0x37, 0x0f, 0x69, 0x19, 0xff, 0x2a, 0x61};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(guid.Data4[i], bytes[i]) << "byte " << i;
}

TEST(GUID, EqualityComparesEveryByte)
{
    constexpr GUID guid = parseGUID("0e1c0eba-7fc7-4191-a11f-198bea7130c2");
    GUID other = guid;
    EXPECT_EQ(other, guid);
    other.Data4[7] ^= 1;
    EXPECT_NE(other, guid);
}

struct NameCase
{
    GUID guid;
    std::string text;
};

TEST(GUID, ToStringNamesRegisteredGUIDs)
{
    const NameCase cases[] = {
            {parseGUID("0ce7155d-86c7-4976-883a-53d19a61023f"), "KV290"},
            {parseGUID("8a6e7216-3bd4-4eb2-a06a-1a66ecb92b62"), "TI_CDK_IMPL"},
            // Two GUIDs that differ in their last byte only.
            {parseGUID("0e1c0eba-7fc7-4191-a11f-198bea7130c2"), "KV150"},
            {parseGUID("0e1c0eba-7fc7-4191-a11f-198bea7130e2"), "KV175"},
            // The first and the last row.
            {parseGUID("9817672c-bc1f-4998-a037-0f6919ff2a61"), "CDK_ENUMERATOR_IMPL"},
            {parseGUID("1b27259c-ccc1-47a3-856d-d08cadc7d31b"), "WMFVIDEO_IMPL"},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(GUID_toString(c.guid), c.text);
}

TEST(GUID, ToStringWritesOtherGUIDsInHexadecimalBraces)
{
    const NameCase cases[] = {
            {GUID{1, 2, 3, {0, 1, 2, 3, 4, 5, 6, 7}}, "{1,2,3,{0,1,2,3,4,5,6,7}}"},
            {GUID{}, "{0,0,0,{0,0,0,0,0,0,0,0}}"},
            {GUID{0xffffffff, 0xabcd, 0x00f0, {0xff, 0x10, 0x0a, 0x41, 0x7f, 0x80, 0x00, 0x09}},
             "{ffffffff,abcd,f0,{ff,10,a,41,7f,80,0,9}}"},
            // A registered GUID with one byte changed is another GUID.
            {parseGUID("0ce7155d-86c7-4976-883a-53d19a61023e"),
             "{ce7155d,86c7,4976,{88,3a,53,d1,9a,61,2,3e}}"},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(GUID_toString(c.guid), c.text);
}

TEST(GUID, RegistryFindsRowsByName)
{
    static_assert(findImplTypeRegistryEntry("MOCK_ENUMERATOR_IMPL").guid ==
                  parseGUID("fc220094-b372-4521-a791-c8e649c3d07b"));
    static_assert(findImplTypeRegistryEntry("MOCK_ENUMERATOR_IMPL").implType == IMPL_TYPE_ENUMERATOR);
    EXPECT_EQ(GUID_toString(findImplTypeRegistryEntry("MOCKDEPTH_IMPL").guid), "MOCKDEPTH_IMPL");
}

} // namespace
} // namespace Kestravion
