// The descriptor dump: prints the descriptors of the descriptor store plug-in, loaded through the plug-in
// manager inside the test sandbox, in the canonical form that the descriptor tables' expected files hold.
#include "plugin-framework/PluginImplPtr.h"
#include "plugin-framework/interfaces/DescriptorStoreInterface.h"
#include "plugins/descriptor-store/CallOrder.h"
#include "plugins/descriptor-store/DescriptorStore.h"
#include "tools/SandboxedProgram.h"
#include "tools/descriptor-dump/DescriptorWriter.h"
#include "tools/descriptor-dump/DumpSelection.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

using namespace Kestravion;

// Set in the environment of the dump once it runs inside the sandbox; a test that runs the dump inside its
// own sandbox sets it too.
constexpr const char* sandboxedVariable = "KESTRAVION_DESCRIPTOR_DUMP_SANDBOXED";

int dump(const Tools::DumpSelection& selection)
{
    const Core::PluginImplPtr<Core::DescriptorStoreInterface> store(Plugin::descriptorStoreGUID);
    if (!store) {
        std::fprintf(stderr, "descriptor-dump: the installation has no descriptor store plug-in\n");
        return 1;
    }
    std::vector<Utils::SmartPtr<Core::NodeDescriptor>> nodes;
    store->getNodeDescriptors(nodes);
    std::vector<Utils::SmartPtr<Core::DeviceDescriptor>> devices;
    store->getDeviceDescriptors(devices);

    // The store skips the positions whose tables have not landed, so its n-th descriptor stands at the n-th
    // position that has a row.
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < Plugin::callOrder().size(); ++i) {
        if (Plugin::callOrder()[i].row)
            positions.push_back(i + 1);
    }
    if (positions.size() != nodes.size()) {
        std::fprintf(stderr,
                     "descriptor-dump: the store returned %zu node descriptors for %zu call-order rows\n",
                     nodes.size(), positions.size());
        return 1;
    }

    // Every node is written, so that a reference to an object of an earlier node names where it stood first
    // whatever the selection.
    Tools::DescriptorWriter writer;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const std::string node = "node " + std::to_string(positions[i]);
        std::ostringstream text;
        writer.writeNode(text, node, *nodes[i]);
        if (selection.node(positions[i], nodes[i]->hardwareIDs))
            std::cout << node << " " << Plugin::callOrder()[positions[i] - 1].builder << "\n" << text.str();
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (selection.device(i + 1, devices[i]->hardwareIDs))
            Tools::DescriptorWriter::writeDevice(std::cout, static_cast<int>(i + 1), *devices[i]);
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Run by hand, it starts again in the sandbox over the build's staged installation, with the descriptor
    // store plug-in alone.
    if (!std::getenv(sandboxedVariable))
        return Tools::runInSandbox(argv, "descriptor-dump", KESTRAVION_SANDBOX, KESTRAVION_STAGE,
                                   KESTRAVION_DESCRIPTOR_DUMP_PLUGINS, sandboxedVariable);
    Tools::DumpSelection selection;
    try {
        selection = Tools::DumpSelection::parse({argv + 1, static_cast<std::size_t>(argc - 1)},
                                                Plugin::callOrder().size());
    } catch (const std::invalid_argument& refusal) {
        std::fprintf(stderr, "descriptor-dump: %s\n%s", refusal.what(), Tools::DumpSelection::usage());
        return 2;
    }
    if (selection.helpAsked()) {
        std::fputs(Tools::DumpSelection::usage(), stdout);
        return 0;
    }
    try {
        return dump(selection);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "descriptor-dump: %s\n", failure.what());
        return 1;
    }
}
