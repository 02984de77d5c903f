// Printing and exporting a report: the printer chosen by name or in the print dialog, the
// report's printer settings, the PDF file and the formats this side writes on its own.
#include "servicios_informes.h"

#include "apertura_tablas.h"
#include "herramientas_documentos.h"
#include "instancia_modulo_datos.h"
#include "parametros_generales.h"

#include "common/mensajes.h"
#include "common/rutinas_texto.h"
#include "common/texto_delimitado.h"
#include "common/valores_servicios.h"
#include "data/component_routines.h"
#include "data/table.h"

#include "base/errors.h"
#include "base/presenter.h"
#include "base/wait_cursor.h"
#include "dataset/dataset.h"
#include "dataset/field.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QSaveFile>

namespace servicios_informes {

// Shared by ExportarQR and ExportarInforme; the reason is appended directly, hence the blank at
// the end.
const QString kNoGrabado = QStringLiteral("¡No ha sido posible grabar el informe! Motivo: ");

// The general parameter SolicitarDialogoImpresora; "SI" when there is no module or no company.
QString solicitarDialogoImpresora()
{
    // The module is asked for first, so ParamGenerales() is not reached without it.
    if (!ExisteModuloDatos() || !ParamGenerales().Active())
        return QStringLiteral("SI");
    // A table without this field also gives "SI". ImprimirQR compares with "NO" exactly, so an
    // empty or lower-case value shows the dialog as well.
    const plat::Field *campo =
        ParamGenerales().FindField(QStringLiteral("SolicitarDialogoImpresora"));
    return campo ? campo->AsString() : QStringLiteral("SI");
}

// Draws the report on a printer set up with its settings; false when there is no engine.
bool generar(InformeQR &Informe, QPrinter &Impresora)
{
    // Calling an empty std::function would throw std::bad_function_call; the false lets ExportarQR
    // give its own reason instead.
    const auto &generarPaginas = HerramientasInformes().GenerarPaginas;
    if (!generarPaginas)
        return false;
    // The settings go on before the engine starts to paint, because QPrinter does not take changes
    // such as the output file or the resolution once printing is under way.
    AplicarAjustesImpresion(Impresora, Informe.Ajustes);
    Impresora.setDocName(Informe.Titulo);
    generarPaginas(Informe, Impresora);
    return true;
}

// The report's records as the grid's CSV writes them: ";" between values, texts guarded
// against formulas, a first line of titles; the visible fields only.
QString textoCSV(plat::DataSet &DataSet)
{
    FormatoDelimitado formato;
    formato.Separador = u';';
    formato.ProtegerFormulas = true;
    // The fields are chosen once, so the titles and the values of every row keep the same columns
    // in the same order.
    QList<plat::Field *> campos;
    QStringList titulos;
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        plat::Field *campo = DataSet.Fields(i);
        if (!campo->Visible())
            continue;
        campos.append(campo);
        titulos.append(campo->DisplayLabel());
    }
    QString texto = LineaDelimitada(titulos, formato) + CRLF;
    // The loop moves the record the user is on, so the position is kept first: a TOKTTable through
    // its own BookMark, other data sets through GetBookmark. Only one of the two is filled.
    auto *tabla = dynamic_cast<TOKTTable *>(&DataSet);
    const QString marca = tabla ? tabla->BookMark() : QString();
    const QByteArray posicion = tabla ? QByteArray() : DataSet.GetBookmark();
    // Keeps the bound controls from following the loop through every record. Each way out has to
    // call EnableControls again, which is why the loop has a catch that rethrows.
    DataSet.DisableControls();
    try {
        for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) {
            QString linea;
            for (qsizetype c = 0; c < campos.size(); ++c) {
                const plat::Field *campo = campos.at(c);
                // Decided by the field's type and not by its content: a numeric field showing -5
                // is not passed as text.
                const bool esTexto = campo->DataType() == plat::FieldType::String ||
                                     campo->DataType() == plat::FieldType::Memo;
                if (c > 0)
                    linea += formato.Separador;
                linea += CampoDelimitado(campo->DisplayText(), formato, esTexto);
            }
            texto += linea + CRLF;
        }
    } catch (...) {
        DataSet.EnableControls();
        throw;
    }
    // The position is restored before the controls are enabled, so they come back on the original
    // record. An empty mark restores nothing.
    if (tabla && !marca.isEmpty())
        tabla->SetBookMark(marca);
    else if (!posicion.isEmpty())
        DataSet.GotoBookmark(posicion);
    DataSet.EnableControls();
    return texto;
}

