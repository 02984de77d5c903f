// The structure files' definition lines: elements, the check of names and sizes, and the
// statements made from them. The input is one table's lines, one per line. Properties:
//   - no element of a line holds the element or annotation separator;
//   - lines that the check accepts, naming each column once and with one identity at most,
//     make a CREATE TABLE that the translator reads on both engines, and a CREATE INDEX per
//     index line, each one statement;
//   - the table that CREATE TABLE declares, written back as definition lines (as they are read
//     back from a database's catalog), makes the same CREATE TABLE.
#include "fuzz_support.h"

#include "services/estructuras.h"

#include "sql/sql_error.h"
#include "sql/translator.h"

#include <QStringList>

namespace {

using plat::sql::ColumnDefinition;
using plat::sql::TableDefinition;

QStringList lineasDeTabla(const TableDefinition &tabla)
{
    QStringList clave;
    for (const plat::sql::IndexDefinition &indice : tabla.indexes) {
        if (indice.primaryKey)
            clave = indice.columns;
    }
    QStringList lineas;
    int ordinal = 0;
    for (const ColumnDefinition &columna : tabla.columns) {
        const auto [tipo, tamano] = TipoLineaDeCatalogo(columna);
        lineas.append(
            tabla.name + QStringLiteral("/C/") + QString::number(++ordinal) + u'/' + columna.name +
            u'/' + tipo + u'/' + tamano + u'/' +
            (clave.contains(columna.name, Qt::CaseInsensitive) ? QStringLiteral("*") : QString()));
    }
    return lineas;
}

plat::sql::Translation traducir(plat::sql::Dialect dialecto, const QString &sentencia,
                                const QString &lineas)
{
    try {
        return plat::sql::Translator(dialecto).translate(sentencia);
    } catch (const plat::sql::SqlError &error) {
        fuzz::falla("una definición aceptada da una sentencia que no se traduce",
                    lineas + u'\n' + sentencia + u'\n' + QString::fromUtf8(error.what()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString texto = fuzz::textoUtf8(data, size);
    QStringList lineas = texto.split(u'\n');
    for (QString &linea : lineas) {
        if (linea.endsWith(u'\r'))
            linea.chop(1);
        for (int i = 0; i < 8; ++i) {
            const QString elemento = ElementoDefinicion(linea, i);
            if (elemento.contains(u'/') || elemento.contains(u'|'))
                fuzz::falla("un elemento lleva un separador", linea);
        }
    }
    if (MotivoDefinicionNoValida(lineas))
        return 0;
    // A column named twice, or two identities, is a broken file that the server refuses (the
    // creation then warns and stops): the translator refuses it as well, which is no fault.
    QStringList columnas;
    int identidades = 0;
    for (const QString &linea : lineas) {
        if (ElementoDefinicion(linea, 1) != QLatin1String("C"))
            continue;
        const QString columna = NormalizarNombreColumna(ElementoDefinicion(linea, 3)).toLower();
        if (columnas.contains(columna))
            return 0;
        columnas.append(columna);
        if (ElementoDefinicion(linea, 4) == QLatin1String("ftAutoInc") && ++identidades > 1)
            return 0;
    }
    const QStringList sentencias = SentenciasCreacionTabla(lineas);
    if (sentencias.isEmpty())
        return 0;
    const QString todas = lineas.join(u'\n');
    TableDefinition tabla;
    for (const plat::sql::Dialect dialecto :
         {plat::sql::Dialect::SQLite, plat::sql::Dialect::PostgreSQL}) {
        for (qsizetype i = 0; i < sentencias.size(); ++i) {
            const plat::sql::Translation traduccion = traducir(dialecto, sentencias.at(i), todas);
            // SQLite may add a trigger that numbers an identity after the table.
            if (traduccion.statements.empty() || (i > 0 && traduccion.statements.size() != 1))
                fuzz::falla("una sentencia de la definición no es una",
                            todas + u'\n' + sentencias.at(i));
            if (i == 0 && dialecto == plat::sql::Dialect::SQLite)
                tabla = traduccion.statements.front().createdTable;
        }
    }
    if (tabla.name.isEmpty())
        fuzz::falla("CREATE TABLE no declara la tabla", sentencias.front());
    const QStringList releidas = lineasDeTabla(tabla);
    const QStringList otra = SentenciasCreacionTabla(releidas);
    if (otra.isEmpty() || otra.front() != sentencias.front())
        fuzz::falla("la tabla leída de nuevo no da la misma tabla",
                    todas + u'\n' + sentencias.front() + u'\n' + releidas.join(u'\n') + u'\n' +
                        otra.value(0));
    return 0;
}
