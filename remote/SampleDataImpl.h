// The implementation classes behind the sample and button-event data handles.
#pragma once

#include "remote/InterfaceImpl.h"

namespace Kestravion {

namespace Depth {

class SampleDataImpl : public virtual InterfaceImpl
{
public:
    SampleDataImpl();
    ~SampleDataImpl() override;
    std::int32_t typeID() const override;
    Type getType() const override;
};

class IMUDataImpl : public virtual InterfaceImpl
{
public:
    IMUDataImpl();
    ~IMUDataImpl() override;
    std::int32_t typeID() const override;
    Type getType() const override;
};

class ButtonEventDataImpl : public virtual InterfaceImpl
{
public:
    ButtonEventDataImpl();
    ~ButtonEventDataImpl() override;
    std::int32_t typeID() const override;
    Type getType() const override;
};

} // namespace Depth

namespace Color {

class SampleDataImpl : public virtual InterfaceImpl
{
public:
    SampleDataImpl();
    ~SampleDataImpl() override;
    std::int32_t typeID() const override;
    Type getType() const override;
};

} // namespace Color

namespace Audio {

class SampleDataImpl : public virtual InterfaceImpl
{
public:
    SampleDataImpl();
    ~SampleDataImpl() override;
    std::int32_t typeID() const override;
    Type getType() const override;
};

} // namespace Audio

} // namespace Kestravion
