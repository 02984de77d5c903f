// The user's layout of a form's grid (order, widths and titles of its columns): kept in FILTRO
// when the user moved columns and agrees, applied when the form opens, deleted on request; and
// a grid's layout as a text, for the forms that keep it themselves.
//
// Captions are the user's text and may hold the layout's own separators ("=", ",", "|", the
// text form's "$SEPARADOR$") or a line break: every element of a layout is written with those
// characters (and "%") as "%" and two hexadecimal digits, and read back the same way, so a
// caption never cuts the layout short nor shifts its columns. A layout written before this
// escaping holds none of them and reads the same.
#include "disposicion_rejillas.h"

#include "apertura_tablas.h"
#include "modulo_datos.h"
#include "nombres_tablas.h"

#include "common/colores_fuentes.h"
#include "common/mensajes.h"
#include "common/rutinas_texto.h"
#include "common/servicios_aplicacion.h"
#include "data/grid.h"
#include "data/table.h"

#include "base/errors.h"
#include "base/wait_cursor.h"
#include "dataset/field.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QThread>

#include <cmath>
#include <optional>

namespace disposicion_rejillas {

const QString kSeparadorTexto = QStringLiteral("$SEPARADOR$");
const QString kCamposIgual = QStringLiteral("Campos=");
constexpr int kAnchoPorDefecto = 50;

// The characters that have a meaning inside a layout.
bool reservado(QChar c)
{
    return c == u'%' || c == u'=' || c == u',' || c == u'|' || c == u'$' || c == u'\r' ||
           c == u'\n';
}

QString escapar(const QString &Texto)
{
    QString resultado;
    resultado.reserve(Texto.size());
    for (const QChar c : Texto) {
        if (reservado(c))
            resultado += u'%' + QStringLiteral("%1").arg(c.unicode(), 2, 16, QChar(u'0')).toUpper();
        else
            resultado += c;
    }
    return resultado;
}

QString desescapar(const QString &Texto)
{
    if (!Texto.contains(u'%'))
        return Texto;
    QString resultado;
    resultado.reserve(Texto.size());
    for (qsizetype i = 0; i < Texto.size(); ++i) {
        if (Texto.at(i) == u'%' && i + 2 < Texto.size()) {
            bool ok = false;
            const int codigo = Texto.mid(i + 1, 2).toInt(&ok, 16);
            if (ok && reservado(QChar(codigo))) {
                resultado += QChar(codigo);
                i += 2;
                continue;
            }
        }
        resultado += Texto.at(i);
    }
    return resultado;
}

// The width stored for a column: 50 when it is not a whole number.
int anchoLeido(const QString &Texto)
{
    bool ok = false;
    const int ancho = Texto.trimmed().toInt(&ok);
    return ok ? ancho : kAnchoPorDefecto;
}

// "Negrita|Cursiva..." part of a font line: "|" and the style's name for each style it has.
QString estilosFuente(const QFont &Fuente)
{
    QString texto;
    const std::pair<bool, EstiloFuente> estilos[] = {
        {Fuente.bold(), EstiloFuente::fsBold},
        {Fuente.italic(), EstiloFuente::fsItalic},
        {Fuente.underline(), EstiloFuente::fsUnderline},
        {Fuente.strikeOut(), EstiloFuente::fsStrikeout},
    };
    for (const auto &[tiene, estilo] : estilos) {
        if (tiene)
            texto += u'|' + NombreEstiloFuente(ConjuntoEstilos(estilo));
    }
    return texto;
}

QString colorFuente(const TOKTDBGrid &ElGrid)
{
    return NombreColor(DeColorQt(ElGrid.palette().color(QPalette::Text)));
}

// A visible column whose field the open data set lacks cannot be set up.
bool campoExiste(const TOKTDBGrid &ElGrid, const QString &Campo)
{
    const plat::DataSet *ds = ElGrid.DataSet();
    return !ds || !ds->Active() || ds->FindField(Campo) != nullptr;
}

void avisarCampoCambiado(const QString &Campo)
{
    MensajeAviso(QStringLiteral("El nombre del campo ") + Campo +
                 QStringLiteral(" ha cambiado, se recomienda Restaurar la Configuración Original "
                                "de la Rejilla"));
}

// The elements of a "Campos=" line's columns: the text after the first "=" split at "|" up to
// the first empty element.
QStringList elementosColumnas(const QString &Linea)
{
    const QString columnas = Linea.mid(Linea.indexOf(u'=') + 1);
    QStringList elementos;
    for (const QString &elemento : columnas.split(u'|')) {
        if (elemento.isEmpty())
            break;
        elementos.append(elemento);
    }
    return elementos;
}

// What a grid's column was before a layout replaced the columns.
struct ColumnaAnotada
{
    QString campo;
    QString titulo;
    int ancho = kAnchoPorDefecto;
    bool visible = true;
};

QList<ColumnaAnotada> anotarColumnas(const TOKTDBGrid &ElGrid)
{
    QList<ColumnaAnotada> anotadas;
    for (int i = 0; i < ElGrid.Columns().Count(); ++i) {
        const ColumnaRejilla *columna = ElGrid.Columns()[i];
        anotadas.append(
            {columna->FieldName(), columna->TitleCaption(), columna->Width(), columna->Visible()});
    }
    return anotadas;
}

// The layout key "form.grid".
QString claveDisposicion(const QString &NombreForm, const TOKTDBGrid &ElGrid)
{
    return NombreForm + u'.' + ElGrid.Name();
}

// FILTRO of the company's database opened in a known state; nullptr when it cannot be opened
// (the services form has said why).
std::unique_ptr<TOKTTable> abrirFiltro()
{
    auto tabla = std::make_unique<TOKTTable>(TModuloDatos::Instancia());
    tabla->SetDatabaseName(Aplicacion().DatabaseNameTabla(QStringLiteral("FILTRO")));
    tabla->SetTableName(DatosNombresTablas::NombreTablaReal(QStringLiteral("FILTRO")));
    if (!DatosAperturaTablas::AbrirEIniciarTablaOK(*tabla))
        return nullptr;
    return tabla;
}

bool buscarDisposicion(TOKTTable &Filtro, const QString &Clave)
{
    return Filtro.FindKey({Clave, QString()});
}

// While an operation works on the changed-grid list, another one waits (showing the hourglass)
// and then takes its turn; the flag is cleared on every way out.
class TurnoListaRejillas
{
public:
    explicit TurnoListaRejillas(bool &Ocupada)
        : m_ocupada(Ocupada)
    {
        if (m_ocupada) {
            plat::WaitCursor reloj;
            while (m_ocupada)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        m_ocupada = true;
    }
    ~TurnoListaRejillas() { m_ocupada = false; }
    TurnoListaRejillas(const TurnoListaRejillas &) = delete;
    TurnoListaRejillas &operator=(const TurnoListaRejillas &) = delete;

private:
    bool &m_ocupada;
};

} // namespace disposicion_rejillas

void TModuloDatos::GuardarRejillaCambiada(QObject *Sender, int FromIndex, int ToIndex)
{
    Q_UNUSED(FromIndex);
    Q_UNUSED(ToIndex);
    auto *rejilla = qobject_cast<TOKTDBGrid *>(Sender);
    if (!rejilla)
        return;
    const disposicion_rejillas::TurnoListaRejillas turno(HayQueEsperarALaListaRejillasCambiadas);
    const plat::Component *duenno = rejilla->Owner();
    const QString clave = (duenno ? duenno->Name() : QString()) + u'.' + rejilla->Name();
    if (!ListaRejillasCambiadas.contains(clave))
        ListaRejillasCambiadas.append(clave);
}

bool TModuloDatos::ExtraerRejillaCambiada(const QString &Clave)
{
    const disposicion_rejillas::TurnoListaRejillas turno(HayQueEsperarALaListaRejillasCambiadas);
    return ListaRejillasCambiadas.removeAll(Clave) > 0;
}

QString DatosDisposicionRejillas::LineaFuenteRejilla(const TOKTDBGrid &ElGrid,
                                                     bool AlturaComoFuente)
{
    const QFont fuente = ElGrid.font();
    QString tamanno;
    if (AlturaComoFuente) {
        // The height as a font holds it: the negative pixel height of its characters at the
        // screen's 96 dots per inch.
        const int pixeles = fuente.pixelSize() > 0
                                ? fuente.pixelSize()
                                : int(std::lround(fuente.pointSizeF() * 96.0 / 72.0));
        tamanno = QString::number(-pixeles);
    } else {
        const int puntos = fuente.pointSize() > 0
                               ? fuente.pointSize()
                               : int(std::lround(fuente.pixelSize() * 72.0 / 96.0));
        tamanno = QString::number(puntos);
    }
    return QStringLiteral("Font=") + fuente.family() + u'|' + tamanno + u'|' +
           disposicion_rejillas::colorFuente(ElGrid) + disposicion_rejillas::estilosFuente(fuente);
}

QString DatosDisposicionRejillas::LineaCamposRejilla(const TOKTDBGrid &ElGrid)
{
    using disposicion_rejillas::escapar;
    QString linea = disposicion_rejillas::kCamposIgual;
    for (int i = 0; i < ElGrid.Columns().Count(); ++i) {
        const ColumnaRejilla *columna = ElGrid.Columns()[i];
        linea += escapar(columna->FieldName()) + u',' + QString::number(columna->Width()) + u',' +
                 escapar(columna->TitleCaption()) + u'|';
    }
    return linea;
}

void TModuloDatos::GuardarConfiguracionGrid(const QString &NombreForm, TOKTDBGrid &ElGrid)
{
    const QString clave = disposicion_rejillas::claveDisposicion(NombreForm, ElGrid);
    if (!ExtraerRejillaCambiada(clave))
        return;
    QString respuesta;
    MensajePregunta(QStringLiteral("La Configuración de la Rejilla ha Cambiado. ¿Desea guardarla?"),
                    QStringLiteral("NO"), respuesta);
    if (respuesta == QLatin1String("NO"))
        return;
    const std::unique_ptr<TOKTTable> filtro = disposicion_rejillas::abrirFiltro();
    if (!filtro)
        throw plat::SilentAbort();
    try {
        if (disposicion_rejillas::buscarDisposicion(*filtro, clave)) {
            filtro->Edit();
        } else {
            filtro->Insert();
            filtro->FieldByName(QStringLiteral("NombreTabla"))->SetAsString(clave);
            filtro->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QString());
        }
        filtro->FieldByName(QStringLiteral("Filtro"))
            ->SetAsString(DatosDisposicionRejillas::LineaFuenteRejilla(ElGrid, false) + CRLF +
                          DatosDisposicionRejillas::LineaCamposRejilla(ElGrid));
        filtro->Post();
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("No ha sido posible guardar la configuración de la Rejilla"));
        try {
            filtro->Cancel();
        } catch (const std::exception &) {
        }
    }
}

