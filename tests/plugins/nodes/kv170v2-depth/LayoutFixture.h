// The fixture of the KV1xx ROM layout tests: a descriptor with the family's ROM elements and defaults, an
// EEPROM image written by the camera model's image maker, and the log.
#pragma once

#include "camera-model/KV1xxEEPROMImage.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugins/nodes/kv170v2-depth/ImageEEPROM.h"
#include "plugins/nodes/kv170v2-depth/LayoutDescriptor.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace Kestravion::Test {

// A test writes the image, then builds the layout with load<Layout>(); the log holds only the layout's own
// lines (the exceptions' construction lines are left out).
class LayoutFixture : public testing::Test
{
protected:
    explicit LayoutFixture(bool withDefaults = true, bool withCompensationElement = true)
    {
        select(layoutElements(withCompensationElement), withDefaults);
    }

    void select(const Core::DepthNodeDescriptor::ROMElementMap& elements, bool withDefaults = true)
    {
        const Core::DepthNodeDescriptor descriptor = layoutDescriptor(elements, withDefaults);
        store.setNodeDescriptor(&descriptor);
    }

    template <typename Layout, typename... Args>
    std::unique_ptr<Layout> load(Args... args)
    {
        eeprom.emplace(image.bytes());
        return std::make_unique<Layout>(args..., &store, &*eeprom);
    }

    WarningLog log{WarningLog::ExceptionLines::Skipped};
    Core::DescriptorStore store;
    CameraModel::KV1xxEEPROMImage image;
    std::optional<ImageEEPROM> eeprom;
};

} // namespace Kestravion::Test
