#pragma once

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QString>

// Reads back the first worksheet of an .xlsx file, for the tests of what the system writes: the
// package is unzipped here (zlib) and its XML read with Qt, so that the check depends on nothing
// the writer shares.
namespace xlsxtest {

struct Celda
{
    QString valor; // the text, or the number as written in the file
    bool numero = false;
    QString formato; // the number format's code ("dd/mm/yyyy"), empty for the general one
};

struct Hoja
{
    QMap<QPair<int, int>, Celda> celdas; // (row, column), both from 1
    QMap<int, double> anchos;            // column (from 1) -> width as stored
    int filas = 0;                       // the last row that holds a cell

    bool tiene(int fila, int columna) const { return celdas.contains({fila, columna}); }
    Celda celda(int fila, int columna) const { return celdas.value({fila, columna}); }
};

// The files of a zip package by name; false, with the reason, when it is not one.
bool LeerZip(const QString &fichero, QMap<QString, QByteArray> &entradas, QString &error);
// The first worksheet; false, with the reason, when the file is not a workbook.
bool LeerHoja(const QString &fichero, Hoja &hoja, QString &error);

} // namespace xlsxtest
