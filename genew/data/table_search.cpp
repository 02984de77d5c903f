// The table's key search (FindKey, FindNearest), key ranges (SetRange and the master's data
// source that sets them) and Locate.
//
// A key search first looks among the rows held. When the key is not there, the server is asked
// for the rows that start at it, and the table takes them over: it then holds a window that
// begins at the sought key, and moving on from it fetches the windows that follow. A table that
// holds every row (whole-table mode) keeps holding every row: the server only tells which key
// the sought values match (texts compare there without regard to case), and the table stands on
// that key among its rows. Search values keep their types all the way to the SQL literals, so
// that a date keeps its time and a number its decimals.

#include "table.h"

#include "component_routines.h"
#include "data_source.h"

#include "common/literales_sql.h"

#include "base/errors.h"
#include "dataset/field.h"
#include "dataset/sql_row_writer.h"

#include <exception>

namespace table_search {

// Runs an action when the scope ends; an error of the action is dropped while another error is
// already on its way out.
template <class Accion> class BusquedaAlSalir
{
public:
    explicit BusquedaAlSalir(Accion accion)
        : m_accion(std::move(accion))
        , m_excepciones(std::uncaught_exceptions())
    {}
    ~BusquedaAlSalir() noexcept(false)
    {
        if (std::uncaught_exceptions() > m_excepciones) {
            try {
                m_accion();
            } catch (...) {
                // The error already under way is the one to report.
            }
        } else {
            m_accion();
        }
    }
    BusquedaAlSalir(const BusquedaAlSalir &) = delete;
    BusquedaAlSalir &operator=(const BusquedaAlSalir &) = delete;

private:
    Accion m_accion;
    int m_excepciones;
};

// The data set's controls disabled while a search replaces the rows under a grid on screen.
class BusquedaControles
{
public:
    BusquedaControles(plat::DataSet &tabla, const RejillaTabla *rejilla)
        : m_tabla(rejilla && rejilla->Mostrandose() ? &tabla : nullptr)
    {
        if (m_tabla)
            m_tabla->DisableControls();
    }
    ~BusquedaControles() noexcept(false)
    {
        if (m_tabla)
            m_tabla->EnableControls();
    }
    BusquedaControles(const BusquedaControles &) = delete;
    BusquedaControles &operator=(const BusquedaControles &) = delete;

private:
    plat::DataSet *m_tabla;
};

// Two range values are the same: both Null, or equal as the fields hold them (a number and its
// text are the same value).
bool busquedaMismoValor(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (a.metaType() == b.metaType())
        return a == b;
    return VariantATexto(a) == VariantATexto(b);
}

// A value as the field holds it (not Null), as a literal of the field's type: texts quoted with
// their quotes doubled, dates in the connection's SQL date format with their milliseconds,
// numbers with every digit they have and no quotes.
QString busquedaLiteralCampo(const plat::Field &campo, const QVariant &valor)
{
    switch (campo.DataType()) {
    case plat::FieldType::SmallInt:
    case plat::FieldType::Integer:
    case plat::FieldType::LargeInt:
    case plat::FieldType::AutoInc:
        return QString::number(EnteroSQL(valor).value_or(0));
    case plat::FieldType::Float:
        return LiteralSQLDeValor(valor, QStringLiteral("decimal"), campo.FieldName());
    case plat::FieldType::Boolean:
        return valor.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case plat::FieldType::DateTime:
        return LiteralSQLDeValor(valor, QStringLiteral("datetime"), QString());
    default:
        return VariantATextoSQL(valor);
    }
}

[[noreturn]] void demasiadosValores(qsizetype valores, qsizetype campos, const QString &tabla)
{
    throw plat::DatabaseError(QStringLiteral("Se buscan %1 valores en una clave de %2 campos en %3")
                                  .arg(valores)
                                  .arg(campos)
                                  .arg(tabla));
}

} // namespace table_search

// --- Helpers -------------------------------------------------------------------------------------

// A row being edited is posted (the table's way) and a new one posted or dropped before the rows
// held are replaced.
void TOKTTable::terminarEdicion()
{
    postearEdicion();
    if (plat::DataSet::Active())
        checkBrowseMode();
}

// The key values of the current row as it was read (the row being edited may have new ones).
QVariantList TOKTTable::clavesLeidas() const
{
    QVariantList clave;
    if (!plat::DataSet::Active() || IsEmpty())
        return clave;
    for (const QString &nombre : m_nombresCamposIndice)
        clave.append(FieldByName(nombre)->OldValue());
    return clave;
}

