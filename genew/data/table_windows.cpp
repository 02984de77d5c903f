// The table's windows: the statement of each kind of window, its size, the key conditions that
// start a window after or before a row, taking over the rows of a window, and the probes.
//
// A window statement is "SELECT TOP <size> <fields> FROM <table> [WHERE ...] ORDER BY <key>";
// the last rows and the rows before a key come from an inner query in descending order, put
// back in ascending order by the outer one. The next and previous windows start from the
// current row's key with a row-value comparison, (A, B) > ('x', 5), which both engines answer by
// seeking into the key's index: crossing a window's edge costs the same on a table of any size.

#include "table.h"

#include "component_routines.h"

#include "common/rutinas_texto.h"

#include "base/errors.h"
#include "dataset/field.h"

namespace table_windows {

const QString kVentanaTablaCompleta = QStringLiteral("100 PERCENT");

// The window size back as it was when a probe ends, whatever happens in it.
class VentanaTamanoGuardado
{
public:
    VentanaTamanoGuardado(QString &tamano, plat::DataSet &consulta)
        : m_tamano(tamano)
        , m_guardado(tamano)
        , m_consulta(consulta)
    {}
    ~VentanaTamanoGuardado()
    {
        m_tamano = m_guardado;
        m_consulta.Close();
    }
    VentanaTamanoGuardado(const VentanaTamanoGuardado &) = delete;
    VentanaTamanoGuardado &operator=(const VentanaTamanoGuardado &) = delete;

private:
    QString &m_tamano;
    QString m_guardado;
    plat::DataSet &m_consulta;
};

QString ventanaOperadorContrario(const QString &operador)
{
    return operador == QLatin1String(">") ? QStringLiteral("<") : QStringLiteral(">");
}

// The key conditions are first written with a mark for each key value (a character of Unicode's
// private use area, which no name holds), in whatever order is convenient; the marks are then
// replaced in the order they stand in the text, so that "?" parameters come out in text order.
constexpr char16_t kVentanaPrimeraMarca = 0xE000;

QString marca(int indice)
{
    return QString(QChar(char16_t(kVentanaPrimeraMarca + indice)));
}

} // namespace table_windows

bool TOKTTable::ModoTablaCompleta() const
{
    return m_numRegistrosBloque == table_windows::kVentanaTablaCompleta;
}

// --- Statements ----------------------------------------------------------------------------------

QString TOKTTable::tamanoVentana(const QString &proposito, const QString &tamano) const
{
    if (Mostrar0Percent)
        return QStringLiteral("0 PERCENT");
    if (!tamano.isEmpty())
        return tamano;
    const RejillaTabla *rejilla = GridAsociado();
    // A window would be wrong: rows filtered here, every row needed, or a key that does not
    // say where a row stands.
    if (filtroRegistroUsuario() || !fFiltroCalculado.isEmpty() || usadaEnLookup() ||
        (rejilla && rejilla->Mostrandose() && rejilla->MultiSeleccion()) || Mostrar100Percent ||
        (proposito == QLatin1String("range") && fMasterSource) || !m_esIndiceUnico) {
        return table_windows::kVentanaTablaCompleta;
    }
    if (proposito == QLatin1String("range") || proposito == QLatin1String("findkey") ||
        proposito == QLatin1String("first") || proposito == QLatin1String("last")) {
        return NumRegistrosBloqueInicial;
    }
    return QStringLiteral("1000");
}

