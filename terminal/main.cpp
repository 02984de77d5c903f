// Entry point of the shop-floor terminal.
#include "zult_menu.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("duvurov"));
    QApplication::setApplicationDisplayName(TituloAplicacion());

    auto *menu = new TfZULTMENU(&plat::Component::Application());
    menu->show();
    const int result = app.exec();
    plat::Component::Application().DestroyComponents();
    return result;
}
