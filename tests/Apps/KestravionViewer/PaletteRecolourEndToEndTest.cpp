// The depth palette chosen in the window's dialog while the emulated KV150 streams, in both modes: the next
// stored Depth frames are pictured through the chosen palette, no longer through the one before it.
#include "ViewerEndToEndTest.h"

#include "app/DepthNodeData.h"
#include "panels/DepthPaletteSelectionDialog.h"
#include "render/DepthPalette.h"
#include "render/Texture.h"

#include "foundation/threads/Mutex.h"

#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Kestravion::Test {
namespace {

// The entry a Depth view takes for a value in millimetres with the node's range in metres: the low 16 bits
// of the 32-bit product with the truncated scale, shifted by 8; the flag values above 32000 take 32769 to
// 32772.
std::uint32_t depthEntryIndex(std::int16_t millimetres, float range)
{
    if (millimetres > 32000)
        return static_cast<std::uint32_t>(std::min(32768 + (millimetres - 32000), 32772));
    const std::uint64_t scale = static_cast<std::uint32_t>(8388.3515625f / range);
    const std::uint64_t product =
            (scale * static_cast<std::uint32_t>(millimetres)) % (std::uint64_t{1} << 32);
    return static_cast<std::uint32_t>((product / 256) % 65536);
}

// "Grey scale" of 32768 entries: white at 0 falling by one step every 128 entries, opaque red beyond.
std::uint32_t greyScaleEntry(std::uint32_t index)
{
    if (index >= 32768)
        return 0xFF0000FFu;
    const std::uint32_t grey = 255 - index / 128;
    return 0xFF000000u | grey << 16 | grey << 8 | grey;
}

struct DepthPicture
{
    std::vector<std::int16_t> map;
    std::vector<std::uint32_t> pixels;
    bool current = false;
};

// The displayed slot of the buffer, read under its lock as the display reads it.
DepthPicture displayedPicture(BufferData& buffer)
{
    Utils::Threading::AutoLock lock(buffer.mutex);
    const BufferData::Slot& slot = buffer.displayedSlot();
    const Texture& texture = slot.texture;
    DepthPicture picture;
    const auto count = static_cast<std::size_t>(slot.width) * static_cast<std::size_t>(slot.height);
    if (slot.width != texture.imageWidth() || slot.height != texture.imageHeight() ||
        count * sizeof(std::int16_t) > slot.size)
        return picture;
    picture.current = slot.textureCurrent;
    picture.map.resize(count);
    picture.pixels.resize(count);
    std::memcpy(picture.map.data(), slot.data, count * sizeof(std::int16_t));
    std::memcpy(picture.pixels.data(), texture.pixels(), count * sizeof(std::uint32_t));
    return picture;
}

TEST_P(ViewerEndToEndTest, APaletteChosenInTheDialogRecoloursTheNextDepthFrames)
{
    auto* node = static_cast<DepthNodeData*>(depth());
    ASSERT_NE(node, nullptr);
    const bool wasRegistered = node->registered;
    const std::unique_ptr<DepthPalette> before = loadXmlPalette(":/palettes/closepalette.xml");
    ASSERT_NE(before, nullptr);
    ASSERT_NO_FATAL_FAILURE(streamDepth());
    BufferData& buffer = *node->findBuffer(BufferType::Depth);

    // The window's action opens the dialog; "Grey scale" is its first entry.
    QString chosen;
    const QPointer<QTimer> answering = answerModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<DepthPaletteSelectionDialog*>(modal);
        if (!dialog)
            return false;
        dialog->radioButtons().front()->click();
        chosen = dialog->radioButtons().front()->text();
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "Ok")
                button->click();
        return true;
    });
    form().actionDepthPalette->trigger();
    delete answering.data();
    ASSERT_EQ(chosen, "Grey scale");
    // The handler converts and counts a frame under the palette lock the choice took: every frame counted
    // from here on is in the new palette, and the displayed slot holds one once two more are counted.
    const int chosenAt = buffer.frameCount;
    ASSERT_TRUE(QTest::qWaitFor([&] { return buffer.frameCount >= chosenAt + 2; }, 10000));
    press(Qt::Key_F6);
    ASSERT_TRUE(QTest::qWaitFor([] { return statusTooltip() == "Frozen"; }, 10000));

    const DepthPicture picture = displayedPicture(buffer);
    ASSERT_FALSE(picture.map.empty());
    EXPECT_TRUE(picture.current);
    ASSERT_GT(node->range, 0.0f);
    int wrong = 0;
    int asBefore = 0;
    for (std::size_t i = 0; i < picture.map.size(); ++i) {
        const std::uint32_t index = depthEntryIndex(picture.map[i], node->range);
        wrong += picture.pixels[i] != greyScaleEntry(index);
        asBefore += picture.pixels[i] == before->table()[index];
    }
    EXPECT_EQ(wrong, 0) << "of " << picture.map.size();
    EXPECT_LT(asBefore, static_cast<int>(picture.map.size()) / 100);

    press(Qt::Key_F7);
    ASSERT_TRUE(QTest::qWaitFor([] { return statusTooltip() == "Stopped"; }, 10000));
    holder().removeBuffer(&buffer);
    node->node.as<DepthNode>().setEnableDepthMap(false);
    holder().setPalette(*before);
    if (!wasRegistered) {
        select(node);
        press(Qt::Key_F9);
        EXPECT_FALSE(node->registered);
    }
}

} // namespace
} // namespace Kestravion::Test
