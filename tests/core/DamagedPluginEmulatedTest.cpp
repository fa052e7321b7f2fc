// Damaged files beside the real plug-ins of the installation, as a broken copy or an unpacked archive leaves
// them: the emulated KV150's depth plug-in cut short at 20,000, 50,000 and 100,000 bytes, an empty file,
// random bytes, and ELF headers of a 32-bit and of an aarch64 library; and files whose headers are whole but
// whose dynamic section the loader would relocate through and crash on: the plug-in's first 4 KiB then zeros
// up to its size (a copy cut by a crash), the plug-in with its dynamic section zeroed, with its dynamic
// section's address outside its segments, and a 4 GiB sparse file that begins with its first 4 KiB. The scan
// skips them and a program streams the camera's depth node, standalone and through the server the library
// starts (whose own scan meets them at its first client).
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>

#include "core/CountedDepthStream.h"
#include "e2e/emulated/CameraCase.h"
#include "e2e/emulated/ProcessResources.h"
#include "support/ElfFiles.h"
#include "support/Eventually.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Kestravion::Test {
namespace {

const std::string pluginDirectory = "/opt/quillomatic/KestravionSDK/bin/Plugins/";

class DamagedPlugins : public EmulatedCameraTest, public testing::WithParamInterface<CameraMode>
{
public:
    // The sandbox's plug-in directory is the suite's own: the files go where the scan looks, before any
    // context of the process or server exists.
    static void SetUpTestSuite()
    {
        const Bytes depth = readFileBytes(pluginDirectory + "libKV150Depth.so");
        ASSERT_GT(depth.size(), 100000u);
        const Bytes header = cutTo(depth, sizeof(ElfHeader));
        const std::pair<const char*, Bytes> files[] = {
                {"libCut20000.so", cutTo(depth, 20000)},
                {"libCut50000.so", cutTo(depth, 50000)},
                {"libCut100000.so", cutTo(depth, 100000)},
                {"libEmpty.so", {}},
                {"libRandom.so", randomBytes(4096)},
                {"libThirtyTwoBits.so",
                 withHeader(header, [](ElfHeader& elf) { elf.e_ident[EI_CLASS] = ELFCLASS32; })},
                {"libAarch64.so", withHeader(header, [](ElfHeader& elf) { elf.e_machine = EM_AARCH64; })},
        };
        for (const auto& [name, bytes] : files)
            writeBytes(pluginDirectory + name, bytes);

        const Bytes firstPage = cutTo(depth, 4096);
        const ElfSegment dynamic = dynamicSegment(depth);
        ASSERT_EQ(dynamic.p_type, PT_DYNAMIC);
        const std::size_t segmentsEnd = endOfLoadableSegments(depth);
        writeSparse(pluginDirectory + "libCopyCutByACrash.so", firstPage, depth.size());
        writeBytes(pluginDirectory + "libZeroedDynamicSection.so",
                   zeroed(depth, dynamic.p_offset, dynamic.p_filesz));
        writeBytes(pluginDirectory + "libDynamicSectionOutside.so",
                   withSegments(depth, [segmentsEnd](ElfSegment& segment) {
                       if (segment.p_type == PT_DYNAMIC)
                           segment.p_vaddr = segment.p_paddr = segmentsEnd + 0x100000;
                   }));
        writeSparse(pluginDirectory + "libSparseFourGibibytes.so", firstPage, std::uint64_t{4} << 30);
    }

protected:
    // The server a client case started ends with it.
    void TearDown() override
    {
        const pid_t server = processRunning(serverProgram);
        if (server > 0 && ::kill(server, SIGTERM) == 0) {
            EXPECT_TRUE(eventually([] { return processRunning(serverProgram) < 0; }));
        }
    }
};

TEST_P(DamagedPlugins, AreSkippedAndTheCameraStreams)
{
    Context context = GetParam() == CameraMode::Standalone ? Context::createStandalone() : Context::create();
    DepthNode depth = listedDepthNode(context);
    ASSERT_TRUE(depth.isSet());
    std::atomic<int> samples{0};
    streamCounted(context, depth, samples);
    std::thread loop([&context] { context.run(); });
    EXPECT_TRUE(eventually([&] { return samples >= 10; }));
    context.quit();
    loop.join();
    context.stopNodes();
    context.unregisterNode(depth);
}

INSTANTIATE_TEST_SUITE_P(BothModes, DamagedPlugins,
                         testing::Values(CameraMode::Standalone, CameraMode::Client),
                         [](const testing::TestParamInfo<CameraMode>& info) { return modeName(info.param); });

} // namespace
} // namespace Kestravion::Test
