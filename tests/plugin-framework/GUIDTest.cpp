// Tests of GUIDs: the grouped text form, equality and the names and brace form GUID_toString gives.
#include "plugin-framework/GUID.h"
#include "plugin-framework/ImplTypeRegistry.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <string_view>

namespace Kestravion {
namespace {

// Checks that GUID text becomes the right parts, that equality notices a changed byte, and that
// GUID_toString and the implementation registry agree. parseGUID supplies most of the GUIDs,
// partly at compile time, and GUID_toString turns them back into a registered name or, failing
// that, into braces with hexadecimal numbers. The last test holds a second copy of the whole
// registry, so adding, moving or renumbering a row there needs the same change here. No test
// changes shared state.
TEST(GUID, GroupedFormFillsThePartsInOrder)
{
    // constexpr makes the compiler run parseGUID, so the function has to stay usable in constant
    // expressions.
    constexpr GUID guid = parseGUID("9817672c-bc1f-4998-a037-0f6919ff2a61");
    static_assert(guid.Data1 == 0x9817672c && guid.Data2 == 0xbc1f && guid.Data3 == 0x4998);
    // The first three groups become whole numbers, while the last two run on as single bytes in
    // text order: a037 fills bytes 0 and 1, and 0f6919ff2a61 fills bytes 2 to 7.
    const uint8_t bytes[8] = {0xa0, 0x37, 0x0f, 0x69, 0x19, 0xff, 0x2a, 0x61};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(guid.Data4[i], bytes[i]) << "byte " << i;
}

TEST(GUID, EqualityComparesEveryByte)
{
    constexpr GUID guid = parseGUID("0e1c0eba-7fc7-4191-a11f-198bea7130c2");
    GUID other = guid;
    EXPECT_EQ(other, guid);
    // Flipping the lowest bit turns the last byte from 0xc2 into 0xc3. The fifteen bytes before it
    // stay equal, so a comparison that stopped early would miss the difference.
    other.Data4[7] ^= 1;
    EXPECT_NE(other, guid);
}

// A GUID and the text expected for it, used both for registered GUIDs and for those written in
// braces.
struct NameCase
{
    GUID guid;
    std::string text;
};

TEST(GUID, ToStringNamesRegisteredGUIDs)
{
    // The GUIDs are spelled out here instead of being looked up by name, so a wrong GUID in the
    // registry cannot also slip into the expectation.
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
    // Numbers appear in lower case without leading zeros: 0x00f0 becomes f0 and 0x0a becomes a.
    // The byte 0x41 has to come out as 41; streamed as a character type it would print the letter
    // A. 0x80 and 0xff would show up as long sign-extended numbers if a byte were widened as a
    // signed value.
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
    // The static_assert compiles only if the lookup by name works in a constant expression, so a
    // renamed row or a lookup that needs run time breaks the build, not just the test.
    static_assert(findImplTypeRegistryEntry("MOCK_ENUMERATOR_IMPL").guid ==
                  parseGUID("fc220094-b372-4521-a791-c8e649c3d07b"));
    static_assert(findImplTypeRegistryEntry("MOCK_ENUMERATOR_IMPL").implType == IMPL_TYPE_ENUMERATOR);
    // Goes the whole way round, from name to row to GUID and back to the name.
    EXPECT_EQ(GUID_toString(findImplTypeRegistryEntry("MOCKDEPTH_IMPL").guid), "MOCKDEPTH_IMPL");
}

// Every row of the registry in table order: name, GUID, implementation type number.
struct RegistryRow
{
    std::string_view name;
    GUID guid;
    // Held as a plain int to pin the number behind each enumerator. Renumbering the enumeration
    // fails here, although code that uses the enumerator names would still compile.
    int implType;
};

// Compares the registry with the copy below, position by position. A row inserted in the middle
// therefore shifts every later row and reports a failure for each of them.
TEST(GUID, RegistryHoldsEveryKnownImplementationInOrder)
{
    constexpr RegistryRow rows[] = {
            {"CDK_ENUMERATOR_IMPL", parseGUID("9817672c-bc1f-4998-a037-0f6919ff2a61"), 6},
            {"DEFAULT_ENUMERATOR_IMPL", parseGUID("cbb2f4eb-b3bd-49d8-bfbf-a0b7484a8018"), 6},
            {"MOCKAUDIODEVICE_IMPL", parseGUID("4ca25a19-5a93-4238-9460-73e493eb99ee"), 4},
            {"MOCKVIDEODEVICE_IMPL", parseGUID("39e23fc6-e54a-4cd0-9fb4-67c1781e2c5b"), 5},
            {"MOCKKV170VIDEODEVICE_IMPL", parseGUID("bde03283-b1d3-4b17-8d7d-e2f868935b06"), 5},
            {"LIBUVCVIDEO_IMPL", parseGUID("a4f29de6-2e67-49f9-bb89-71d6b76df7cb"), 5},
            {"CYFX2VIDEO_IMPL", parseGUID("d845b20e-63b1-4b39-b64c-9a06ef9235d1"), 5},
            {"MockDevice", parseGUID("84f704fa-25d3-4341-981e-450cee6e4b69"), 7},
            {"V4L2VIDEO_IMPL", parseGUID("be2102e3-7f31-4d84-bab4-1290e507120c"), 5},
            {"KV170V2_IMPL", parseGUID("ed25e8ce-9c17-4353-9d7f-5f175ee9bf42"), 1},
            {"TI_CDK_IMPL", parseGUID("8a6e7216-3bd4-4eb2-a06a-1a66ecb92b62"), 1},
            {"StereoLR", parseGUID("a2787f58-10b7-44f2-be82-10c7c03b1f32"), 7},
            {"KV160", parseGUID("22e9970e-c470-4a5f-84b9-dc019fdd8eea"), 7},
            {"KV295", parseGUID("cea5083e-5b98-4fdc-b0e1-15acc2a35338"), 7},
            {"KV175", parseGUID("0e1c0eba-7fc7-4191-a11f-198bea7130e2"), 7},
            {"MOLBRIN_DEPTH_IMPL", parseGUID("340c6b5e-643d-451e-823e-be395ce17e0b"), 1},
            {"KV170B", parseGUID("ee87dd55-d142-48b2-999a-b73653a36729"), 7},
            {"ALSAAUDIO_IMPL", parseGUID("2f960193-8da7-44ef-b207-8de5e6748a5b"), 4},
            {"KV170_IMPL", parseGUID("f7bd875b-0c5f-4007-86bc-ab0d350d3927"), 1},
            {"MOCK_ENUMERATOR_IMPL", parseGUID("fc220094-b372-4521-a791-c8e649c3d07b"), 6},
            {"ZQCDK", parseGUID("9389eee3-8f75-44ad-ba93-21c2ccdca28d"), 7},
            {"KV150_IMPL", parseGUID("939c42f3-a9df-45b4-97d4-c7a145cb0194"), 1},
            {"KV290B", parseGUID("8850baf4-729b-4ffb-86e6-f5c45d224c6a"), 7},
            {"TICDK", parseGUID("891a69e0-7ee0-4fb7-995a-43097db838dc"), 7},
            {"NULL_IMPL", parseGUID("1024966d-1634-4756-9abc-999791591f45"), 0},
            {"KV290_LEGACY_IMPL", parseGUID("8635e320-718f-4e2a-a700-21d4c9dc92c2"), 1},
            {"IMP_KV176", parseGUID("da10b1d3-0f25-4128-b28e-f37fb283825e"), 7},
            {"KV140", parseGUID("6dc1b973-3c6c-4c8b-9e7c-2cd80fddbb39"), 7},
            {"TICDK_QVGAD_PARAMETER_INTERPRETER", parseGUID("1a971c7a-38ae-404e-953e-1976b360be5e"), 9},
            {"WMFAUDIO_IMPL", parseGUID("dd842645-f230-4e48-8ca4-b7cf0851c1c1"), 4},
            {"VR4410", parseGUID("e82a9717-5a0a-44ca-9384-b3c569fa55dd"), 7},
            {"KV170V1", parseGUID("090256d8-f2e9-4b40-a742-d3686d13ed8b"), 7},
            {"KV150", parseGUID("0e1c0eba-7fc7-4191-a11f-198bea7130c2"), 7},
            {"NORVALE_CAMERA", parseGUID("d4885f0f-281c-4c80-bfbd-255cd7b8ee1b"), 7},
            {"Generic", parseGUID("24d09f57-7b69-4e05-83c1-5521b329b3bb"), 7},
            {"KV290A", parseGUID("6df914fe-8c76-408f-b229-804ba3912879"), 7},
            {"DESCRIPTOR_STORE", parseGUID("f7cc7cf0-412d-4028-8227-21ce3c15c554"), 8},
            {"KV170", parseGUID("7fd15529-ca81-4ee6-82eb-e53c2afac8b1"), 7},
            {"FX2VIDEO_IMPL", parseGUID("5dccebbe-dc8a-40b4-b130-c4762e1b93a4"), 5},
            {"KV290", parseGUID("0ce7155d-86c7-4976-883a-53d19a61023f"), 7},
            {"UNSUPPORTED_IMPL", parseGUID("2c9986d4-8e80-443c-a29f-d6fc96f6423c"), 0},
            {"MOCK_CDK_IMPL", parseGUID("19444840-cd3a-4355-81aa-7b21eeeea806"), 1},
            {"PORTAUDIO_IMPL", parseGUID("10e9002a-ccec-455a-bb63-18df8353d4fd"), 4},
            {"KV160_IMPL", parseGUID("32cb39bf-af4c-48e2-8835-45ef83cc70a1"), 1},
            {"KV170V2COLOR_IMPL", parseGUID("f25b5a8b-5703-4f19-ba30-b90f13120aae"), 2},
            {"KV17XV3_DEPTH_IMPL", parseGUID("d25f26a0-ccc4-48ac-90f4-016f9eaa3ed2"), 1},
            {"KV170V2AUDIO_IMPL", parseGUID("130b9a8f-a0d4-4a6d-89bb-745d238e5266"), 3},
            {"KV290_IMPL", parseGUID("2166c67a-4152-4c96-9d81-2b832a64a4b5"), 1},
            {"ZQ_CDK_IMPL", parseGUID("66a45fe2-5fa9-48f3-9df2-9c551e8f0008"), 1},
            {"MOCKKV175VIDEODEVICE_IMPL", parseGUID("feb6fb4a-d7bb-4d14-847a-80e323aa6288"), 5},
            {"TICDK_QVGAA_PARAMETER_INTERPRETER", parseGUID("d440c23d-0794-4820-be0d-ce3f7aeba4b8"), 9},
            {"GENERIC_DEPTH_IMPL", parseGUID("5a012847-5da1-4474-8796-176132240bf0"), 1},
            {"GENERICCOLOR_IMPL", parseGUID("6b723241-4523-41f4-bcff-59cc7061028d"), 2},
            {"GENERICAUDIO_IMPL", parseGUID("1dccf3da-d795-42e7-8f9d-c5a36251ca8d"), 3},
            {"STEREOLRDEPTH_IMPL", parseGUID("14850ca8-028b-4807-982a-1284331e72b9"), 1},
            {"STEREOLRCOLOR_IMPL", parseGUID("e1aa956e-8bca-45cc-96b0-bc405908b219"), 2},
            {"MOCKKV150VIDEODEVICE_IMPL", parseGUID("553cc646-9047-463b-b1f4-55060001bd7a"), 5},
            {"MOCKDEPTH_IMPL", parseGUID("92cb39bf-af4c-48e2-8634-45ef83cc70a1"), 1},
            {"NORVALE_CAMERA_IMPL", parseGUID("96d9f21f-85b2-43d3-8fd0-46284867c6ba"), 1},
            {"WMFVIDEO_IMPL", parseGUID("1b27259c-ccc1-47a3-856d-d08cadc7d31b"), 5},
    };
    // ASSERT, not EXPECT, because the loop indexes the registry by this table's rows; with a
    // shorter registry it would read past the end.
    ASSERT_EQ(ImplTypeRegistry.size(), std::size(rows));
    for (std::size_t row = 0; row < std::size(rows); ++row) {
        const ImplTypeRegistryEntry& entry = ImplTypeRegistry[row];
        // The name check reports the position counted from 1, since a wrong name is the sign of a
        // shifted row. The checks after it report the expected name instead.
        EXPECT_EQ(entry.name, rows[row].name) << "row " << row + 1;
        EXPECT_EQ(entry.guid, rows[row].guid) << rows[row].name;
        // The cast is needed to compare the enumerator with the plain number in the table.
        EXPECT_EQ(static_cast<int>(entry.implType), rows[row].implType) << rows[row].name;
        // Looks each GUID up again through GUID_toString. If two rows shared a GUID, one text
        // could not match both names, so this also catches duplicates.
        EXPECT_EQ(GUID_toString(rows[row].guid), rows[row].name);
    }
}

} // namespace
} // namespace Kestravion
