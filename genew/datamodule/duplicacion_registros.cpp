// A document (a header row and its lines) copied under a new header key, and the values of one
// record copied into the record being edited.
//
// The copy reads the header's current row and every row of each line data set first, then
// writes them all with bound values in one transaction on the header's connection, with the
// document responsibility of each row: the new document exists whole or not at all, and no
// value, whatever it holds, can change the statements.

#include "duplicacion_registros.h"

#include "apertura_tablas.h"
#include "contadores.h"
#include "instancia_modulo_datos.h"
#include "nombres_tablas.h"
#include "posiciones_tabla.h"
#include "transacciones_registros.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/rutinas_texto.h"
#include "common/servicios_aplicacion.h"
#include "common/valores_servicios.h"
#include "data/component_routines.h"
#include "data/query.h"
#include "data/table.h"

#include "base/errors.h"
#include "base/regional.h"
#include "base/wait_cursor.h"
#include "dataset/field.h"
#include "sql/identifiers.h"

#include <memory>

namespace duplicacion_registros {

const QString kValorEnBlanco = QStringLiteral("$ValorEnBlanco$");
const QString kCancelada = QStringLiteral("Cancelada");
constexpr int kMaximoCamposClave = 6;

// A field's text in the responsibility keys: a time of day as its time text.
QString textoCampo(const plat::Field &campo)
{
    if (transacciones_registros::campoHora(campo))
        return campo.IsNull() ? QString() : plat::regional::timeToStr(campo.AsDateTime());
    return campo.DisplayText();
}

// One row to write: its table, columns and values, and its old and new key texts.
struct Fila
{
    QString tabla;
    QStringList columnas;
    QVariantList valores;
    QString claveVieja;
    QString claveNueva;
};

// The new key: one typed value per key field, and its text for the responsibility keys.
struct ClaveNueva
{
    QVariantList valores;
    QStringList textos;
};

// The value of a key field read from an accepted text: a whole number for integer fields, a
// date or time for date-time fields, the text for the rest. Throws plat::ConversionError.
QVariant valorTipado(const plat::Field &campo, const QString &texto)
{
    switch (campo.DataType()) {
    case plat::FieldType::SmallInt:
    case plat::FieldType::Integer:
    case plat::FieldType::LargeInt:
    case plat::FieldType::AutoInc: {
        const std::optional<qint64> numero = EnteroSQL(texto);
        if (!numero)
            throw plat::ConversionError(QStringLiteral("'") + texto +
                                        QStringLiteral("' no es un valor entero válido"));
        return *numero;
    }
    case plat::FieldType::DateTime: {
        if (texto.isEmpty())
            return QVariant();
        plat::DateTime valor;
        const bool leido = transacciones_registros::campoHora(campo)
                               ? plat::regional::tryStrToTime(texto, valor)
                               : plat::regional::tryStrToDateTime(texto, valor);
        if (!leido)
            throw plat::ConversionError(QStringLiteral("'") + texto +
                                        QStringLiteral("' no es una fecha u hora válida"));
        return QVariant::fromValue(valor);
    }
    default:
        return texto;
    }
}

// The checks of a new key value, in order; the first that fails is warned about and refuses.
bool valorAceptado(const plat::Field &campo, const QString &valor)
{
    const bool corto = campo.DataType() == plat::FieldType::SmallInt;
    const bool entero = campo.DataType() == plat::FieldType::Integer;
    if (corto && valor.size() > 4) {
        MensajeAviso(QStringLiteral(
            "¡El valor introducido es demasiado grande (el máximo es de 4 dígitos)!"));
        return false;
    }
    if (entero && valor.size() > 9) {
        MensajeAviso(QStringLiteral(
            "¡El valor introducido es demasiado grande (el máximo es de 9 dígitos)!"));
        return false;
    }
    if (valor.isEmpty()) {
        MensajeAviso(QStringLiteral("¡Debe introducir algún valor!"));
        return false;
    }
    if (corto || entero) {
        const qint64 numero = valorTipado(campo, valor).toLongLong();
        const qint64 maximo = corto ? 9999 : 999999999;
        if (numero < 1 || numero > maximo) {
            MensajeAviso(corto ? QStringLiteral("¡ El valor debe estar entre 1 y 9999 !")
                               : QStringLiteral("¡ El valor debe estar entre 1 y 999999999 !"));
            return false;
        }
    }
    return true;
}

// Asks for (or takes from ValorPorDefecto) the value of each of the first n fields of the
// header. False at the first refusal.
bool pedirClave(const plat::DataSet &cabecera, int n, const std::function<int()> &contador,
                const QString &valorPorDefecto, ClaveNueva &clave)
{
    const QStringList porDefecto = valorPorDefecto.split(u';');
    QString propuesta;
    bool propuestaHecha = false;
    for (int p = 0; p < n; ++p) {
        const plat::Field &campo = *cabecera.Fields(p);
        QString valor;
        if (!valorPorDefecto.isEmpty()) {
            valor = p < porDefecto.size() ? porDefecto.at(p) : QString();
        } else {
            if (!propuestaHecha) {
                const int siguiente = contador();
                propuesta = siguiente != 0 ? QString::number(siguiente) : QString();
                propuestaHecha = true;
            }
            valor = propuesta.isEmpty() ? textoCampo(campo) : propuesta;
            MensajePedirValor(QStringLiteral("Introduzca el nuevo ") +
                                  AbreviarTexto(campo.FieldName(), 1) + u':',
                              valor);
        }
        if (!valorAceptado(campo, valor))
            return false;
        if (valor == kValorEnBlanco)
            valor.clear();
        clave.valores.append(valorTipado(campo, valor));
        plat::DateTime hora;
        if (transacciones_registros::campoHora(campo) && plat::regional::tryStrToTime(valor, hora))
            clave.textos.append(plat::regional::timeToStr(hora));
        else
            clave.textos.append(valor);
    }
    return true;
}

// The data fields of a data set (calculated and lookup fields are not columns).
bool esColumna(const plat::Field &campo)
{
    return campo.FieldKind() == plat::Field::Kind::Data;
}

// The current row of a data set as a row of the copy: its first n fields take the new key, the
// field at n (a line's number) is kept and goes into both key texts, the rest are copied.
Fila filaCopia(const plat::DataSet &datos, const QString &tabla, int n, const ClaveNueva &clave,
               bool esLinea)
{
    Fila fila;
    fila.tabla = tabla;
    for (int p = 0; p < datos.FieldCount(); ++p) {
        const plat::Field &campo = *datos.Fields(p);
        if (!esColumna(campo))
            continue;
        fila.columnas.append(campo.FieldName());
        if (p < n) {
            fila.valores.append(clave.valores.value(p));
            fila.claveVieja += textoCampo(campo) + u'|';
            fila.claveNueva += clave.textos.value(p) + u'|';
        } else {
            fila.valores.append(campo.Value());
            if (esLinea && p == n) {
                fila.claveVieja += textoCampo(campo) + u'|';
                fila.claveNueva += textoCampo(campo) + u'|';
            }
        }
    }
    return fila;
}

// A line data set and the table it shows.
struct Lineas
{
    plat::DataSet *datos;
    QString tabla;
};

// The copy once the new key is known: rows read, then written in one transaction. "" when
// copied; "Error: " and the reason when nothing was written.
QString copiar(plat::DataSet &cabecera, const QString &tablaCabecera, int n,
               const ClaveNueva &clave, const QList<Lineas> &lineas, bool claveCabeceraSinBarra)
{
    plat::sql::Connection *conexion = cabecera.Connection();
    QList<Fila> filas;
    filas.append(filaCopia(cabecera, tablaCabecera, n, clave, false));
    if (claveCabeceraSinBarra) {
        filas.front().claveVieja.chop(1);
        filas.front().claveNueva.chop(1);
    }
    for (const Lineas &grupo : lineas) {
        if (grupo.datos->Connection() != conexion)
            return QStringLiteral("Error: las líneas de ") + grupo.tabla +
                   QStringLiteral(" no están en la base de datos de la cabecera");
        grupo.datos->DisableControls();
        try {
            for (grupo.datos->First(); !grupo.datos->Eof(); grupo.datos->Next())
                filas.append(filaCopia(*grupo.datos, grupo.tabla, n, clave, true));
        } catch (...) {
            grupo.datos->EnableControls();
            throw;
        }
        grupo.datos->EnableControls();
    }
    for (const Fila &fila : std::as_const(filas)) {
        if (!plat::sql::arePlainIdentifiers(QStringList{fila.tabla} + fila.columnas))
            return QStringLiteral("Error: la tabla ") + fila.tabla +
                   QStringLiteral(" tiene nombres que no se pueden usar en una sentencia");
    }
    if (!conexion)
        return QStringLiteral("Error: la cabecera no tiene conexión");

    const bool responsabilidad = Servicios().ResponsabilidadDocumentalActivada;
    const Fila *enCurso = nullptr;
    try {
        plat::sql::runInTransaction(
            *conexion, transacciones_registros::unidadRegistros(), [&](plat::sql::Connection &c) {
                for (const Fila &fila : std::as_const(filas)) {
                    enCurso = &fila;
                    const QString marcas = QStringList(fila.columnas.size(), QStringLiteral("?"))
                                               .join(QStringLiteral(", "));
                    c.execute(QStringLiteral("INSERT INTO ") + fila.tabla + QStringLiteral(" (") +
                                  fila.columnas.join(QStringLiteral(", ")) +
                                  QStringLiteral(") VALUES (") + marcas + u')',
                              fila.valores);
                    if (responsabilidad) {
                        transacciones_registros::copiarResponsabilidad(
                            c, fila.tabla, fila.claveVieja, fila.tabla, fila.claveNueva);
                    }
                }
                enCurso = nullptr;
            });
    } catch (const std::exception &error) {
        const QString motivo = TextoDeError(error);
        if (enCurso && enCurso != &filas.front()) {
            MensajeAviso(QStringLiteral("¡No ha sido posible duplicar la línea ") +
                         QString(enCurso->claveVieja).chopped(1) + QStringLiteral(" de ") +
                         enCurso->tabla + QStringLiteral("! No se ha grabado nada. Motivo: ") +
                         motivo);
        }
        return QStringLiteral("Error: ") + motivo;
    }
    return QString();
}

} // namespace duplicacion_registros

