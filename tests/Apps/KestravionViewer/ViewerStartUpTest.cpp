// The viewer's start-up in a sandbox of its own, with no camera: the usage box without a context,
// cameras held by a standalone context of this process in both modes (the Critical "Error" box with the
// library's message capitalised, status 1, no holder), and a holder built in standalone mode.
#include "ViewerTestSupport.h"

#include "app/KestravionSession.h"
#include "app/ViewerOptions.h"
#include "app/ViewerStartUp.h"

#include <Kestravion/Context.h>
#include <Kestravion/Exception.h>

#include <QLabel>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

std::optional<int> startWith(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "KestravionViewer");
    return startViewerSession(static_cast<int>(arguments.size()), arguments.data());
}

class ViewerStartUpTest : public testing::Test
{
protected:
    void SetUp() override
    {
        viewerTestApplication();
        useScratchSettings();
    }
    void TearDown() override { KestravionSession::destroyInstance(); }
};

TEST_F(ViewerStartUpTest, UsageBoxEndsWithZeroWithoutAContext)
{
    for (std::vector<const char*> arguments : {std::vector<const char*>{"-p"}, {"--bogus", "--help"}}) {
        SeenBox seen;
        // Its columns are lined up with spaces: they stay lined up only in a font of fixed pitch, and with
        // no line wrapped.
        bool fixedPitch = false;
        bool unwrapped = false;
        answerModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box || box->windowTitle() != "Usage")
                return false;
            seen = {box->icon(), box->windowTitle(), box->text()};
            const auto* text = box->findChild<QLabel*>("qt_msgbox_label");
            fixedPitch = text && text->fontInfo().fixedPitch();
            unwrapped = text && text->width() >= text->fontMetrics().size(0, box->text()).width();
            box->done(QMessageBox::Ok);
            return true;
        });
        EXPECT_EQ(startWith(arguments), 0);
        EXPECT_EQ(seen.icon, QMessageBox::Information);
        EXPECT_EQ(seen.text, viewerUsageText());
        EXPECT_TRUE(fixedPitch);
        EXPECT_TRUE(unwrapped);
        EXPECT_FALSE(KestravionSession::exists());
    }
}

TEST_F(ViewerStartUpTest, StandaloneHolderIsBuiltWithTheClosePalette)
{
    // Answers the error box should the holder fail, so the failure shows instead of a wait.
    SeenBox error;
    const QPointer<QTimer> closer = closeBox("Error", error);
    EXPECT_EQ(startWith({"-sa", "-dd", "--disablePopups", "-p", "7000"}), std::nullopt);
    delete closer.data();
    ASSERT_TRUE(KestravionSession::exists()) << error.text.toStdString();
    EXPECT_TRUE(KestravionSession::isStandalone());
    EXPECT_TRUE(KestravionSession::isDisableDepth());
    EXPECT_FALSE(KestravionSession::isDisableColor());
    EXPECT_TRUE(KestravionSession::isDisablePopups());
    EXPECT_EQ(KestravionSession::getPort(), 7000);
    KestravionSession* session = KestravionSession::instance();
    EXPECT_TRUE(session->getContext().isSet());
    Utils::Threading::AutoLock lock(session->paletteMutex());
    EXPECT_EQ(session->getPalette().getName(), "Close range");
}

TEST_F(ViewerStartUpTest, CamerasHeldByAStandaloneContextEndWithTheErrorBox)
{
    Context held = Context::createStandalone();
    std::string libraryMessage;
    try {
        Context::createStandalone();
    } catch (const Exception& exception) {
        libraryMessage = exception.getMessage();
    }
    ASSERT_FALSE(libraryMessage.empty());
    for (const char* mode : {"-sa", "--Standalone"}) {
        std::string expected = libraryMessage;
        expected[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(expected[0])));
        SeenBox seen;
        closeBox("Error", seen);
        EXPECT_EQ(startWith({mode}), 1) << mode;
        EXPECT_EQ(seen.icon, QMessageBox::Critical);
        if (std::string(mode) == "-sa")
            EXPECT_EQ(seen.text.toStdString(), expected);
        else
            EXPECT_FALSE(seen.text.isEmpty()) << "client mode while this process holds the cameras";
        EXPECT_FALSE(KestravionSession::exists());
    }
}

} // namespace
} // namespace Kestravion::Test
