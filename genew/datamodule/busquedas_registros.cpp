// The small questions asked about single records: whether a table or a record exists, where a
// record is, what some of its fields hold and what a column adds up to. Each comes in a form that
// takes a table component and a "SinTabla" form that takes a table's name.
#include "busquedas_registros.h"

#include "apertura_tablas.h"
#include "ejecutar_query.h"
#include "instancia_modulo_datos.h"
#include "nombres_tablas.h"
#include "posiciones_tabla.h"
#include "sentencias_sql.h"

#include "common/literales_sql.h"
#include "common/numeros_fechas.h"
#include "common/rutinas_texto.h"
#include "common/servicios_aplicacion.h"
#include "common/valores_servicios.h"
#include "data/database.h"
#include "data/query.h"
#include "data/table.h"

#include "base/datetime.h"
#include "base/errors.h"
#include "base/regional.h"
#include "dataset/field.h"
#include "sql/identifiers.h"
#include "sql/sql_error.h"

#include <memory>

using plat::sql::arePlainIdentifiers;
using plat::sql::isPlainIdentifier;
using plat::sql::isQualifiedName;

namespace busquedas_registros {

const QString kBusquedasSeparador = QStringLiteral(";");
const QString kBusquedasPrefijoAnterior = QStringLiteral("Ant:");

// Names stand in the statements as they are written, so they must be plain: a field is a plain
// identifier, a table may carry its database and owner ("GENERAL.dbo.USUARIO").

// The names of a ";" list; none for the empty text.
QStringList nombres(const QString &lista)
{
    return lista.isEmpty() ? QStringList() : lista.split(kBusquedasSeparador);
}

// The names of a field list with the empty ones (a final ";") left out.
QStringList campos(const QString &lista)
{
    return lista.split(kBusquedasSeparador, Qt::SkipEmptyParts);
}

// The database that holds a table given by its name: the general one for its tables.
QString baseDatosSentencia(const QString &tabla)
{
    return EsTablaBDGeneral(tabla) ? QStringLiteral("DatabaseGeneral") : QStringLiteral("Database");
}

// A field that holds a time of day: a date-time field whose name holds "HORA" in any case.
bool campoHora(const plat::Field &campo)
{
    return campo.DataType() == plat::FieldType::DateTime &&
           campo.FieldName().toUpper().contains(QLatin1String("HORA"));
}

// A key value for a time field: read as a time and written back as a time text; left as it
// is when it is no time.
QString normalizarHora(const QString &valor)
{
    plat::DateTime hora;
    if (plat::regional::tryStrToTime(valor, hora))
        return plat::regional::timeToStr(hora);
    return valor;
}

// A field's text as the lookups give it: a time of day as its time text.
QString textoCampo(const plat::Field &campo)
{
    if (campoHora(campo))
        return campo.IsNull() ? QString() : plat::regional::timeToStr(campo.AsDateTime());
    return campo.AsString();
}

// A value "d/m/y" (exactly two "/") as a date in the SQL date format, a two-digit year
// expanded; any other value, and one that is no date, as it is.
QString valorFecha(const QString &valor)
{
    if (valor.count(u'/') != 2)
        return valor;
    const QStringList partes = valor.trimmed().split(u'/');
    bool diaOk = false;
    bool mesOk = false;
    bool anyoOk = false;
    const int dia = partes.at(0).toInt(&diaOk);
    const int mes = partes.at(1).toInt(&mesOk);
    const int anyo = partes.at(2).toInt(&anyoOk);
    if (!diaOk || !mesOk || !anyoOk)
        return valor;
    try {
        const plat::DateTime fecha = plat::DateTime::encodeDate(AnyoCuatroDigitos(anyo), mes, dia);
        return VariantATextoSQL(QVariant::fromValue(fecha), QStringLiteral("Desentrecomillar"));
    } catch (const std::exception &) {
        return valor;
    }
}

// A lookup that could not be made is no answer: once the runner or the services form has said
// why, it ends the caller's action (plat::SilentAbort) rather than answer "not found".

// A table component of the module's own on a table, opened in a known state.
std::unique_ptr<TOKTTable> abrirTabla(const QString &baseDatos, const QString &tabla)
{
    auto componente = std::make_unique<TOKTTable>(PropietarioModuloDatos());
    componente->SetDatabaseName(baseDatos);
    componente->SetTableName(tabla);
    if (!DatosAperturaTablas::AbrirEIniciarTablaOK(*componente))
        throw plat::SilentAbort();
    return componente;
}

// Runs a SELECT on a query of its own, bound to a database name, and gives the query open on
// its rows.
std::unique_ptr<TOKTQuery> abrirConsulta(const QString &baseDatos, const QString &sql)
{
    auto consulta = std::make_unique<TOKTQuery>(&Aplicacion().PropietarioComponentes());
    consulta->SetDatabaseName(baseDatos);
    consulta->SetSQL(sql);
    if (!DatosQuery::EjecutarQuery(*consulta, QStringLiteral("Open")))
        throw plat::SilentAbort();
    return consulta;
}

// The answer of a question asked through the statement runner: whether it gave a row.
bool hayFilas(const ResultadoSentenciaSQL &resultado)
{
    if (!resultado.Correcto)
        throw plat::SilentAbort();
    return !resultado.Texto.isEmpty();
}

// The first row of an open query as texts, the memo's line breaks as "·"; Null without rows.
QVariant primeraFila(plat::DataSet &consulta, bool memoEnUnaLinea)
{
    if (consulta.IsEmpty())
        return QVariant();
    consulta.First();
    QVariantList valores;
    for (int i = 0; i < consulta.FieldCount(); ++i) {
        const plat::Field &campo = *consulta.Fields(i);
        QString texto = VariantATexto(campo.Value());
        if (memoEnUnaLinea && campo.DataType() == plat::FieldType::Memo)
            texto.replace(CRLF, QStringLiteral("·"));
        valores.append(texto);
    }
    return valores;
}

// ConsultarRegistro on a table of a database, by SQL.
QVariant consultar(const QString &baseDatos, const QString &tabla, const QString &camposPosicion,
                   const QString &valoresPosicion, const QString &campos)
{
    const QStringList seleccion = busquedas_registros::campos(campos);
    const QStringList condiciones = nombres(camposPosicion);
    if (seleccion.isEmpty() || !arePlainIdentifiers(seleccion) ||
        !arePlainIdentifiers(condiciones) || !isQualifiedName(tabla)) {
        return QVariant();
    }
    const QStringList valores = valoresPosicion.split(kBusquedasSeparador);
    QString sql =
        QStringLiteral("SELECT TOP 1 ") + seleccion.join(u',') + QStringLiteral(" FROM ") + tabla;
    for (qsizetype i = 0; i < condiciones.size(); ++i) {
        sql += (i == 0 ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + condiciones.at(i) +
               QStringLiteral(" = ") + TextoLiteralSQL(valores.value(i));
    }
    if (!condiciones.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + condiciones.join(u',');
    return primeraFila(*abrirConsulta(baseDatos, sql), true);
}

// SumaColumnaTabla on a table of a database: the conditions of the fields with a value.
double sumar(const QString &baseDatos, const QString &tabla, const QStringList &campos,
             const QString &valoresTexto, const QString &columna)
{
    if (!isQualifiedName(tabla) || !isPlainIdentifier(columna) || !arePlainIdentifiers(campos)) {
        return 0;
    }
    const QStringList valores = valoresTexto.split(kBusquedasSeparador);
    QStringList condiciones;
    for (qsizetype i = 0; i < campos.size(); ++i) {
        const QString valor = valores.value(i);
        if (!valor.isEmpty())
            condiciones.append(CondicionRangoSQL(campos.at(i), valor, valor, QString()));
    }
    QString sql =
        QStringLiteral("SELECT SUM(") + columna + QStringLiteral(") FROM ") + tabla + u' ';
    if (!condiciones.isEmpty())
        sql += QStringLiteral("WHERE ") + condiciones.join(QStringLiteral(" AND "));
    const std::unique_ptr<TOKTQuery> consulta = abrirConsulta(baseDatos, sql);
    if (consulta->IsEmpty() || consulta->FieldCount() == 0)
        return 0;
    consulta->First();
    return VariantAFloat(consulta->Fields(0)->Value());
}

// Whether the table's current record carries the key values before the last one (the search
// values, a time field by its time text); texts compare without regard to case and blanks at
// their ends, as the key search does.
bool mismoGrupo(const TOKTTable &tabla, const QStringList &clave, const QStringList &valores)
{
    for (qsizetype i = 0; i + 1 < valores.size(); ++i) {
        const plat::Field &campo = *tabla.FieldByName(clave.at(i));
        if (textoCampo(campo).trimmed().compare(valores.at(i).trimmed(), Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

} // namespace busquedas_registros

// --- Tables and records --------------------------------------------------------------------------

bool DatosBusquedas::ExisteTabla(const QString &NombreTabla)
{
    const ResultadoSentenciaSQL resultado = DatosSentencias::EjecutarSentenciaSQL(
        QStringLiteral("SELECT T.name FROM SYSOBJECTS T   WHERE T.name = ") +
            TextoLiteralSQL(NombreTabla),
        QStringLiteral("Database"));
    return busquedas_registros::hayFilas(resultado);
}

bool DatosBusquedas::ExisteRegistro(plat::DataSet &Tabla, const QString &Posicion)
{
    const auto *tabla = dynamic_cast<const TOKTTable *>(&Tabla);
    const QString nombre = tabla ? tabla->TableName() : GetTablaSentenciaSQL(Tabla.SQL());
    if (nombre.isEmpty())
        return false;
    return ExisteRegistroSinTabla(nombre, Posicion);
}

bool DatosBusquedas::ExisteRegistroSinTabla(const QString &NombreTabla, const QString &Posicion,
                                            const QString &Opciones)
{
    if (NombreTabla.isEmpty() || !isQualifiedName(NombreTabla))
        return false;
    const QStringList clave = busquedas_registros::nombres(
        DatosPosicionesTabla::NombreCamposIndice(NombreTabla, QString()));
    if (clave.isEmpty())
        return false;
    const bool parcial = Opciones.contains(QLatin1String("ClaveParcial"));
    const QStringList valores = Posicion.split(busquedas_registros::kBusquedasSeparador);
    // A constant, not a field: a record whose first key field is empty would give an empty
    // answer, as no record does.
    QString sql = QStringLiteral("SELECT TOP 1 1 FROM ") +
                  DatosNombresTablas::NombreTablaReal(NombreTabla) + QStringLiteral("  WHERE 1=1 ");
    for (qsizetype i = 0; i < clave.size(); ++i) {
        const QString valor = valores.value(i);
        if (parcial && valor.isEmpty())
            continue;
        sql +=
            QStringLiteral("  AND ") + clave.at(i) + QStringLiteral(" = ") + TextoLiteralSQL(valor);
    }
    return busquedas_registros::hayFilas(DatosSentencias::EjecutarSentenciaSQL(
        sql, busquedas_registros::baseDatosSentencia(NombreTabla)));
}

bool DatosBusquedas::ExisteRegistroSinTablaIndiceAlt(const QString &NombreTabla,
                                                     const QString &Posicion, const QString &Indice)
{
    if (!isQualifiedName(NombreTabla))
        return false;
    const QStringList clave =
        busquedas_registros::nombres(DatosPosicionesTabla::NombreCamposIndice(NombreTabla, Indice));
    if (clave.isEmpty())
        return false;
    const QStringList valores = Posicion.split(busquedas_registros::kBusquedasSeparador);
    QStringList condiciones;
    for (qsizetype i = 0; i < clave.size(); ++i)
        condiciones.append(u'(' + clave.at(i) + u'=' + TextoLiteralSQL(valores.value(i)) + u')');
    return busquedas_registros::hayFilas(DatosSentencias::EjecutarSentenciaSQL(
        QStringLiteral("SELECT TOP 1 1 FROM ") + DatosNombresTablas::NombreTablaReal(NombreTabla) +
            QStringLiteral(" WHERE ") + condiciones.join(QStringLiteral(" AND ")),
        QStringLiteral("Database")));
}

// --- Positioning ---------------------------------------------------------------------------------

bool DatosBusquedas::LocalizarRegistro(TOKTTable &Tabla, const QString &Posicion,
                                       const QString &Campos)
{
    try {
        if (!Campos.contains(busquedas_registros::kBusquedasSeparador))
            return Tabla.Locate(Campos, Posicion);
        const QStringList valores = Posicion.split(busquedas_registros::kBusquedasSeparador);
        QVariantList buscados;
        for (qsizetype i = 0; i < Campos.count(busquedas_registros::kBusquedasSeparador) + 1; ++i)
            buscados.append(valores.value(i));
        return Tabla.Locate(Campos, buscados);
    } catch (const plat::sql::SqlError &) {
        throw; // the table could not be read: no answer
    } catch (const std::exception &) {
        return false; // a field the table does not have
    }
}

bool DatosBusquedas::LocalizarRegistroSinTabla(const QString &NombreTabla, const QString &Posicion,
                                               const QString &Campos)
{
    if (!isQualifiedName(NombreTabla))
        return false;
    const std::unique_ptr<TOKTTable> tabla =
        busquedas_registros::abrirTabla(Aplicacion().DatabaseNameTabla(NombreTabla),
                                        DatosNombresTablas::NombreTablaReal(NombreTabla));
    return LocalizarRegistro(*tabla, Posicion, Campos);
}

// --- Reading fields ------------------------------------------------------------------------------

QVariant DatosBusquedas::MirarRegistro(TOKTTable &Tabla, const QString &Posicion,
                                       const QString &Campos)
{
    const std::unique_ptr<TOKTTable> tabla =
        busquedas_registros::abrirTabla(Tabla.DatabaseName(), Tabla.TableName());
    try {
        const QStringList clave = tabla->NombresCamposIndice();
        const QStringList posicion = Posicion.split(busquedas_registros::kBusquedasSeparador);
        QStringList valores;
        for (qsizetype i = 0; i < clave.size(); ++i) {
            QString valor = posicion.value(i);
            // "Ant:" on the last key value asks for the record before the one with that key.
            if (i == clave.size() - 1 &&
                valor.startsWith(busquedas_registros::kBusquedasPrefijoAnterior))
                valor = valor.mid(busquedas_registros::kBusquedasPrefijoAnterior.size());
            if (busquedas_registros::campoHora(*tabla->FieldByName(clave.at(i))))
                valor = busquedas_registros::normalizarHora(valor);
            valores.append(valor);
        }
        const bool anterior =
            !clave.isEmpty() && posicion.value(clave.size() - 1)
                                    .startsWith(busquedas_registros::kBusquedasPrefijoAnterior);

        bool encontrado = false;
        if (clave.isEmpty()) {
            tabla->First();
            encontrado = !tabla->IsEmpty();
        } else {
            encontrado = tabla->FindKey(QVariantList(valores.cbegin(), valores.cend()));
        }
        if (encontrado && anterior) {
            const QString actual = tabla->ValoresClaveTexto();
            tabla->Prior();
            // Before the first record the table stays where it was.
            encontrado = tabla->ValoresClaveTexto() != actual &&
                         busquedas_registros::mismoGrupo(*tabla, clave, valores);
        }
        if (!encontrado)
            return QVariant();

        const QStringList nombres = Campos.isEmpty()
                                        ? tabla->FieldNames()
                                        : Campos.split(busquedas_registros::kBusquedasSeparador);
        QVariantList resultado;
        for (const QString &nombre : nombres) {
            QString texto;
            try {
                texto = busquedas_registros::textoCampo(*tabla->FieldByName(nombre));
            } catch (const std::exception &) {
                // A field that cannot be read leaves its element empty.
            }
            resultado.append(texto);
        }
        return resultado;
    } catch (const plat::sql::SqlError &) {
        throw; // the table could not be read: no answer
    } catch (const std::exception &) {
        return QVariant(); // a key value that its field cannot take
    }
}

QVariant DatosBusquedas::MirarRegistroSinTabla(const QString &NombreTabla, const QString &Posicion,
                                               const QString &Campos)
{
    const QStringList seleccion = busquedas_registros::campos(Campos);
    if (!isQualifiedName(NombreTabla) || !arePlainIdentifiers(seleccion))
        return QVariant();
    const QStringList clave = busquedas_registros::nombres(
        DatosPosicionesTabla::NombreCamposIndice(NombreTabla, QString()));
    const QStringList valores = Posicion.split(busquedas_registros::kBusquedasSeparador);
    QStringList condiciones;
    for (qsizetype i = 0; i < clave.size(); ++i) {
        const QString valor = busquedas_registros::valorFecha(valores.value(i));
        const QString &campo = clave.at(i);
        if (valor.isEmpty()) {
            condiciones.append(u'(' + campo + QStringLiteral(" = '' OR ") + campo +
                               QStringLiteral(" IS NULL)"));
        } else {
            condiciones.append(u'(' + campo + QStringLiteral(" = ") + TextoLiteralSQL(valor) +
                               u')');
        }
    }
    QString sql =
        QStringLiteral("SELECT ") +
        (seleccion.isEmpty() ? QStringLiteral("*") : seleccion.join(QStringLiteral(", "))) +
        QStringLiteral(" FROM ") + DatosNombresTablas::NombreTablaReal(NombreTabla);
    if (!condiciones.isEmpty())
        sql += CRLF + QStringLiteral(" WHERE ") + condiciones.join(QStringLiteral(" AND "));
    return busquedas_registros::primeraFila(
        *busquedas_registros::abrirConsulta(Aplicacion().DatabaseNameTabla(NombreTabla), sql),
        false);
}

QVariant DatosBusquedas::ConsultarRegistro(TOKTTable &Tabla, const QString &CamposPosicion,
                                           const QString &ValoresPosicion, const QString &Campos)
{
    return busquedas_registros::consultar(Tabla.DatabaseName(), Tabla.TableName(), CamposPosicion,
                                          ValoresPosicion, Campos);
}

QVariant DatosBusquedas::ConsultarRegistroSinTabla(const QString &NombreTabla,
                                                   const QString &CamposPosicion,
                                                   const QString &ValoresPosicion,
                                                   const QString &Campos)
{
    if (!isQualifiedName(NombreTabla))
        return QVariant();
    return busquedas_registros::consultar(Aplicacion().DatabaseNameTabla(NombreTabla),
                                          DatosNombresTablas::NombreTablaReal(NombreTabla),
                                          CamposPosicion, ValoresPosicion, Campos);
}

// --- Sums ----------------------------------------------------------------------------------------

double DatosBusquedas::SumaColumnaTabla(TOKTTable &Tabla, const QString &Campos,
                                        const QString &Valores, const QString &Columna)
{
    const QStringList campos =
        Campos.isEmpty() ? Tabla.NombresCamposIndice() : busquedas_registros::nombres(Campos);
    return busquedas_registros::sumar(Tabla.DatabaseName(), Tabla.TableName(), campos, Valores,
                                      Columna);
}

double DatosBusquedas::SumaColumnaTablaSinTabla(const QString &NombreTabla, const QString &Campos,
                                                const QString &Valores, const QString &Columna)
{
    return busquedas_registros::sumar(QString(), NombreTabla, busquedas_registros::nombres(Campos),
                                      Valores, Columna);
}
