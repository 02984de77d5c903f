// Analysis groups: the categories each profile (articles, customers, ...) uses, the groups of a
// record, and the groups given to or taken from every record a table shows at once.

#include "grupos_analisis.h"

#include "instancia_modulo_datos.h"
#include "nombres_tablas.h"
#include "parametros_generales.h"
#include "registros_asociados.h"
#include "sentencias_sql.h"
#include "transacciones_registros.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/rutinas_texto.h"
#include "common/valores_servicios.h"
#include "data/component_routines.h"
#include "data/grid.h"
#include "data/table.h"
#include "herramientas_dialogos.h"
#include "herramientas_manejadores.h"

#include "base/wait_cursor.h"
#include "dataset/field.h"
#include "sql/sql_error.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace grupos_analisis {

// The installed list editor; without one the lines stay as they are.
QString mantenimientoLista(const QString &Parametros, const QString &Datos)
{
    // The hook is tested before it is called, so an installation without an editor gets Datos back
    // unchanged and callers carry on with the lines they passed in.
    const auto &editor = HerramientasDialogos().MantenimientoLista;
    return editor ? editor(Parametros, Datos) : Datos;
}

using transacciones_registros::conexionEmpresa;

// A text as an SQL string literal, its quotes doubled.
QString literal(const QString &texto)
{
    // The replacement works in place, so it is done on a copy and texto stays untouched. O'Neil
    // becomes 'O''Neil', which can be joined straight into a statement.
    return u'\'' + QString(texto).replace(u'\'', QLatin1String("''")) + u'\'';
}

// The general parameter PerfilesCategoriasGA: lines "Profile=CATEGORY,CATEGORY". Read from the
// module's open PARAGENE, or from the company's first PARAGENE row when it is not open. A company
// without PARAGENE has no parameters, and no profile has categories; any other failure reaches
// the caller, rather than leave every profile without its categories.
QString perfilesCategorias()
{
    // One name serves both the field lookup and the SELECT. It is a constant, so it can be joined
    // into the statement without quoting.
    const QString campo = QStringLiteral("PerfilesCategoriasGA");
    // The order of the tests matters: ParamGenerales() is reached only once the module is known to
    // exist. An open table that lacks the field does not end the search; control falls through to
    // the query below.
    if (ExisteModuloDatos() && ParamGenerales().Active() && !ParamGenerales().IsEmpty()) {
        if (const plat::Field *f = ParamGenerales().FindField(campo))
            return f->AsString();
    }
    try {
        const plat::sql::Result r = conexionEmpresa().execute(QStringLiteral("SELECT ") + campo +
                                                              QStringLiteral(" FROM PARAGENE"));
        // Only the first row counts. A PARAGENE without rows gives an empty text, from which
        // perfiles() makes an empty list.
        return r.rowCount() > 0 ? r.value(0, 0).toString() : QString();
    } catch (const plat::sql::SqlError &error) {
        if (error.kind() != plat::sql::SqlError::Kind::MissingTable)
            throw;
        return QString();
    }
}

// The profiles of PerfilesCategoriasGA in their order, with their values.
QList<std::pair<QString, QString>> perfiles(const QString &texto)
{
    // "Articulo=FAMILIA, MARCA" gives the pair ("Articulo", "FAMILIA, MARCA"). Both halves are
    // trimmed at their ends only, so the blank after the comma stays and matters to callers that
    // compare single categories.
    QList<std::pair<QString, QString>> lista;
    QString normalizado = texto;
    // CR LF is replaced first so that the pair counts as one line break; a lone CR is then turned
    // into a break as well.
    normalizado.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    for (const QString &linea : normalizado.split(u'\n')) {
        // The first "=" separates name and value, so later ones belong to the value. Lines without
        // "=" (-1) and lines that start with it (0) are passed over.
        const qsizetype igual = linea.indexOf(u'=');
        if (igual <= 0)
            continue;
        lista.append({linea.left(igual).trimmed(), linea.mid(igual + 1).trimmed()});
    }
    return lista;
}

// The value of a profile (names compared without regard to case); empty when it has none.
QString valorPerfil(const QString &texto, const QString &perfil)
{
    // When a profile is listed twice, its first line decides, even if the value there is empty.
    for (const auto &[nombre, valor] : perfiles(texto)) {
        if (nombre.compare(perfil, Qt::CaseInsensitive) == 0)
            return valor;
    }
    return QString();
}

// The table of a profile's records.
QString tablaDePerfil(const QString &perfil)
{
    // These names are compared with case, unlike those in valorPerfil. The list is needed where
    // upper case alone would not give the table: "Proveedor" is kept in PROVEEDR. A name outside
    // it, such as "Agente", falls through to its upper case, AGENTE.
    static const std::pair<const char *, const char *> kTablas[] = {
        {"Articulo", "ARTICULO"}, {"Cliente", "CLIENTE"}, {"Proveedor", "PROVEEDR"},
        {"Cuenta", "CUENTA"},     {"Proceso", "PROCESO"}, {"Operario", "OPERARIO"},
        {"Personal", "PERSONAL"},
    };
    for (const auto &[nombre, tabla] : kTablas) {
        if (perfil == QLatin1String(nombre))
            return QString::fromLatin1(tabla);
    }
    return perfil.toUpper();
}

// The key field of a profile's table.
QString campoClaveDePerfil(const QString &perfil)
{
    // The comparison is exact. Any other name, the empty one included, gets "Codigo", so a
    // category that belongs to no profile still yields a field name.
    if (perfil == QLatin1String("Personal"))
        return QStringLiteral("CodigoOperario");
    if (perfil == QLatin1String("Equipo"))
        return QStringLiteral("CodigoEquipo");
    return QStringLiteral("Codigo");
}

