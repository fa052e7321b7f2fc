// The legacy KV290 mode dump: initialises the legacy node over the board model behind the model back end,
// inside the test sandbox, for the board the command line describes, and prints its configuration list in
// the canonical form.
#include "camera-model/KV290LegacyBoardModel.h"
#include "device-io/chips/support/ModelBackend.h"
#include "emulation/TaggedRomImage.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugins/nodes/kv290-legacy/KV290DepthLegacyImpl.h"
#include "tools/SandboxedProgram.h"
#include "tools/kv290-legacy-modes/ModeDumpWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using namespace Kestravion;
using CameraModel::KV290LegacyBoardModel;

// Builds a model board from command line options and prints the configurations that the legacy
// node offers for it. main parses the options first; unless this environment variable is set, it
// then hands its arguments to the sandbox to start the program again. In that second run dump
// fills the model's EEPROM, attaches the board to the back end, initializes the node, prints and
// detaches. A bad command line gives status 2, and a plug-in exception or failed output gives 1.
constexpr const char* sandboxedVariable = "KESTRAVION_KV290_LEGACY_MODES_SANDBOXED";
constexpr const char* usage =
        "usage: kv290-legacy-modes [--lens N] [--sensor N] [--illumination N] [--eeprom legacy|tagged]\n"
        "                          [--depth-flags N] [--capabilities N] [--value48 N] [--product N]\n"
        "Prints the legacy KV290 node's configurations for that board (numbers in decimal or 0x hex).\n";

constexpr uint32_t boardVendor = 0x04B4;
// Used on both sides: writeEEPROM puts the serial number here, and ROM element 4 of the descriptor
// points the node to it.
constexpr uint32_t serialAddress = 0x133;
constexpr uint16_t firmwareVersion = 10;
constexpr uint16_t controllerVersion = 0x0102;
constexpr uint16_t legacyLayoutVersion = 2;
constexpr uint8_t tagLens = 0x04;
constexpr uint8_t tagSensor = 0x05;
constexpr uint8_t tagIllumination = 0x06;

// The defaults describe a board with a legacy EEPROM, all types 0 and product 0x1003. The types
// are signed so that -1 can be asked for.
struct Board
{
    long long lens = 0;
    long long sensor = 0;
    long long illumination = 0;
    bool tagged = false;
    unsigned long long depthFlags = 0;
    unsigned long long capabilities = 0;
    // Empty is not the same as 0: without a value no request is added to the descriptor, while 0
    // adds one that carries 0.
    std::optional<unsigned int> value48;
    uint32_t productId = 0x1003;
};

// Base 0 accepts decimal, 0x hex and, with a leading zero, octal, so "010" is 8. The whole text
// must be a number: "12x" stops at the x and is refused, and so is an empty text. errno is cleared
// first because strtoll sets it on overflow but never resets it.
long long number(const char* option, const char* text)
{
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0')
        throw std::invalid_argument(std::string(option) + ": not a number: " + text);
    return value;
}

// Reads the text as a signed number first, so "-1" is refused as negative and doesn't wrap to a
// huge value. This also limits the result to the signed maximum, which is what ~0ULL >> 1 gives as
// a bound.
unsigned long long unsignedNumber(const char* option, const char* text, unsigned long long maximum)
{
    const long long value = number(option, text);
    if (value < 0 || static_cast<unsigned long long>(value) > maximum)
        throw std::invalid_argument(std::string(option) + ": out of range: " + text);
    return static_cast<unsigned long long>(value);
}

