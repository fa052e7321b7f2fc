// Record conversions between plug-in and public records, and plug-in failures made public.
#include "core/RecordConversions.h"

#include "foundation/counting/MakeCounted.h"
#include "remote/ExceptionFactoryPrivate.h"

#include <array>

namespace Kestravion::Core {

namespace {

using Thrower = void (*)(const std::string& message);

// The public exception of each plug-in failure kind, indexed by its code.
constexpr std::array<Thrower, 9> throwers = {
        [](const std::string& message) { throw PStreamingException::create(message); },
        [](const std::string& message) { throw PConfigurationException::create(message); },
        // A time-out's own message is dropped: callers match the fixed text.
        [](const std::string&) { throw PTimeoutException::create(); },
        [](const std::string& message) { throw PArgumentException::create("argument", message); },
        [](const std::string& message) { throw PIOException::create(message); },
        [](const std::string& message) { throw PNotSupportedException::create(message); },
        [](const std::string& message) { throw PInitializationException::create(message); },
        [](const std::string& message) { throw PInvalidOperationException::create(message); },
        [](const std::string& message) { throw PUnauthorizedAccessException::create(message); },
};

} // namespace

IntrinsicParameters toIntrinsicParameters(const IntrinsicParametersInternal& intrinsics)
{
    return IntrinsicParameters(intrinsics.width, intrinsics.height, intrinsics.fx, intrinsics.fy,
                               intrinsics.cx, intrinsics.cy, intrinsics.k1, intrinsics.k2, intrinsics.k3,
                               intrinsics.p1, intrinsics.p2);
}

ExtrinsicParameters toExtrinsicParameters(const ExtrinsicParametersInternal& extrinsics)
{
    return ExtrinsicParameters(extrinsics.R11, extrinsics.R12, extrinsics.R13, extrinsics.R21, extrinsics.R22,
                               extrinsics.R23, extrinsics.R31, extrinsics.R32, extrinsics.R33, extrinsics.T1,
                               extrinsics.T2, extrinsics.T3);
}

DepthNodeValues::Acceleration toAcceleration(const ROM::AccelerometerData& acceleration)
{
    return DepthNodeValues::Acceleration(acceleration.getX(), acceleration.getY(), acceleration.getZ());
}

ColorNodeValues::Configuration toColorConfiguration(const Utils::SmartPtr<ColorConfiguration>& configuration)
{
    return ColorNodeValues::Configuration(configuration->getFrameFormat(), configuration->getFramerate(),
                                          configuration->getPowerLineFrequency(),
                                          configuration->getCompressionType());
}

Utils::SmartPtr<ColorConfiguration>
fromColorConfiguration(const ColorNodeValues::Configuration& configuration)
{
    return Utils::makeCounted<ColorConfiguration>(configuration.frameFormat, configuration.framerate,
                                                  configuration.powerLineFrequency,
                                                  configuration.compression);
}

AudioNodeValues::Configuration toAudioConfiguration(const Utils::SmartPtr<AudioConfiguration>& configuration)
{
    return AudioNodeValues::Configuration(configuration->getChannels(), configuration->getBitsPerSample(),
                                          configuration->getSampleRate());
}

Utils::SmartPtr<AudioConfiguration>
fromAudioConfiguration(const AudioNodeValues::Configuration& configuration)
{
    return Utils::makeCounted<AudioConfiguration>(configuration.channels, configuration.bitsPerSample,
                                                  configuration.sampleRate);
}

DepthNodeValues::Configuration toDepthConfiguration(const DepthConfiguration& configuration)
{
    return DepthNodeValues::Configuration(configuration.getFrameFormat(), configuration.getFramerate(),
                                          configuration.getCameraMode(), configuration.getSaturation());
}

void rethrowPluginException(const Plugin::PluginException& failure)
{
    throwExceptionByCode(static_cast<unsigned int>(failure.type()), failure.message());
}

void throwExceptionByCode(unsigned int code, const std::string& message)
{
    if (code < throwers.size())
        throwers[code](message);
    throw PInvalidOperationException::create(message);
}

} // namespace Kestravion::Core
