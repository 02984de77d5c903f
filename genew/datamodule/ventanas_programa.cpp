// Program windows in the main form's MDI area, the programmable listing over any data set, the
// documents of a record, addresses and viewers, the edit state of a control and the time scale
// of planning charts.
#include "ventanas_programa.h"

#include "copia_tablas.h"
#include "herramientas_documentos.h"
#include "instancia_modulo_datos.h"
#include "nombres_tablas.h"
#include "posiciones_tabla.h"
#include "registro_actividad.h"
#include "sentencias_sql.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/numeros_letras.h"
#include "common/opciones.h"
#include "common/rutinas_sistema.h"
#include "common/servicios_aplicacion.h"
#include "common/tipos_campo.h"
#include "data/query.h"
#include "data/table.h"

#include "base/clock.h"
#include "base/datetime.h"
#include "base/wait_cursor.h"
#include "dataset/field.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrinter>
#include <QStyle>
#include <QUrl>

#include <cmath>
#include <memory>

namespace ventanas_programa {

// The first MDI area found at any depth below the main form. It is nullptr while there is no main
// form or the form has no such area, and the callers then do nothing.
QMdiArea *areaPrincipal()
{
    QWidget *principal = FormularioPrincipal();
    return principal ? principal->findChild<QMdiArea *>() : nullptr;
}

// A window's Tag: the component's when it is one, else the widget's "Tag" property.
int tagDe(QWidget *ventana)
{
    // tagDe and fijarTag must choose the same place for the same window, or a tag that was set
    // would not be read back. A widget whose property was never set reads as 0, which is neither
    // Tag1 nor Tag2.
    if (auto *componente = dynamic_cast<plat::Component *>(ventana))
        return componente->Tag();
    return ventana->property("Tag").toInt();
}

void fijarTag(QWidget *ventana, int tag)
{
    if (auto *componente = dynamic_cast<plat::Component *>(ventana))
        componente->SetTag(tag);
    else
        ventana->setProperty("Tag", tag);
}

// The sub-window that holds Form, or nullptr.
QMdiSubWindow *subventanaDe(QMdiArea &area, const QWidget *Form)
{
    for (QMdiSubWindow *ventana : area.subWindowList(QMdiArea::CreationOrder)) {
        if (ventana->widget() == Form)
            return ventana;
    }
    return nullptr;
}

// The number after Clave in Opciones (up to the next ","); Defecto when missing or not a number.
int numeroOpcion(const QString &Opciones, const QString &Clave, int Defecto)
{
    // For "Delay=200,Otro" and the key "Delay=" the rest is "200,Otro", and its part before the
    // comma gives 200. The key is matched by case, and its first appearance counts.
    const qsizetype inicio = Opciones.indexOf(Clave);
    if (inicio < 0)
        return Defecto;
    const QString resto = Opciones.mid(inicio + Clave.size());
    bool ok = false;
    const int valor = resto.section(u',', 0, 0).trimmed().toInt(&ok);
    return ok ? valor : Defecto;
}

} // namespace ventanas_programa

using namespace ventanas_programa;

HerramientasDocumentosModulo &HerramientasDocumentos()
{
    // Built at the first call and shared from then on; the reference lets the program put its own
    // tools in. Only AbrirDireccion is given a value here, so each use in this module tests its
    // tool first and does nothing without it.
    static HerramientasDocumentosModulo herramientas = [] {
        HerramientasDocumentosModulo h;
        h.AbrirDireccion = [](const QUrl &Direccion) {
            return QDesktopServices::openUrl(Direccion);
        };
        return h;
    }();
    return herramientas;
}

QPrinter &ImpresoraModulo()
{
    // Created at the first use and not at program start, because a QPrinter needs the application
    // object to exist. Every caller gets the same printer, so settings made by one are seen by the
    // next.
    static std::unique_ptr<QPrinter> impresora = std::make_unique<QPrinter>();
    return *impresora;
}

