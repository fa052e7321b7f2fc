// A program of an SDK user: lists the cameras, streams the first depth node with its depth map and prints the
// depth at the centre pixel of each sample, until it has had enough samples or the node goes away. A sample
// without a depth map ends it with status 1.
//
//   depth-centre [--standalone] [SAMPLES]      (30 samples unless given; 0: until the node goes)
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Device.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

using namespace Kestravion;

// The handlers run on the thread that runs the context's loop: main's, here.
class CentrePrinter
{
public:
    CentrePrinter(Context context, DepthNode node, int samples)
        : m_context(context)
        , m_node(node)
        , m_samples(samples)
    {}

    void onSample(DepthNode, DepthNode::NewSampleReceived2Data data)
    {
        // In client mode each getter of the sample is a request to the server: each is called once.
        const IntrinsicParameters lens = data.sampleData.getStereoCameraParameters().depthIntrinsics;
        const int centre = lens.width * (lens.height / 2) + lens.width / 2;
        // Millimetres, row by row; an empty Pointer when the context has not switched the map on.
        const Pointer<short> depthMap = data.sampleData.getDepthMap();
        if (depthMap.size() <= centre) {
            m_lacksDepthMap = true;
            m_context.quit();
            return;
        }
        const short* depth = depthMap;
        std::printf("sample %d: %d mm\n", ++m_received, depth[centre]);
        if (m_received == m_samples)
            m_context.quit();
    }

    void onNodeRemoved(Device, Node node)
    {
        if (node == m_node) {
            std::printf("the depth node was removed\n");
            m_context.quit();
        }
    }

    bool lacksDepthMap() const { return m_lacksDepthMap; }

private:
    Context m_context;
    DepthNode m_node;
    const int m_samples;
    int m_received = 0;
    bool m_lacksDepthMap = false;
};

// Standard output goes first, so that what was printed before the failure is not lost or shown after it.
int fail(const char* message)
{
    std::fflush(stdout);
    std::fprintf(stderr, "depth-centre: %s\n", message);
    return 1;
}

int main(int argc, char** argv)
{
    const bool standalone = argc > 1 && std::strcmp(argv[1], "--standalone") == 0;
    int samples = 30;
    if (argc > 1 + standalone) {
        char* end = nullptr;
        const long given = std::strtol(argv[1 + standalone], &end, 10);
        if (argc > 2 + standalone || *end != '\0' || end == argv[1 + standalone] || given < 0 ||
            given > 1000000) {
            std::fprintf(stderr, "usage: depth-centre [--standalone] [SAMPLES]  (0 to 1000000)\n");
            return 2;
        }
        samples = static_cast<int>(given);
    }
    try {
        // In this process, or through the server, which the library starts when none runs.
        Context context = standalone ? Context::createStandalone() : Context::create();
        Device camera;
        DepthNode depthNode;
        for (Device device : context.getDevices()) {
            std::printf("%s, serial number %s\n", Device::Model_toString(device.getModel()).c_str(),
                        device.getSerialNumber().c_str());
            for (const Node& node : device.getNodes()) {
                if (node.is<DepthNode>() && !depthNode.isSet()) {
                    camera = device;
                    depthNode = node.as<DepthNode>();
                }
            }
        }
        if (!depthNode.isSet())
            return fail("no camera with a depth node");
        CentrePrinter printer(context, depthNode, samples);
        // The events own their handlers.
        depthNode.newSampleReceived2Event().connect(
                new MethodHandler<DepthNode, DepthNode::NewSampleReceived2Data, CentrePrinter>(
                        &printer, &CentrePrinter::onSample));
        camera.nodeRemovedEvent().connect(new Device::NodeRemovedEvent::MethodHandler<CentrePrinter>(
                &printer, &CentrePrinter::onNodeRemoved));
        depthNode.setEnableDepthMap(true);
        context.registerNode(depthNode);
        context.startNodes();
        context.run();
        context.stopNodes();
        if (printer.lacksDepthMap())
            return fail("the samples have no depth map: setEnableDepthMap(true) switches it on");
        return 0;
    } catch (const std::exception& failure) {
        // A Kestravion::Exception, or std::bad_alloc for a map that cannot be mapped (Pointer.h).
        return fail(failure.what());
    }
}