QString DatosDuplicacion::DuplicarCabecerasLineas(TOKTTable &TablaCabecera, TOKTTable *TablaLineas,
                                                  const QString &ValorPorDefecto)
{
    return DuplicarCabecerasLineasX(TablaCabecera, QList<TOKTTable *>{TablaLineas},
                                    ValorPorDefecto);
}

QString DatosDuplicacion::DuplicarCabecerasLineasX(TOKTTable &TablaCabecera,
                                                   const QList<TOKTTable *> &TablaLineas,
                                                   const QString &ValorPorDefecto)
{
    using namespace duplicacion_registros;
    const int n = TablaCabecera.IndexFieldCount();
    if (n < 1 || n > TablaCabecera.FieldCount())
        return QStringLiteral("Error: la tabla ") + TablaCabecera.TableName() +
               QStringLiteral(" no tiene clave");
    ClaveNueva clave;
    if (!pedirClave(
            TablaCabecera, n,
            [&] { return DatosContadores::ContadorLinea(TablaCabecera, 1, -1, -1); },
            ValorPorDefecto, clave))
        return kCancelada;

    plat::WaitCursor reloj;
    QList<Lineas> lineas;
    for (TOKTTable *tabla : TablaLineas) {
        if (tabla)
            lineas.append({tabla, DatosNombresTablas::NombreTablaOriginal(tabla->TableName())});
    }
    const QString resultado =
        copiar(TablaCabecera, DatosNombresTablas::NombreTablaOriginal(TablaCabecera.TableName()), n,
               clave, lineas, true);
    if (!resultado.isEmpty())
        return resultado;
    // The header table stands on the new document.
    try {
        TablaCabecera.Refresh();
        TablaCabecera.FindKey(clave.valores);
    } catch (const std::exception &) {
        // The copy is stored; the table shows it on its next move.
    }
    return QString();
}

