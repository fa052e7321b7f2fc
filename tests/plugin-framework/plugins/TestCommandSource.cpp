// A test plug-in that builds depth configurations whose commands are objects of its own code, which note
// when they are cloned and destroyed, so that the tests can see which library runs them.
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/PluginExport.h"
#include "plugin-framework/plugins/ConfigTestPlugins.h"
#include "plugin-framework/requests/xuRequest.h"
#include "plugin-framework/support/CommandSource.h"
#include "plugin-framework/support/LifecycleRecord.h"

#include <string>

namespace Kestravion::Test {
namespace {

const LibraryLifetime lifetime("TestCommandSource");

class RecordedCommand : public IO::xuRequest
{
public:
    explicit RecordedCommand(int number)
        : xuRequest(IO::XU_REQUEST_SLEEP)
        , m_number(number)
    {}

    ~RecordedCommand() override { LifecycleRecord::append("destroy command " + std::to_string(m_number)); }

    xuRequest* clone() const override
    {
        LifecycleRecord::append("clone command " + std::to_string(m_number));
        return Utils::makeCounted<RecordedCommand>(m_number).detach();
    }

private:
    int m_number;
};

class TestCommandSource : public CommandSource
{
public:
    TestCommandSource()
        : CommandSource(testCommandSourceGUID)
    {}

    Utils::SmartPtr<DepthConfiguration> makeConfiguration(int count) const override
    {
        Utils::SmartPtr<DepthConfiguration> configuration = makeCounted<DepthConfiguration>();
        for (int number = 1; number <= count; ++number)
            configuration->getCommands().push_back(makeCounted<RecordedCommand>(number));
        return configuration;
    }
};

} // namespace
} // namespace Kestravion::Test

KESTRAVION_PLUGIN(Kestravion::Test::TestCommandSource, Kestravion::Test::testCommandSourceGUID, 1)