void TModuloDatos::AplicarConfiguracionGrid(const QString &NombreForm, TOKTDBGrid &ElGrid)
{
    using namespace disposicion_rejillas;
    try {
        const std::unique_ptr<TOKTTable> filtro = abrirFiltro();
        if (!filtro)
            throw plat::Error(QStringLiteral("FILTRO"));
        // The module may be created again (a change of company): the handler finds the one
        // alive when the user moves a column.
        ElGrid.SetOnColumnMoved([](TOKTDBGrid &Sender, int FromIndex, int ToIndex) {
            if (TModuloDatos *modulo = TModuloDatos::Instancia())
                modulo->GuardarRejillaCambiada(&Sender, FromIndex, ToIndex);
        });
        if (buscarDisposicion(*filtro, claveDisposicion(NombreForm, ElGrid))) {
            const QStringList lineas =
                filtro->FieldByName(QStringLiteral("Filtro"))->AsString().split(CRLF);
            for (const QString &linea : lineas) {
                if (linea.left(linea.indexOf(u'=')) != QLatin1String("Campos"))
                    continue;
                QList<ColumnaAnotada> anotadas = anotarColumnas(ElGrid);
                // The stored columns first, then those the layout does not name.
                QList<ColumnaAnotada> nuevas;
                for (const QString &elemento : elementosColumnas(linea)) {
                    const QStringList partes = elemento.split(u',');
                    ColumnaAnotada columna;
                    columna.campo = desescapar(partes.value(0));
                    columna.ancho = anchoLeido(partes.value(1));
                    columna.titulo = desescapar(partes.value(2));
                    for (qsizetype i = 0; i < anotadas.size(); ++i) {
                        if (anotadas[i].campo.compare(columna.campo, Qt::CaseInsensitive) == 0) {
                            columna.visible = anotadas[i].visible;
                            anotadas.removeAt(i);
                            break;
                        }
                    }
                    nuevas.append(columna);
                }
                nuevas.append(anotadas);
                ElGrid.Columns().Clear();
                for (const ColumnaAnotada &definicion : std::as_const(nuevas)) {
                    if (!campoExiste(ElGrid, definicion.campo)) {
                        avisarCampoCambiado(definicion.campo);
                        continue;
                    }
                    ColumnaRejilla *columna = ElGrid.Columns().Add();
                    columna->SetFieldName(definicion.campo);
                    columna->SetTitleCaption(definicion.titulo);
                    columna->SetWidth(definicion.ancho);
                    if (!definicion.visible)
                        columna->SetVisible(false);
                }
            }
        }
    } catch (const plat::SilentAbort &) {
        throw;
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("¡Imposible restablecer la configuración de la rejilla!"));
    }
    if (ServiciosAplicacion *servicios = ServiciosInstalados()) {
        if (plat::Component *duenno = ElGrid.Owner()) {
            servicios->ReasignaVisible(*duenno);
            servicios->SetInternacionalizacion(*duenno);
        }
    }
}

