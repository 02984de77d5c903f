// Line and document numbers, and the inserts that stay safe when two stations take the same
// number at once.
//
// A number is the highest in use plus an increment, read when it is needed; nothing reserves it.
// Two stations can therefore read the same number, and the second insert then clashes on the
// key. The inserts here retry with the next number on such a clash (and only on it), so that
// every row goes in once, each with a number of its own.
#include "contadores.h"

#include "insert_sql.h"
#include "modulo_datos.h"
#include "posiciones_tabla.h"
#include "sentencias_sql.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/rutinas_texto.h"
#include "common/valores_servicios.h"
#include "data/component_routines.h"
#include "data/database.h"
#include "data/table.h"

#include "base/clock.h"
#include "base/errors.h"
#include "base/regional.h"
#include "dataset/field.h"
#include "sql/identifiers.h"
#include "sql/sql_error.h"

#include <QSysInfo>

#include <vector>

namespace contadores {

// Attempts of GrabarRegistroSeguro, and of DoInsertarRegistro under "MaxIteraciones=Ilimitadas":
// bounds that a clash the number cannot resolve (a key without the number) never passes.
constexpr int kContadoresIntentosGrabar = 1000;
constexpr int kContadoresIntentosIlimitados = 1000000;
constexpr int kContadoresIntentosDefecto = 100;
// InsertarComando: the attempt counted 0 to 100.
constexpr int kContadoresIntentosComando = 101;

bool esTexto(const plat::Field &campo)
{
    return campo.DataType() == plat::FieldType::String ||
           campo.DataType() == plat::FieldType::WideString ||
           campo.DataType() == plat::FieldType::Memo;
}

// The answer of a MAX question as a number: 0 for no rows, NULL, a failure or anything else
// that is no whole number.
int maximo(const ResultadoSentenciaSQL &resultado)
{
    if (!resultado.Correcto)
        return 0;
    bool ok = false;
    const int maximo = resultado.Texto.trimmed().toInt(&ok);
    return ok ? maximo : 0;
}

// The highest number in use, for a counter: a MAX question that failed gives no number (taking
// 0 would hand out numbers already in use). The runner has told a failure it was allowed to
// tell, and the action ends quietly; a question asked silently passes its failure on for the
// exception handler to tell.
int maximoLeido(const ResultadoSentenciaSQL &resultado, bool silenciosa)
{
    if (!resultado.Correcto) {
        if (silenciosa && resultado.Fallo)
            std::rethrow_exception(resultado.Fallo);
        throw plat::SilentAbort();
    }
    return maximo(resultado);
}

// Whether a failed write clashed on a key, as the SQL layer tells it.
bool esClaveRepetida(const std::exception &error)
{
    const auto *sql = dynamic_cast<const plat::sql::SqlError *>(&error);
    return sql && sql->kind() == plat::sql::SqlError::Kind::DuplicateKey;
}

// A value of a record queued as text, kept on its one line: its line breaks become "·".
QString enUnaLinea(QString valor)
{
    valor.replace(CRLF, QStringLiteral("·"));
    valor.replace(u'\r', QStringLiteral("·"));
    valor.replace(u'\n', QStringLiteral("·"));
    return valor;
}

// The values of the data fields of a data set's current record, by name, to be written back
// into a new record: appending may load another window, whose fields are new objects. Fields
// that cannot take a value are skipped then.
struct ContadoresValorCampo
{
    QString nombre;
    QVariant valor;
};

std::vector<ContadoresValorCampo> copiarRegistro(const plat::DataSet &tabla)
{
    std::vector<ContadoresValorCampo> copia;
    for (const plat::Field *campo : tabla.FieldList()) {
        if (campo->FieldKind() == plat::Field::Kind::Data)
            copia.push_back({campo->FieldName(), campo->Value()});
    }
    return copia;
}

void pegarRegistro(plat::DataSet &tabla, const std::vector<ContadoresValorCampo> &copia)
{
    for (const ContadoresValorCampo &valor : copia) {
        plat::Field *campo = tabla.FindField(valor.nombre);
        if (!campo || !campo->CanModify() || campo->DataType() == plat::FieldType::AutoInc)
            continue;
        try {
            campo->SetValue(valor.valor);
        } catch (const std::exception &) {
            // The field keeps what the new record gave it.
        }
    }
}

} // namespace contadores

// --- Counters ------------------------------------------------------------------------------------