// Looks for an open window of the program, then creates one or brings the found one to the front,
// tags it and records the access. Form is changed only when there is a window to give: without an
// MDI area, or when Crear gives nothing, it keeps its value and no access is recorded.
void DatosVentanasPrograma::LlamarPrograma(const std::function<QWidget *()> &Crear, QWidget *&Form,
                                           const QString &NombreForm, const QString &Opciones)
{
    QMdiArea *area = areaPrincipal();
    if (!area)
        return;
    // "Tag1" and "Tag2" also contain "Tag", so either of them turns the tag test on. "Tag" without
    // 1 or 2 matches no window, and a new one is then created.
    const bool porTag = Opciones.contains(QLatin1String("Tag"));
    const bool tag1 = Opciones.contains(QLatin1String("Tag1"));
    const bool tag2 = Opciones.contains(QLatin1String("Tag2"));

    QMdiSubWindow *encontrada = nullptr;
    const QList<QMdiSubWindow *> ventanas = area->subWindowList(QMdiArea::CreationOrder);
    // From the newest window to the oldest, so the one created last is taken when several match.
    for (qsizetype i = ventanas.size() - 1; i >= 0 && !encontrada; --i) {
        QWidget *hija = ventanas[i]->widget();
        // Only the part of the object name before the first "_" counts: "Clientes_2" is found as
        // "Clientes". A NombreForm that holds "_" itself matches no window.
        if (!hija || hija->objectName().section(u'_', 0, 0) != NombreForm)
            continue;
        if (porTag && !((tag1 && tagDe(hija) == 1) || (tag2 && tagDe(hija) == 2)))
            continue;
        encontrada = ventanas[i];
    }

    auto crear = [&]() -> bool {
        QWidget *nueva = Crear ? Crear() : nullptr;
        if (!nueva)
            return false;
        QMdiSubWindow *sub = area->addSubWindow(nueva);
        // Closing the window also deletes it and the widget inside, so a pointer the caller keeps
        // in Form must not be used after that.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        nueva->show();
        sub->show();
        // The new window must be the active one, as the tag is given further down to whichever
        // window is active.
        area->setActiveSubWindow(sub);
        Form = nueva;
        return true;
    };

    QString accion;
    if (Opciones.contains(QLatin1String("Create"))) {
        // The new window is created before the old one is closed, so a failure here leaves the old
        // one open. The search was made earlier, so encontrada cannot be the new window.
        if (!crear())
            return;
        accion = QStringLiteral("Create");
        if (encontrada)
            encontrada->close();
    } else if (encontrada) {
        Form = encontrada->widget();
        // A minimized or maximized window goes back to its normal size and is recorded as
        // "Restore"; any other is only shown and recorded as "Show".
        if (encontrada->isMinimized() || encontrada->isMaximized()) {
            encontrada->showNormal();
            accion = QStringLiteral("Restore");
        } else {
            encontrada->show();
            accion = QStringLiteral("Show");
        }
        area->setActiveSubWindow(encontrada);
        encontrada->widget()->setFocus();
    } else {
        if (!crear())
            return;
        accion = QStringLiteral("Create");
    }

    // The tag is what lets a later call find this window. A first call with "Tag1" creates a
    // window and marks it 1, a second one finds it, and a call with "Tag2" creates another. When
    // both are given, 1 is set.
    if (QMdiSubWindow *activa = area->activeSubWindow(); activa && activa->widget()) {
        if (tag1)
            fijarTag(activa->widget(), 1);
        else if (tag2)
            fijarTag(activa->widget(), 2);
    }
    DatosRegistroActividad::RegistrarAccesoAPrograma(Form, accion);
}

QString DatosVentanasPrograma::CerrarForm(QWidget *F, const QString &Opciones)
{
    QMdiArea *area = areaPrincipal();
    // A null F, a missing area and a form outside the area all end the same way: nothing is closed
    // and there is no wait.
    QMdiSubWindow *ventana = (F && area) ? subventanaDe(*area, F) : nullptr;
    if (!ventana)
        return QString();
    ventana->close();
    // Waits after closing for the number after "Delay=" in Opciones, or 500 when it is missing or
    // is not a number.
    Esperar(numeroOpcion(Opciones, QStringLiteral("Delay="), 500));
    return QString();
}

