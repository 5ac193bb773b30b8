#include <QApplication>

#include "core/startup.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrevane"));
    Main();
    return app.exec();
}
