#include "platform/base/Guarded.h"
#include "platform/ui/QtUiServices.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvane"));
    QApplication::setApplicationVersion(QStringLiteral("4.1.1"));
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    UiServices::install(std::make_unique<QtUiServices>());

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tolvane"));
    window.show();
    return app.exec();
}