void escribirArchivo(const QString &Archivo, const QByteArray &Bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(); when any step
    // fails, a file that was already there stays as it was.
    QSaveFile archivo(Archivo);
    if (!archivo.open(QIODevice::WriteOnly) || archivo.write(Bytes) != Bytes.size() ||
        !archivo.commit()) {
        throw plat::Error(QStringLiteral("no se puede escribir el archivo ") + Archivo +
                          QStringLiteral(": ") + archivo.errorString());
    }
}

} // namespace servicios_informes

HerramientasInformesModulo &HerramientasInformes()
{
    // Built once, on first use, and returned by reference, so the engine installs its functions by
    // assigning to the members. Until then only ImpresorasInstaladas is filled.
    static HerramientasInformesModulo herramientas = [] {
        HerramientasInformesModulo h;
        h.ImpresorasInstaladas = [] { return QPrinterInfo::availablePrinterNames(); };
        return h;
    }();
    return herramientas;
}

void AplicarAjustesImpresion(QPrinter &Impresora, const AjustesImpresionInforme &Ajustes)
{
    // The file is asked about first because after printing to a file in the dialog both names may
    // be filled. The PDF format is set explicitly, since QPrinter deduces it only from a ".pdf"
    // ending and ExportarQR passes a name ending in ".tmp".
    if (!Ajustes.ArchivoSalida.isEmpty()) {
        Impresora.setOutputFormat(QPrinter::PdfFormat);
        Impresora.setOutputFileName(Ajustes.ArchivoSalida);
    } else if (!Ajustes.Impresora.isEmpty()) {
        Impresora.setOutputFormat(QPrinter::NativeFormat);
        Impresora.setPrinterName(Ajustes.Impresora);
    }
    // Copias of 0 or less prints one copy.
    Impresora.setCopyCount(std::max(1, Ajustes.Copias));
    Impresora.setPageOrientation(Ajustes.Orientacion);
    // One limit is enough to ask for a range: PrimeraPagina 0 with UltimaPagina 5 gives pages 1 to
    // 5.
    if (Ajustes.PrimeraPagina > 0 || Ajustes.UltimaPagina > 0) {
        Impresora.setPrintRange(QPrinter::PageRange);
        Impresora.setFromTo(std::max(1, Ajustes.PrimeraPagina),
                            Ajustes.UltimaPagina > 0 ? Ajustes.UltimaPagina : 0);
    } else {
        // Clears a range that the printer may still hold from earlier use.
        Impresora.setPrintRange(QPrinter::AllPages);
        Impresora.setFromTo(0, 0);
    }
    Impresora.setDuplex(Ajustes.Duplex);
    Impresora.setColorMode(Ajustes.Color);
    Impresora.setPaperSource(Ajustes.Bandeja);
}

QString NombreArchivoInforme(const QString &Titulo, const QString &Alternativo)
{
    // The replacements also apply to Alternativo. "Ventas 3/4.1" becomes "Ventas 3-4 1", so the
    // title can neither name a folder nor look like it has an extension; a path or a name with its
    // extension must not be passed here.
    QString nombre = Titulo.isEmpty() ? Alternativo : Titulo;
    nombre.replace(u'/', u'-');
    nombre.replace(u':', u' ');
    nombre.replace(u'.', u' ');
    return nombre;
}

void DatosInformes::ImprimirQR(InformeQR &QuickRep, const QString &ImpresoraPorDefecto)
{
    // The module's printer is shared and keeps its state between reports; here it is where the
    // choice is made, while the pages are drawn on a separate QPrinter further down.
    QPrinter &sistema = ImpresoraModulo();
    if (!ImpresoraPorDefecto.isEmpty()) {
        // The first installed printer whose name holds the text, with case; none: no print.
        QString elegida;
        for (const QString &nombre : HerramientasInformes().ImpresorasInstaladas()) {
            // The order of the list decides: "Laser" picks "Laser 2" if that comes before "Laser".
            if (nombre.contains(ImpresoraPorDefecto)) {
                elegida = nombre;
                break;
            }
        }
        if (elegida.isEmpty())
            return;
        // The file is cleared along with setting the name, because AplicarAjustesImpresion prefers
        // a file to a printer and would still write the PDF.
        QuickRep.Ajustes.Impresora = elegida;
        QuickRep.Ajustes.ArchivoSalida.clear();
        sistema.setOutputFormat(QPrinter::NativeFormat);
        sistema.setPrinterName(elegida);
    } else if (servicios_informes::solicitarDialogoImpresora() != QLatin1String("NO")) {
        if (!DialogoImpresoraQR(QuickRep))
            return;
    }
    // The settings the printer has now that the report does not choose itself.
    QuickRep.Ajustes.Duplex = sistema.duplex();
    QuickRep.Ajustes.Color = sistema.colorMode();
    QuickRep.Ajustes.Bandeja = sistema.paperSource();
    AjustesImpresionInforme &a = QuickRep.Ajustes;
    // Reached with both empty when, for example, the dialog was skipped and the report names no
    // destination: it then goes wherever the module's printer points, file or printer.
    if (a.Impresora.isEmpty() && a.ArchivoSalida.isEmpty()) {
        if (sistema.outputFormat() == QPrinter::PdfFormat)
            a.ArchivoSalida = sistema.outputFileName();
        else
            a.Impresora = sistema.printerName();
    }
    try {
        // A new printer for each report, so its copies and page range do not stay on the module's
        // printer. A failure ends in a warning and is not passed on to the caller.
        QPrinter impresora(QPrinter::HighResolution);
        servicios_informes::generar(QuickRep, impresora);
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("Error de impresión. Motivo: ") + TextoDeError(error));
    }
}

