// One start or stop of a node's streaming for one context, on a thread of its own.
#include "core/nodes/Task.h"

#include "core/RecordConversions.h"
#include "core/nodes/NodeServer.h"
#include "foundation/threads/Thread.h"
#include "plugin-framework/PluginException.h"

#include <Kestravion/Exception.h>

#include <typeinfo>

namespace Kestravion::Core {

namespace {

// The kind code of each public exception class, as the joining side throws it again.
int codeOf(const Exception& failure)
{
    using Code = Kestravion::Plugin::PluginExceptionType;
    const std::type_info& kind = typeid(failure);
    const std::pair<const std::type_info*, Code> codes[] = {
            {&typeid(StreamingException), Kestravion::Plugin::PLUGIN_EXCEPTION_STREAMING},
            {&typeid(ConfigurationException), Kestravion::Plugin::PLUGIN_EXCEPTION_CONFIGURATION},
            {&typeid(TimeoutException), Kestravion::Plugin::PLUGIN_EXCEPTION_TIMEOUT},
            {&typeid(ArgumentException), Kestravion::Plugin::PLUGIN_EXCEPTION_ARGUMENT},
            {&typeid(IOException), Kestravion::Plugin::PLUGIN_EXCEPTION_IO},
            {&typeid(NotSupportedException), Kestravion::Plugin::PLUGIN_EXCEPTION_NOT_SUPPORTED},
            {&typeid(InitializationException), Kestravion::Plugin::PLUGIN_EXCEPTION_INITIALIZATION},
            {&typeid(InvalidOperationException), Kestravion::Plugin::PLUGIN_EXCEPTION_INVALID_OPERATION},
            {&typeid(UnauthorizedAccessException), Kestravion::Plugin::PLUGIN_EXCEPTION_UNAUTHORIZED_ACCESS},
    };
    for (const auto& [type, code] : codes) {
        if (*type == kind)
            return code;
    }
    // A transport failure or the base class: nothing the task's caller can act on but the message.
    return Kestravion::Plugin::PLUGIN_EXCEPTION_INVALID_OPERATION;
}

} // namespace

Task::Task(NodeServer* node, ContextServer* context, int kind)
    : m_node(node)
    , m_context(context)
    , m_kind(kind)
{
    if (m_node)
        m_node->incref();
    m_thread = std::make_unique<Utils::Threading::Thread>(this, this, nullptr);
    m_thread->start(true);
}

Task::~Task()
{
    m_thread->exit();
    m_thread.reset();
    if (m_node)
        m_node->decref();
}

int Task::run(void*)
{
    {
        Utils::Threading::AutoLock lock(m_resultLock);
        m_failed = false;
    }
    // Every failure is kept for join(): nothing may leave this thread.
    try {
        if (!m_node)
            return 0;
        if (m_kind == StartStreaming)
            m_node->startStreaming(m_context);
        else if (m_kind == StopStreaming)
            m_node->stopStreaming(m_context);
    } catch (const Exception& failure) {
        record(codeOf(failure), failure.getMessage(), std::current_exception());
    } catch (const Kestravion::Plugin::PluginException& failure) {
        record(failure.type(), failure.message());
    } catch (const std::exception& failure) {
        record(Kestravion::Plugin::PLUGIN_EXCEPTION_INVALID_OPERATION, failure.what());
    } catch (...) {
        record(Kestravion::Plugin::PLUGIN_EXCEPTION_INVALID_OPERATION, "unknown failure");
    }
    return 0;
}

void Task::record(int code, std::string message, std::exception_ptr failure)
{
    Utils::Threading::AutoLock lock(m_resultLock);
    m_errorCode = code;
    m_message = std::move(message);
    m_failure = std::move(failure);
    m_failed = true;
}

void Task::join()
{
    m_thread->wait();
    m_thread->join();
    Utils::Threading::AutoLock lock(m_resultLock);
    if (!m_failed)
        return;
    if (m_failure)
        std::rethrow_exception(m_failure);
    throwExceptionByCode(static_cast<unsigned int>(m_errorCode), m_message);
}

bool Task::failed() const
{
    Utils::Threading::AutoLock lock(m_resultLock);
    return m_failed;
}

int Task::getErrorCode() const
{
    Utils::Threading::AutoLock lock(m_resultLock);
    return m_errorCode;
}

std::string Task::getMessage() const
{
    Utils::Threading::AutoLock lock(m_resultLock);
    return m_message;
}

} // namespace Kestravion::Core
