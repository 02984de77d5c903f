// The table's navigation: First, Last, Next and Prior across windows, the true beginning and end
// of the data (Bof, Eof), and Refresh.
//
// Next moves the base data set; when it passes the window's last row the table asks whether
// any row follows (a one-row probe) and, when one does, replaces its rows with the next window,
// which starts right after the current key. Prior is the mirror image. With a grid showing, the
// new window starts R - 1 rows earlier (R the rows the grid shows), so that the grid keeps
// showing the rows it showed.

#include "table.h"

#include "dataset/data_source.h"

#include <QPointer>

#include <vector>

namespace table_navigation {

// Controls disabled for the life of the guard: data sources hear once, at the end.
class NavegacionControlesDesactivados
{
public:
    explicit NavegacionControlesDesactivados(plat::DataSet &tabla)
        : m_tabla(tabla)
    {
        m_tabla.DisableControls();
    }
    ~NavegacionControlesDesactivados() { m_tabla.EnableControls(); }
    NavegacionControlesDesactivados(const NavegacionControlesDesactivados &) = delete;
    NavegacionControlesDesactivados &operator=(const NavegacionControlesDesactivados &) = delete;

private:
    plat::DataSet &m_tabla;
};

// The data source of a table taken off it for the life of the guard.
class NavegacionFuenteSeparada
{
public:
    NavegacionFuenteSeparada(plat::DataSource *fuente, plat::DataSet &tabla)
        : m_fuente(fuente && fuente->DataSet() == &tabla ? fuente : nullptr)
        , m_tabla(tabla)
    {
        if (m_fuente)
            m_fuente->SetDataSet(nullptr);
    }
    ~NavegacionFuenteSeparada()
    {
        if (m_fuente)
            m_fuente->SetDataSet(&m_tabla);
    }
    NavegacionFuenteSeparada(const NavegacionFuenteSeparada &) = delete;
    NavegacionFuenteSeparada &operator=(const NavegacionFuenteSeparada &) = delete;

private:
    plat::DataSource *m_fuente;
    plat::DataSet &m_tabla;
};

} // namespace table_navigation

void TOKTTable::First()
{
    postearEdicion();
    if (Bof())
        return;
    {
        table_navigation::NavegacionControlesDesactivados controles(*this);
        if (ModoTablaCompleta()) {
            plat::DataSet::First();
        } else {
            GuardarPropiedadesCampos();
            QVariantList parametros;
            SetSQL(
                SentenciaBloque(QStringLiteral("first"), QVariantList(), QString(), &parametros));
            SetParams(parametros);
            plat::DataSet::Close(); // the same statement as before leaves it open
            Open();
        }
    }
    fBOF = true;
    fEOF = plat::DataSet::Eof();
}

void TOKTTable::Last()
{
    postearEdicion();
    if (Eof())
        return;
    {
        table_navigation::NavegacionControlesDesactivados controles(*this);
        if (ModoTablaCompleta()) {
            plat::DataSet::Last();
        } else {
            table_navigation::NavegacionFuenteSeparada fuente(MyDataSource, *this);
            try {
                abrirVentana(QStringLiteral("last"), QVariantList(), QString());
                CargarBloqueDesde(*m_consultaAux);
            } catch (...) {
                m_consultaAux->Close();
                throw;
            }
            m_consultaAux->Close();
            plat::DataSet::Last();
        }
    }
    fEOF = true;
    // Rows may precede the last window: the first move back past its edge asks the server.
    fBOF = plat::DataSet::Bof();
}

void TOKTTable::Next()
{
    postearEdicion();
    plat::DataSet::Next();
    if (plat::DataSet::Eof())
        CargarBloqueSiguiente();
}

void TOKTTable::Prior()
{
    postearEdicion();
    plat::DataSet::Prior();
    if (plat::DataSet::Bof())
        CargarBloqueAnterior();
}

// In window mode the base's edge is the data's edge only in the first (last) window. The flags
// describe the window held, whatever the position, so reading leaves them alone.
bool TOKTTable::Bof() const
{
    if (ModoTablaCompleta())
        return plat::DataSet::Bof();
    return plat::DataSet::Bof() && fBOF;
}

bool TOKTTable::Eof() const
{
    if (ModoTablaCompleta())
        return plat::DataSet::Eof();
    return plat::DataSet::Eof() && fEOF;
}