QString TOKTTable::SentenciaBloque(const QString &Proposito, const QVariantList &Valores,
                                   const QString &Tamano, QVariantList *Parametros)
{
    if (m_nombresCamposIndice.isEmpty()) {
        try {
            CargarCamposIndice(fTableName, fIndexName);
        } catch (const std::exception &error) {
            MostrarMensajeComponente(TextoDeError(error));
        }
    }
    const QString C = CalculaRangoFiltro();
    const QString S = tamanoVentana(Proposito, Tamano);
    m_numRegistrosBloque = S;
    const QString L = ColumnasBloque();
    const QString &T = fTableName;
    const QString asc = QStringLiteral("ASC");
    const QString desc = QStringLiteral("DESC");

    if (Proposito == QLatin1String("first") || Proposito == QLatin1String("range")) {
        return QStringLiteral("SELECT TOP ") + S + u' ' + L + QStringLiteral(" FROM ") + T +
               (C.isEmpty() ? QString() : QStringLiteral(" WHERE ") + C) +
               QStringLiteral(" ORDER BY ") + OrdenClave(asc);
    }
    if (Proposito == QLatin1String("last")) {
        return QStringLiteral("SELECT ") + L + QStringLiteral(" FROM (SELECT TOP ") + S + u' ' + L +
               QStringLiteral("      FROM ") + T +
               (C.isEmpty() ? QString() : QStringLiteral(" WHERE ") + C) +
               QStringLiteral("      ORDER BY ") + OrdenClave(desc) +
               QStringLiteral(") AS C ORDER BY ") + OrdenClave(asc);
    }
    if (Proposito == QLatin1String("next")) {
        return QStringLiteral("SELECT TOP ") + S + u' ' + L + QStringLiteral(" FROM ") + T +
               QStringLiteral(" WHERE ") +
               CondicionClave(ValoresClaveTipados(), QStringLiteral(">"), Parametros) +
               (C.isEmpty() ? QString() : QStringLiteral("         AND ") + C) +
               QStringLiteral(" ORDER BY ") + OrdenClave(asc);
    }
    if (Proposito == QLatin1String("prior")) {
        return QStringLiteral("SELECT ") + L + QStringLiteral(" FROM (SELECT TOP ") + S + u' ' + L +
               QStringLiteral("      FROM ") + T + QStringLiteral("      WHERE ") +
               CondicionClave(ValoresClaveTipados(), QStringLiteral("<"), Parametros) +
               (C.isEmpty() ? QString() : QStringLiteral("           AND ") + C) +
               QStringLiteral("      ORDER BY ") + OrdenClave(desc) +
               QStringLiteral(") AS C ORDER BY ") + OrdenClave(asc);
    }
    const bool findkey = Proposito == QLatin1String("findkey");
    if ((findkey && MyDataSource) || Proposito == QLatin1String("findnearest")) {
        return QStringLiteral("SELECT TOP ") + S + u' ' + L + QStringLiteral(" FROM ") + T +
               QStringLiteral(" WHERE ") +
               CondicionClaveDesde(Valores, int(Valores.size()), QStringLiteral("Desde"),
                                   Parametros) +
               (C.isEmpty() ? QString() : QStringLiteral("         AND ") + C) +
               QStringLiteral(" ORDER BY ") + OrdenClave(asc);
    }
    if (findkey && usadaEnLookup()) {
        return QStringLiteral("SELECT ") + L + QStringLiteral(" FROM ") + T +
               (C.isEmpty() ? QString() : QStringLiteral("   WHERE ") + C) +
               QStringLiteral(" ORDER BY ") + OrdenClave(asc);
    }
    if (findkey) {
        // In key order: a search on the leading key fields stands on the first row that starts
        // with them, and the window that follows starts after the last one.
        const QString E = CondicionClaveIgual(Valores, Parametros);
        QString sentencia = QStringLiteral("SELECT ") + L + QStringLiteral(" FROM ") + T;
        if (!E.isEmpty())
            sentencia += u' ' + E + (C.isEmpty() ? QString() : QStringLiteral("         AND ") + C);
        else if (!C.isEmpty())
            sentencia += QStringLiteral(" WHERE ") + C;
        return sentencia + QStringLiteral(" ORDER BY ") + OrdenClave(asc);
    }
    return QString();
}

QString TOKTTable::ColumnasBloque() const
{
    QStringList nombres;
    for (const plat::Field *campo : FieldList()) {
        if (campo->FieldKind() == plat::Field::Kind::Data)
            nombres.append(campo->FieldName());
    }
    return nombres.isEmpty() ? QStringLiteral("*") : nombres.join(u',');
}