// --- Groups across the records of a table ------------------------------------------------------

const char kPreguntaCopia[] =
    "¡Esta opción copia los GA seleccionados en todos los registros activos de la tabla!. Puede "
    "utilizar previamente la opción Filtrar Registros del Menú Ficha para limitar los registros "
    "a insertar. ¿Desea continuar?";
const char kPreguntaEliminacion[] =
    "¡Esta opción elimina los GA seleccionados en todos los registros activos de la tabla!. "
    "Puede utilizar previamente la opción Filtrar Registros del Menú Ficha para limitar los "
    "registros a eliminar. ¿Desea continuar?";
const char kPreguntaSobreescribir[] =
    "¿Desea sobreescribir los grupos de análisis en aquellos registros que ya existan?";
const char kPreguntaCategorias[] =
    "¿Desea eliminar todos los valores de los grupos seleccionados (Pulse \"No\" si sólo desea "
    "eliminar los valores seleccionados)?";

// GRANTAB holds no category, so the groups of one are found through GRANALIS; a group without a
// row there is not matched. The parameters are table, key and category, in the same order as in
// kGruposCategoria, which lets one value list serve both.
const char kBorrarCategoria[] =
    "DELETE FROM GRANTAB WHERE NombreTabla = ? AND ClaveTabla = ? AND GrupoAnalisis IN "
    "(SELECT Codigo FROM GRANALIS WHERE CategoriaGrupo = ?)";
const char kGruposCategoria[] =
    "SELECT GrupoAnalisis FROM GRANTAB WHERE NombreTabla = ? AND ClaveTabla = ? AND "
    "GrupoAnalisis IN (SELECT Codigo FROM GRANALIS WHERE CategoriaGrupo = ?)";
// Takes table, key and group in that order, the same as kBorrarGrupo. It is also used when a
// single record's groups are replaced.
const char kInsertarGrupo[] =
    "INSERT INTO GRANTAB (NombreTabla, ClaveTabla, GrupoAnalisis) VALUES (?, ?, ?)";
const char kBorrarGrupo[] =
    "DELETE FROM GRANTAB WHERE NombreTabla = ? AND ClaveTabla = ? AND GrupoAnalisis = ?";

bool preguntaSi(const char *texto)
{
    // The answer starts as "NO" and only an exact "SI" counts as consent, so a dialog that leaves
    // the variable alone changes nothing.
    QString respuesta = QStringLiteral("NO");
    MensajePregunta(QString::fromUtf8(texto), QStringLiteral("NO"), respuesta);
    return respuesta == QLatin1String("SI");
}

// The key texts of every record Tabla shows, in its order; its position is kept.
QStringList clavesRegistros(TOKTTable &Tabla)
{
    QStringList claves;
    // A closed or empty table gives no keys; aplicarGrupos then runs its transaction without
    // changing a record.
    if (!Tabla.Active() || Tabla.IsEmpty())
        return claves;
    const QByteArray posicion = Tabla.GetBookmark();
    // The walk moves the table's own cursor, so the controls are switched off for its duration.
    // Every way out below has to switch them on again, the failure path included.
    Tabla.DisableControls();
    try {
        Tabla.First();
        while (!Tabla.Eof()) {
            // The keys are collected before anything is written, so the later changes do not
            // depend on the position of Tabla.
            claves.append(DatosRegistrosAsociados::ClaveTextoRegistro(Tabla));
            Tabla.Next();
        }
    } catch (...) {
        Tabla.EnableControls();
        throw;
    }
    try {
        Tabla.GotoBookmark(posicion);
    } catch (const std::exception &) {
        Tabla.First(); // the remembered record is gone
    }
    Tabla.FreeBookmark(posicion);
    Tabla.EnableControls();
    return claves;
}

// The groups selected in a grid of a record's groups (fields GrupoAnalisis and CategoriaGA),
// in the grid's order; the grid's data set goes back to its record.
QList<DatosGruposAnalisis::GrupoAnalisisSeleccionado> gruposSeleccionados(TOKTDBGrid &ElGrid)
{
    // The result is a plain copy of codes and categories, so the work that follows no longer
    // depends on the grid or its selection.
    QList<DatosGruposAnalisis::GrupoAnalisisSeleccionado> grupos;
    plat::DataSet *datos = ElGrid.DataSet();
    const QList<QByteArray> filas = ElGrid.SelectedRows();
    // Checked before the bookmark is taken: without a data set or a selection there is nothing to
    // read and no position to restore.
    if (!datos || filas.isEmpty())
        return grupos;
    const QByteArray posicion = datos->GetBookmark();
    for (const QByteArray &fila : filas) {
        // The fields give the values of the current record, so the data set has to be moved to
        // each selected row before they are read.
        datos->GotoBookmark(fila);
        grupos.append({datos->FieldByName(QStringLiteral("GrupoAnalisis"))->AsString(),
                       datos->FieldByName(QStringLiteral("CategoriaGA"))->AsString()});
    }
    datos->GotoBookmark(posicion);
    return grupos;
}

// Chooses the questions, the statements and the warning text in aplicarGrupos; the rest of the
// procedure is common to both operations.
enum class Operacion { Copia, Eliminacion };

