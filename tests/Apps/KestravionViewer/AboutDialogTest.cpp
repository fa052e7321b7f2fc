// The About dialog as a user sees it: the name and both version texts, the logo, and Close or the window's
// close button ending it.
#include "ViewerTestSupport.h"

#include "app/AboutDialog.h"
#include "app/ViewerResources.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace Kestravion::Test {
namespace {

TEST(AboutDialogTest, ShowsTheVersionsAndEndsByEitherClose)
{
    viewerTestApplication();
    initViewerResources();
    AboutDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "About");
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
    QStringList lines = dialog.infoText().split('\n');
    lines.removeAll("");
    EXPECT_EQ(lines, QStringList({"Kestravion Viewer 1.9.0.5",
                                  "Using KestravionSDK 1.9.0-5 linux32 gcc (Release)"}));
    const auto* logo = dialog.findChild<QLabel*>("labelLogo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->pixmap(Qt::ReturnByValue).size(), QSize(170, 45));

    auto* close = dialog.findChild<QPushButton*>("buttonClose");
    ASSERT_NE(close, nullptr);
    dialog.open();
    ASSERT_TRUE(dialog.isVisible());
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    dialog.open();
    ASSERT_TRUE(dialog.isVisible());
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
} // namespace Kestravion::Test
