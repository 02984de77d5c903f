// Number series of the documents, the company that accounts an invoice and the operator whose
// attendance calendars apply. Every value reaches the statements bound; nothing is reported:
// an answer that cannot be read gives the operation's default.

#include "series_numeracion.h"

#include "transacciones_registros.h"

#include "common/literales_sql.h"
#include "common/rutinas_texto.h"
#include "common/valores_servicios.h"

#include "sql/identifiers.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace series_numeracion {

// The first row's first value of a statement on the company's connection; Null when there is
// none or the statement fails.
QVariant valor(const QString &sentencia, const QVariantList &parametros)
{
    try {
        const plat::sql::Result fila =
            transacciones_registros::conexionEmpresa().execute(sentencia, parametros);
        if (fila.rowCount() > 0 && fila.columnCount() > 0)
            return fila.value(0, 0);
    } catch (const std::exception &) {
        // The default answers.
    }
    return QVariant();
}

// A value as a whole number of 32 bits; 0 when it is none or does not fit.
int entero32(const QVariant &valor)
{
    const std::optional<qint64> numero = EnteroSQL(valor);
    if (!numero || *numero < std::numeric_limits<qint32>::min() ||
        *numero > std::numeric_limits<qint32>::max())
        return 0;
    return int(*numero);
}

// The bound of a range: the code followed by Relleno up to N characters (nothing when the code
// is as long already), read as a 32-bit number (0 when it is none or does not fit). Eleven
// characters added already pass 32 bits, so no more are built whatever N the table holds.
int limite(const QString &codigo, int digitos, QChar relleno)
{
    const qsizetype anyadidos = std::clamp<qsizetype>(digitos - codigo.size(), 0, 11);
    return entero32(codigo + QString(anyadidos, relleno));
}

// The bound of a series as the overlap test reads it: the code followed by nine Relleno, cut
// to its first N characters, read as a 32-bit number (0 when it is none or does not fit). More
// than nine digits beyond the code are not added, so a code of 1 with 12 digits gives the
// ten-digit 1000000000, not a bound past 32 bits.
int limiteCortado(const QString &codigo, int digitos, QChar relleno)
{
    if (digitos <= 0)
        return 0;
    return entero32((codigo + QString(9, relleno)).left(digitos));
}

} // namespace series_numeracion

void DatosSeriesNumeracion::GetRangoSerie(int CodigoSerie, int &MinValue, int &MaxValue)
{
    using namespace series_numeracion;
    MinValue = 0;
    MaxValue = 0;
    if (CodigoSerie == 0) {
        MaxValue = 999999999;
        return;
    }
    const int digitos = entero32(
        valor(QStringLiteral("SELECT NumeroDigitos FROM SERIE WHERE Codigo = ?"), {CodigoSerie}));
    const QString codigo = QString::number(CodigoSerie);
    MinValue = limite(codigo, digitos, u'0');
    MaxValue = limite(codigo, digitos, u'9');
}

QString DatosSeriesNumeracion::GetFuncionSerie(int CodigoSerie)
{
    return VariantATexto(series_numeracion::valor(
        QStringLiteral("SELECT Funcion FROM SERIE WHERE Codigo = ?"), {CodigoSerie}));
}

int DatosSeriesNumeracion::GetSerie(int NumeroDocumento, const QString &FuncionSerie)
{
    return series_numeracion::entero32(series_numeracion::valor(
        QStringLiteral("SELECT dbo.fnBrelto_GetSerie(?, ?)"), {NumeroDocumento, FuncionSerie}));
}

QString DatosSeriesNumeracion::GetSerieSolapada(const QString &CodigoSerie)
{
    using namespace series_numeracion;
    const int digitos = entero32(
        valor(QStringLiteral("SELECT NumeroDigitos FROM SERIE WHERE Codigo = ?"), {CodigoSerie}));
    if (digitos == 0)
        return QString();
    return GetSerieSolapada(CodigoSerie, digitos);
}

QString DatosSeriesNumeracion::GetSerieSolapada(const QString &CodigoSerie, int NumeroDigitos)
{
    using namespace series_numeracion;
    const qint64 a = limiteCortado(CodigoSerie, NumeroDigitos, u'0');
    const qint64 b = limiteCortado(CodigoSerie, NumeroDigitos, u'9');
    QStringList solapadas;
    try {
        const plat::sql::Result series = transacciones_registros::conexionEmpresa().execute(
            QStringLiteral("SELECT Codigo, NumeroDigitos FROM SERIE WHERE Codigo <> ? "
                           "ORDER BY Codigo"),
            {CodigoSerie});
        for (int f = 0; f < series.rowCount(); ++f) {
            const QString codigo = VariantATexto(series.value(f, 0));
            const int digitos = entero32(series.value(f, 1));
            const qint64 e = limiteCortado(codigo, digitos, u'0');
            const qint64 g = limiteCortado(codigo, digitos, u'9');
            if (g >= a && e <= b)
                solapadas.append(codigo);
        }
    } catch (const std::exception &) {
        return QString();
    }
    return solapadas.join(u',');
}

QString DatosSeriesNumeracion::GetDatosEmpresaContable(int NumeroFactura)
{
    using namespace series_numeracion;
    const int empresa = entero32(
        valor(QStringLiteral("SELECT EmpresaContable FROM FACTURA WHERE NumeroFactura = ?"),
              {NumeroFactura}));
    QString sentencia = QStringLiteral("SELECT CIF, RazonSocial FROM PARAGENE");
    if (empresa != 0 && empresa != Servicios().EmpresaActual) {
        const QString base = Servicios().AliasBaseDatosModelo + QString::number(empresa);
        if (plat::sql::isPlainIdentifier(base))
            sentencia = QStringLiteral("SELECT CIF, RazonSocial FROM ") + base +
                        QStringLiteral(".dbo.PARAGENE");
    }
    // The first row's two values, each whole: a value may hold any character.
    QString cif;
    QString razonSocial;
    try {
        const plat::sql::Result fila =
            transacciones_registros::conexionEmpresa().execute(sentencia);
        if (fila.rowCount() > 0) {
            cif = VariantATexto(fila.value(0, 0));
            razonSocial = VariantATexto(fila.value(0, 1));
        }
    } catch (const std::exception &) {
        // Empty values answer.
    }
    return QStringLiteral("CIF=") + cif + CRLF + QStringLiteral("RazonSocial=") + razonSocial;
}

int DatosSeriesNumeracion::CodigoOperarioCalendarios(int CodigoOperario)
{
    const int presencia = series_numeracion::entero32(series_numeracion::valor(
        QStringLiteral("SELECT CodigoOperarioPresencia FROM PERSONAL WHERE CodigoOperario = ?"),
        {CodigoOperario}));
    return presencia != 0 ? presencia : CodigoOperario;
}