int DatosContadores::ContadorLinea(TOKTTable &Tabla, int Incremento, int ValorMin, int ValorMax)
{
    const QString nombreTabla = Tabla.TableName();
    const QStringList clave =
        DatosPosicionesTabla::NombreCamposIndice(Tabla, QString()).split(u';', Qt::SkipEmptyParts);
    if (clave.isEmpty() || !plat::sql::isQualifiedName(nombreTabla))
        return Incremento; // nothing to count
    // The counter is the key's last field; the others hold the record's group.
    const QString contador = clave.back();
    const plat::Field *campo = Tabla.FindField(contador);
    const bool texto = campo && contadores::esTexto(*campo);
    // A text counter is compared and counted as the number it holds; the engine may weigh the
    // bounds before the test that the text is a number, so the conversion carries that test.
    const QString numero = texto ? QStringLiteral("CASE WHEN ISNUMERIC(") + contador +
                                       QStringLiteral(") = 1 THEN CAST(") + contador +
                                       QStringLiteral(" AS INTEGER) END")
                                 : contador;

    QStringList condiciones;
    if (texto)
        condiciones.append(QStringLiteral("ISNUMERIC(") + contador + QStringLiteral(") = 1"));
    if (ValorMin != -1)
        condiciones.append(numero + QStringLiteral(" >= ") + QString::number(ValorMin));
    if (ValorMax != -1)
        condiciones.append(numero + QStringLiteral(" <= ") + QString::number(ValorMax));
    for (qsizetype i = 0; i + 1 < clave.size(); ++i) {
        const plat::Field *grupo = Tabla.FindField(clave.at(i));
        condiciones.append(clave.at(i) + u'=' +
                           VariantATextoSQL(grupo ? grupo->Value() : QVariant(QString())));
    }
    QString donde;
    if (!condiciones.isEmpty()) {
        donde = QStringLiteral(" WHERE ");
        for (qsizetype i = 0; i < condiciones.size(); ++i) {
            if (i > 0)
                donde += QStringLiteral(" AND ");
            donde += QStringLiteral(" (") + condiciones.at(i) + QStringLiteral(") ");
        }
    }
    const QString sql = QStringLiteral("SELECT MAX(") + numero + QStringLiteral(")  FROM ") +
                        nombreTabla + QStringLiteral(" WITH(NOLOCK) ") + donde;
    // The same database as the table, addressed by its catalog.
    const ResultadoSentenciaSQL resultado = DatosSentencias::EjecutarSentenciaSQL(
        sql, u'?' + Tabla.DatabaseName(), texto ? QStringLiteral("Silenciosa") : QString());
    return contadores::maximoLeido(resultado, texto) + Incremento;
}

int DatosContadores::ContadorLinea(const QString &NombreTabla, int Incremento)
{
    const QString contador = GetElementoLista(
        0, DatosPosicionesTabla::NombreCamposIndice(NombreTabla, QString()), QStringLiteral(";"));
    if (contador.isEmpty() || !plat::sql::isQualifiedName(NombreTabla))
        return Incremento;
    const ResultadoSentenciaSQL resultado = DatosSentencias::EjecutarSentenciaSQL(
        QStringLiteral("SELECT MAX(") + contador + QStringLiteral(")  FROM ") + NombreTabla +
            QStringLiteral(" WITH(NOLOCK)"),
        QStringLiteral("Database"));
    return contadores::maximoLeido(resultado, false) + Incremento;
}

// --- Safe inserts --------------------------------------------------------------------------------

QString DatosContadores::DoInsertarRegistro(const QString &SentenciaSQL,
                                            const QString &NombreVariable, int ValorInicial,
                                            const QString &Opciones)
{
    const QString opciones = u',' + Opciones + u',';
    int intentos = contadores::kContadoresIntentosDefecto;
    if (opciones.contains(QLatin1String("MaxIteraciones="))) {
        const QString texto =
            GetTextoEntre(opciones, QStringLiteral("MaxIteraciones="), QStringLiteral(","))
                .trimmed();
        bool ok = false;
        const int valor = texto.toInt(&ok);
        if (texto == QLatin1String("Ilimitadas"))
            intentos = contadores::kContadoresIntentosIlimitados;
        else if (ok)
            intentos = valor;
    }

    qint64 valor = ValorInicial;
    while (true) {
        QString sql = SentenciaSQL;
        if (!NombreVariable.isEmpty())
            sql.replace(NombreVariable, QString::number(valor), Qt::CaseSensitive);
        const ResultadoSentenciaSQL resultado = DatosSentencias::EjecutarSentenciaSQL(
            sql, QStringLiteral("Database"), QStringLiteral("Silenciosa,XML"));
        if (resultado.Correcto)
            return resultado.Texto.isEmpty() ? QString::number(valor) : resultado.Texto;
        // Only a clash on the key is cured by the next number; a statement without the variable
        // would clash again and again.
        const bool repetida = resultado.TipoError == plat::sql::SqlError::Kind::DuplicateKey;
        ++valor;
        if (!repetida || NombreVariable.isEmpty() || valor - ValorInicial >= intentos)
            return resultado.Texto;
    }
}

