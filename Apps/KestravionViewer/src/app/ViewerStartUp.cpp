// The viewer's start-up up to the context holder.
#include "app/ViewerStartUp.h"

#include "app/KVMessageBox.h"
#include "app/KestravionSession.h"
#include "app/ViewerOptions.h"

#include "foundation/system/EnvironmentVariable.h"

#include <Kestravion/Exception.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>

std::optional<int> startViewerSession(int argc, const char* const* argv)
{
    const int environmentPort =
            Kestravion::Utils::EnvironmentVariable("KESTRAVION_SERVER_PORT_NUMBER").getIntValue(0);
    const ViewerOptions options = parseViewerOptions(environmentPort, argc, argv);
    if (options.showUsage) {
        KVMessageBox usage(QMessageBox::Information, "Usage", viewerUsageText(), QMessageBox::Ok);
        // The options and their explanations are lined up with spaces: a font of fixed pitch keeps them so.
        // A platform without a theme answers the general font for the fixed one.
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        if (!QFontInfo(fixed).fixedPitch()) {
            fixed.setFamily("monospace");
            fixed.setStyleHint(QFont::TypeWriter);
        }
        // The box wraps a text wider than half the screen: the label's minimum is its longest line.
        if (auto* text = usage.findChild<QLabel*>("qt_msgbox_label")) {
            text->setFont(fixed);
            text->setMinimumWidth(QFontMetrics(fixed).size(0, viewerUsageText()).width());
        }
        usage.exec();
        return 0;
    }
    KestravionSession::setStandalone(options.standalone);
    KestravionSession::setDisableDepth(options.disableDepth);
    KestravionSession::setDisableColor(options.disableColor);
    KestravionSession::setDisableAudio(options.disableAudio);
    KestravionSession::setShowHidden(options.showHidden);
    KestravionSession::setDisablePopups(options.disablePopups);
    KestravionSession::setPort(options.port);
    try {
        KestravionSession::instance();
    } catch (const Kestravion::Exception& exception) {
        QString message = QString::fromStdString(exception.getMessage());
        if (!message.isEmpty())
            message[0] = message[0].toUpper();
        KVMessageBox(QMessageBox::Critical, "Error", message, QMessageBox::Ok).exec();
        return 1;
    }
    return std::nullopt;
}
