#include "consulta_partes.h"

#include "formulario_terminal.h"
#include "formulario_terminal_conexion.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/numeros_fechas.h"
#include "data/database.h"
#include "dialogs/mantenimiento_lista.h"

#include "base/regional.h"
#include "sql/connection.h"
#include "sql/values.h"

namespace consulta_partes {

const QString kSi = QStringLiteral("SI");
const QString kNo = QStringLiteral("NO");

// The reports with their order and centre when those exist: a stop or a report on a centre alone
// has no order, and a report outlives an order or a centre that is removed, so both joins are
// outer. The column compared is one of two fixed names; the value and the date are bound.
QString sentenciaPartes(const QString &Columna)
{
    return QStringLiteral(
               "SELECT PARTEF.CodigoOperario, PARTEF.Hora, PARTEF.HoraFinal, "
               "PARTEF.CodigoProceso, P.Descripcion, PARTEF.NumeroOrden, O.Descripcion, "
               "PARTEF.Tiempo FROM PARTEF LEFT JOIN ORDENF O ON PARTEF.NumeroOrden = "
               "O.NumeroOrden LEFT JOIN PROCESO P ON PARTEF.CodigoProceso = P.Codigo WHERE "
               "PARTEF.") +
           Columna + QStringLiteral(" = ? AND PARTEF.Fecha = ? ORDER BY PARTEF.Hora, PARTEF.Fecha");
}

// A value as the list shows it: times without the zero date, numbers in the regional form.
QString textoCelda(const QVariant &valor, bool hora)
{
    if (valor.isNull())
        return QString();
    plat::DateTime momento;
    if (hora && plat::sql::dateTimeOf(valor, momento))
        return momento.time().toString(QStringLiteral("H:mm:ss"));
    if (valor.typeId() == QMetaType::Double || valor.typeId() == QMetaType::Float)
        return plat::regional::floatToStr(valor.toDouble());
    // A value holding the list's separator or a line break is written as the list reads it back,
    // so that it neither shifts nor splits its row.
    return ValorATextoFila(valor.toString().trimmed());
}

// The columns share the list's width by their characters: each is given the characters its
// values take (an operator's code five, an order's ten, the hours as the list writes them seven),
// so that all of them, Tiempo the last, fit a 1280-pixel screen in the touch station's large
// letter. A report without an order shows no order number.
QString parametrosLista(const QString &Titulo)
{
    return QStringList({QStringLiteral("Titulo=") + Titulo, QStringLiteral("Formato=0,0,1000,420"),
                        QStringLiteral("Modo=Consulta"), QStringLiteral("NumeroCampos=8"),
                        QStringLiteral("DefinicionCampos=CodigoOPerario,ftSmallint,0;"
                                       "HoraInicio,ftString,8;HoraFinal,ftString,8;"
                                       "CodigoProceso,ftString,8;DescripcionProceso,ftString,18;"
                                       "NumeroOrden,ftString,10;Descripcion,ftString,20;"
                                       "Tiempo,ftString,7;")})
        .join(QStringLiteral("\r\n"));
}

// The operator asked again and again until one is accepted; an empty or cancelled answer, or
// "000", ends the consultation (nullopt).
std::optional<int> pedirOperario(TfZULTPRIN &t)
{
    for (;;) {
        QString codigo;
        MensajePedirValor(QStringLiteral("Introduzca su Código de Operario:"), codigo);
        codigo = codigo.trimmed();
        if (codigo.isEmpty() || codigo.toUpper() == QLatin1String("000"))
            return std::nullopt;
        const std::optional<qint64> numero = CodigoEnteroSQL(codigo, 32767, 5);
        if (numero && t.ExisteOperario(codigo))
            return int(*numero);
        MensajeAviso(QStringLiteral("¡El operario no está definido!"));
    }
}

void consultar(TfZULTPRIN &t)
{
    QString fecha = plat::regional::dateToStr(t.FechaMarcaje());
    MensajePedirValor(QStringLiteral("Introduzca la fecha: "), fecha);
    fecha = fecha.trimmed();
    if (fecha.isEmpty() || !EsFechaValida(fecha, QStringLiteral("Fecha")))
        return;
    const plat::DateTime dia = plat::regional::strToDate(fecha).datePart();

    QString respuesta;
    MensajePregunta(QStringLiteral("Desea consultar los partes de un operario?"), kNo, respuesta);
    if (respuesta != kSi) {
        const plat::sql::Result centros = ConsultaTerminal(
            QStringLiteral("SELECT DISTINCT Codigo, Descripcion FROM PROCESO ORDER BY 1"), {},
            QStringLiteral("no se ha podido leer la lista de centros de proceso"));
        QStringList lineas;
        for (int f = 0; f < centros.rowCount(); ++f)
            lineas.append(textoCelda(centros.value(f, 0), false) + u'|' +
                          textoCelda(centros.value(f, 1), false));
        const QString elegida = MantenimientoLista(
            QStringList({QStringLiteral("Titulo=Centros de Proceso: "),
                         QStringLiteral("Formato=0,0,550,300"), QStringLiteral("Modo=Consulta"),
                         QStringLiteral("NumeroCampos=2"),
                         QStringLiteral("DefinicionCampos=CodigoProceso,ftString,"
                                        "8;Descripcion,ftString,30;")})
                .join(QStringLiteral("\r\n")),
            lineas.join(QStringLiteral("\r\n")));
        if (elegida.isEmpty())
            return;
        t.CodigoProceso = TextoFilaAValor(elegida.section(u'|', 0, 0));
        MantenimientoLista(
            parametrosLista(QStringLiteral("Partes del centro de proceso: ") + t.CodigoProceso),
            FilasPartesDia(QStringLiteral("CodigoProceso"), t.CodigoProceso, dia)
                .join(QStringLiteral("\r\n")));
        return;
    }
    const std::optional<int> operario = pedirOperario(t);
    if (!operario)
        return;
    MantenimientoLista(
        parametrosLista(QStringLiteral("Partes del operario: ") + QString::number(*operario)),
        FilasPartesDia(QStringLiteral("CodigoOperario"), *operario, dia)
            .join(QStringLiteral("\r\n")));
}

} // namespace consulta_partes

QStringList FilasPartesDia(const QString &Columna, const QVariant &Valor, plat::DateTime Fecha)
{
    using namespace consulta_partes;
    // Only the two columns the consultation compares may name the condition.
    if (Columna != QLatin1String("CodigoOperario") && Columna != QLatin1String("CodigoProceso"))
        return {};
    const plat::sql::Result filas =
        ConsultaTerminal(sentenciaPartes(Columna), {Valor, QVariant::fromValue(Fecha.datePart())},
                         QStringLiteral("no se han podido leer los partes"));
    QStringList lineas;
    for (int f = 0; f < filas.rowCount(); ++f) {
        QStringList campos;
        for (int c = 0; c < filas.columnCount(); ++c)
            campos.append(textoCelda(filas.value(f, c), c == 1 || c == 2));
        lineas.append(campos.join(u'|'));
    }
    return lineas;
}

void ConsultaPartesOT(TfZULTPRIN &Terminal)
{
    consulta_partes::consultar(Terminal);
    Terminal.InicializarDatosMarcaje();
}