bool DatosContadores::GrabarRegistroSeguro(plat::DataSet &Tabla, plat::Field &Campo)
{
    const QString nombreCampo = Campo.FieldName();
    // Only a new record can take another number; an edited one keeps its key.
    const bool insertando = Tabla.State() == plat::DataSetState::Insert;
    qint64 numero = Campo.AsLargeInt();
    const std::vector<contadores::ContadoresValorCampo> copia = contadores::copiarRegistro(Tabla);
    bool renumerado = false;
    for (int intento = 1;; ++intento) {
        QString motivo;
        try {
            if (intento > 1)
                contadores::pegarRegistro(Tabla, copia);
            if (insertando)
                Tabla.FieldByName(nombreCampo)->SetValue(numero);
            Tabla.Post();
            break;
        } catch (const std::exception &error) {
            motivo = TextoDeError(error);
            if (insertando && contadores::esClaveRepetida(error) &&
                intento < contadores::kContadoresIntentosGrabar) {
                // Another station holds the number: a new record with the next one.
                try {
                    Tabla.Cancel();
                    Tabla.Append();
                    ++numero;
                    renumerado = true;
                    continue;
                } catch (const std::exception &otro) {
                    motivo = TextoDeError(otro);
                }
            }
        }
        // The record stays as the failed post left it; the caller's transaction must not end as
        // if it had gone in.
        if (Servicios().TransaccionEnCurso)
            Servicios().TransaccionConErrores = true;
        MensajeAviso(QStringLiteral("No ha sido posible grabar el registro. Motivo: ") + motivo);
        return false;
    }
    if (renumerado) {
        MensajeInformacion(QStringLiteral("El ") + SepararPalabras(nombreCampo) +
                           QStringLiteral(" ha sido reasignado con el número ") +
                           Tabla.FieldByName(nombreCampo)->AsString());
    }
    return true;
}

QString TModuloDatos::InsertarComando(const QString &Comando, const QString &Funcion,
                                      const QString &Parametros, const QString &Origen,
                                      const QString &Fecha, const QString &Hora,
                                      const QString &IdInstanciaQM)
{
    const plat::DateTime ahora = plat::now();
    const QString desentrecomillar = QStringLiteral("Desentrecomillar");
    // Dates reach the table in the SQL date format; a date or time that the regional settings
    // do not read is stored as the caller wrote it.
    QString fecha = Fecha;
    plat::DateTime leida;
    if (fecha.isEmpty())
        fecha = VariantATextoSQL(QVariant::fromValue(ahora.datePart()), desentrecomillar);
    else if (plat::regional::tryStrToDate(fecha, leida))
        fecha = VariantATextoSQL(QVariant::fromValue(leida.datePart()), desentrecomillar);
    // A time lies on the zero date: its date part goes in front of the time.
    const QString diaCero = GetElementoLista(0, FechaCeroSQL(), QStringLiteral(" "));
    QString hora = Hora;
    if (hora.isEmpty() || hora == QLatin1String("Auto"))
        hora = plat::regional::timeToStr(ahora);
    if (plat::regional::tryStrToTime(hora, leida)) {
        hora = VariantATextoSQL(QVariant::fromValue(leida.timePart()), desentrecomillar);
        if (!hora.startsWith(diaCero))
            hora = diaCero + u' ' + GetElementoLista(1, hora, QStringLiteral(" "));
    } else if (!hora.startsWith(diaCero)) {
        hora = diaCero + u' ' + hora;
    }
    const QString estado = Parametros.contains(QLatin1String("EstadoFinalizado"))
                               ? QStringLiteral("Finalizado")
                               : QStringLiteral("Encolado");
    QString opciones = QStringLiteral("SustituirSubCRLF");
    if (Funcion == QLatin1String("ModuloDatos.EjecutarSentenciaSQL"))
        opciones += QStringLiteral(",NoSustituirComillaSimple");

    const auto linea = [](const char *columna, const QString &valor) {
        return QString::fromLatin1(columna) + u'=' + contadores::enUnaLinea(valor) + CRLF;
    };
    bool ultimo = false;
    for (int intento = 0; intento < contadores::kContadoresIntentosComando; ++intento) {
        const int id =
            contadores::maximo(DatosSentencias::EjecutarSentenciaSQL(
                QStringLiteral("SELECT MAX(Id) FROM QMANAGER"), QStringLiteral("Database"))) +
            1;
        const QString registro = QStringLiteral("QMANAGER") + CRLF +
                                 linea("Id", QString::number(id)) + linea("Comando", Comando) +
                                 linea("Funcion", Funcion) + linea("Fecha", fecha) +
                                 linea("Hora", hora) + linea("Parametros", Parametros) +
                                 linea("CodigoUsuario", Servicios().UsuarioActual) +
                                 linea("CodigoOperario", CodigoOperario) + linea("Estado", estado) +
                                 linea("IdFromDevice", QSysInfo::machineHostName()) +
                                 linea("Origen", Origen) + linea("IdInstanciaQM", IdInstanciaQM);
        // A clash with another station's command is expected and retried quietly; the last
        // attempt says why it failed.
        ultimo = ultimo || intento == contadores::kContadoresIntentosComando - 1;
        if (DatosInsertSQL::InsertSQL(registro, QStringLiteral("Database"),
                                      ultimo ? opciones
                                             : opciones + QStringLiteral(",Silenciosa"))) {
            return QString::number(id);
        }
        if (ultimo)
            break;
        // No command took the Id: the failure is not a clash, and the next number would not
        // cure it. One more attempt, which reports.
        if (contadores::maximo(DatosSentencias::EjecutarSentenciaSQL(
                QStringLiteral("SELECT MAX(Id) FROM QMANAGER"), QStringLiteral("Database"),
                QStringLiteral("Silenciosa"))) < id) {
            ultimo = true;
        }
    }
    return QStringLiteral("Error");
}