QString TOKTTable::SentidoCampo(const QString &Campo, const QString &Sentido) const
{
    if (!fDescendingFields.isEmpty() &&
        (u';' + fDescendingFields + u';').contains(u';' + Campo + u';')) {
        return Sentido == QLatin1String("ASC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
    }
    return Sentido;
}

QString TOKTTable::OrdenClave(const QString &Sentido) const
{
    if (m_nombresCamposIndice.isEmpty())
        return QStringLiteral("1 ") + Sentido;
    QStringList partes;
    for (const QString &campo : m_nombresCamposIndice)
        partes.append(campo + u' ' + SentidoCampo(campo, Sentido));
    return partes.join(QStringLiteral(", "));
}

QString TOKTTable::tipoCampoClave(int indice) const
{
    if (indice < m_tiposCamposIndice.size())
        return m_tiposCamposIndice.at(indice);
    // A key field the column catalog does not list: the type its column arrived with.
    const QString &nombre = m_nombresCamposIndice.at(indice);
    for (const plat::FieldDef &def : FieldDefs()) {
        if (def.name.compare(nombre, Qt::CaseInsensitive) == 0)
            return def.sqlType;
    }
    return QString();
}

// Replaces the value marks of a key condition, in text order: by "?" with the value to bind
// appended to Parametros, or by the value's literal.
QString TOKTTable::valoresEnCondicion(const QString &plantilla, const QVariantList &Valores,
                                      QVariantList *Parametros) const
{
    QString texto;
    texto.reserve(plantilla.size() + 16 * Valores.size());
    for (const QChar c : plantilla) {
        const int i = int(c.unicode()) - int(table_windows::kVentanaPrimeraMarca);
        if (i < 0 || i >= Valores.size()) {
            texto += c;
            continue;
        }
        const QString &campo = m_nombresCamposIndice.at(i);
        if (Parametros) {
            Parametros->append(ValorSQLDeValor(Valores.at(i), tipoCampoClave(i), campo));
            texto += u'?';
        } else {
            texto += LiteralSQLDeValor(Valores.at(i), tipoCampoClave(i), campo);
        }
    }
    return texto;
}

// Row values compare from the left, the first unequal pair deciding: exactly the rows of
// "(A = 'x' AND B > '5') OR (A > 'x')", in a form the engines seek with. A key whose fields run
// in different directions compares each field in its own direction, in the long form, behind a
// bound on the first field that still lets the engine seek.
QString TOKTTable::CondicionClave(const QVariantList &Valores, const QString &Operador,
                                  QVariantList *Parametros) const
{
    const int n = int(std::min<qsizetype>(Valores.size(), m_nombresCamposIndice.size()));
    if (n == 0)
        return QStringLiteral("((1=2))");
    QStringList campos;
    QStringList marcas;
    QStringList operadores;
    bool mismoSentido = true;
    for (int i = 0; i < n; ++i) {
        const QString &campo = m_nombresCamposIndice.at(i);
        campos.append(campo);
        marcas.append(table_windows::marca(i));
        const bool descendente = SentidoCampo(campo, QStringLiteral("ASC")) != QLatin1String("ASC");
        operadores.append(descendente ? table_windows::ventanaOperadorContrario(Operador)
                                      : Operador);
        mismoSentido = mismoSentido && operadores.back() == operadores.front();
    }
    QString condicion;
    if (n == 1) {
        condicion = QStringLiteral("((") + campos[0] + u' ' + operadores[0] + u' ' + marcas[0] +
                    QStringLiteral("))");
    } else if (mismoSentido) {
        condicion = QStringLiteral("((") + campos.join(QStringLiteral(", ")) +
                    QStringLiteral(") ") + operadores[0] + QStringLiteral(" (") +
                    marcas.join(QStringLiteral(", ")) + QStringLiteral("))");
    } else {
        // ((A = 'x' AND B < '5') OR ((A > 'x'))), built from the last field back.
        condicion = QStringLiteral("((") + campos[0] + u' ' + operadores[0] + u' ' + marcas[0] +
                    QStringLiteral("))");
        for (int k = 2; k <= n; ++k) {
            QString tramo = QStringLiteral("((");
            for (int i = 0; i < k - 1; ++i)
                tramo += campos[i] + QStringLiteral(" = ") + marcas[i] + QStringLiteral(" AND ");
            tramo += campos[k - 1] + u' ' + operadores[k - 1] + u' ' + marcas[k - 1] +
                     QStringLiteral(") OR ") + condicion + u')';
            condicion = tramo;
        }
        const QString cota =
            operadores[0] == QLatin1String(">") ? QStringLiteral(" >= ") : QStringLiteral(" <= ");
        condicion =
            u'(' + campos[0] + cota + marcas[0] + QStringLiteral(" AND ") + condicion + u')';
    }
    return valoresEnCondicion(condicion, Valores, Parametros);
}

QString TOKTTable::plantillaClaveDesde(int m, int n, const QString &Sentido) const
{
    const QString comparacion =
        Sentido == QLatin1String("Desde") ? QStringLiteral(">") : QStringLiteral("<");
    QString condicion;
    if (m == 1) {
        condicion = u'(' + m_nombresCamposIndice.at(0) + comparacion + QStringLiteral("= ") +
                    table_windows::marca(0) + u')';
    } else if (n == 0) {
        condicion = QStringLiteral("(1=2)");
    } else if (n == 1) {
        condicion =
            u'(' + m_nombresCamposIndice.at(0) + comparacion + table_windows::marca(0) + u')';
    } else {
        condicion = QStringLiteral("(");
        for (int i = 0; i < n - 1; ++i) {
            condicion += m_nombresCamposIndice.at(i) + QStringLiteral(" = ") +
                         table_windows::marca(i) + QStringLiteral(" AND ");
        }
        condicion += m_nombresCamposIndice.at(n - 1) + comparacion +
                     (n == m ? QStringLiteral("= ") : QString()) + table_windows::marca(n - 1) +
                     QStringLiteral(") OR ") + plantillaClaveDesde(m, n - 1, Sentido);
    }
    return u'(' + condicion + u')';
}

QString TOKTTable::CondicionClaveDesde(const QVariantList &Valores, int n, const QString &Sentido,
                                       QVariantList *Parametros) const
{
    const int m = int(Valores.size());
    if (m > m_nombresCamposIndice.size()) {
        throw plat::DatabaseError(
            QStringLiteral("Se buscan %1 valores en una clave de %2 campos en %3")
                .arg(m)
                .arg(m_nombresCamposIndice.size())
                .arg(Name()));
    }
    return valoresEnCondicion(plantillaClaveDesde(m, n, Sentido), Valores, Parametros);
}

QString TOKTTable::CondicionClaveIgual(const QVariantList &Valores, QVariantList *Parametros) const
{
    if (Valores.isEmpty())
        return QString();
    if (Valores.size() > m_nombresCamposIndice.size()) {
        throw plat::DatabaseError(
            QStringLiteral("Se buscan %1 valores en una clave de %2 campos en %3")
                .arg(Valores.size())
                .arg(m_nombresCamposIndice.size())
                .arg(Name()));
    }
    QStringList partes;
    for (int i = 0; i < Valores.size(); ++i)
        partes.append(m_nombresCamposIndice.at(i) + QStringLiteral(" = ") +
                      table_windows::marca(i));
    return valoresEnCondicion(QStringLiteral("WHERE (") + partes.join(QStringLiteral(" AND ")) +
                                  u')',
                              Valores, Parametros);
}

// --- Windows -------------------------------------------------------------------------------------

void TOKTTable::abrirAuxiliar(const QString &sentencia, const QVariantList &parametros)
{
    m_consultaAux->Close();
    m_consultaAux->SetSQL(sentencia);
    m_consultaAux->SetParams(parametros);
    m_consultaAux->SetCommandTimeout(0);
    m_consultaAux->Open();
}

void TOKTTable::abrirVentana(const QString &proposito, const QVariantList &valores,
                             const QString &tamano)
{
    QVariantList parametros;
    const QString sentencia = SentenciaBloque(proposito, valores, tamano, &parametros);
    abrirAuxiliar(sentencia, parametros);
}

void TOKTTable::CargarBloqueDesde(plat::DataSet &Consulta)
{
    // A closed table (a detail that its master opens) kept them when it closed.
    if (plat::DataSet::Active())
        GuardarPropiedadesCampos();
    replaceRowsFrom(Consulta);
    m_sentenciaVentana = Consulta.SQL();
    m_parametrosVentana = Consulta.Params();
    RestaurarPropiedadesCampos();
    notificarDesplazamiento();
}

void TOKTTable::cargarPrimeraVentana()
{
    DisableControls();
    try {
        abrirVentana(QStringLiteral("first"), QVariantList(), QString());
        CargarBloqueDesde(*m_consultaAux);
        m_consultaAux->Close();
    } catch (...) {
        m_consultaAux->Close();
        EnableControls();
        throw;
    }
    fBOF = true;
    fEOF = IsEmpty();
    EnableControls();
}

// --- Probes --------------------------------------------------------------------------------------

bool TOKTTable::sondaSinFilas(const QString &proposito)
{
    table_windows::VentanaTamanoGuardado guardado(m_numRegistrosBloque, *m_consultaAux);
    abrirVentana(proposito, QVariantList(), QStringLiteral("1"));
    return m_consultaAux->IsEmpty();
}

bool TOKTTable::sondaContieneClave(const QString &proposito)
{
    const QVariantList clave = ValoresClaveTipados();
    table_windows::VentanaTamanoGuardado guardado(m_numRegistrosBloque, *m_consultaAux);
    abrirVentana(proposito, QVariantList(), QString());
    if (clave.isEmpty() || m_consultaAux->IsEmpty())
        return false;
    return m_consultaAux->Locate(m_nombresCamposIndice.join(u';'),
                                 clave.size() == 1 ? clave.front() : QVariant(clave));
}

bool TOKTTable::SinRegistrosAnteriores()
{
    return sondaSinFilas(QStringLiteral("prior"));
}

bool TOKTTable::SinRegistrosPosteriores()
{
    return sondaSinFilas(QStringLiteral("next"));
}

bool TOKTTable::EnPrimerBloque()
{
    return sondaContieneClave(QStringLiteral("first"));
}

bool TOKTTable::EnUltimoBloque()
{
    return sondaContieneClave(QStringLiteral("last"));
}
