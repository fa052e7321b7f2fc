// Filling the emulated CDK boards' memories from the layouts.
#include "camera-model/CdkBoardStacks.h"

#include "camera-model/CdkMemoryImage.h"

namespace Kestravion::CameraModel {

namespace {

// The parameter ids of the stored configuration (the interpreters' numbering).
constexpr uint8_t s_leftVoltage = 0;
constexpr uint8_t s_rightVoltage = 1;
constexpr uint8_t s_mixingVoltage = 2;
constexpr uint8_t s_frameRate = 3;
constexpr uint8_t s_microFrames = 4;
constexpr uint8_t s_integrationTime = 5;
constexpr uint8_t s_modulationFrequency = 6;
constexpr uint8_t s_dealiasing = 7;
constexpr uint8_t s_dealiasingFrequency = 8;
constexpr uint8_t s_mixingSignalsMode = 9;
constexpr uint8_t s_illuminationMode = 10;
constexpr uint8_t s_rawOutputMode = 11;
// The numbering passes over 12 and 14. Each number goes into the image as the first byte of its
// entry, so closing the gaps would change what a reader finds.
constexpr uint8_t s_regionOfInterest = 13;
constexpr uint8_t s_nativeFrameFormat = 15;

} // namespace

std::unique_ptr<CdkBoardModel> makeCdkBoard(CdkStack stack)
{
    // FOREIGN takes the QVGA_D sensor and firmware number too and differs from that stack in its
    // controller board entry alone.
    const bool qvgaA = stack == CdkStack::QVGA_A;
    auto board = std::make_unique<CdkBoardModel>(qvgaA ? CdkSensorModel::Sensor::QVGA_A
                                                       : CdkSensorModel::Sensor::QVGA_D);
    // 0x56, 0x53, 0x52, 0x54, 0x55.
    CdkMemoryImage::BoardEntry boards[] = {
            {9, 1, 0x56}, {0x103, 0x1100, 0x53}, {0x102, 0x2000, 0x52}, {4, 1, 0x54}, {4, 1, 0x55}};
    uint32_t firmware = 0x102;
    // The replacements come before any entry is used, because boards feeds both the id memories
    // and the stored configuration; a later change would make the two disagree.
    if (qvgaA) {
        boards[1] = {3, 1, 0x53};
        boards[2] = {2, 1, 0x52};
        firmware = 25;
    } else if (stack == CdkStack::FOREIGN) {
        boards[2] = {0x999, 1, 0x52};
    }
    // Runs index for index with boards, whose idValue repeats the address.
    const uint8_t addresses[] = {0x56, 0x53, 0x52, 0x54, 0x55};
    for (std::size_t i = 0; i < 5; ++i)
        board->loadMemory(addresses[i], CdkMemoryImage::boardId(2, boards[i]));
    const CdkLens& l = cdkBoardLens;
    // CdkLens declares k3 before p1 and p2, while the record wants it last. All nine are floats,
    // so the compiler would accept a wrong order.
    const CdkMemoryImage::IntrinsicsRecord lens{320,
                                                240,
                                                {l.focalLengthX, l.focalLengthY, l.principalPointX,
                                                 l.principalPointY, l.k1, l.k2, l.p1, l.p2, l.k3}};
    // The 11 equals the length of a format 2 board id: 1 + 2 + 2 + 4 + 2 bytes.
    board->loadMemory(0x53, CdkMemoryImage::intrinsicsTable({lens}, true), 11);

    CdkMemoryImage::Configuration stored;
    stored.usbFirmwareVersion = 6;
    stored.tofFirmwareVersion = firmware;
    stored.boards = {boards[1], boards[3], boards[4], boards[0], boards[2]};
    stored.name = "stored";
    // Entries hold an id and a value but no length, so they are simply joined: 12 entries of 5
    // bytes, the 2-byte bool and the 9-byte region make 71 bytes.
    for (const auto& entry :
         {CdkMemoryImage::floatEntry(s_leftVoltage, 50.0F), CdkMemoryImage::floatEntry(s_rightVoltage, 50.0F),
          CdkMemoryImage::floatEntry(s_mixingVoltage, 50.0F), CdkMemoryImage::floatEntry(s_frameRate, 30.0F),
          CdkMemoryImage::intEntry(s_microFrames, 4), CdkMemoryImage::floatEntry(s_integrationTime, 0.5F),
          CdkMemoryImage::floatEntry(s_modulationFrequency, cdkStoredModulationMHz),
          CdkMemoryImage::boolEntry(s_dealiasing, false),
          CdkMemoryImage::floatEntry(s_dealiasingFrequency, 0.0F),
          CdkMemoryImage::intEntry(s_mixingSignalsMode, 0), CdkMemoryImage::intEntry(s_illuminationMode, 0),
          CdkMemoryImage::intEntry(s_rawOutputMode, 1),
          CdkMemoryImage::regionEntry(s_regionOfInterest, 0, 0, 320, 240),
          CdkMemoryImage::intEntry(s_nativeFrameFormat, 4)})
        stored.commandEntries.insert(stored.commandEntries.end(), entry.begin(), entry.end());
    board->loadMemory(0x52, {1}, 11);
    // The blob comes to 8 + 40 + 1 + 6 + 2 + 71 + 4 = 132 bytes, and flags, length and CRC bring
    // the slot to 137.
    board->loadMemory(0x52, CdkMemoryImage::slot(stored, true), 12);
    board->loadMemory(0x51, CdkMemoryImage::serialNumber("cdk0001"), 311);
    // The same variable as in the stored header, so that board and configuration agree.
    board->setTfcFirmwareVersion(firmware);
    board->setNoFirmwareMarker(0xBEEF);
    board->setPllLocks(0x38);
    return board;
}

} // namespace Kestravion::CameraModel