void TModuloDatos::EliminarConfiguracionGrid(const QString &NombreForm, TOKTDBGrid &ElGrid)
{
    MensajeInformacion(QStringLiteral(
        "La Configuración de la Rejilla estará disponible la próxima vez que ejecute la consulta"));
    const std::unique_ptr<TOKTTable> filtro = disposicion_rejillas::abrirFiltro();
    if (!filtro)
        throw plat::SilentAbort();
    try {
        if (disposicion_rejillas::buscarDisposicion(
                *filtro, disposicion_rejillas::claveDisposicion(NombreForm, ElGrid)))
            filtro->Delete();
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("No ha sido posible restaurar la configuración de la Rejilla"));
    }
}

QString DatosDisposicionRejillas::GetConfiguracionGrid(const TOKTDBGrid &ElGrid)
{
    using namespace disposicion_rejillas;
    QString campos = kCamposIgual;
    for (int i = 0; i < ElGrid.Columns().Count(); ++i) {
        const ColumnaRejilla *columna = ElGrid.Columns()[i];
        const plat::Field *campo = columna->Field();
        const QString formato = campo && campo->IsNumeric() ? campo->DisplayFormat() : QString();
        campos += escapar(columna->FieldName()) + kSeparadorTexto +
                  QString::number(columna->Width()) + kSeparadorTexto +
                  escapar(columna->TitleCaption()) + kSeparadorTexto + escapar(formato) +
                  kSeparadorTexto +
                  (columna->Visible() ? QStringLiteral("Visible") : QStringLiteral("NoVisible")) +
                  kSeparadorTexto + u'|';
    }
    return LineaFuenteRejilla(ElGrid, true) + CRLF + campos;
}

