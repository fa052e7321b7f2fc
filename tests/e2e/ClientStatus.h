// What the end-to-end client program (E2EClient.cpp) tells the test that started it: its counters and the
// client events it received, written as "key value" lines to a status file that it replaces as a whole
// (write a sibling, then rename), so a reader never sees half of it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace Kestravion::Test {

// One ClientConnected or ClientDisconnected event as received.
struct ClientEventRecord
{
    std::string processName;
    std::int32_t processId = 0;
    std::string ipAddress;
    std::int32_t port = 0;
};

struct ClientStatus
{
    // The depth node streams to the client: its loop runs with the node started.
    bool streaming = false;
    // The loop ended on request and the client let go of its node.
    bool ended = false;
    // Depth samples delivered to the handler, those that had a depth map, and those whose map showed the kit
    // camera's plane at its distance (DepthStream.h, readsPlaneAt).
    long long samples = 0;
    long long samplesWithMap = 0;
    long long samplesAtPlane = 0;
    // The sum of every sample's dropped count, and the cumulative count of the last sample.
    long long dropped = 0;
    long long cumulativeDropped = 0;
    // Frame indexes (told by the time of capture) of the first and the last sample.
    long long firstIndex = -1;
    long long lastIndex = -1;
    // Samples whose gap to the previous sample's index differs from their dropped count.
    long long mismatches = 0;
    // What went wrong, when the client gave up.
    std::string failure;
    std::vector<ClientEventRecord> connected;
    std::vector<ClientEventRecord> disconnected;

    // Every frame between the first and the last sample was either delivered or counted as dropped.
    bool accountsForEveryFrame() const
    {
        return samples > 0 && mismatches == 0 && samples + dropped == lastIndex - firstIndex + 1;
    }

    std::string text() const
    {
        std::ostringstream out;
        out << "streaming " << streaming << "\nended " << ended << "\nsamples " << samples
            << "\nsamplesWithMap " << samplesWithMap << "\nsamplesAtPlane " << samplesAtPlane << "\ndropped "
            << dropped << "\ncumulativeDropped " << cumulativeDropped << "\nfirstIndex " << firstIndex
            << "\nlastIndex " << lastIndex << "\nmismatches " << mismatches << "\n";
        if (!failure.empty())
            out << "failure " << failure << "\n";
        for (const auto& [key, records] :
             {std::pair{"connected", &connected}, {"disconnected", &disconnected}}) {
            for (const ClientEventRecord& record : *records)
                out << key << " " << record.processId << " " << record.port << " " << record.ipAddress << " "
                    << record.processName << "\n";
        }
        return out.str();
    }

    // False when the file cannot be read (not written yet).
    bool read(const std::string& path)
    {
        std::ifstream in(path);
        if (!in)
            return false;
        *this = ClientStatus();
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string key;
            fields >> key;
            if (key == "connected" || key == "disconnected") {
                ClientEventRecord record;
                fields >> record.processId >> record.port >> record.ipAddress >> std::ws;
                std::getline(fields, record.processName);
                (key == "connected" ? connected : disconnected).push_back(record);
            } else if (key == "failure") {
                std::getline(fields >> std::ws, failure);
            } else {
                long long value = 0;
                fields >> value;
                const std::pair<const char*, long long*> numbers[] = {
                        {"samples", &samples},
                        {"samplesWithMap", &samplesWithMap},
                        {"samplesAtPlane", &samplesAtPlane},
                        {"dropped", &dropped},
                        {"cumulativeDropped", &cumulativeDropped},
                        {"firstIndex", &firstIndex},
                        {"lastIndex", &lastIndex},
                        {"mismatches", &mismatches}};
                for (const auto& [name, field] : numbers) {
                    if (key == name)
                        *field = value;
                }
                if (key == "streaming")
                    streaming = value != 0;
                if (key == "ended")
                    ended = value != 0;
            }
        }
        return true;
    }

    bool write(const std::string& path) const
    {
        const std::string sibling = path + ".new";
        {
            std::ofstream out(sibling, std::ios::trunc);
            out << text();
            if (!out.flush())
                return false;
        }
        return std::rename(sibling.c_str(), path.c_str()) == 0;
    }

    bool receivedDisconnectOf(std::int32_t pid) const
    {
        for (const ClientEventRecord& record : disconnected) {
            if (record.processId == pid)
                return true;
        }
        return false;
    }
};

} // namespace Kestravion::Test
