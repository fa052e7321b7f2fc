// libKestravion exports the whole filter library and none of its internals: the library is opened as a
// client program would open it and its symbols are looked up by their C++ names.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The library path comes from the build, so the test looks at the file it built.
class LoadedLibrary : public testing::Test
{
protected:
    // The library's process-wide tables are meant to live until exit; kept mapped after dlclose, the leak
    // checker still finds what they point to.
    static void SetUpTestSuite()
    {
        library = dlopen(KESTRAVION_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    }
    static void TearDownTestSuite()
    {
        if (library)
            dlclose(library);
        library = nullptr;
    }

    void SetUp() override { ASSERT_NE(library, nullptr) << dlerror(); }

    static void* symbol(const char* name) { return dlsym(library, name); }

    static inline void* library = nullptr;
};

// Every function and the class of the filter headers, by mangled name.
const std::vector<std::string> exportedNames = {
        "_Z23ZQFilter_aligned_mallocm",
        "_Z21ZQFilter_aligned_freePv",
        "_Z19ZQFilter_is_alignedPKvm",
        "_Z32ZQFilter_confidenceFiltering_ALUPsPKsjjissss",
        "_Z33ZQFilter_confidenceFiltering_SIMDPsPKsjjissss",
        "_Z31ZQFilter_AR1_ComputeNumAndShiftiPsS_S_",
        "_Z36ZQFilter_AR1_ComputeNumAndShiftFloatfPsS_S_",
        "_Z24ZQFilter_AR1_Smoothing1DPKsiisssPsS1_",
        "_Z24ZQFilter_AR1_Smoothing2DPKsjjiPsS1_",
        "_Z34ZQFilter_AR1_VerticalSmoothing_ALUPKsjjssssPsS1_",
        "_Z35ZQFilter_AR1_VerticalSmoothing_SIMDPKsjjssssPsS1_",
        "_Z36ZQFilter_EPAR1_VerticalSmoothing_ALUPKsjjsssssssPsS1_S1_",
        "_Z37ZQFilter_EPAR1_VerticalSmoothing_SIMDPKsjjsssssssPsS1_S1_",
        "_Z42ZQFilter_EPAR1_VerticalSmoothing_SIMD_fastPKsjjsssssssPsS1_S1_",
        "_Z48ZQFilter_EPAR1_VerticalSmoothing_SIMD_full_rangePKsjjsssssssPsS1_S1_",
        "_Z18ZQFilter_FlipImagePKsjjPs",
        "_Z24ZQFilter_Rotate90CWImagePKsjjPs",
        "_Z25ZQFilter_RemoveEdgePixelsPsjjs",
        "_Z27ZQFilter_Shampoo_InitializePP11ShampooDatajjPfS2_S2_",
        "_Z27ZQFilter_Shampoo_Filter_ALUP11ShampooDataffi",
        "_Z28ZQFilter_Shampoo_Filter_SIMDP11ShampooDataffi",
        "_Z24ZQFilter_Shampoo_ReleaseP11ShampooData",
        "_Z15Shampoo_iterateR11ShampooData",
        "_Z36ZQFilter_ShampooFillHoles_InitializePP11ShampooDatajjPsPKhPfS5_S5_",
        "_Z36ZQFilter_ShampooFillHoles_Filter_ALUP11ShampooDatafffiff",
        "_Z37ZQFilter_ShampooFillHoles_Filter_SIMDP11ShampooDatafffiff",
        "_Z33ZQFilter_ShampooFillHoles_ReleaseP11ShampooData",
        "_Z37ZQFilter_ShampooFillHoles2_InitializePP11ShampooDatajjPsPKhPfS5_S5_S5_S5_",
        "_Z38ZQFilter_ShampooFillHoles2_Filter_SIMDP11ShampooDatafjff",
        "_Z43ZQFilter_Shampoo_Filter_Adaptive_Sigma_SIMDPvfj",
        "_Z34ZQFilter_ShampooFillHoles2_ReleaseP11ShampooData",
        "_Z29ZQFilter_TapFilter_InitializePP13TapFilterDataPKsjj",
        "_Z22ZQFilter_TapFilter_ALUP13TapFilterDatasPs",
        "_Z23ZQFilter_TapFilter_SIMDP13TapFilterDatasPs",
        "_Z26ZQFilter_TapFilter_ReleaseP13TapFilterData",
        "_Z39ZQFilter_ConfidenceTapFilter_InitializePP23ConfidenceTapFilterDataPKsS3_jjssss",
        "_Z32ZQFilter_ConfidenceTapFilter_ALUP23ConfidenceTapFilterDataPs",
        "_Z33ZQFilter_ConfidenceTapFilter_SIMDP23ConfidenceTapFilterDataPs",
        "_Z36ZQFilter_ConfidenceTapFilter_ReleaseP23ConfidenceTapFilterData",
        // ShampooData: constructor, destructors, virtual table and type information
        "_ZN11ShampooDataC1Eii",
        "_ZN11ShampooDataD0Ev",
        "_ZN11ShampooDataD1Ev",
        "_ZTV11ShampooData",
        "_ZTI11ShampooData",
};

// Helpers and records behind the exported functions.
const std::vector<std::string> internalNames = {
        "_ZN10Kestravion4Calc15transposeScalarEPKsjjPs",
        "_ZN10Kestravion4Calc12rotateScalarEPKsjjPs",
        "_ZN13TapFilterDataD1Ev",
        "_ZN23ConfidenceTapFilterDataD1Ev",
};

TEST_F(LoadedLibrary, ExportsEveryFilterFunctionAndShampooData)
{
    for (const std::string& name : exportedNames)
        EXPECT_NE(symbol(name.c_str()), nullptr) << name;
}

TEST_F(LoadedLibrary, KeepsTheFilterInternalsHidden)
{
    for (const std::string& name : internalNames)
        EXPECT_EQ(symbol(name.c_str()), nullptr) << name;
}

TEST_F(LoadedLibrary, AFunctionFoundByNameFilters)
{
    using RemoveEdgePixels = void (*)(std::int16_t*, std::uint32_t, std::uint32_t, std::int16_t);
    auto removeEdgePixels = reinterpret_cast<RemoveEdgePixels>(symbol("_Z25ZQFilter_RemoveEdgePixelsPsjjs"));
    ASSERT_NE(removeEdgePixels, nullptr);
    std::vector<std::int16_t> map(4 * 3, 5);
    removeEdgePixels(map.data(), 4, 3, 32001);
    const std::vector<std::int16_t> expected = {32001, 32001, 32001, 32001, //
                                                32001, 5,     5,     32001, //
                                                32001, 32001, 32001, 32001};
    EXPECT_EQ(map, expected);
}

} // namespace