// The body of the copy and the removal: questions, the records' keys, and every change in one
// transaction on the company's connection. A failure changes nothing and is warned about.
bool aplicarGrupos(TOKTTable &Tabla,
                   const QList<DatosGruposAnalisis::GrupoAnalisisSeleccionado> &grupos,
                   Operacion operacion)
{
    const bool copia = operacion == Operacion::Copia;
    // An empty selection ends here, before the user is asked anything. False therefore covers
    // nothing selected, a refusal and a failure.
    if (grupos.isEmpty())
        return false;
    if (!preguntaSi(copia ? kPreguntaCopia : kPreguntaEliminacion))
        return false;
    // Copy: overwrite the records' groups of the category; removal: whole categories.
    const bool modo = preguntaSi(copia ? kPreguntaSobreescribir : kPreguntaCategorias);

    // Created after the questions, so the wait cursor covers the work and not the time the user
    // takes to answer.
    plat::WaitCursor reloj;
    // The groups are stored under this form of the table's name; GrupoAnalisisDelDato and
    // CumpleCondicionesRangoGA look them up with the same conversion.
    const QString tabla = DatosNombresTablas::NombreTablaOriginal(Tabla.TableName());
    try {
        // Key of the record Tabla stands on, which a copy leaves as it is. A removal has no such
        // exception, so the key stays empty and is not consulted.
        const QString actual = copia && Tabla.Active() && !Tabla.IsEmpty()
                                   ? DatosRegistrosAsociados::ClaveTextoRegistro(Tabla)
                                   : QString();
        // Must come before the transaction: the loop inside it works from this list alone.
        const QStringList claves = clavesRegistros(Tabla);
        // Creates GRANTAB from the structure files when the company lacks it.
        DatosSentencias::EjecutarSentenciaSQL(QStringLiteral("SELECT COUNT(*) FROM GRANTAB"),
                                              QStringLiteral("Database"),
                                              QStringLiteral("Silenciosa"));
        // All records and groups go into one unit, so an exception from any statement in the
        // function below abandons the whole operation and not just the record at hand.
        plat::sql::runInTransaction(
            conexionEmpresa(), transacciones_registros::unidadRegistros(),
            [&](plat::sql::Connection &c) {
                for (const QString &clave : claves) {
                    if (copia && clave == actual)
                        continue;
                    // A copy leaves a record one group per category. If A1 and A2 are selected and
                    // GRANALIS has both under FAMILIA, overwriting removes the record's FAMILIA
                    // groups, inserts A1, then removes A1 and inserts A2. Without overwriting, A1
                    // goes in only if the record had no FAMILIA group, and A2 then finds A1 and is
                    // skipped.
                    for (const auto &g : grupos) {
                        const QVariantList categoria{tabla, clave, g.Categoria};
                        if (copia) {
                            if (modo)
                                c.execute(QString::fromLatin1(kBorrarCategoria), categoria);
                            else if (c.execute(QString::fromLatin1(kGruposCategoria), categoria)
                                         .rowCount() > 0)
                                continue;
                            // Reached either after the category has been emptied or when the
                            // record had no group of it.
                            c.execute(QString::fromLatin1(kInsertarGrupo),
                                      QVariantList{tabla, clave, g.Grupo});
                        } else if (modo) {
                            // Removes every group the record has in the category, not just the
                            // selected one. A second selected group of the same category finds
                            // nothing left to delete.
                            c.execute(QString::fromLatin1(kBorrarCategoria), categoria);
                        } else {
                            // Removes just the selected group; the record's other groups of that
                            // category stay.
                            c.execute(QString::fromLatin1(kBorrarGrupo),
                                      QVariantList{tabla, clave, g.Grupo});
                        }
                    }
                }
            });
    } catch (const std::exception &error) {
        // The try also covers reading the keys and preparing GRANTAB, so a failure there gives
        // this same warning, before any group has been changed.
        MensajeAviso((copia ? QStringLiteral("¡No se han podido copiar los grupos de análisis! "
                                             "No se ha cambiado ningún registro.")
                            : QStringLiteral("¡No se han podido eliminar los grupos de análisis! "
                                             "No se ha cambiado ningún registro.")) +
                     CRLF + TextoDeError(error));
        return false;
    }
    // Stands outside the try because the changes are already complete: a failure to refresh
    // reaches the caller and is not reported as a copy or removal that changed nothing.
    if (Tabla.Active())
        Tabla.Refresh();
    return true;
}

} // namespace grupos_analisis

// --- Profiles and categories -----------------------------------------------------------------

QString DatosGruposAnalisis::ListaCategoriasGAPerfil(const QString &Perfil)
{
    using namespace grupos_analisis;
    // The parameter is read once and then searched for each requested profile.
    const QString texto = perfilesCategorias();
    // Each profile's whole value is one entry of a sorted list without duplicates (compared
    // without regard to case); within an entry the categories keep their order.
    QStringList entradas;
    for (const QString &perfil : Perfil.split(u',')) {
        // An empty element ends the list and is not merely skipped: for "Articulo,,Cliente" only
        // Articulo is looked up. An empty Perfil splits into one empty element and so gives an
        // empty result.
        if (perfil.isEmpty())
            break;
        const QString valor = valorPerfil(texto, perfil.trimmed());
        if (valor.isEmpty())
            continue;
        // "FAMILIA,MARCA" becomes one entry of two lines. Duplicates are judged on whole entries,
        // so the values "FAMILIA,MARCA" and "FAMILIA" are both kept and FAMILIA appears twice in
        // the result.
        const QString entrada = QString(valor).replace(u',', QLatin1String("\r\n"));
        // The binary search relies on the list being sorted by this same comparison. Inserting at
        // the place it finds keeps that true for the next profile.
        const auto sitio = std::lower_bound(
            entradas.begin(), entradas.end(), entrada, [](const QString &a, const QString &b) {
                return QString::compare(a, b, Qt::CaseInsensitive) < 0;
            });
        // The place found is the first entry not less than the new one, so an equal entry can only
        // be there and one comparison is enough.
        if (sitio != entradas.end() && QString::compare(*sitio, entrada, Qt::CaseInsensitive) == 0)
            continue;
        entradas.insert(sitio, entrada);
    }
    // Each entry is closed by CR LF, the last one too, which is why the callers here split the
    // text with empty parts skipped.
    QString resultado;
    for (const QString &entrada : entradas)
        resultado += entrada + CRLF;
    return resultado;
}

