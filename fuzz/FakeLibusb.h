// A libusb of the FX2 back end's fuzz targets' own: the board behind it answers every request from a fuzz
// input, and the calls the back end makes are counted so that a target can check what it left behind.
#pragma once

#include "FuzzAnswers.h"

#include <cstddef>
#include <cstdint>

// The targets link this in place of libusb: the back end's calls reach it unchanged. Each answer is read
// from the input when the call comes, in call order (Fuzz::Answers):
//   get_device_list: a byte, 0xFF fails with NO_MEM, else count % 4 devices of a bus byte and an address
//   byte; open, get_device_descriptor, get_config_descriptor, detach_kernel_driver, claim_interface,
//     submit_transfer: a byte, one in 16 fails (the error taken from the next byte);
//   get_device_descriptor then a byte: bNumConfigurations % 4;
//   get_config_descriptor then a length byte and that many bytes of a configuration descriptor with its
//     interface and endpoint descriptors, which are parsed as libusb parses them (a malformed one fails
//     with IO), so the structures handed out are consistent whatever the bytes;
//   kernel_driver_active: a byte, 0 fails with NO_DEVICE, 1 answers active, others inactive;
//   control_transfer: a byte, one in 8 fails (TIMEOUT, PIPE, NO_DEVICE, IO or OVERFLOW from the next byte),
//     else a 16-bit count cut to the length asked, and for a read that many bytes of data;
//   handle_events: for each transfer in flight, in submission order, a byte for its status (completed,
//     timed out, stalled, no device, overflow, error, or not finished yet), and for a completed one a byte
//     (one in four: the whole length) and a 16-bit actual length cut to the transfer's, and a fill byte for
//     what an IN transfer received. A cancelled transfer completes as cancelled at the next handle_events.
// Once the input is used up the board is gone: every call that asks fails with NO_DEVICE and every transfer
// completes with that status, except that in a threaded board (begin(..., true)) handle_events waits for the
// reader's interruption instead, so that the reader keeps what it received, and submissions go in flight for
// good. A threaded board whose reader waits with nothing in flight says no more: the rest of its input is
// dropped.
//
// Threads: any; one lock guards the board. handle_events runs its callbacks under no lock of the board's.
namespace Kestravion::Fuzz::FakeLibusb {

// Starts a board answering from data, which must outlive it.
void begin(const std::uint8_t* data, std::size_t size, bool threaded);
// Forgets the board; the counts below stay until the next begin.
void end();

// The answers still to come, for a target that reads its own choices among them (one thread only).
Answers& answers();
// The bulk IN endpoint that comes last in the configurations handed out since begin, 0 for none.
std::uint8_t lastBulkInEndpoint();

// Interface claims not yet released.
int claimedInterfaces();
// Transfers allocated and not freed, and handles opened and not closed.
int liveTransfers();
int openHandles();
// In a threaded board: waits until every answer has been read (the reader then waits in handle_events), at
// most maxMs; false when that time passed first.
bool waitUntilAnswered(int maxMs);

} // namespace Kestravion::Fuzz::FakeLibusb