QString DatosDuplicacion::DuplicarCabecerasLineas(TOKTQuery &TablaCabecera, TOKTQuery *TablaLineas,
                                                  const QString &ValorPorDefecto)
{
    return DuplicarCabecerasLineasX(TablaCabecera, QList<TOKTQuery *>{TablaLineas},
                                    ValorPorDefecto);
}

QString DatosDuplicacion::DuplicarCabecerasLineasX(TOKTQuery &TablaCabecera,
                                                   const QList<TOKTQuery *> &TablaLineas,
                                                   const QString &ValorPorDefecto)
{
    using namespace duplicacion_registros;
    const QString tabla =
        DatosNombresTablas::NombreTablaOriginal(GetTablaSentenciaSQL(TablaCabecera.SQL()));
    const int n = tabla.isEmpty() ? 0 : DatosPosicionesTabla::NumeroCamposIndice(tabla, QString());
    if (n < 1 || n > TablaCabecera.FieldCount())
        return QStringLiteral("Error: la tabla ") + tabla + QStringLiteral(" no tiene clave");
    ClaveNueva clave;
    if (!pedirClave(
            TablaCabecera, n, [&] { return DatosContadores::ContadorLinea(tabla, 1); },
            ValorPorDefecto, clave))
        return kCancelada;

    plat::WaitCursor reloj;
    QList<Lineas> lineas;
    for (TOKTQuery *consulta : TablaLineas) {
        if (consulta)
            lineas.append({consulta, DatosNombresTablas::NombreTablaOriginal(
                                         GetTablaSentenciaSQL(consulta->SQL()))});
    }
    return copiar(TablaCabecera, tabla, n, clave, lineas, false);
}

