#pragma once

#include <QString>
#include <QStringList>

// Option texts: lines of a name, the first "=" and a value, as operations take their options and
// small records ("Posicion=Derecha", "FactorTiempo=0,75"). Names match without regard to case and
// the first matching line wins; lines without "=" are ignored; blanks belong to names and values.
// A line "[Seccion]" starts a section that runs up to the next "[".

QString GetValorOpcion(const QString &Clave, const QString &Opciones);
// The value of Clave, or ValorDefecto when that value is empty or missing.
QString GetValorOpcionDefecto(const QString &Clave, const QString &Opciones,
                              const QString &ValorDefecto);
// Sets Clave to Valor (an empty Valor removes the line) and writes Opciones back as lines that
// each end with CR LF.
void SetValorOpcion(const QString &Clave, const QString &Valor, QString &Opciones);
QString GetValorLista(const QString &Clave, const QStringList &Lista);
void SetValorLista(const QString &Clave, const QString &Valor, QStringList &Lista);
// The body of section Seccion (given with or without its brackets) up to the next "[", with
// the line break before it; the whole text when Seccion is empty; empty when it is missing.
QString GetSeccionTexto(const QString &Seccion, const QString &Texto);
// Lista of elements joined by Separador ("|" when empty) with Elemento inserted as element
// Posicion (0 first, the number of elements last); the result ends with Separador. Throws
// plat::Error for a position outside the list.
QString InsertarElementoLista(int Posicion, const QString &Lista, const QString &Elemento,
                              const QString &Separador);

// The index of the first line whose name matches Clave, -1 when none.
qsizetype IndiceOpcion(const QString &Clave, const QStringList &Lineas);
