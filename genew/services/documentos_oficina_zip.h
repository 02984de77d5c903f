#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The zip packages of office documents (.docx): read whole into memory and written back. Only
// what such packages use: entries stored or deflated, no encryption, no zip64. A package that is
// not one of these throws plat::Error with the reason.
namespace paquete_zip {

struct Entrada
{
    QString Nombre; // the path inside the package, with "/"
    QByteArray Datos;
};

// Whether the bytes start as a zip package does.
bool EsPaqueteZip(const QByteArray &Datos);
// The entries of the package, in the order of its central directory.
QList<Entrada> LeerPaquete(const QByteArray &Datos);
// A package of the entries, each deflated, in the order given.
QByteArray EscribirPaquete(const QList<Entrada> &Entradas);

} // namespace paquete_zip
