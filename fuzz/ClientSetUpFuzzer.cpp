// Fuzz target: Context::create reading arbitrary set-up and version replies from a client end without
// transport. Only the public failures may come out, and a context is made only when the server's answer to
// the version request is the accepting code.
//
// Slower by design: every input is a client's whole start-up (Context::create: its client, set-up,
// handshake, log lines and the context made or refused).
#include <Kestravion/Context.h>
#include <Kestravion/Exception.h>

#include "client/ClientStartup.h"
#include "core/FakeClient.h"
#include "foundation/counting/MakeCounted.h"

#include "FuzzBytes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using namespace Kestravion;
using Fuzz::bytesOf;
using Request = Test::FakeClient::Request;

} // namespace

// Input: the length of the set-up reply (one byte), the set-up reply, then the version reply. Both replies
// are given for every attempt; every other request is answered with success.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t setUpSize = std::min<std::size_t>(data[0], size - 1);
    const Utils::ByteArray setUpReply = bytesOf(data + 1, setUpSize);
    const Utils::ByteArray versionReply = bytesOf(data + 1 + setUpSize, size - 1 - setUpSize);

    Core::setClientMaker([&](std::uint16_t) {
        auto client = Utils::makeCounted<Test::FakeClient>();
        client->answer = [&](Request kind, Utils::BinaryReader&) {
            if (kind == Request::SetUp)
                return setUpReply;
            if (kind == Request::Handshake)
                return versionReply;
            return Test::FakeClient::reply(0);
        };
        return Utils::SmartPtr<KVR::Client>(client.detach());
    });
    try {
        const Context context = Context::create();
        std::int32_t code = 0;
        if (versionReply.size() < 4)
            std::abort();
        std::memcpy(&code, versionReply.data(), sizeof code);
        if (setUpReply.size() < 4 || code != -1)
            std::abort();
    } catch (const Exception&) {
        // A refused or broken set-up: InitializationException or TransportException.
    }
    Core::setClientMaker({});
    return 0;
}