QString DatosGruposAnalisis::CategoriaGrupoPorDefecto(const QString &Perfil)
{
    using namespace grupos_analisis;
    // The default is the first one listed: "FAMILIA,MARCA" gives "FAMILIA". A profile without a
    // value gives an empty text.
    return valorPerfil(perfilesCategorias(), Perfil).section(u',', 0, 0);
}

QString DatosGruposAnalisis::FiltroGrupoAnalisis(const QString &Perfil)
{
    using namespace grupos_analisis;
    QString valor = valorPerfil(perfilesCategorias(), Perfil);
    // Blanks are taken out everywhere, within a category's name too, so that "FAMILIA, MARCA"
    // gives (CategoriaGrupo = 'FAMILIA') OR (CategoriaGrupo = 'MARCA').
    valor.remove(u' ');
    // Splitting an empty value still gives one element, so a profile without categories yields a
    // condition on the empty category and not an empty filter text.
    QStringList partes;
    for (const QString &categoria : valor.split(u','))
        partes.append(QStringLiteral("(CategoriaGrupo = ") + literal(categoria) + u')');
    return partes.join(QLatin1String(" OR "));
}

QString DatosGruposAnalisis::PerfilDeCategoria(const QString &CategoriaGrupo)
{
    using namespace grupos_analisis;
    // Commas around both sides make this a search for a whole element: MARCA is not found in
    // "SUBMARCA,TIPO". Case and blanks count, so it is not found in "FAMILIA, MARCA" either.
    const QString buscada = u',' + CategoriaGrupo + u',';
    QString resultado;
    for (const auto &[perfil, valor] : perfiles(perfilesCategorias())) {
        if ((u',' + valor + u',').contains(buscada))
            resultado += perfil + u',';
    }
    // Each name is followed by a comma, as in "Articulo,Cliente,"; callers skip the empty last
    // part or take the first.
    return resultado;
}

QString DatosGruposAnalisis::TablaDeCategoria(const QString &CategoriaGrupo)
{
    // Follows the order of the profiles in the parameter and keeps the closing comma, so callers
    // here split it with empty parts skipped. A category of no profile gives an empty text.
    QString resultado;
    for (const QString &perfil : PerfilDeCategoria(CategoriaGrupo).split(u',', Qt::SkipEmptyParts))
        resultado += grupos_analisis::tablaDePerfil(perfil) + u',';
    return resultado;
}

QString DatosGruposAnalisis::CampoClaveDeCategoria(const QString &CategoriaGrupo)
{
    // When several profiles share the category, the one listed first in the parameter decides the
    // field.
    return grupos_analisis::campoClaveDePerfil(
        PerfilDeCategoria(CategoriaGrupo).section(u',', 0, 0));
}

QString DatosGruposAnalisis::GrupoAnalisisDelDato(const QString &NombreTabla,
                                                  const QString &CategoriaGrupo,
                                                  const QString &ClaveTabla,
                                                  const QString &Opciones)
{
    using grupos_analisis::literal;
    // Selects between two result forms: lines with category, group and description, or a comma
    // list of group codes.
    const bool detallado = Opciones.contains(QLatin1String("Verbose"));
    QString sentencia = detallado ? QStringLiteral("SELECT G.CategoriaGrupo, T.GrupoAnalisis, "
                                                   "G.Descripcion ")
                                  : QStringLiteral("SELECT T.GrupoAnalisis ");
    // The values are written into the statement as quoted literals, since it is passed on as one
    // text. The inner join leaves out groups that have no row in GRANALIS.
    sentencia += QStringLiteral("  FROM GRANTAB T   JOIN GRANALIS G     ON T.GrupoAnalisis = "
                                "G.Codigo   WHERE T.NombreTabla = ") +
                 literal(DatosNombresTablas::NombreTablaOriginal(NombreTabla)) +
                 QStringLiteral("     AND T.ClaveTabla = ") + literal(ClaveTabla);
    if (CategoriaGrupo != QLatin1String("Todas"))
        sentencia += QStringLiteral("  AND G.CategoriaGrupo = ") + literal(CategoriaGrupo);
    // The numbers refer to the selected columns, so they must be changed together with the SELECT
    // list above.
    sentencia += detallado ? QStringLiteral("  ORDER BY 1, 2, 3") : QStringLiteral("  ORDER BY 1");
    const ResultadoSentenciaSQL r = DatosSentencias::EjecutarSentenciaSQL(
        sentencia, QStringLiteral("Database"), QStringLiteral("Silenciosa"));
    if (!r.Correcto)
        return QString(); // never an error text as a list of groups
    // SeleccionarYAsignarGruposAnalisis compares these lines with its own
    // "category|code|description" texts, so the column order here must match the one used there.
    if (detallado)
        return r.Texto;
    // Two rows A1 and A2 arrive as lines and become "A1,A2,". For a single category only the first
    // code, A1, is returned; for "Todas" the closing comma is cut and "A1,A2" remains.
    QString grupos = QString(r.Texto).replace(QLatin1String("\r\n"), QLatin1String(","));
    if (CategoriaGrupo != QLatin1String("Todas"))
        grupos = grupos.section(u',', 0, 0);
    if (grupos.endsWith(u','))
        grupos.chop(1);
    return grupos;
}

// --- Groups across the records of a table ------------------------------------------------------

