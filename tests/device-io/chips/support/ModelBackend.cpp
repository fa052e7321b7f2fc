// The attachment of a bridge model to the model test back ends.
#include "device-io/chips/support/ModelBackend.h"

#include <mutex>
#include <utility>

namespace Kestravion::Test {
namespace {

// Holds the one attachment of the process, shared by the test thread that sets it and the back
// ends that read it during transfers. The ModelBackend functions reach it through attachment()
// and, except for boardMutex(), hold its mutex just long enough to change or copy a field. Models
// and boards are handed out as shared pointers, so a transfer under way keeps its own alive after
// a detach.
struct Attachment
{
    std::mutex mutex;
    // Guarded by mutex.
    std::shared_ptr<CameraModel::BridgeModel> model;
    ModelTransport transport;
    // Starts again from 0 at each attach and detach.
    int refusedTransfers = 0;
    std::shared_ptr<CameraModel::FX2CameraBoardModel> board;
    // Held while a back end transfers to the board.
    std::mutex boardMutex;
    // Emptied whenever a board is attached or detached, so a test has to read it before
    // detachBoard.
    std::vector<IO::setOutputFormatRequest::OutputFormat> outputFormats;
};

Attachment& attachment()
{
    // Made on first use, which C++ guards against two threads arriving together.
    static Attachment instance;
    return instance;
}

} // namespace

void ModelBackend::attach(std::shared_ptr<CameraModel::BridgeModel> model, ModelTransport transport)
{
    Attachment& current = attachment();
    const std::lock_guard lock(current.mutex);
    current.model = std::move(model);
    current.transport = transport;
    current.refusedTransfers = 0;
}

void ModelBackend::detach()
{
    // Also puts the transport back to its defaults and the count of refused transfers to 0.
    attach(nullptr);
}

std::shared_ptr<CameraModel::BridgeModel> ModelBackend::model()
{
    Attachment& current = attachment();
    const std::lock_guard lock(current.mutex);
    return current.model;
}

ModelTransport ModelBackend::transport()
{
    Attachment& current = attachment();
    const std::lock_guard lock(current.mutex);
    return current.transport;
}

void ModelBackend::noteRefusedTransfer()
{
    Attachment& current = attachment();
    const std::lock_guard lock(current.mutex);
    ++current.refusedTransfers;
}

int ModelBackend::refusedTransfers()
{
    Attachment& current = attachment();
    const std::lock_guard lock(current.mutex);
    return current.refusedTransfers;
}

void ModelBackend::attachBoard(std::shared_ptr<CameraModel::FX2CameraBoardModel> board)
{
    Attachment& current = attachment();
    const std::lock_guard lock(current.mutex);
    current.board = std::move(board);
    current.outputFormats.clear();
}

void ModelBackend::noteOutputFormat(IO::setOutputFormatRequest::OutputFormat format)
{
    Attachment& current = attachment();
    const std::lock_guard lock(current.mutex);
    current.outputFormats.push_back(format);
}

std::vector<IO::setOutputFormatRequest::OutputFormat> ModelBackend::outputFormats()
{
    Attachment& current = attachment();
    const std::lock_guard lock(current.mutex);
    return current.outputFormats;
}

void ModelBackend::detachBoard()
{
    attachBoard(nullptr);
}

std::shared_ptr<CameraModel::FX2CameraBoardModel> ModelBackend::board()
{
    Attachment& current = attachment();
    const std::lock_guard lock(current.mutex);
    return current.board;
}

std::mutex& ModelBackend::boardMutex()
{
    // Hands out the mutex unlocked; the caller locks it. The reference stays good because the
    // attachment is static.
    return attachment().boardMutex;
}

} // namespace Kestravion::Test