// Reads options in pairs of name and value; when one is repeated, the last wins. An --eeprom value
// other than the two known words ends up in the unknown option error. Errors are thrown as
// std::invalid_argument, which main reports with the usage text.
Board parse(int argc, char** argv)
{
    Board board;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Tested before the name is looked at, so even an unknown option in last place is reported
        // as needing a value.
        if (i + 1 >= argc)
            throw std::invalid_argument(option + ": needs a value");
        const char* value = argv[++i];
        if (option == "--lens")
            board.lens = number("--lens", value);
        else if (option == "--sensor")
            board.sensor = number("--sensor", value);
        else if (option == "--illumination")
            board.illumination = number("--illumination", value);
        else if (option == "--eeprom" && std::strcmp(value, "legacy") == 0)
            board.tagged = false;
        else if (option == "--eeprom" && std::strcmp(value, "tagged") == 0)
            board.tagged = true;
        else if (option == "--depth-flags")
            board.depthFlags = unsignedNumber("--depth-flags", value, ~0ULL >> 1);
        else if (option == "--capabilities")
            board.capabilities = unsignedNumber("--capabilities", value, ~0ULL >> 1);
        else if (option == "--value48")
            board.value48 = static_cast<unsigned int>(unsignedNumber("--value48", value, 0xFFFF));
        else if (option == "--product")
            board.productId = static_cast<uint32_t>(unsignedNumber("--product", value, 0xFFFF));
        else
            throw std::invalid_argument("unknown option " + option + " " + value);
    }
    // The legacy records are written from lens and sensor alone, so another illumination type is
    // refused here and not silently lost. The test comes after the loop, which lets --eeprom and
    // --illumination come in either order.
    if (!board.tagged && board.illumination != 0)
        throw std::invalid_argument("a legacy EEPROM reports illumination type 0 only");
    // The cast to uint16_t in writeEEPROM turns -1 into 0xFFFF, so for a tagged EEPROM -1 and
    // 65535 mean the same.
    const auto fits = [](long long type) { return type >= -1 && type <= 0xFFFF; };
    if (!fits(board.lens) || !fits(board.sensor) || !fits(board.illumination))
        throw std::invalid_argument("a type is -1 or 0 to 65535");
    return board;
}

// The EEPROM of the board: the legacy records (which name only type 0 of lens and sensor: any other value
// reads as invalid) or a tagged container whose system information holds the three types.
void writeEEPROM(KV290LegacyBoardModel& model, const Board& board)
{
    const uint8_t serial[] = {0x0A, 0x03, 'A', 0, 'B', 0, 'C', 0, '1', 0};
    // Written before the two layouts part, because ROM element 4 refers to the serial number for
    // both.
    std::copy(std::begin(serial), std::end(serial), model.board().eeprom().begin() + serialAddress);
    if (!board.tagged) {
        // Each type shrinks to a flag, 1 for type 0 and 0 for anything else, so lens 3 and lens -1
        // give the same EEPROM.
        model.writeLegacyROM(legacyLayoutVersion, 0, board.sensor == 0 ? 1 : 0, board.lens == 0 ? 1 : 0);
        return;
    }
    // The default product 0x1003 and 0x1004 get a different region from the other products, so
    // --product changes the EEPROM as well as the hardware ids.
    const bool development = board.productId == 0x1003 || board.productId == 0x1004;
    const Emulation::TaggedRomRegion region{0x3000, development ? 0x1000u : 0x9000u, 10, false};
    const Emulation::TaggedRomSection info{
            1, 1, 1,
            Emulation::TaggedRomPayload()
                    .typeNumber(tagLens, static_cast<uint16_t>(board.lens))
                    .typeNumber(tagSensor, static_cast<uint16_t>(board.sensor))
                    .typeNumber(tagIllumination, static_cast<uint16_t>(board.illumination))
                    .bytes()};
    const std::vector<uint8_t> bytes = Emulation::TaggedRomImage::write(region, {info});
    std::copy(bytes.begin(), bytes.end(), model.board().eeprom().begin() + region.base);
}