bool DatosGruposAnalisis::CopiarGAEnTabla(TOKTTable &Tabla, TOKTDBGrid &ElGrid)
{
    // The selection is read in full, and the grid's data set put back on its record, before Tabla
    // is walked. That keeps the two apart even if they share data.
    return CopiarGAEnTabla(Tabla, grupos_analisis::gruposSeleccionados(ElGrid));
}

bool DatosGruposAnalisis::CopiarGAEnTabla(TOKTTable &Tabla,
                                          const QList<GrupoAnalisisSeleccionado> &Grupos)
{
    // Callers that already hold a list of groups enter here and get the same questions,
    // transaction and warning as those that pass a grid.
    return grupos_analisis::aplicarGrupos(Tabla, Grupos, grupos_analisis::Operacion::Copia);
}

bool DatosGruposAnalisis::EliminarGADeTabla(TOKTTable &Tabla, TOKTDBGrid &ElGrid)
{
    // Reads the selection first, as the copy does, and leaves the rest to the overload that takes
    // a list.
    return EliminarGADeTabla(Tabla, grupos_analisis::gruposSeleccionados(ElGrid));
}

bool DatosGruposAnalisis::EliminarGADeTabla(TOKTTable &Tabla,
                                            const QList<GrupoAnalisisSeleccionado> &Grupos)
{
    return grupos_analisis::aplicarGrupos(Tabla, Grupos, grupos_analisis::Operacion::Eliminacion);
}

// --- Ranges of groups ----------------------------------------------------------------------------

namespace grupos_analisis {

// One line of a range text: category, from-group and to-group.
struct LineaRango
{
    QString categoria;
    // An empty bound means that this end was not given; the users of the line decide what that
    // allows.
    QString desde;
    QString hasta;
    // A line that names only a category sets no condition, and both the check of a record and the
    // building of SQL pass over it.
    bool conLimites() const { return !desde.isEmpty() || !hasta.isEmpty(); }
};

QList<LineaRango> lineasRango(const QString &texto)
{
    // "FAMILIA|A1|B9" gives category FAMILIA from A1 to B9. Nothing is trimmed, so blanks around
    // the bars become part of the values.
    QList<LineaRango> lineas;
    QString normalizado = texto;
    normalizado.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    for (const QString &linea : normalizado.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList partes = linea.split(u'|');
        // value() gives an empty text for a part that is not there, so "FAMILIA" alone is read as
        // a category without bounds. Parts after the third are ignored.
        lineas.append({partes.value(0), partes.value(1), partes.value(2)});
    }
    return lineas;
}

// The profile of a table: the first of these names the table's name holds, else the name itself.
QString perfilDeTabla(const QString &tabla)
{
    static const std::pair<const char *, const char *> kPerfiles[] = {
        {"ARTICULO", "Articulo"}, {"CLIENTE", "Cliente"},    {"PROVEEDR", "Proveedor"},
        {"CUENTA", "Cuenta"},     {"PROCESO", "Proceso"},    {"OPERARIO", "Operario"},
        {"PERSONAL", "Personal"}, {"CANDIDAT", "Candidato"}, {"AGENTE", "Agente"},
    };
    // The table's name is put in upper case to match the list without regard to case. A name
    // outside the list is returned that way, which still finds its profile because valorPerfil
    // ignores case: EQUIPO finds "Equipo".
    const QString mayusculas = tabla.toUpper();
    for (const auto &[nombre, perfil] : kPerfiles) {
        if (mayusculas.contains(QLatin1String(nombre)))
            return QString::fromLatin1(perfil);
    }
    return mayusculas;
}

bool entre(const QString &grupo, const QString &desde, const QString &hasta)
{
    // Both ends belong to the range. Codes are compared as texts and with case, not as numbers:
    // "10" lies between "1" and "2", and comes before "9".
    return QString::compare(grupo, desde) >= 0 && QString::compare(grupo, hasta) <= 0;
}

} // namespace grupos_analisis

bool DatosGruposAnalisis::CumpleCondicionesRangoGA(const QString &NombreTabla,
                                                   const QString &ValorCampoDeReferencia,
                                                   const QString &RangoGruposAnalisis,
                                                   const QString &Origen)
{
    using namespace grupos_analisis;
    // No ranges means no conditions, so the record passes without reading the parameter or the
    // database.
    if (RangoGruposAnalisis.isEmpty())
        return true;
    // Elements are not trimmed, so a category written after a blank in the parameter does not
    // match a range line that names it without one.
    const QStringList categoriasPerfil =
        valorPerfil(perfilesCategorias(), perfilDeTabla(NombreTabla))
            .split(u',', Qt::SkipEmptyParts);
    const bool filtro = Origen == QLatin1String("Filtro");
    // The record's groups with their categories. The filter's way names a record without a
    // reference value "???" (no record has that key).
    const QString clave =
        filtro && ValorCampoDeReferencia.isEmpty() ? QStringLiteral("???") : ValorCampoDeReferencia;
    QList<std::pair<QString, QString>> pares;
    try {
        // The left join keeps groups that GRANALIS does not know, with an empty category. They
        // match no named category, but they do count when the filter asks whether the record has
        // groups at all.
        const plat::sql::Result r = conexionEmpresa().execute(
            QStringLiteral("SELECT G.CategoriaGrupo, T.GrupoAnalisis FROM GRANTAB T LEFT JOIN "
                           "GRANALIS G ON T.GrupoAnalisis = G.Codigo WHERE T.NombreTabla = ? "
                           "AND T.ClaveTabla = ?"),
            {DatosNombresTablas::NombreTablaOriginal(NombreTabla), clave});
        for (int i = 0; i < r.rowCount(); ++i)
            pares.append({r.value(i, 0).toString(), r.value(i, 1).toString()});
    } catch (const std::exception &) {
        // Outside the filter the failure is passed over and the check continues with no groups, as
        // for a record that has none.
        if (filtro)
            return true; // the groups cannot be read: the filter lets the record through
    }
    // The lines are joined by AND: one that is not met rejects the record. Lines without bounds,
    // or whose category is not among those of the table's profile, do not count.
    for (const LineaRango &linea : lineasRango(RangoGruposAnalisis)) {
        if (!linea.conLimites() || !categoriasPerfil.contains(linea.categoria))
            continue;
        bool cumple = false;
        if (filtro) {
            // Without a lower bound the filter accepts a record that has no groups of any
            // category, besides one with a group of this category up to hasta.
            if (linea.desde.isEmpty())
                cumple = pares.isEmpty();
            else if (linea.hasta.isEmpty())
                cumple = true;
            for (const auto &[categoria, grupo] : pares)
                cumple = cumple ||
                         (categoria == linea.categoria && entre(grupo, linea.desde, linea.hasta));
        } else {
            // Here a missing lower bound accepts a record that has no group of this category, even
            // if it has groups of others. The filter's way asks for no groups at all.
            bool tieneCategoria = false;
            for (const auto &[categoria, grupo] : pares) {
                if (categoria != linea.categoria)
                    continue;
                tieneCategoria = true;
                cumple = cumple || entre(grupo, linea.desde, linea.hasta);
            }
            cumple = cumple || (linea.desde.isEmpty() && !tieneCategoria);
        }
        if (!cumple)
            return false;
    }
    return true;
}