void DatosVentanasPrograma::ListadoProgramableTabla(plat::DataSet &DataSet)
{
    // A table is handed to the listing as it is. A query is first copied to a work table by
    // ListadoProgramableDataSet, and a data set of another kind is not listed.
    if (auto *tabla = dynamic_cast<TOKTTable *>(&DataSet)) {
        if (const auto &listado = HerramientasDocumentos().ListadoProgramable)
            listado(*tabla, QString(), QString(), QString(), false);
    } else if (dynamic_cast<TOKTQuery *>(&DataSet)) {
        ListadoProgramableDataSet(DataSet, QString(), QString());
    }
}

void DatosVentanasPrograma::ListadoProgramableTablaLogica(TOKTTable &Tabla,
                                                          const QString &NombreTablaAlt)
{
    if (const auto &listado = HerramientasDocumentos().ListadoProgramable)
        listado(Tabla, NombreTablaAlt, QString(), QString(), true);
}

QString DatosVentanasPrograma::DefinicionTablaTemporalDataSet(const plat::DataSet &DataSet)
{
    QString definicion = QStringLiteral("Tabla Temporal\r\n");
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        const plat::Field *campo = DataSet.Fields(i);
        const QString tipo = NombreTipoCampo(campo->DataType());
        // One line for each field, numbered from 1. The third field, Total, gives "/C/3/Total/"
        // followed by its type and the size of its column. The names stay as they are, since the
        // copy and the display widths later pair the fields by name.
        definicion += QStringLiteral("/C/%1/%2/%3/%4/\r\n")
                          .arg(i + 1)
                          .arg(campo->FieldName(), tipo)
                          .arg(TamanoColumnaTrabajo(tipo, campo->Size()));
    }
    return definicion;
}

