// Helpers shared by the ROM tests: byte lists written in hexadecimal and checks of plug-in failures.
#pragma once

#include "plugin-framework/PluginException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace Kestravion::Test {

// "A5 00 10" → {0xA5, 0x00, 0x10}.
inline std::vector<uint8_t> hexBytes(const std::string& text)
{
    std::vector<uint8_t> bytes;
    std::istringstream stream(text);
    for (unsigned value; stream >> std::hex >> value;)
        bytes.push_back(static_cast<uint8_t>(value));
    return bytes;
}

// Runs operation and checks that it fails with exactly this plug-in exception class and message.
template <typename Exception, typename Operation>
void expectFailure(Operation operation, const std::string& message)
{
    try {
        operation();
        ADD_FAILURE() << "no exception; expected \"" << message << "\"";
    } catch (const Exception& failure) {
        EXPECT_EQ(failure.message(), message);
    } catch (const Plugin::PluginException& failure) {
        ADD_FAILURE() << "wrong exception class, kind " << failure.type() << ": " << failure.message();
    }
}

} // namespace Kestravion::Test
