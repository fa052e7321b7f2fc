// The implementation registry: the names of every known plug-in implementation and camera model by GUID.
#pragma once

#include "plugin-framework/GUID.h"
#include "plugin-framework/ImplType.h"

#include <array>
#include <stdexcept>
#include <string_view>

namespace Kestravion {

// Ties each GUID to a readable name and a kind in one table built by the compiler, so no start-up
// code has to run before it is used. Lookups go both ways by linear search: GUID_toString goes
// from GUID to name at run time, and findImplTypeRegistryEntry from name to row during
// compilation. Row order matters only where two rows would match, since both searches stop at the
// first. The array's length is written out, so a new row needs a higher number: too many rows do
// not compile, while too few leave trailing rows with an empty name.
struct ImplTypeRegistryEntry
{
    // Views a string literal, which lives as long as the program, so the view stays valid wherever
    // the row is copied; a view of a temporary string would not. GUID_toString returns this text
    // unchanged as its own std::string, so renaming a row also changes what that function returns,
    // and stops the compilation of any findImplTypeRegistryEntry call still using the old name.
    std::string_view name;
    // Unique across the table: a static_assert in GUID.cpp compares every pair of rows and stops
    // the build when two are equal. All 16 bytes count, as close values do occur: the rows KV175
    // and KV150 differ only in the last byte, e2 against c2, which parseGUID reads from offset 34
    // of the text into Data4[7]. A row copied to make a new one therefore needs its own GUID
    // before it compiles.
    GUID guid;
    // The kind of the entry; nothing reads it, it documents what each GUID stands for.
    ImplType implType;
};

// Read-only, so any thread may read it. GUID_toString names a GUID by the first row that holds it; the
// MOCK rows are the GUIDs test plug-ins report.
inline constexpr std::array<ImplTypeRegistryEntry, 60> ImplTypeRegistry = {{
        {"CDK_ENUMERATOR_IMPL", parseGUID("9817672c-bc1f-4998-a037-0f6919ff2a61"), IMPL_TYPE_ENUMERATOR},
        {"DEFAULT_ENUMERATOR_IMPL", parseGUID("cbb2f4eb-b3bd-49d8-bfbf-a0b7484a8018"), IMPL_TYPE_ENUMERATOR},
        {"MOCKAUDIODEVICE_IMPL", parseGUID("4ca25a19-5a93-4238-9460-73e493eb99ee"), IMPL_TYPE_AUDIO_DEVICE},
        {"MOCKVIDEODEVICE_IMPL", parseGUID("39e23fc6-e54a-4cd0-9fb4-67c1781e2c5b"), IMPL_TYPE_VIDEO_DEVICE},
        {"MOCKKV170VIDEODEVICE_IMPL", parseGUID("bde03283-b1d3-4b17-8d7d-e2f868935b06"),
         IMPL_TYPE_VIDEO_DEVICE},
        {"LIBUVCVIDEO_IMPL", parseGUID("a4f29de6-2e67-49f9-bb89-71d6b76df7cb"), IMPL_TYPE_VIDEO_DEVICE},
        {"CYFX2VIDEO_IMPL", parseGUID("d845b20e-63b1-4b39-b64c-9a06ef9235d1"), IMPL_TYPE_VIDEO_DEVICE},
        {"MockDevice", parseGUID("84f704fa-25d3-4341-981e-450cee6e4b69"), IMPL_TYPE_DEVICE_MODEL},
        {"V4L2VIDEO_IMPL", parseGUID("be2102e3-7f31-4d84-bab4-1290e507120c"), IMPL_TYPE_VIDEO_DEVICE},
        {"KV170V2_IMPL", parseGUID("ed25e8ce-9c17-4353-9d7f-5f175ee9bf42"), IMPL_TYPE_DEPTH_NODE},
        {"TI_CDK_IMPL", parseGUID("8a6e7216-3bd4-4eb2-a06a-1a66ecb92b62"), IMPL_TYPE_DEPTH_NODE},
        {"StereoLR", parseGUID("a2787f58-10b7-44f2-be82-10c7c03b1f32"), IMPL_TYPE_DEVICE_MODEL},
        {"KV160", parseGUID("22e9970e-c470-4a5f-84b9-dc019fdd8eea"), IMPL_TYPE_DEVICE_MODEL},
        {"KV295", parseGUID("cea5083e-5b98-4fdc-b0e1-15acc2a35338"), IMPL_TYPE_DEVICE_MODEL},
        {"KV175", parseGUID("0e1c0eba-7fc7-4191-a11f-198bea7130e2"), IMPL_TYPE_DEVICE_MODEL},
        {"MOLBRIN_DEPTH_IMPL", parseGUID("340c6b5e-643d-451e-823e-be395ce17e0b"), IMPL_TYPE_DEPTH_NODE},
        {"KV170B", parseGUID("ee87dd55-d142-48b2-999a-b73653a36729"), IMPL_TYPE_DEVICE_MODEL},
        {"ALSAAUDIO_IMPL", parseGUID("2f960193-8da7-44ef-b207-8de5e6748a5b"), IMPL_TYPE_AUDIO_DEVICE},
        {"KV170_IMPL", parseGUID("f7bd875b-0c5f-4007-86bc-ab0d350d3927"), IMPL_TYPE_DEPTH_NODE},
        {"MOCK_ENUMERATOR_IMPL", parseGUID("fc220094-b372-4521-a791-c8e649c3d07b"), IMPL_TYPE_ENUMERATOR},
        {"ZQCDK", parseGUID("9389eee3-8f75-44ad-ba93-21c2ccdca28d"), IMPL_TYPE_DEVICE_MODEL},
        {"KV150_IMPL", parseGUID("939c42f3-a9df-45b4-97d4-c7a145cb0194"), IMPL_TYPE_DEPTH_NODE},
        {"KV290B", parseGUID("8850baf4-729b-4ffb-86e6-f5c45d224c6a"), IMPL_TYPE_DEVICE_MODEL},
        {"TICDK", parseGUID("891a69e0-7ee0-4fb7-995a-43097db838dc"), IMPL_TYPE_DEVICE_MODEL},
        {"NULL_IMPL", parseGUID("1024966d-1634-4756-9abc-999791591f45"), IMPL_TYPE_NONE},
        {"KV290_LEGACY_IMPL", parseGUID("8635e320-718f-4e2a-a700-21d4c9dc92c2"), IMPL_TYPE_DEPTH_NODE},
        {"IMP_KV176", parseGUID("da10b1d3-0f25-4128-b28e-f37fb283825e"), IMPL_TYPE_DEVICE_MODEL},
        {"KV140", parseGUID("6dc1b973-3c6c-4c8b-9e7c-2cd80fddbb39"), IMPL_TYPE_DEVICE_MODEL},
        {"TICDK_QVGAD_PARAMETER_INTERPRETER", parseGUID("1a971c7a-38ae-404e-953e-1976b360be5e"),
         IMPL_TYPE_PARAMETER_INTERPRETER},
        {"WMFAUDIO_IMPL", parseGUID("dd842645-f230-4e48-8ca4-b7cf0851c1c1"), IMPL_TYPE_AUDIO_DEVICE},
        {"VR4410", parseGUID("e82a9717-5a0a-44ca-9384-b3c569fa55dd"), IMPL_TYPE_DEVICE_MODEL},
        {"KV170V1", parseGUID("090256d8-f2e9-4b40-a742-d3686d13ed8b"), IMPL_TYPE_DEVICE_MODEL},
        {"KV150", parseGUID("0e1c0eba-7fc7-4191-a11f-198bea7130c2"), IMPL_TYPE_DEVICE_MODEL},
        {"NORVALE_CAMERA", parseGUID("d4885f0f-281c-4c80-bfbd-255cd7b8ee1b"), IMPL_TYPE_DEVICE_MODEL},
        {"Generic", parseGUID("24d09f57-7b69-4e05-83c1-5521b329b3bb"), IMPL_TYPE_DEVICE_MODEL},
        {"KV290A", parseGUID("6df914fe-8c76-408f-b229-804ba3912879"), IMPL_TYPE_DEVICE_MODEL},
        {"DESCRIPTOR_STORE", parseGUID("f7cc7cf0-412d-4028-8227-21ce3c15c554"), IMPL_TYPE_DESCRIPTOR_STORE},
        {"KV170", parseGUID("7fd15529-ca81-4ee6-82eb-e53c2afac8b1"), IMPL_TYPE_DEVICE_MODEL},
        {"FX2VIDEO_IMPL", parseGUID("5dccebbe-dc8a-40b4-b130-c4762e1b93a4"), IMPL_TYPE_VIDEO_DEVICE},
        {"KV290", parseGUID("0ce7155d-86c7-4976-883a-53d19a61023f"), IMPL_TYPE_DEVICE_MODEL},
        {"UNSUPPORTED_IMPL", parseGUID("2c9986d4-8e80-443c-a29f-d6fc96f6423c"), IMPL_TYPE_NONE},
        {"MOCK_CDK_IMPL", parseGUID("19444840-cd3a-4355-81aa-7b21eeeea806"), IMPL_TYPE_DEPTH_NODE},
        {"PORTAUDIO_IMPL", parseGUID("10e9002a-ccec-455a-bb63-18df8353d4fd"), IMPL_TYPE_AUDIO_DEVICE},
        {"KV160_IMPL", parseGUID("32cb39bf-af4c-48e2-8835-45ef83cc70a1"), IMPL_TYPE_DEPTH_NODE},
        {"KV170V2COLOR_IMPL", parseGUID("f25b5a8b-5703-4f19-ba30-b90f13120aae"), IMPL_TYPE_COLOR_NODE},
        {"KV17XV3_DEPTH_IMPL", parseGUID("d25f26a0-ccc4-48ac-90f4-016f9eaa3ed2"), IMPL_TYPE_DEPTH_NODE},
        {"KV170V2AUDIO_IMPL", parseGUID("130b9a8f-a0d4-4a6d-89bb-745d238e5266"), IMPL_TYPE_AUDIO_NODE},
        {"KV290_IMPL", parseGUID("2166c67a-4152-4c96-9d81-2b832a64a4b5"), IMPL_TYPE_DEPTH_NODE},
        {"ZQ_CDK_IMPL", parseGUID("66a45fe2-5fa9-48f3-9df2-9c551e8f0008"), IMPL_TYPE_DEPTH_NODE},
        {"MOCKKV175VIDEODEVICE_IMPL", parseGUID("feb6fb4a-d7bb-4d14-847a-80e323aa6288"),
         IMPL_TYPE_VIDEO_DEVICE},
        {"TICDK_QVGAA_PARAMETER_INTERPRETER", parseGUID("d440c23d-0794-4820-be0d-ce3f7aeba4b8"),
         IMPL_TYPE_PARAMETER_INTERPRETER},
        {"GENERIC_DEPTH_IMPL", parseGUID("5a012847-5da1-4474-8796-176132240bf0"), IMPL_TYPE_DEPTH_NODE},
        {"GENERICCOLOR_IMPL", parseGUID("6b723241-4523-41f4-bcff-59cc7061028d"), IMPL_TYPE_COLOR_NODE},
        {"GENERICAUDIO_IMPL", parseGUID("1dccf3da-d795-42e7-8f9d-c5a36251ca8d"), IMPL_TYPE_AUDIO_NODE},
        {"STEREOLRDEPTH_IMPL", parseGUID("14850ca8-028b-4807-982a-1284331e72b9"), IMPL_TYPE_DEPTH_NODE},
        {"STEREOLRCOLOR_IMPL", parseGUID("e1aa956e-8bca-45cc-96b0-bc405908b219"), IMPL_TYPE_COLOR_NODE},
        {"MOCKKV150VIDEODEVICE_IMPL", parseGUID("553cc646-9047-463b-b1f4-55060001bd7a"),
         IMPL_TYPE_VIDEO_DEVICE},
        {"MOCKDEPTH_IMPL", parseGUID("92cb39bf-af4c-48e2-8634-45ef83cc70a1"), IMPL_TYPE_DEPTH_NODE},
        {"NORVALE_CAMERA_IMPL", parseGUID("96d9f21f-85b2-43d3-8fd0-46284867c6ba"), IMPL_TYPE_DEPTH_NODE},
        {"WMFVIDEO_IMPL", parseGUID("1b27259c-ccc1-47a3-856d-d08cadc7d31b"), IMPL_TYPE_VIDEO_DEVICE},
}};

// The row with this name; used at compile time, where an unknown name is an error.
consteval const ImplTypeRegistryEntry& findImplTypeRegistryEntry(std::string_view name)
{
    // The loop variable has to be a reference: the function returns it by reference, and it then
    // denotes the row inside the inline array, which outlives the call. A copy would end with the
    // loop and leave the result dangling. For "KV160" the search passes twelve rows and returns
    // the one at index 12. Names have no uniqueness check like the one for GUIDs, so a second row
    // of the same name would compile and never be found here.
    for (const ImplTypeRegistryEntry& entry : ImplTypeRegistry) {
        // The whole name must match, including case: "KV170" passes over "KV170_IMPL", "KV170B"
        // and "KV170V1", which come earlier in the table, and finds only its own row at index 37.
        // A prefix comparison would return the row of a different GUID and kind.
        if (entry.name == name)
            return entry;
    }
    // Reaching a throw means the call is no constant expression, so the compiler rejects it and
    // nothing is thrown at run time. It also spares callers a null or "not found" result to test:
    // a call that compiles has its row. The name must therefore be known during compilation; one
    // read at run time cannot be looked up through this function.
    throw std::invalid_argument("no implementation registry entry of that name");
}

} // namespace Kestravion
