// Tests of how the plug-in manager binds an interpreter library to a host wrapper, and of the wrapper's
// initialisation and disposal: who opens and closes the library, what a library that lacks a function or
// refuses the board does, and what the library's instance is given.
#include "plugin-framework/InterpreterFixture.h"
#include "plugin-framework/PluginManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

using InterpreterBinding = InterpreterTest;

// Follows a wrapper from binding to its release and compares the library's recorded calls at each
// stage. Binding opens the library, initialize() makes the library's instance and hands it the
// board, dispose() destroys that instance, and the last holder to go closes the library. A test
// sets interpreterScript() before the step it should affect and calls mark() so that calls() shows
// only what follows. The fixture resets script and record for each test, so no test depends on
// another.
TEST_F(InterpreterBinding, ManagerMakesAWrapperOverTheOpenLibrary)
{
    Core::PluginManager* manager = Core::PluginManager::instance();
    mark();
    void* created = manager->createInstance(testInterpreterGUID, IMPL_TYPE_PARAMETER_INTERPRETER);
    ASSERT_NE(created, nullptr);
    auto* interpreter = dynamic_cast<IO::ParameterInterpreter*>(static_cast<Core::Plugin*>(created));
    ASSERT_NE(interpreter, nullptr);
    EXPECT_EQ(interpreter->getGUID(), testInterpreterGUID);
    EXPECT_EQ(interpreter->getSharedLibrary(), manager->getSharedLibrary(testInterpreterGUID));
    // The library's own createInstance is left to the wrapper's initialize().
    EXPECT_THAT(calls(), ElementsAre("load TestInterpreter"));

    interpreter->decref();
    EXPECT_THAT(calls(), ElementsAre("load TestInterpreter", "unload TestInterpreter"));
    Core::PluginManager::release();
}

TEST_F(InterpreterBinding, WrappersOfOneLibraryShareItUntilTheLastGoes)
{
    // The first wrapper has opened the library before the mark, so a second opening would show up
    // as another "load" in the calls below.
    auto first = bind();
    ASSERT_TRUE(first);
    mark();
    {
        // The inner block ends the second wrapper while the first still lives; the list after it
        // must hold no "unload".
        auto second = bind();
        ASSERT_TRUE(second);
        initialize(*second);
        second->dispose();
    }
    EXPECT_THAT(calls(), ElementsAre("createInstance", "initialize", "dispose", "destroyInstance"));
    first = {};
    EXPECT_EQ(calls().back(), "unload TestInterpreter");
}

TEST_F(InterpreterBinding, InitializeHandsTheBoardAndCallbacksOver)
{
    auto interpreter = bind();
    ASSERT_TRUE(interpreter);
    mark();
    initialize(*interpreter);
    EXPECT_THAT(calls(), ElementsAre("createInstance", "initialize"));
    // A reference, not a copy, so liveInstances shows the current count after each later step.
    const InterpreterRecord& record = interpreterRecord();
    EXPECT_EQ(record.context, &m_context);
    EXPECT_EQ(record.readRegister, &readTestRegister);
    EXPECT_EQ(record.writeRegister, &writeTestRegister);
    EXPECT_EQ(record.ids, s_ids);
    EXPECT_EQ(record.version.tofFirmwareVersion, 0x0107u);
    EXPECT_TRUE(record.version.sensorBoard.present);
    EXPECT_EQ(record.version.sensorBoard.moduleType, 0x21u);
    EXPECT_EQ(record.liveInstances, 1);

    interpreter->dispose();
    EXPECT_EQ(record.liveInstances, 0);
    // The second dispose() finds no instance and must not reach the library, so the list below
    // holds one "dispose" and one "destroyInstance".
    interpreter->dispose();
    EXPECT_THAT(calls(), ElementsAre("createInstance", "initialize", "dispose", "destroyInstance"));
}

TEST_F(InterpreterBinding, LibraryLackingAFunctionFailsWithoutClosingTheLibrary)
{
    auto interpreter = bind(testInterpreterWithoutPhaseScalingGUID);
    ASSERT_TRUE(interpreter);
    mark();
    // The lambda delays the call until failureOf has its try block in place. The missing function
    // is noticed before createInstance is called, which is why the record stays empty.
    EXPECT_THAT(failureOf<Plugin::InitializationPluginException>([&] { initialize(*interpreter); }),
                HasSubstr("undefined symbol: getPhaseScaling"));
    // No instance was made, and the library stays loaded while the wrapper holds it.
    EXPECT_THAT(calls(), IsEmpty());
    // The wrapper outlives the failed initialisation, but its operations answer with this message
    // instead of calling into the library.
    EXPECT_EQ(failureOf<Plugin::InvalidOperationPluginException>([&] { interpreter->getRange(); }),
              "parameter interpreter is not initialized");
    interpreter->dispose();
    EXPECT_THAT(calls(), IsEmpty());

    interpreter = {};
    EXPECT_THAT(calls(), ElementsAre("unload TestInterpreterWithoutPhaseScaling"));
}

