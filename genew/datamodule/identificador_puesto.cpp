/*
 * Derives a twelve-digit hexadecimal identifier by hashing the machine id, the host name and a
 * random value kept in a file. One static string caches the result: IdentificadorPuesto fills it
 * on first use and FijarIdentificadorPuesto overwrites it. IdentificadorPuestoDeArchivo bypasses
 * that cache and hashes again.
 */
#include "identificador_puesto.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUuid>

namespace identificador_puesto {

QString &identificadorFijado()
{
    static QString identificador;
    return identificador;
}

// The random part of the identifier: read from the file, or made and written there once.
QByteArray valorAleatorio(const QString &archivo)
{
    QFile lectura(archivo);
    if (lectura.open(QIODevice::ReadOnly)) {
        const QByteArray guardado = lectura.readAll().trimmed();
        // Empty or damaged content parses to a null UUID and falls through, so a new value
        // replaces it.
        if (!QUuid::fromString(QString::fromLatin1(guardado)).isNull())
            return guardado;
    }
    const QByteArray nuevo = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    QDir().mkpath(QFileInfo(archivo).absolutePath());
    // QSaveFile replaces the target only on commit, so a failed write leaves the old content.
    QSaveFile escritura(archivo);
    if (escritura.open(QIODevice::WriteOnly)) {
        escritura.write(nuevo + '\n');
        escritura.commit();
    }
    // A file that cannot be written leaves a value for this run only.
    return nuevo;
}

} // namespace identificador_puesto

QString IdentificadorPuestoDeArchivo(const QString &Archivo)
{
    QCryptographicHash huella(QCryptographicHash::Sha1);
    huella.addData(QSysInfo::machineUniqueId());
    huella.addData(QSysInfo::machineHostName().toUtf8());
    huella.addData(identificador_puesto::valorAleatorio(Archivo));
    // SHA-1 gives 40 hex digits; the first 12 keep 48 bits.
    return QString::fromLatin1(huella.result().toHex().left(12)).toUpper();
}

QString IdentificadorPuesto()
{
    QString &fijado = identificador_puesto::identificadorFijado();
    if (fijado.isEmpty()) {
        const QString carpeta =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        fijado = IdentificadorPuestoDeArchivo(
            QDir(carpeta).filePath(QStringLiteral("duvurov/puesto.id")));
    }
    return fijado;
}

// An empty Identificador clears the cache, so the next IdentificadorPuesto call derives it from
// the file again.
void FijarIdentificadorPuesto(const QString &Identificador)
{
    identificador_puesto::identificadorFijado() = Identificador;
}