void DatosGruposAnalisis::AsignaCondicionesSQLGA(const QString &GruposAnalisisSeleccionados,
                                                 const QString &ConexionTablaCampo,
                                                 QString &SentenciaJOIN, QString &SentenciaWHERE)
{
    using namespace grupos_analisis;
    // Both results are cleared before any return, so a caller never sees text left from an earlier
    // use.
    SentenciaJOIN.clear();
    SentenciaWHERE.clear();
    if (GruposAnalisisSeleccionados.isEmpty())
        return;
    struct Conexion
    {
        // Name as the caller wrote it, used in the JOIN. The converted name below is the one
        // compared with the category's tables and looked up in GRANTAB, and campo is the
        // expression on the caller's side that holds the key.
        QString tabla;
        QString tablaOriginal;
        QString campo;
    };
    QList<Conexion> conexiones;
    // "ARTICULO=L.CodigoArticulo" links the table ARTICULO to that field of the caller's
    // statement. Elements without "=" or without a table name are left out.
    for (const QString &elemento : ConexionTablaCampo.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype igual = elemento.indexOf(u'=');
        if (igual <= 0)
            continue;
        const QString tabla = elemento.left(igual).trimmed();
        conexiones.append({tabla, DatosNombresTablas::NombreTablaOriginal(tabla),
                           elemento.mid(igual + 1).trimmed()});
    }
    // Numbers the aliases so that several lines can share one statement: the first line with
    // bounds uses TAB0, GRT0 and GRA0, the next TAB1, GRT1 and GRA1. A number is used up even when
    // no connection fits the line.
    int i = 0;
    for (const LineaRango &linea : lineasRango(GruposAnalisisSeleccionados)) {
        if (!linea.conLimites())
            continue;
        const QString n = QString::number(i++);
        const QString clave = CampoClaveDeCategoria(linea.categoria);
        for (const QString &tabla :
             TablaDeCategoria(linea.categoria).split(u',', Qt::SkipEmptyParts)) {
            for (const Conexion &conexion : conexiones) {
                // A category may belong to tables the caller's statement does not use; those add
                // neither a join nor a condition.
                if (conexion.tablaOriginal.compare(tabla, Qt::CaseInsensitive) != 0)
                    continue;
                // The chain runs from the caller's field to the record, from there to its rows in
                // GRANTAB, and on to the groups of the category in GRANALIS. These are inner
                // joins, so records without a group of the category drop out, and one with two
                // groups in the range gives two rows.
                SentenciaJOIN +=
                    QStringLiteral(" JOIN ") + conexion.tabla + QStringLiteral(" TAB") + n +
                    QStringLiteral("     ON ") + conexion.campo + QStringLiteral(" =  TAB") + n +
                    u'.' + clave + QStringLiteral(" JOIN GRANTAB GRT") + n +
                    QStringLiteral("     ON GRT") + n + QStringLiteral(".NombreTabla = ") +
                    literal(conexion.tablaOriginal) + QStringLiteral("     AND GRT") + n +
                    QStringLiteral(".ClaveTabla = TAB") + n + u'.' + clave +
                    QStringLiteral(" JOIN GRANALIS GRA") + n + QStringLiteral("     ON GRT") + n +
                    QStringLiteral(".GrupoAnalisis = GRA") + n +
                    QStringLiteral(".Codigo      AND GRA") + n +
                    QStringLiteral(".CategoriaGrupo = ") + literal(linea.categoria);
                // The condition names the alias GRA of the same line, so it must be used together
                // with the join text built above.
                SentenciaWHERE +=
                    QStringLiteral(" AND ") +
                    CondicionRangoSQL(QStringLiteral("GRA") + n + QStringLiteral(".Codigo"),
                                      linea.desde, linea.hasta, QStringLiteral("ftString"));
            }
        }
    }
    // The blanks at both ends let the caller place the text between other parts of a statement.
    if (!SentenciaJOIN.isEmpty())
        SentenciaJOIN = u' ' + SentenciaJOIN + u' ';
    // Each condition was added with " AND " before it, and dropping the first four characters
    // removes the leading one: " AND X AND Y" becomes " ( X AND Y) ". The brackets keep the group
    // together next to other conditions.
    if (!SentenciaWHERE.isEmpty())
        SentenciaWHERE = QStringLiteral(" (") + SentenciaWHERE.mid(4) + QStringLiteral(") ");
}