// Whether the rows a window statement fetches form a true window of the key: nothing makes the
// table need every row.
bool TOKTTable::tomaVentanaVerdadera() const
{
    const RejillaTabla *rejilla = GridAsociado();
    return !filtroRegistroUsuario() && fFiltroCalculado.isEmpty() && !usadaEnLookup() &&
           !(rejilla && rejilla->Mostrandose() && rejilla->MultiSeleccion()) &&
           !Mostrar100Percent && m_esIndiceUnico;
}

// The literal of a key value for comparing what was sought with what the server returned:
// texts without their surrounding blanks.
QString TOKTTable::literalClave(const QVariant &valor, int indice) const
{
    const QVariant comparado =
        valor.userType() == QMetaType::QString ? QVariant(valor.toString().trimmed()) : valor;
    return LiteralSQLDeValor(comparado, tipoCampoClave(indice), m_nombresCamposIndice.at(indice));
}

// Stands on the row with these leading key values (as the server holds them) among the rows
// held; false when none is there.
bool TOKTTable::situarEntreFilas(const QVariantList &clave)
{
    if (clave.isEmpty() || clave.size() > m_nombresCamposIndice.size())
        return false;
    return plat::DataSet::Locate(m_nombresCamposIndice.mid(0, clave.size()).join(u';'),
                                 clave.size() == 1 ? clave.front() : QVariant(clave));
}

// A table that holds (or now must hold) every row stays so and stands on the key. A key that is
// not among the rows held came after they were read: they are read again.
bool TOKTTable::situarEnTablaCompleta(const QVariantList &clave)
{
    if (ModoTablaCompleta()) {
        if (situarEntreFilas(clave))
            return true;
        const bool propia = m_sentenciaVentana.isEmpty();
        const QString sentencia = propia ? SQL() : m_sentenciaVentana;
        const QVariantList parametros = propia ? Params() : m_parametrosVentana;
        const QString tamano = m_numRegistrosBloque;
        table_search::BusquedaAlSalir cierre([this] { m_consultaAux->Close(); });
        abrirAuxiliar(sentencia, parametros);
        CargarBloqueDesde(*m_consultaAux);
        m_numRegistrosBloque = tamano;
        fBOF = plat::DataSet::Bof();
        fEOF = plat::DataSet::Eof();
    } else {
        cargarPrimeraVentana();
    }
    return situarEntreFilas(clave);
}

// --- Key search ----------------------------------------------------------------------------------

bool TOKTTable::FindKey(const QVariantList &Valores)
{
    if (Eliminando || !plat::DataSet::Active())
        return false;
    const qsizetype n = Valores.size();
    if (n > m_nombresCamposIndice.size())
        table_search::demasiadosValores(n, m_nombresCamposIndice.size(), Name());
    if (n == 0)
        return false;
    terminarEdicion();

    // The values as the key fields hold them; one that cannot be is in no row.
    QVariantList buscados;
    try {
        for (qsizetype i = 0; i < n; ++i)
            buscados.append(FieldByName(m_nombresCamposIndice.at(i))->toStorage(Valores.at(i)));
    } catch (const plat::ConversionError &) {
        return false;
    }
    if (situarEntreFilas(buscados))
        return true;

    // The server: the rows equal to the key, or (shown by a data source) the rows from it on.
    table_search::BusquedaControles controles(*this, GridAsociado());
    const bool todasLasFilas = ModoTablaCompleta();
    const QString tamanoAnterior = m_numRegistrosBloque;
    bool filasTomadas = false;
    table_search::BusquedaAlSalir salida([&] {
        if (!filasTomadas)
            m_numRegistrosBloque = tamanoAnterior;
        m_consultaAux->Close();
    });
    abrirVentana(QStringLiteral("findkey"), buscados, QString());
    if (m_consultaAux->IsEmpty())
        return false;
    // The server compares texts without regard to case and blanks, and a window from the key
    // on may start at a later key: the first row counts when its key reads as the sought one.
    QVariantList hallada;
    for (int i = 0; i < n; ++i) {
        const QVariant valor = m_consultaAux->FieldByName(m_nombresCamposIndice.at(i))->Value();
        if (literalClave(buscados.at(i), i).compare(literalClave(valor, i), Qt::CaseInsensitive) !=
            0) {
            return false;
        }
        hallada.append(valor);
    }
    if (todasLasFilas || !tomaVentanaVerdadera()) {
        m_consultaAux->Close();
        m_numRegistrosBloque = tamanoAnterior;
        filasTomadas = true; // whatever happens next decides the size
        return situarEnTablaCompleta(hallada);
    }

    CargarBloqueDesde(*m_consultaAux);
    filasTomadas = true;
    m_consultaAux->Close();
    fBOF = SinRegistrosAnteriores();
    fEOF = SinRegistrosPosteriores();
    // Near either end of the data a grid shows a whole first or last window.
    const int inicial = NumRegistrosBloqueInicial.toInt();
    if (GridAsociado() && RecordCount() < inicial && !fBOF) {
        if (EnPrimerBloque())
            First();
        else if (EnUltimoBloque())
            Last();
        return situarEntreFilas(hallada);
    }
    return true;
}