// The EEPROM is filled before the board is attached, and the board stays attached until the node
// has been disposed of and its reference here dropped.
int dump(const Board& board)
{
    auto model = std::make_shared<KV290LegacyBoardModel>(firmwareVersion, controllerVersion);
    writeEEPROM(*model, board);
    // This shared_ptr points at the board inside the model but shares ownership of the whole
    // model, so the model lives as long as anyone holds the board.
    Test::ModelBackend::attachBoard(
            std::shared_ptr<CameraModel::FX2CameraBoardModel>(model, &model->board()));

    Core::DepthNodeDescriptor::Fields fields;
    fields.node.vendorId = boardVendor;
    fields.node.productId = board.productId;
    fields.node.avDeviceImplGUID = Test::modelVideoBackendGUID;
    fields.depthCapabilities = board.capabilities;
    fields.depthFlags = board.depthFlags;
    // Apart from the serial number's, the addresses come from the board model's own constants, so
    // the descriptor and the model can't drift apart.
    fields.romElements =
            Core::DepthNodeDescriptor::ROMElementMap{{4, {serialAddress, 255}},
                                                     {0, {KV290LegacyBoardModel::phaseElementAddress, 2}},
                                                     {10, {KV290LegacyBoardModel::hardwareElementAddress, 6}},
                                                     {11, {KV290LegacyBoardModel::versionElementAddress, 4}}};
    fields.sensorNames = {{10, "Temperature Sensor Laser"}, {0, "Temperature Sensor QVGAD"}};
    Core::DepthNodeDescriptor descriptor(fields);
    if (board.value48)
        descriptor.preCommonSettings.emplace(
                {Utils::SmartPtr<IO::xuRequest>(Utils::makeCounted<IO::UVCCommandRequest>(
                        IO::UVC_PREFIX_CONTROLLER_REGISTER, 48u, *board.value48))});
    Core::DescriptorStore store;
    store.setNodeDescriptor(&descriptor);
    store.setProfile(Core::PROFILE_STREAMING);
    Core::NodeEvent event{nullptr};
    event.hardwareIds.vendorId = boardVendor;
    event.hardwareIds.productId = board.productId;
    DepthProcessorData data;

    int status = 0;
    try {
        // Declared after descriptor, store, event and data, whose addresses are handed out, so
        // this reference is dropped before they go out of scope.
        const auto node = Utils::makeCounted<Plugin::KV290DepthLegacyImpl>();
        // The inner try lets dispose run even after initialize or the writer has thrown a
        // PluginException. The outer one catches the same exception from creating or disposing of
        // the node.
        try {
            node->initialize(&event, &store, &data);
            Tools::ModeDumpWriter::write(std::cout, node->getConfigurations(),
                                         node->getDefaultConfiguration(), node->getCurrentConfiguration());
            std::cout.flush();
            // Tested after the flush, so that output which could not be written, on a full disk
            // for example, gives status 1.
            status = std::cout ? 0 : 1;
        } catch (const Plugin::PluginException& failure) {
            std::fprintf(stderr, "kv290-legacy-modes: %s\n", failure.message().c_str());
            status = 1;
        }
        node->dispose();
    } catch (const Plugin::PluginException& failure) {
        std::fprintf(stderr, "kv290-legacy-modes: %s\n", failure.message().c_str());
        status = 1;
    }
    Test::ModelBackend::detachBoard();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // Help is recognized only as the first argument, and before parse, which would complain that
    // "-h" needs a value.
    if (argc > 1 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    Board board;
    try {
        // Parsing comes before the sandbox, so a wrong option is reported at once. The restarted
        // program parses the same arguments again.
        board = parse(argc, argv);
    } catch (const std::invalid_argument& failure) {
        std::fprintf(stderr, "kv290-legacy-modes: %s\n%s", failure.what(), usage);
        return 2;
    }
    // Run by hand, it starts again in the sandbox over the build's staged installation, with the model back
    // end as its only plug-in and the generated FPGA images as its firmware.
    if (!std::getenv(sandboxedVariable))
        return Tools::runInSandbox(argv, "kv290-legacy-modes", KESTRAVION_SANDBOX, KESTRAVION_STAGE,
                                   KESTRAVION_KV290_LEGACY_MODES_PLUGINS, sandboxedVariable, nullptr, nullptr,
                                   KESTRAVION_KV290_LEGACY_MODES_FIRMWARE);
    // Reached only with the variable set, as in the restarted run; setting it by hand skips the
    // sandbox.
    return dump(board);
}