// --- Stored range selections -------------------------------------------------------------------

namespace grupos_analisis {

// The file of a stored range selection, in the general database's folder.
QString archivoRangos(const QString &Identificacion)
{
    // Backslashes are turned into slashes on a copy, because Qt takes "/" as a separator on every
    // platform. Only "Etiqueta Recepcion" has a file of its own; all other identifications share
    // RANGOSTD.TXT and so overwrite each other's selection.
    return QDir(QString(Servicios().PathBaseDatosGeneral).replace(u'\\', u'/'))
        .filePath(Identificacion == QLatin1String("Etiqueta Recepcion")
                      ? QStringLiteral("ETIQRECE.TXT")
                      : QStringLiteral("RANGOSTD.TXT"));
}

QStringList leerRangos(const QString &archivo)
{
    QFile lectura(archivo);
    // A file that does not exist yet, or cannot be opened, counts as an empty selection.
    if (!lectura.open(QIODevice::ReadOnly))
        return {};
    return LineasDeTexto(QString::fromUtf8(lectura.readAll()));
}

// A file that cannot be written is passed over: the selection is only a convenience.
void escribirRangos(const QString &archivo, const QStringList &lineas)
{
    // The old content is replaced as a whole, so callers pass the complete list. Text is written
    // as UTF-8, the encoding leerRangos expects.
    QFile escritura(archivo);
    if (escritura.open(QIODevice::WriteOnly | QIODevice::Truncate))
        escritura.write(TextoDeLineas(lineas).toUtf8());
}

// The non-empty lines of a text.
QStringList lineasDe(const QString &texto)
{
    QStringList lineas = LineasDeTexto(texto);
    // Removes lines with no characters at all; a line of blanks stays.
    lineas.removeAll(QString());
    return lineas;
}

} // namespace grupos_analisis

QString DatosGruposAnalisis::GestionSeleccionRangos(const QString &Identificacion,
                                                    const QString &Accion, const QString &Datos)
{
    const QString archivo = grupos_analisis::archivoRangos(Identificacion);
    // Read before the action is looked at, since adding needs the stored lines and any other
    // action just returns them.
    QStringList lineas = grupos_analisis::leerRangos(archivo);
    const bool inicializar = Accion == QLatin1String("Inicializar");
    // "Inicializar" empties the file and ignores Datos, while "Agregar" puts Datos after the
    // stored lines. Any other action leaves the file unwritten.
    if (inicializar || Accion == QLatin1String("Agregar")) {
        if (inicializar)
            lineas.clear();
        else
            lineas.append(Datos);
        grupos_analisis::escribirRangos(archivo, lineas);
    }
    return TextoDeLineas(lineas);
}

QString DatosGruposAnalisis::MantenimientoSeleccionRangos(const QString &Identificacion,
                                                          const QString &Parametros,
                                                          const QString &ValoresIniciales)
{
    const QString archivo = grupos_analisis::archivoRangos(Identificacion);
    // Initial values given by the caller take the place of the stored selection, which is read
    // only when there are none.
    const QString lineas = ValoresIniciales.isEmpty()
                               ? grupos_analisis::leerRangos(archivo).join(CRLF)
                               : ValoresIniciales;
    const QString resultado = grupos_analisis::mantenimientoLista(Parametros, lineas);
    // The file receives the lines without the empty ones, while the caller gets the editor's text
    // as it came. The next call without initial values starts from what is stored here.
    grupos_analisis::escribirRangos(archivo, grupos_analisis::lineasDe(resultado));
    return resultado;
}

// --- Choosing ranges of groups
// --------------------------------------------------------------------

QString DatosGruposAnalisis::SeleccionGruposAnalisis(const QString &PerfilCategoriasGA,
                                                     const QString &ValoresIniciales,
                                                     const QString &Opciones)
{
    Q_UNUSED(Opciones);
    const QStringList iniciales = grupos_analisis::lineasDe(ValoresIniciales);
    QStringList lineas;
    // The profile's categories decide which lines there are and in what order; initial lines for
    // other categories are dropped.
    for (const QString &categoria :
         ListaCategoriasGAPerfil(PerfilCategoriasGA).split(CRLF, Qt::SkipEmptyParts)) {
        // A category the initial values name starts from their line.
        const auto inicial =
            std::find_if(iniciales.cbegin(), iniciales.cend(), [&](const QString &linea) {
                // Only the part before the first bar is compared, exactly, and the first match is
                // taken: "FAMILIA|A1|B9" supplies the starting line for FAMILIA.
                return linea.section(u'|', 0, 0) == categoria;
            });
        // A category without initial values starts as its bare name, which reads as a line without
        // bounds.
        lineas.append(inicial != iniciales.cend() ? *inicial : categoria);
    }
    // The three fields defined here are the category, from and to parts of the lines checked
    // below, so a change in their order has to be made in both places.
    const QString parametros =
        QStringLiteral("Titulo=Selección de Rangos de Grupos de Análisis\r\nNumeroCampos=3\r\n"
                       "DefinicionCampos=Categoria,ftString,30,ReadOnly;ValorDesde,ftString,12,,"
                       "ValorHasta->Copiar,,GRANALIS;ValorHasta,ftString,12,,,,GRANALIS;\r\n");
    // The edited lines go back to the editor as the user left them until no range is reversed, so
    // a mistake does not lose the other entries.
    for (;;) {
        lineas = grupos_analisis::lineasDe(
            grupos_analisis::mantenimientoLista(parametros, lineas.join(CRLF)));
        bool correctas = true;
        for (const QString &linea : lineas) {
            const QString desde = linea.section(u'|', 1, 1);
            const QString hasta = linea.section(u'|', 2, 2);
            // An empty bound leaves its side of the range open.
            if (!desde.isEmpty() && !hasta.isEmpty() && hasta < desde) {
                // The bounds are compared as texts, the way entre() does it: from "9" to "10" is
                // refused, because "10" sorts before "9". Equal bounds are accepted and select a
                // single group.
                MensajeAviso(
                    QStringLiteral("¡El valor Desde es mayor que el valor Hasta en la categoría ") +
                    linea.section(u'|', 0, 0));
                // The loop goes on after a warning, so each reversed category is reported before
                // the editor opens again.
                correctas = false;
            }
        }
        if (correctas)
            break;
    }
    QStringList elegidas;
    for (const QString &linea : lineas) {
        // "FAMILIA|A1|" is kept because one bound is enough; "FAMILIA||" and a bare "FAMILIA" are
        // left out.
        if (!linea.section(u'|', 1, 1).isEmpty() || !linea.section(u'|', 2, 2).isEmpty())
            elegidas.append(linea);
    }
    // The choice is also left in the shared services, replacing the previous one, and an empty
    // choice clears it.
    Servicios().RangosGruposAnalisisSeleccionados = elegidas.join(CRLF);
    return Servicios().RangosGruposAnalisisSeleccionados;
}