void DatosVentanasPrograma::ListadoProgramableDataSet(plat::DataSet &DataSet,
                                                      const QString &NombreTablaAlt,
                                                      const QString &TituloListado)
{
    // Only a closed data set stops here. An open one without records goes on and gives an empty
    // listing.
    if (!DataSet.Active()) {
        MensajeInformacion(QStringLiteral("No hay registros para listar"));
        return;
    }
    // Exactly 1000 records pass without a question and 1001 ask. Only the answer "NO" stops the
    // listing.
    if (DataSet.RecordCount() > 1000) {
        QString respuesta;
        MensajePregunta(QStringLiteral("El informe tiene más de 1000 registros. ¿Desea continuar?"),
                        QStringLiteral("NO"), respuesta);
        if (respuesta == QLatin1String("NO"))
            return;
    }
    const auto &listado = HerramientasDocumentos().ListadoProgramable;
    // Tested before the work table is created, so none is made when nothing could list it.
    if (!listado)
        return;

    plat::WaitCursor reloj;
    auto temporal = std::make_unique<TOKTTable>(&ComponenteModuloDatos());
    temporal->Mostrar100Percent = true;
    // When the table cannot be created there is nothing to drop, so this leaves without eliminar.
    if (!Aplicacion().CreacionTablaOK(*temporal, DefinicionTablaTemporalDataSet(DataSet), -1))
        return;
    // From here on the work table is dropped whatever happens, and the caller gets his data
    // set back where it stood, also when reading it fails half way.
    const auto eliminar = [&temporal] {
        try {
            // Closed before it is dropped. A failure in here goes no further, so that it cannot
            // take the place of an exception already on its way to the caller.
            temporal->Close();
            temporal->DeleteTable();
        } catch (const std::exception &) {
            // The work table is dropped on its next creation anyway.
        }
    };
    // Taken before First() moves the cursor, to bring the caller back to his record after the
    // copy.
    const QByteArray posicion = DataSet.GetBookmark();
    try {
        if (!temporal->Active())
            temporal->Open();
        // Keeps the controls bound to the data set from following the cursor through every record.
        // EnableControls undoes it after the copy, and also in the handler below when the copy
        // fails.
        DataSet.DisableControls();
        try {
            for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) {
                // Guards one record at a time. Cancel takes the work table out of the half-made
                // record before the next Append. A failure of First() or Next() on the source is
                // outside this block and ends the whole copy.
                try {
                    temporal->Append();
                    DatosCopiaTablas::CopiaCamposCoincidentes(DataSet, *temporal, QString());
                    temporal->Post();
                } catch (const std::exception &) {
                    // A record that cannot be copied is left out of the listing.
                    if (temporal->State() != plat::DataSetState::Browse)
                        temporal->Cancel();
                }
            }
            DatosPosicionesTabla::RefrescarTabla(temporal.get(), QStringLiteral("Apertura/Cierre"));
            // The columns as wide as the caller shows them: a text of unknown length is stored
            // in a column of the longest size, which would give it the whole listing's width.
            for (int i = 0; i < DataSet.FieldCount(); ++i) {
                const plat::Field *origen = DataSet.Fields(i);
                if (plat::Field *campo = temporal->FindField(origen->FieldName()))
                    campo->SetDisplayWidth(origen->DisplayWidth());
            }
        } catch (...) {
            // Puts the caller's data set back first and then passes the failure on to the outer
            // handler, which drops the work table.
            try {
                if (!posicion.isEmpty())
                    DataSet.GotoBookmark(posicion);
            } catch (const std::exception &) {
                // The failure that ended the copy is the one the caller hears of.
            }
            DataSet.EnableControls();
            throw;
        }
        if (!posicion.isEmpty())
            DataSet.GotoBookmark(posicion);
        // The controls come back before the listing opens, since the listing reads only the copy.
        DataSet.EnableControls();

        QString titulo = TituloListado;
        // Only a query has a statement to take a table name from. Any other data set without a
        // title is listed with an empty one.
        if (titulo.isEmpty() && dynamic_cast<TOKTQuery *>(&DataSet)) {
            titulo = QStringLiteral("Listado programable de la tabla ") +
                     GetTablaSentenciaSQL(DataSet.SQL());
        }
        // The work table is dropped as soon as this call returns, so the listing must have
        // finished with it by then.
        listado(*temporal, NombreTablaAlt, titulo, QStringLiteral("CamposOrdenadosOFF"), true);
    } catch (...) {
        eliminar();
        throw;
    }
    eliminar();
}

void DatosVentanasPrograma::DocumentacionElectronica(const QString &Tabla, const QString &Clave)
{
    if (const auto &documentos = HerramientasDocumentos().DocumentacionElectronica)
        documentos(Tabla, Clave);
}

bool DatosVentanasPrograma::TieneDocumentacionElectronica(const QString &Tabla,
                                                          const QString &Clave)
{
    // One condition serves both tables, so each needs the columns NombreTabla and ClaveTabla.
    // Documents are looked up under the table's original name, whatever name the caller uses.
    const QString condicion = QStringLiteral("   WHERE NombreTabla = ") +
                              TextoLiteralSQL(DatosNombresTablas::NombreTablaOriginal(Tabla)) +
                              QStringLiteral("    AND ClaveTabla = ") + TextoLiteralSQL(Clave);
    for (const QString &tabla : {QStringLiteral("DOCUTRON"), QStringLiteral("BLOBTAB")}) {
        // One row is enough to know that there are documents, and BLOBTAB is asked only when
        // DOCUTRON gave none.
        const ResultadoSentenciaSQL resultado = DatosSentencias::EjecutarSentenciaSQL(
            QStringLiteral("SELECT TOP 1 NombreTabla FROM ") + tabla + condicion,
            QStringLiteral("Database"), QStringLiteral("Silenciosa"));
        // A question that failed found nothing: its error text is no document.
        if (resultado.Correcto && !resultado.Texto.isEmpty())
            return true;
    }
    return false;
}

