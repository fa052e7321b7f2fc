// The set-up of the in-process property tests: a standalone context, a Gadget and a Widget object, and
// the counted objects that values refer to.
#pragma once

#include <Kestravion/Exception.h>
#include <Kestravion/Interface.h>

#include "remote/ExceptionFactoryPrivate.h"
#include "remote/HandleAccess.h"
#include "remote/SampleDataImpl.h"
#include "support/ExpectFailure.h"
#include "support/FakeObjects.h"
#include "types/Gadget.h"
#include "types/PropertySamples.h"
#include "types/Widget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace Kestravion::Test {

// An inertial-sensor record that counts the references taken on it.
class CountedIMUData : public RecordingIMUData
{
public:
    void incref() override
    {
        ++m_references;
        RecordingIMUData::incref();
    }
    void decref() override
    {
        --m_references;
        RecordingIMUData::decref();
    }
    int references() const { return m_references; }

private:
    std::atomic<int> m_references{1};
};

// A process with its own standalone context, as a program that runs the cameras has.
class InProcess : public testing::Test
{
protected:
    InProcess()
    {
        ContextImpl::setStandalone(m_standalone);
        objects.imuData = {adopt<Depth::IMUData>(imuData[0]), adopt<Depth::IMUData>(imuData[1])};
        objects.nodes = {adopt<Node>(make<Fake<DepthNodeImpl>>()), adopt<Node>(make<Fake<AudioNodeImpl>>())};
        objects.devices = {adopt<Device>(make<Fake<DeviceImpl>>()), adopt<Device>(make<Fake<DeviceImpl>>())};
    }
    ~InProcess() override
    {
        gadgetObject.unset();
        widgetObject.unset();
        objects = {};
        m_standalone->decref();
    }

    GadgetImpl* gadget = make<GadgetImpl>();
    Interface gadgetObject = adopt<Interface>(gadget);
    WidgetImpl* widget = make<WidgetImpl>();
    Interface widgetObject = adopt<Interface>(widget);
    std::array<CountedIMUData*, 2> imuData{make<CountedIMUData>(), make<CountedIMUData>()};
    SampleObjects objects;

private:
    TestContext* m_standalone = make<TestContext>();
};

} // namespace Kestravion::Test
