#include "traducciones_qt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

QString CarpetaTraduccionesQt()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool InstalarTraduccionesQt()
{
    QCoreApplication *aplicacion = QCoreApplication::instance();
    if (!aplicacion)
        return false;
    // One translator for the application object (tests start the composition many times).
    static QPointer<QTranslator> instalado;
    if (instalado && instalado->parent() == aplicacion)
        return true;
    auto *traductor = new QTranslator(aplicacion);
    // The regional settings are Spanish whatever the machine's locale is.
    if (!traductor->load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"),
                         QStringLiteral("_"), CarpetaTraduccionesQt())) {
        delete traductor;
        return false;
    }
    QCoreApplication::installTranslator(traductor);
    instalado = traductor;
    return true;
}