bool DatosInformes::DialogoImpresoraQR(InformeQR &QuickRep)
{
    QPrinter &sistema = ImpresoraModulo();
    // The dialog opens with the report's own settings. The name is set only while the module's
    // printer is in native format, so a PDF destination chosen earlier is not replaced.
    if (sistema.outputFormat() == QPrinter::NativeFormat && !QuickRep.Ajustes.Impresora.isEmpty())
        sistema.setPrinterName(QuickRep.Ajustes.Impresora);
    sistema.setCopyCount(std::max(1, QuickRep.Ajustes.Copias));
    sistema.setPageOrientation(QuickRep.Ajustes.Orientacion);
    QPrintDialog dialogo(&sistema);
    dialogo.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialogo.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialogo.setMinMax(1, 9999);
    // On cancel the report is untouched, but the module's printer keeps the copies and orientation
    // set above.
    if (plat::presenter().execModal(dialogo) != QDialog::Accepted)
        return false;
    AjustesImpresionInforme &a = QuickRep.Ajustes;
    a.Impresora = sistema.printerName();
    // Emptied when a real printer was chosen, so that a file from an earlier dialog does not win
    // over it.
    a.ArchivoSalida =
        sistema.outputFormat() == QPrinter::PdfFormat ? sistema.outputFileName() : QString();
    a.Copias = sistema.copyCount();
    a.Orientacion = sistema.pageLayout().orientation();
    if (sistema.printRange() == QPrinter::PageRange) {
        a.PrimeraPagina = sistema.fromPage();
        a.UltimaPagina = sistema.toPage();
    } else {
        // Any choice other than a page range goes back to 0 and 0, the whole report, and drops a
        // range kept from before.
        a.PrimeraPagina = 0;
        a.UltimaPagina = 0;
    }
    a.Duplex = sistema.duplex();
    return true;
}

bool DatosInformes::CarpetaArchivoInforme(const QString &NombreArchivo)
{
    // Backslashes are turned into "/" on every platform, so "C:\inf\a.pdf" gives the folder
    // "C:/inf". The replacement works on a copy because replace() changes the string in place.
    const QString ruta = QDir::fromNativeSeparators(QString(NombreArchivo).replace(u'\\', u'/'));
    const qsizetype barra = ruta.lastIndexOf(u'/');
    const QString carpeta = barra < 0 ? QString() : ruta.left(barra);
    // A bar at position 0 means a file in the root, such as "/a.pdf": carpeta is then empty
    // although the folder exists.
    if (barra == 0 || (!carpeta.isEmpty() && QFileInfo(carpeta).isDir()))
        return true;
    // One level is created: the folder's own parent must exist.
    if (!carpeta.isEmpty() && QFileInfo(QFileInfo(carpeta).path()).isDir() && QDir().mkdir(carpeta))
        return true;
    MensajeAviso(QStringLiteral("¡No ha sido posible crear la carpeta ") + carpeta +
                 QStringLiteral("!"));
    return false;
}

