#pragma once

#include <QDateTime>
#include <QObject>

// The one application object of the program. It is a QObject beside the QApplication
// (the core links no Widgets), created by main() before the main window.
class App : public QObject
{
    Q_OBJECT

public:
    App();
    ~App() override;

    // The application object; valid from its construction to its destruction.
    static App& instance();

    // The fixed build moment, the same wall-clock reading in every time zone.
    static QDateTime BuildDate();
};