TEST_F(InterpreterBinding, RefusedBoardLeavesTheInstanceForDispose)
{
    interpreterScript().results["initialize"] = {ERROR_CODE_NOT_SUPPORTED};
    auto interpreter = bind();
    ASSERT_TRUE(interpreter);
    EXPECT_EQ(failureOf<Plugin::InitializationPluginException>([&] { initialize(*interpreter); }),
              "Failed to initialize plugin");
    EXPECT_EQ(failureOf<Plugin::InvalidOperationPluginException>(
                      [&] { interpreter->getUnitType(PARAMETER_TYPE_FRAME_RATE); }),
              "parameter interpreter is not initialized");
    // The library had already made its instance when it refused the board, so the instance still
    // has to be destroyed by dispose().
    EXPECT_EQ(interpreterRecord().liveInstances, 1);

    interpreter->dispose();
    EXPECT_EQ(interpreterRecord().liveInstances, 0);
}

TEST_F(InterpreterBinding, InitializingAgainDisposesTheEarlierInstance)
{
    auto interpreter = bind();
    ASSERT_TRUE(interpreter);
    mark();
    initialize(*interpreter);
    initialize(*interpreter);
    // The old instance goes before the new one is made, so two never exist side by side under one
    // wrapper.
    EXPECT_THAT(calls(), ElementsAre("createInstance", "initialize", "dispose", "destroyInstance",
                                     "createInstance", "initialize"));
    EXPECT_EQ(interpreterRecord().liveInstances, 1);
}

TEST_F(InterpreterBinding, RetryAfterARefusalDisposesTheRefusedInstance)
{
    // One scripted result serves one call: the first initialize() is refused and the second, with
    // nothing left in the queue, is accepted.
    interpreterScript().results["initialize"] = {ERROR_CODE_NOT_SUPPORTED};
    auto interpreter = bind();
    ASSERT_TRUE(interpreter);
    EXPECT_EQ(failureOf<Plugin::InitializationPluginException>([&] { initialize(*interpreter); }),
              "Failed to initialize plugin");
    mark();
    initialize(*interpreter);
    EXPECT_THAT(calls(), ElementsAre("dispose", "destroyInstance", "createInstance", "initialize"));
    EXPECT_EQ(interpreterRecord().liveInstances, 1);
    // An operation that succeeds shows that the retry also cleared the uninitialised state, not
    // just that the calls were made.
    EXPECT_EQ(interpreter->getPhaseScaling(), 1.0f);
}

// How far a wrapper got before it is dropped without a further dispose().
struct DroppedWrapper
{
    const char* name;
    // Scripted answers for the library's initialize, used one per call; an empty queue lets the
    // library accept the board.
    std::deque<std::optional<ErrorCode>> initializeResults;
    bool disposed;
    // The calls expected from the moment the wrapper is dropped, with the closing of the library
    // last, because destroying the instance needs the library's code.
    std::vector<std::string> callsWhenDropped;
};

TEST_F(InterpreterBinding, DroppingTheWrapperDisposesTheInstanceItHolds)
{
    const DroppedWrapper cases[] = {
            {"initialised", {}, false, {"dispose", "destroyInstance", "unload TestInterpreter"}},
            {"refused",
             {ERROR_CODE_NOT_SUPPORTED},
             false,
             {"dispose", "destroyInstance", "unload TestInterpreter"}},
            {"disposed already", {}, true, {"unload TestInterpreter"}},
    };
    for (const DroppedWrapper& dropped : cases) {
        SCOPED_TRACE(dropped.name);
        // Assigned for every case, so nothing scripted for an earlier case is left over.
        interpreterScript().results["initialize"] = dropped.initializeResults;
        auto interpreter = bind();
        ASSERT_TRUE(interpreter);
        try {
            initialize(*interpreter);
        } catch (const Plugin::InitializationPluginException&) {
            // An exception is allowed only where the case scripted a refusal; for a case with an
            // empty queue this check fails.
            EXPECT_FALSE(dropped.initializeResults.empty());
        }
        if (dropped.disposed)
            interpreter->dispose();
        // Marked after the optional dispose(), so its calls are not counted among those made by
        // dropping the wrapper.
        mark();
        interpreter = {};
        EXPECT_EQ(calls(), dropped.callsWhenDropped);
        EXPECT_EQ(interpreterRecord().liveInstances, 0);
    }
}

TEST_F(InterpreterBinding, LibraryWithoutAnInstanceFailsToInitialize)
{
    interpreterScript().createsInstance = false;
    auto interpreter = bind();
    ASSERT_TRUE(interpreter);
    mark();
    EXPECT_EQ(failureOf<Plugin::InitializationPluginException>([&] { initialize(*interpreter); }),
              "Failed to initialize plugin");
    // With no instance to work on, neither "initialize" nor "destroyInstance" may follow.
    EXPECT_THAT(calls(), ElementsAre("createInstance"));
}

TEST_F(InterpreterBinding, OperationsAfterDisposeFail)
{
    auto interpreter = bind();
    ASSERT_TRUE(interpreter);
    initialize(*interpreter);
    interpreter->dispose();
    EXPECT_EQ(failureOf<Plugin::InvalidOperationPluginException>([&] { interpreter->getPhaseScaling(); }),
              "parameter interpreter is not initialized");
    // Unlike the other operations, getLastError() does not throw without an instance; it returns a
    // fixed text.
    EXPECT_EQ(interpreter->getLastError(), "couldn't retrieve last error");
}

} // namespace
} // namespace Kestravion::Test