void DatosVentanasPrograma::VisualizarGrafico(const QString &Parametros, const QString &Datos)
{
    if (const auto &grafico = HerramientasDocumentos().VisualizarGrafico)
        grafico(Parametros, Datos);
}

void DatosVentanasPrograma::AbrirURLWebCRM(const QString &Url, const QString &CodigoDestinatario)
{
    if (const auto &web = HerramientasDocumentos().AbrirURLWebCRM)
        web(Url, CodigoDestinatario);
}

void DatosVentanasPrograma::AbrirCorreoElectronico(const QString &Direccion)
{
    // Takes the same path as a web page. An empty address leaves "mailto:" without a path and is
    // refused, and the caller is not told.
    AbrirPaginaWeb(QStringLiteral("mailto:") + Direccion.trimmed());
}

bool DatosVentanasPrograma::DireccionWebPermitida(const QString &Direccion, QUrl *Url)
{
    QString texto = Direccion.trimmed();
    // An address typed without a scheme ("www.example.com") is a web page.
    if (texto.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        texto.prepend(QStringLiteral("http://"));
    // Strict mode refuses a malformed address, where the tolerant one would try to mend it.
    const QUrl url(texto, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString esquema = url.scheme().toLower();
    bool permitida = false;
    if (esquema == QLatin1String("http") || esquema == QLatin1String("https"))
        permitida = !url.host().isEmpty();
    else if (esquema == QLatin1String("mailto"))
        permitida = !url.path().isEmpty();
    if (permitida && Url)
        *Url = url;
    return permitida;
}

bool DatosVentanasPrograma::AbrirPaginaWeb(const QString &Direccion)
{
    QUrl url;
    if (!DireccionWebPermitida(Direccion, &url))
        return false;
    const auto &abrir = HerramientasDocumentos().AbrirDireccion;
    return abrir && abrir(url);
}

void DatosVentanasPrograma::CambiarEstadoDBEdit(QWidget *Sender, const QString &NuevoEstado)
{
    // A null Sender and a control that is not a line edit both give nullptr here and are left
    // alone.
    auto *edit = qobject_cast<QLineEdit *>(Sender);
    if (!edit)
        return;
    QPalette paleta = edit->palette();
    if (NuevoEstado == QLatin1String("Desactivado")) {
        edit->setReadOnly(true);
        // The background takes the colour of buttons, so the edit looks disabled while it is only
        // read-only. Without a focus policy neither Tab nor a click enters it.
        paleta.setColor(QPalette::Base, edit->palette().color(QPalette::Button));
        edit->setPalette(paleta);
        edit->setFocusPolicy(Qt::NoFocus);
    } else if (NuevoEstado == QLatin1String("Activado")) {
        edit->setReadOnly(false);
        // The colour comes from the style's palette because the edit's own Base was overwritten
        // when it was disabled.
        paleta.setColor(QPalette::Base, edit->style()->standardPalette().color(QPalette::Base));
        edit->setPalette(paleta);
        edit->setFocusPolicy(Qt::StrongFocus);
    }
}

void DatosVentanasPrograma::DibujaDatosDiasCanvas(QPainter &Canvas, const QRect &Rect,
                                                  double FechaInicioHorizonte,
                                                  double FechaFinalHorizonte,
                                                  const QString &Opciones)
{
    // Whole days count, both ends included. A horizon from 45000.3 to 45006.9 gives I = 45000 and
    // F = 45006, which are 7 days.
    const int I = int(std::floor(FechaInicioHorizonte));
    const int F = int(std::floor(FechaFinalHorizonte));
    if (F < I)
        return;
    const int L = Rect.left();
    const int T = Rect.top();
    // One past QRect::right(), which is left + width - 1, so that the days share the full width.
    const int R = Rect.left() + Rect.width();
    const int B = Rect.top() + Rect.height();
    // Pixels for each day, with at least one day to divide by after the test above. A width of 700
    // over 7 days gives 100.
    const double c = double(R - L) / double(F - I + 1);
    auto x = [&](double d) { return L + int(std::lround(c * (d - I))); };
    auto texto = [&](int px, int py, const QString &cadena, int tamano, const QColor &color,
                     bool negrita) {
        QFont fuente = Canvas.font();
        fuente.setPointSize(tamano);
        fuente.setBold(negrita);
        Canvas.setFont(fuente);
        Canvas.setPen(color);
        // drawText places the baseline, so the ascent is added to make py the top of the text. The
        // heights passed in count from the top of the canvas, not from that of Rect.
        Canvas.drawText(QPoint(px, py + QFontMetrics(fuente).ascent()), cadena);
    };
    auto linea = [&](int px, const QColor &color) {
        Canvas.setPen(color);
        Canvas.drawLine(px, T, px, B);
    };
    // The pen and the font change many times below; restore() at the end gives the caller his own
    // back.
    Canvas.save();
    // "Cabecera Dias" and "Linea Dias" contain "Dias" too, so either one is enough to enter. The
    // first leaves only the letters, the second only the points, and plain "Dias" draws both.
    // Weeks and months follow the same scheme with their lines and labels.
    if (Opciones.contains(QLatin1String("Dias"))) {
        for (int d = I; d <= F; ++d) {
            const int px = x(d);
            if (!Opciones.contains(QLatin1String("Cabecera Dias"))) {
                Canvas.setPen(QColor(Qt::lightGray));
                Canvas.drawPoint(px, T + (B - T) / 2);
            }
            // Letters are left out when a day has 5 pixels or fewer, as they would run into each
            // other.
            if (!Opciones.contains(QLatin1String("Linea Dias")) && c > 5) {
                const QDate fecha = plat::DateTime(d).date();
                const QString inicial = NombreDiaSemana(fecha.dayOfWeek()).left(1).toUpper();
                texto(px + 3, 4, inicial, 6,
                      inicial == QLatin1String("D") ? QColor(Qt::red) : QColor(0x80, 0x80, 0x80),
                      false);
            }
        }
    }
    if (Opciones.contains(QLatin1String("Semanas"))) {
        int lunes = I;
        while (plat::DateTime(lunes).date().dayOfWeek() != 1)
            ++lunes;
        for (int d = lunes; d <= F; d += 7) {
            const int px = x(d);
            if (!Opciones.contains(QLatin1String("Cabecera Semanas")))
                linea(px, QColor(Qt::lightGray));
            // weekNumber() gives the ISO week, which begins on Monday, so the number holds for all
            // the days up to the next line.
            if (!Opciones.contains(QLatin1String("Linea Semanas")))
                texto(px + 3, 0, QString::number(plat::DateTime(d).date().weekNumber()), 8,
                      QColor(0x80, 0x80, 0x80), false);
        }
    }
    if (Opciones.contains(QLatin1String("Meses"))) {
        QDate mes = plat::DateTime(I).date();
        // A horizon that starts within a month has its first mark at the next one: from 15 March
        // it is 1 April, while from 1 March it is that same day.
        if (mes.day() != 1)
            mes = QDate(mes.year(), mes.month(), 1).addMonths(1);
        // A month that begins on the last day of the horizon is still marked. Months come after
        // weeks, so their darker line covers a week's line on the same day.
        for (; plat::DateTime::fromDate(mes).value() <= F; mes = mes.addMonths(1)) {
            const int px = x(plat::DateTime::fromDate(mes).value());
            if (!Opciones.contains(QLatin1String("Cabecera Meses")))
                linea(px, QColor(0x80, 0x80, 0x80));
            if (!Opciones.contains(QLatin1String("Linea Meses")))
                texto(px + 3, 0, NombreMes(mes.month()).left(3), 8, QColor(Qt::black), true);
        }
    }
    if (Opciones.contains(QLatin1String("Hoy")))
        linea(x(plat::now().value()), QColor(Qt::magenta));
    Canvas.restore();
}
