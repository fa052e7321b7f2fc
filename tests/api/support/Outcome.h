// Outcome and outcomeOf: how a call ended, for cases that compare calls with each other.
#pragma once

#include <Kestravion/Exception.h>

#include <functional>
#include <ostream>
#include <string>

namespace Kestravion::Test {

// A method call and how it ended: the exception's class, parameter name and message, or "returned".
struct Outcome
{
    std::string kind;
    // Filled only for ArgumentException; it stays empty for every other ending.
    std::string parameter;
    std::string message;

    // Two outcomes are equal only when kind, parameter and message all agree, so the same
    // exception class with a different text counts as a difference.
    bool operator==(const Outcome&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Outcome& outcome)
{
    return out << outcome.kind << " [" << outcome.parameter << "] " << outcome.message;
}

// Runs call once. An exception that matches none of the handlers, such as a std::runtime_error
// unrelated to Exception, passes through to the caller.
inline Outcome outcomeOf(const std::function<void()>& call)
{
    // Handlers are tried from top to bottom, so the one for Exception has to stay last: placed
    // earlier, it would also take the classes derived from it.
    try {
        call();
        return {"returned", "", ""};
    } catch (const ArgumentException& failure) {
        return {"ArgumentException", failure.getParameterName(), failure.getMessage()};
    } catch (const InvalidOperationException& failure) {
        return {"InvalidOperationException", "", failure.getMessage()};
    } catch (const UnauthorizedAccessException& failure) {
        return {"UnauthorizedAccessException", "", failure.getMessage()};
    } catch (const NotSupportedException& failure) {
        return {"NotSupportedException", "", failure.getMessage()};
    } catch (const StreamingException& failure) {
        return {"StreamingException", "", failure.getMessage()};
    } catch (const ConfigurationException& failure) {
        return {"ConfigurationException", "", failure.getMessage()};
    } catch (const IOException& failure) {
        return {"IOException", "", failure.getMessage()};
    } catch (const TransportException& failure) {
        return {"TransportException", "", failure.getMessage()};
    } catch (const Exception& failure) {
        // The kind names the handler and not the dynamic type, so a derived class without a
        // handler of its own is reported as "Exception".
        return {"Exception", "", failure.getMessage()};
    }
}

} // namespace Kestravion::Test