void DatosDuplicacion::AgregarConDuplicacion(TOKTTable &Tabla,
                                             const QString &PosicionRegistroDuplicacion)
{
    using namespace duplicacion_registros;
    try {
        const QStringList clave = DatosPosicionesTabla::NombreCamposIndice(Tabla, QString())
                                      .split(u';', Qt::SkipEmptyParts);
        auto segunda = std::make_unique<TOKTTable>(PropietarioModuloDatos());
        segunda->SetDatabaseName(Tabla.DatabaseName());
        segunda->SetTableName(Tabla.TableName());
        if (!DatosAperturaTablas::AbrirEIniciarTablaOK(*segunda))
            return;
        const int n = segunda->IndexFieldCount();
        if (n < 1 || n > kMaximoCamposClave)
            return;
        const QStringList partes = PosicionRegistroDuplicacion.split(u';');
        QVariantList valores;
        for (int i = 0; i < n; ++i)
            valores.append(partes.value(i));
        if (!segunda->FindKey(valores))
            return;
        for (const plat::Field *origen : segunda->FieldList()) {
            if (clave.contains(origen->FieldName(), Qt::CaseInsensitive))
                continue;
            try {
                if (plat::Field *destino = Tabla.FindField(origen->FieldName()))
                    destino->SetValue(origen->Value());
            } catch (const std::exception &) {
                // A field that refuses the value keeps its own.
            }
        }
    } catch (const std::exception &) {
        // Nothing is said: the record keeps what it had.
    }
}

void DatosDuplicacion::AgregarConDuplicacion(TOKTQuery &Tabla,
                                             const QString &PosicionRegistroDuplicacion)
{
    try {
        const QString tabla =
            DatosNombresTablas::NombreTablaOriginal(GetTablaSentenciaSQL(Tabla.SQL()));
        const QStringList clave = DatosPosicionesTabla::NombreCamposIndice(tabla, QString())
                                      .split(u';', Qt::SkipEmptyParts);
        const QStringList columnas =
            DatosPosicionesTabla::NombreCamposTabla(tabla).split(u';', Qt::SkipEmptyParts);
        if (clave.isEmpty() || columnas.isEmpty() ||
            !plat::sql::arePlainIdentifiers(QStringList{tabla} + clave + columnas))
            return;
        const QStringList partes = PosicionRegistroDuplicacion.split(u';');
        QStringList condicion;
        QVariantList parametros;
        for (qsizetype i = 0; i < clave.size(); ++i) {
            condicion.append(clave.at(i) + QStringLiteral(" = ?"));
            parametros.append(partes.value(i));
        }
        auto consulta = std::make_unique<TOKTQuery>(&Aplicacion().PropietarioComponentes());
        consulta->SetDatabaseName(Tabla.DatabaseName());
        consulta->SetSQL(QStringLiteral("SELECT ") + columnas.join(u',') +
                         QStringLiteral(" FROM ") + tabla + QStringLiteral(" WHERE ") +
                         condicion.join(QStringLiteral(" AND ")));
        consulta->SetParams(parametros);
        consulta->Open();
        const bool hay = !consulta->IsEmpty();
        for (const QString &columna : columnas) {
            if (clave.contains(columna, Qt::CaseInsensitive))
                continue;
            plat::Field *destino = Tabla.FindField(columna);
            const plat::Field *origen = consulta->FindField(columna);
            if (!destino || !origen)
                continue;
            try {
                if (hay)
                    destino->SetValue(origen->Value());
                else
                    destino->SetAsString(QString());
            } catch (const std::exception &) {
                // A field that refuses the value keeps its own.
            }
        }
    } catch (const std::exception &) {
        // Nothing is said: the record keeps what it had.
    }
}

void DatosDuplicacion::DuplicarValorCampo(TOKTTable &Tabla, const QString &Campo,
                                          const QString &PosicionRegistroDuplicacion)
{
    try {
        auto segunda = std::make_unique<TOKTTable>(PropietarioModuloDatos());
        segunda->SetDatabaseName(Tabla.DatabaseName());
        segunda->SetTableName(Tabla.TableName());
        if (!DatosAperturaTablas::AbrirEIniciarTablaOK(*segunda))
            return;
        const int n = segunda->IndexFieldCount();
        if (n < 1 || n > duplicacion_registros::kMaximoCamposClave)
            return;
        const QStringList partes = PosicionRegistroDuplicacion.split(u';');
        QVariantList valores;
        for (int i = 0; i < n; ++i)
            valores.append(partes.value(i));
        if (segunda->FindKey(valores))
            Tabla.FieldByName(Campo)->SetValue(segunda->FieldByName(Campo)->Value());
    } catch (const std::exception &) {
        // Nothing is said: the field keeps its value.
    }
}