void DatosInformes::ExportarQR(InformeQR &QuickRep, const QString &NombreArchivo)
{
    if (!CarpetaArchivoInforme(NombreArchivo))
        return;
    // The same conversion as in CarpetaArchivoInforme, so the file is written in the folder that
    // was checked.
    const QString archivo = QDir::fromNativeSeparators(QString(NombreArchivo).replace(u'\\', u'/'));
    DatosAperturaTablas::MensajeProgreso(QStringLiteral("ON"),
                                         QStringLiteral("Exportación de Informe"),
                                         QStringLiteral("Generando PDF..."));
    // The flag and the progress message stay on beyond this method unless they are switched off,
    // so both the catch and the normal end do it.
    Servicios().ExportandoInforme = true;
    try {
        // The pages are drawn on a PDF printer; the file appears only when they are complete.
        const QString temporal = archivo + QStringLiteral(".tmp");
        QPrinter pdf(QPrinter::HighResolution);
        AjustesImpresionInforme ajustes = QuickRep.Ajustes;
        ajustes.ArchivoSalida = temporal;
        // The file holds the report once, whatever number of copies is set for paper; the page
        // range and orientation are kept.
        ajustes.Copias = 1;
        // generar reads the settings from the report itself, so they are swapped for the drawing
        // and put back both on success and on failure. Otherwise the next print would go to the
        // temporary file.
        const AjustesImpresionInforme originales = QuickRep.Ajustes;
        QuickRep.Ajustes = ajustes;
        bool generado = false;
        try {
            generado = servicios_informes::generar(QuickRep, pdf);
        } catch (...) {
            QuickRep.Ajustes = originales;
            QFile::remove(temporal);
            throw;
        }
        QuickRep.Ajustes = originales;
        if (!generado)
            throw plat::Error(QStringLiteral("el generador de informes no está disponible."));
        if (!QFileInfo::exists(temporal))
            throw plat::Error(QStringLiteral("el informe no tiene páginas."));
        // QFile::rename does not overwrite, so the old file has to go first. This waits until the
        // new one is complete, which keeps the old file when the drawing fails.
        QFile::remove(archivo);
        if (!QFile::rename(temporal, archivo)) {
            QFile::remove(temporal);
            throw plat::Error(QStringLiteral("no se puede escribir el archivo ") + archivo);
        }
    } catch (const std::exception &error) {
        // Switched off before the warning, so the progress message is not left up while the user
        // reads it.
        Servicios().ExportandoInforme = false;
        DatosAperturaTablas::MensajeProgreso(QStringLiteral("OFF"), QString(), QString());
        MensajeAviso(servicios_informes::kNoGrabado + TextoDeError(error));
        return;
    }
    Servicios().ExportandoInforme = false;
    DatosAperturaTablas::MensajeProgreso(QStringLiteral("OFF"), QString(), QString());
}

QString DatosInformes::ExportarInforme(InformeQR &QuickRep, const QString &NombreArchivo,
                                       const QString &Formato)
{
    // The format is read without regard to case and the extension is appended to whatever name
    // comes: "ventas" with "csv" gives "ventas.CSV", and with an unknown "DOC" gives "ventas.TXT".
    const QString formato = Formato.toUpper();
    const QString extension = formato == QLatin1String("PDF") ? QStringLiteral(".pdf")
                              : formato == QLatin1String("CSV") ||
                                      formato == QLatin1String("HTM") ||
                                      formato == QLatin1String("XLS")
                                  ? QStringLiteral(".") + formato
                                  : QStringLiteral(".TXT");
    const QString archivo = NombreArchivo + extension;
    if (formato == QLatin1String("PDF")) {
        ExportarQR(QuickRep, archivo);
        return QFileInfo::exists(archivo) ? archivo : QString();
    }
    // Only for the other formats; ExportarQR makes this check itself.
    if (!CarpetaArchivoInforme(archivo))
        return QString();
    const plat::WaitCursor reloj;
    try {
        if (formato == QLatin1String("CSV")) {
            // CSV is written from the records and not from the drawn pages, so it needs an open
            // data set but no engine.
            if (!QuickRep.DataSet || !QuickRep.DataSet->Active())
                throw plat::Error(QStringLiteral("el informe no tiene registros."));
            servicios_informes::escribirArchivo(
                archivo, CodificarTextoDelimitado(servicios_informes::textoCSV(*QuickRep.DataSet)));
        } else {
            const auto &filtro = HerramientasInformes().ExportarFiltro;
            if (!filtro) {
                throw plat::Error(QStringLiteral("la exportación a ") + extension.mid(1) +
                                  QStringLiteral(" no está disponible."));
            }
            // The filter gets the extension without its dot, not the format asked for, so an
            // unknown "DOC" reaches it as "TXT".
            filtro(QuickRep, archivo, extension.mid(1));
        }
    } catch (const std::exception &error) {
        MensajeAviso(servicios_informes::kNoGrabado + TextoDeError(error));
        return QString();
    }
    return archivo;
}
