// The viewer's Qt application: library exceptions escaping an event handler are logged, not fatal.
#pragma once

#include <QApplication>

// Main thread only.
class ViewerApplication : public QApplication
{
    Q_OBJECT

public:
    // argc must outlive the application (QApplication keeps a reference to it).
    ViewerApplication(int& argc, char** argv);
    ~ViewerApplication() override;

    // A Kestravion::Exception is logged at ERROR as "EXCEPTION: %" and the event reported unhandled; any
    // other exception is logged as "Unknown exception!" and aborts the process.
    bool notify(QObject* receiver, QEvent* event) override;
};