void TOKTTable::FindNearest(const QVariantList &Valores)
{
    if (Eliminando || !plat::DataSet::Active())
        return;
    if (Valores.size() > m_nombresCamposIndice.size())
        table_search::demasiadosValores(Valores.size(), m_nombresCamposIndice.size(), Name());
    terminarEdicion();
    table_search::BusquedaControles controles(*this, GridAsociado());
    const bool todasLasFilas = ModoTablaCompleta();
    const QString tamanoAnterior = m_numRegistrosBloque;
    bool filasTomadas = false;
    table_search::BusquedaAlSalir salida([&] {
        if (!filasTomadas)
            m_numRegistrosBloque = tamanoAnterior;
        m_consultaAux->Close();
    });
    abrirVentana(QStringLiteral("findnearest"), Valores, QStringLiteral("1"));
    if (m_consultaAux->IsEmpty()) {
        // Beyond the last key: the last row.
        m_consultaAux->Close();
        m_numRegistrosBloque = tamanoAnterior;
        filasTomadas = true;
        if (Eof())
            First();
        Last();
        return;
    }
    if (todasLasFilas || !tomaVentanaVerdadera()) {
        QVariantList clave;
        for (const QString &nombre : std::as_const(m_nombresCamposIndice))
            clave.append(m_consultaAux->FieldByName(nombre)->Value());
        m_consultaAux->Close();
        m_numRegistrosBloque = tamanoAnterior;
        filasTomadas = true;
        situarEnTablaCompleta(clave);
        return;
    }
    CargarBloqueDesde(*m_consultaAux);
    filasTomadas = true;
    m_consultaAux->Close();
    fBOF = SinRegistrosAnteriores();
    fEOF = SinRegistrosPosteriores();
    if (GridAsociado()) {
        // A grid shows the found row inside a whole window.
        const QVariantList clave = ValoresClaveTipados();
        if (EnPrimerBloque()) {
            if (Bof())
                Next(); // so that First fetches the first window
            First();
        } else {
            Last();
        }
        FindKey(clave);
    }
}

// --- Ranges --------------------------------------------------------------------------------------

void TOKTTable::SetRange(std::initializer_list<TVarRec> Inicio, std::initializer_list<TVarRec> Fin)
{
    // The elements as they hold their values: a date keeps its time of day and milliseconds.
    const auto variantes = [](std::initializer_list<TVarRec> elementos) {
        QVariantList lista;
        for (const TVarRec &elemento : elementos) {
            lista.append(elemento.tipo() == TVarRec::Tipo::FechaHora ? elemento.valor()
                                                                     : VarRecAVariant(elemento));
        }
        return lista;
    };
    SetRange(variantes(Inicio), variantes(Fin));
}