void TOKTTable::CargarBloqueSiguiente()
{
    if (plat::DataSet::Eof()) {
        if (Eof())
            return; // the true end (always so in whole-table mode)
        if (SinRegistrosPosteriores()) {
            fEOF = true;
            return;
        }
    }
    fEOF = false;
    const int filas = filasRejilla();
    table_navigation::NavegacionControlesDesactivados controles(*this);
    // To the row at the top of the grid; a window that holds fewer rows moves less, and the
    // way back is as long as the way there.
    const int atras = filas > 1 ? -MoveBy(-(filas - 1)) : 0;
    try {
        abrirVentana(QStringLiteral("next"), QVariantList(), QString());
        CargarBloqueDesde(*m_consultaAux);
    } catch (...) {
        m_consultaAux->Close();
        throw;
    }
    m_consultaAux->Close();
    if (Bof())
        fBOF = SinRegistrosAnteriores();
    if (atras > 0)
        MoveBy(atras);
}

void TOKTTable::CargarBloqueAnterior()
{
    if (plat::DataSet::Bof()) {
        if (Bof())
            return; // the true beginning
        if (SinRegistrosAnteriores()) {
            fBOF = true;
            return;
        }
    }
    fBOF = false;
    const int filas = filasRejilla();
    table_navigation::NavegacionControlesDesactivados controles(*this);
    // To the row at the bottom of the grid, as far as the window goes.
    const int adelante = filas > 1 ? MoveBy(filas - 1) : 0;
    try {
        abrirVentana(QStringLiteral("prior"), QVariantList(), QString());
        CargarBloqueDesde(*m_consultaAux);
    } catch (...) {
        m_consultaAux->Close();
        throw;
    }
    m_consultaAux->Close();
    plat::DataSet::Last();
    if (Eof())
        fEOF = SinRegistrosPosteriores();
    if (adelante > 0)
        MoveBy(-adelante);
}

// The current key among the rows held; false when it is not there.
bool TOKTTable::volverAClave(const QVariantList &valores)
{
    if (valores.isEmpty() || valores.size() != m_nombresCamposIndice.size())
        return false;
    return plat::DataSet::Locate(m_nombresCamposIndice.join(u';'),
                                 valores.size() == 1 ? valores.front() : QVariant(valores));
}

void TOKTTable::Refresh()
{
    if (Eliminando || !plat::DataSet::Active())
        return;
    table_navigation::NavegacionControlesDesactivados controles(*this);
    const QVariantList clave = ValoresClaveTipados();

    // The open detail tables of the data source that shows this table keep their places.
    struct PosicionDetalle
    {
        QPointer<TOKTTable> tabla;
        QVariantList clave;
    };
    std::vector<PosicionDetalle> detalles;
    if (MyDataSource && Owner()) {
        for (int i = 0; i < Owner()->ComponentCount(); ++i) {
            auto *detalle = dynamic_cast<TOKTTable *>(Owner()->Components(i));
            if (detalle && detalle != this && detalle->plat::DataSet::Active() &&
                detalle->MasterSource() == MyDataSource) {
                detalles.push_back({detalle, detalle->ValoresClaveTipados()});
            }
        }
    }
    {
        table_navigation::NavegacionFuenteSeparada fuente(MyDataSource, *this);
        // The statement of the rows held: the base's own, or the one of the window taken over.
        const bool propia = m_sentenciaVentana.isEmpty() ||
                            (m_sentenciaVentana == SQL() && m_parametrosVentana == Params());
        if (propia) {
            Requery();
        } else {
            try {
                abrirAuxiliar(m_sentenciaVentana, m_parametrosVentana);
                CargarBloqueDesde(*m_consultaAux);
            } catch (...) {
                m_consultaAux->Close();
                throw;
            }
            m_consultaAux->Close();
        }
        if (RecordCount() > 1) {
            try {
                volverAClave(clave);
            } catch (const std::exception &) {
                // The rows are fresh; only the place is lost.
            }
        }
    }
    for (const PosicionDetalle &detalle : detalles) {
        if (!detalle.tabla || !detalle.tabla->plat::DataSet::Active())
            continue;
        try {
            detalle.tabla->volverAClave(detalle.clave);
        } catch (const std::exception &) {
            // One detail that cannot go back does not stop the others.
        }
    }
}