// --- Choosing a record's groups ------------------------------------------------------------------

QString DatosGruposAnalisis::SeleccionarYAsignarGruposAnalisis(const QString &NombreTabla,
                                                               const QString &ClaveTabla,
                                                               const QString &Opciones)
{
    Q_UNUSED(Opciones);
    // The groups on offer come from the profile "Proceso", whichever table NombreTabla names.
    const QStringList categorias = ListaCategoriasGAPerfil(QStringLiteral("Proceso"))
                                       .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const auto &seleccion = HerramientasManejadores().SeleccionOpciones;
    if (categorias.isEmpty() || !seleccion)
        return QString(); // no categories, or no picker to choose with: nothing changes
    QStringList opciones;
    try {
        QString marcas;
        QVariantList valores;
        for (const QString &categoria : categorias) {
            // One mark is added for each category, with its value at the same position: three
            // categories give "?, ?, ?" and three bound values.
            marcas += marcas.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
            valores.append(categoria);
        }
        const plat::sql::Result r = grupos_analisis::conexionEmpresa().execute(
            QStringLiteral("SELECT CategoriaGrupo, Codigo, Descripcion FROM GRANALIS WHERE "
                           "CategoriaGrupo IN (") +
                marcas + QStringLiteral(") ORDER BY 1, 2, 3"),
            valores);
        // "Todas" with "Verbose" brings the record's present groups as lines, to be compared with
        // the choices below.
        const QStringList asignados = GrupoAnalisisDelDato(NombreTabla, QStringLiteral("Todas"),
                                                           ClaveTabla, QStringLiteral("Verbose"))
                                          .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        for (int i = 0; i < r.rowCount(); ++i) {
            const QStringList fila{r.value(i, 0).toString(), r.value(i, 1).toString(),
                                   r.value(i, 2).toString()};
            // A row whose "category|code|description" is among the record's lines starts with "*",
            // as in "*FAMILIA - A1 - Tornillos". All three parts must agree for the mark.
            opciones.append(
                (asignados.contains(fila.join(u'|')) ? QStringLiteral("*") : QString()) +
                fila.join(QLatin1String(" - ")));
        }
    } catch (const std::exception &error) {
        MensajeAviso(TextoDeError(error));
        return QString();
    }
    const QString respuesta =
        seleccion(QStringLiteral("Titulo=Seleccione los Grupos de Análisis\r\nFormato=0,0,300,0"
                                 "\r\nModo=Multiple\r\nOpciones=AccionCancelarON"),
                  opciones.join(CRLF));
    // Cancelling leaves the record's groups alone. An empty answer is not a cancellation: it goes
    // on with no codes, and the record loses its groups.
    if (respuesta.startsWith(QLatin1String("Cancelar")))
        return QString();
    QStringList codigos;
    // The line is taken by value because its mark is cut off before the code is read.
    for (QString linea : respuesta.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (linea.startsWith(u'*'))
            linea.remove(0, 1);
        // The code is the second part: "FAMILIA - A1 - Tornillos" gives A1. A " - " within the
        // description does no harm, since it comes after the code.
        const QString codigo = linea.split(QLatin1String(" - ")).value(1);
        // A line without a code ends the reading, and the lines after it are not looked at.
        if (codigo.isEmpty())
            break;
        codigos.append(codigo);
    }
    // The record's groups are replaced as one unit: all the chosen or, on failure, the old.
    try {
        plat::sql::runInTransaction(
            grupos_analisis::conexionEmpresa(), transacciones_registros::unidadRegistros(),
            [&](plat::sql::Connection &c) {
                // Deletes the record's groups of every category, not just of those on offer, and
                // has to run before the inserts so that it does not remove the new rows.
                c.execute(
                    QStringLiteral("DELETE FROM GRANTAB WHERE NombreTabla = ? AND ClaveTabla = ?"),
                    {NombreTabla, ClaveTabla});
                for (const QString &codigo : codigos)
                    c.execute(QString::fromLatin1(grupos_analisis::kInsertarGrupo),
                              {NombreTabla, ClaveTabla, codigo});
            });
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("¡No se han podido asignar los grupos de análisis!") + CRLF +
                     TextoDeError(error));
        return QString();
    }
    // The chosen codes in the order of the answer, such as "A1,B2". The result is also empty when
    // nothing was chosen, so it does not by itself show that the record was left unchanged.
    return codigos.join(u',');
}