void TOKTTable::SetRange(const QVariantList &Inicio, const QVariantList &Fin)
{
    auto *fuente = dynamic_cast<TOKTDataSource *>(MyDataSource);
    if (fuente)
        fuente->AplicandoSetRange = true;
    table_search::BusquedaAlSalir fin([fuente] {
        if (fuente)
            fuente->AplicandoSetRange = false;
    });
    if (AplicandoMasterDetail && !plat::DataSet::Active() && fDatabaseName.isEmpty())
        SetDatabaseName(QString()); // binds the table to Database
    terminarEdicion();
    if (m_nombresCamposIndice.isEmpty())
        CargarCamposIndice(fTableName, fIndexName);
    else if (m_tiposCamposIndice.isEmpty())
        m_tiposCamposIndice = TiposCampos(fTableName, m_nombresCamposIndice);

    const qsizetype total = std::max(Inicio.size(), Fin.size());
    const qsizetype campos = m_nombresCamposIndice.size();
    if (campos > 0 && total > campos)
        table_search::demasiadosValores(total, campos, Name());

    // Leading positions with equal start and end values give equalities; from the first that
    // differs on, the lower and upper bounds (Null: open).
    QString rango;
    QVariantList inferior;
    QVariantList superior;
    qsizetype p = 0;
    for (; p < total && p < Inicio.size() && p < Fin.size() &&
           table_search::busquedaMismoValor(Inicio.at(p), Fin.at(p));
         ++p) {
        if (campos > 0 && !Inicio.at(p).isNull()) {
            rango += u'(' + m_nombresCamposIndice.at(p) + QStringLiteral(" = ") +
                     LiteralSQLDeValor(Inicio.at(p), tipoCampoClave(int(p)),
                                       m_nombresCamposIndice.at(p)) +
                     QStringLiteral(") AND ");
        }
        inferior.append(QVariant());
        superior.append(QVariant());
    }
    for (qsizetype j = p; j < total; ++j) {
        inferior.append(Inicio.value(j));
        superior.append(Fin.value(j));
    }
    if (p == total || campos == 0) {
        rango.chop(5); // the last " AND "
    } else {
        const QString desde = CondicionRango(inferior, int(total), QStringLiteral("Desde"));
        if (!desde.isEmpty())
            rango += desde + QStringLiteral(" AND ");
        const QString hasta = CondicionRango(superior, int(total), QStringLiteral("Hasta"));
        if (!hasta.isEmpty())
            rango += hasta;
        else
            rango.chop(5);
    }
    m_range = rango;

    // An open table loads the range now, and so does a detail table that was asked to open
    // while its master was closed. Any other closed table applies it at its next Open.
    if (!plat::DataSet::Active() && !(AplicandoMasterDetail && fActive))
        return;
    if (m_range.isEmpty()) {
        CancelRange();
        return;
    }
    table_search::BusquedaControles controles(*this, GridAsociado());
    table_search::BusquedaAlSalir cierre([this] { m_consultaAux->Close(); });
    abrirVentana(QStringLiteral("range"), QVariantList(), QString());
    CargarBloqueDesde(*m_consultaAux);
    fBOF = true;
    fEOF = IsEmpty();
    fActive = true;
}

QString TOKTTable::CondicionRango(const QVariantList &Valores, int n, const QString &Sentido) const
{
    const qsizetype m = Valores.size();
    if (n > m_nombresCamposIndice.size() || m > m_nombresCamposIndice.size())
        table_search::demasiadosValores(std::max<qsizetype>(n, m), m_nombresCamposIndice.size(),
                                        Name());
    const QString comparacion =
        Sentido == QLatin1String("Desde") ? QStringLiteral(">") : QStringLiteral("<");
    const auto literal = [&](int i) {
        return LiteralSQLDeValor(Valores.at(i), tipoCampoClave(i), m_nombresCamposIndice.at(i));
    };
    if (m == 1 && !Valores.front().isNull()) {
        return u'(' + m_nombresCamposIndice.at(0) + comparacion + QStringLiteral("= ") +
               literal(0) + u')';
    }
    if (n == 0)
        return m == 0 ? QStringLiteral("(1=2)") : QString();
    if (n == 1) {
        if (Valores.front().isNull())
            return QString();
        return u'(' + m_nombresCamposIndice.at(0) + comparacion + literal(0) + u')';
    }
    QString r;
    for (int i = 0; i < n - 1; ++i) {
        if (!Valores.at(i).isNull()) {
            r += m_nombresCamposIndice.at(i) + QStringLiteral(" = ") + literal(i) +
                 QStringLiteral(" AND ");
        }
    }
    if (Valores.at(n - 1).isNull()) {
        r.chop(5);
    } else {
        r += m_nombresCamposIndice.at(n - 1) + comparacion +
             (n == m ? QStringLiteral("= ") : QString()) + literal(n - 1);
    }
    const QString b = CondicionRango(Valores, n - 1, Sentido);
    if (!b.isEmpty())
        return r.isEmpty() ? b : QStringLiteral("((") + r + QStringLiteral(") OR ") + b + u')';
    return r.isEmpty() ? QString() : u'(' + r + u')';
}