void DatosDisposicionRejillas::SetConfiguracionGrid(TOKTDBGrid &ElGrid,
                                                    const QString &ConfiguracionGrid)
{
    using namespace disposicion_rejillas;
    for (const QString &linea : ConfiguracionGrid.split(CRLF)) {
        if (linea.left(linea.indexOf(u'=')) != QLatin1String("Campos"))
            continue;
        ElGrid.Columns().Clear();
        for (const QString &elemento : elementosColumnas(linea)) {
            const QStringList partes = elemento.split(kSeparadorTexto);
            const QString nombre = desescapar(partes.value(0));
            if (!campoExiste(ElGrid, nombre)) {
                avisarCampoCambiado(nombre);
                continue;
            }
            ColumnaRejilla *columna = ElGrid.Columns().Add();
            columna->SetFieldName(nombre);
            columna->SetTitleCaption(desescapar(partes.value(2)));
            columna->SetWidth(anchoLeido(partes.value(1)));
            columna->SetVisible(partes.value(4) == QLatin1String("Visible"));
            const QString formato = desescapar(partes.value(3));
            if (!formato.isEmpty()) {
                if (plat::Field *campo = columna->Field(); campo && campo->IsNumeric())
                    campo->SetDisplayFormat(formato);
            }
        }
    }
}
