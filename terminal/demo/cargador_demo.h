#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The demo data: a text file of tables and rows (structure/demo/DEMO.TXT) written into the
// program's own tables through the table components, so that the tables are made from the
// structure files and every value goes through the fields as the program's forms write them.
//
// The file: lines beginning ";" are comments and blank lines are skipped. "[TABLA]" starts a
// table; its first line names the columns, separated by "|"; each later line is a row, values
// in the same order, written as a user types them (7,5; 10/03/2025; 8:00:00). In a value, "·"
// stands for a line break, and these words are replaced:
//   {HOY}, {HOY+n}, {HOY-n}   today (from the program's clock) and days around it;
//   {CLAVE:texto}             the password hash of texto, as USUARIO keeps it;
//   {LABORABLES}              the row is repeated for every Monday to Friday of this year and
//                             the next, with that date in this column.
// Tables of the general database (EMPRESA, USUARIO...) go there; the rest go to the database of
// the company of the first EMPRESA row, which the framework creates when missing. A row whose
// primary key exists already replaces it, so loading twice gives the same data.

struct TablaDemo
{
    QString Nombre;
    QStringList Columnas;
    QList<QStringList> Filas;
};

// The tables of the file's text, in order. Throws plat::Error, naming the line, for a row whose
// number of values differs from its columns or for a row before any table.
QList<TablaDemo> LeerDatosDemo(const QString &Texto);

// Loads the demo file into the databases that the services form is connected to, and leaves the
// demo company active (EmpresaActual). Throws plat::Error with the reason when it cannot.
// Returns the number of rows written.
int CargarDatosDemo(const QString &Archivo);

// The demo file among the program's files.
QString ArchivoDatosDemo();