void TOKTTable::SetMasterSource(plat::DataSource *value)
{
    fMasterSource = value;
    if (!value) {
        if (!m_range.isEmpty())
            CancelRange();
        return;
    }
    auto *fuente = dynamic_cast<TOKTDataSource *>(value);
    plat::DataSet *maestro = value->DataSet();
    if (!fuente || !maestro || !maestro->Active())
        return;
    const RejillaTabla *rejilla = GridAsociado();
    const bool conRejilla = plat::DataSet::Active() && rejilla && rejilla->Mostrandose();
    if (conRejilla)
        maestro->DisableControls();
    table_search::BusquedaAlSalir fin([maestro, conRejilla] {
        if (conRejilla)
            maestro->EnableControls();
    });
    fuente->actualizarTableDetail(this);
}

// --- Locate --------------------------------------------------------------------------------------

QString TOKTTable::CondicionCampo(const QString &Campo, const QVariant &Valor) const
{
    const plat::Field *campo = FieldByName(Campo);
    const QString nombre = plat::SqlRowWriter::quotedName(campo->FieldName());
    const QVariant valor = campo->toStorage(Valor);
    if (valor.isNull())
        return u'(' + nombre + QStringLiteral(" IS NULL)");
    return u'(' + nombre + u'=' + table_search::busquedaLiteralCampo(*campo, valor) + u')';
}

bool TOKTTable::Locate(const QString &KeyFields, const QVariant &KeyValues,
                       plat::LocateOptions Options)
{
    if (Eliminando || !plat::DataSet::Active())
        return false;
    const QStringList nombres = KeyFields.split(u';');
    QVariantList valores;
    if (nombres.size() == 1) {
        const bool lista = KeyValues.userType() == QMetaType::QVariantList;
        valores.append(lista && KeyValues.toList().size() == 1 ? KeyValues.toList().front()
                                                               : KeyValues);
    } else {
        valores = KeyValues.toList();
    }
    if (!m_nombresCamposIndice.isEmpty() && KeyFields == m_nombresCamposIndice.join(u';'))
        return FindKey(valores);
    if (valores.size() != nombres.size())
        return plat::DataSet::Locate(KeyFields, KeyValues, Options); // reports the mismatch
    terminarEdicion();

    // The values as their fields hold them; one that cannot be is in no row.
    QVariantList tipados;
    try {
        for (qsizetype i = 0; i < nombres.size(); ++i)
            tipados.append(FieldByName(nombres.at(i).trimmed())->toStorage(valores.at(i)));
    } catch (const plat::ConversionError &) {
        return false;
    }
    if (plat::DataSet::Locate(KeyFields, tipados.size() == 1 ? tipados.front() : QVariant(tipados),
                              Options)) {
        return true;
    }
    if (m_nombresCamposIndice.isEmpty())
        return false; // nothing to stand on a row by

    // The server gives the first matching key in the table's order; FindKey stands on it.
    QString condicion;
    if (nombres.size() == 1) {
        const plat::Field *campo = FieldByName(nombres.front().trimmed());
        const QString nombre = plat::SqlRowWriter::quotedName(campo->FieldName());
        condicion = tipados.front().isNull()
                        ? nombre + QStringLiteral(" IS NULL")
                        : nombre + QStringLiteral(" = ") +
                              table_search::busquedaLiteralCampo(*campo, tipados.front());
    } else {
        QStringList partes;
        for (qsizetype i = 0; i < nombres.size(); ++i)
            partes.append(CondicionCampo(nombres.at(i).trimmed(), tipados.at(i)));
        condicion = partes.join(QStringLiteral(" AND "));
    }
    const QString rangoFiltro = CalculaRangoFiltro();
    if (!rangoFiltro.isEmpty())
        condicion += QStringLiteral(" AND ") + rangoFiltro;
    const QString claves = m_nombresCamposIndice.join(u',');
    QVariantList clave;
    {
        table_search::BusquedaAlSalir cierre([this] { m_consultaAux->Close(); });
        abrirAuxiliar(QStringLiteral("SELECT TOP 1 ") + claves + QStringLiteral(" FROM ") +
                      fTableName + QStringLiteral(" WHERE ") + condicion +
                      QStringLiteral(" ORDER BY ") + OrdenClave(QStringLiteral("ASC")));
        if (m_consultaAux->IsEmpty())
            return false;
        for (const QString &nombre : std::as_const(m_nombresCamposIndice))
            clave.append(m_consultaAux->FieldByName(nombre)->Value());
    }
    return FindKey(clave);
}
