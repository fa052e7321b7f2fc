// expectFailure: a call that must raise one public exception class with a given message.
#pragma once

#include <Kestravion/Exception.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>

namespace Kestravion::Test {

// What a node answers a context that lacks its control.
inline constexpr const char* controlRefusal =
        "context does not have control over the node, please use Kestravion::Context::requestControl() "
        "before using this functionality";

// The message of an ArgumentException, which names its parameter first.
inline std::string argumentMessage(std::string_view parameter, std::string_view text)
{
    return std::string("argument \"").append(parameter).append("\": ").append(text);
}

// Runs call, which must raise E with the message; ArgumentException also with the parameter name.
template <typename E, typename Call>
void expectFailure(Call call, const std::string& message, const char* parameterName = nullptr)
{
    try {
        call();
        ADD_FAILURE() << "no exception; expected " << message;
    } catch (const E& failure) {
        EXPECT_EQ(failure.getMessage(), message);
        if constexpr (std::is_same_v<E, ArgumentException>) {
            if (parameterName) {
                EXPECT_EQ(failure.getParameterName(), parameterName);
            }
        }
    }
}

} // namespace Kestravion::Test
