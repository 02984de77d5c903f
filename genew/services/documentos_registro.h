#pragma once

#include <QString>

#include <functional>
#include <optional>

class QObject;
namespace plat {
class DataSet;
} // namespace plat

// The services that connect a record or a task with another part of the suite: the record's
// electronic documents, its document responsibility, the choice of a print format and its
// printer, and the remote-support client.
//
// The electronic-documents form, the document-responsibility dialog and the printer dialog are
// built by other units; they are reached through FormulariosDocumentos(), replaceable hooks that
// do nothing (or choose nothing) until installed. Tests install their own.
struct FormulariosDocumentosRegistro
{
    // Opens a program by its form name ("fGENEDOCE") the way the general data module does: the
    // one open already, else a new one; nullptr when none was opened. The electronic documents
    // are then given their record through the form's published properties NombreTabla and
    // ClaveTabla and listed by its published MostrarListaDocumentos.
    std::function<QObject *(const QString &NombrePrograma)> LlamarPrograma;
    // Creates the document-responsibility dialog for the record that
    // Servicios().TablaResponsabilidadDocumental and ClaveResponsabilidadDocumental name, shows
    // it modally when it asks to be shown, and frees it.
    std::function<void()> ResponsabilidadDocumental;
    // The printer dialog: the chosen printer's name, "PDF:" followed by the file chosen when the
    // user prints to a file, or none when it is cancelled. Until it is replaced, Qt's print
    // dialog is shown through the presenter.
    std::function<std::optional<QString>()> DialogoImpresora;
    // Opens an address (the remote-support download page) with the desktop's browser; false
    // when it could not. Until it is replaced, the desktop's default handler of the address.
    std::function<bool(const QString &Direccion)> AbrirDireccionWeb;
};
FormulariosDocumentosRegistro &FormulariosDocumentos();

// The program title whose right opens the electronic documents.
inline constexpr char16_t kProgramaDocumentacionElectronica[] = u"Documentación Electrónica";

// When the signed-on user may open "Documentación Electrónica", opens the electronic-documents
// form ("fGENEDOCE") through LlamarPrograma, gives it the table's bare name (without owner or
// database) and the record's key text, and has it list the record's documents. Nothing for a
// user without the right, while no general data module exists, or while no opener is installed.
void TratamientoDocumentacionElectronica(const QString &NombreTabla, const QString &ClaveTabla);

// While ResponsabilidadDocumentalActivada is on and CONFRESP (company database) has a row for
// the bare name of the data set's table: the record's table name and the texts of its first
// fields, as many as the table's key has, joined by "|", become TablaResponsabilidadDocumental
// and ClaveResponsabilidadDocumental, and the document-responsibility dialog runs. The table is
// a table component's, or the first table after FROM of a query's statement. Nothing otherwise.
void VisualizarResponsabilidadDocumental(plat::DataSet &Tabla);

// The print format of a document type, and its printer on this computer. The formats of
// IMPRESO whose TipoDocumento is the type are offered in the option picker, each as its code,
// " - " and its description (the code alone when it has none); the chosen format's printer is
// QMIMPRES's for this computer (NombreEquipo) or, when none is recorded, the one chosen in the
// printer dialog. The answer is the code, then "|" and the printer; "Cancelar" when no format
// is chosen or the printer dialog is cancelled. Values reach the statements as quoted literals.
QString SeleccionarImpreso(const QString &TipoDocumento);

// The remote-support client: the program kSoporteRemotoPrograma of the program folder when it
// is there and may be run (started on its own, without arguments); otherwise its download page
// kSoporteRemotoDescarga, opened with the desktop's browser. A failure is warned about.
inline constexpr char16_t kSoporteRemotoPrograma[] = u"soporte-remoto";
inline constexpr char16_t kSoporteRemotoDescarga[] = u"https://soporte.duvurov.example/cliente";
void AccesoSoporteRemotoClick();

// Installs the services of this unit behind the standard keys and handlers (Ctrl+R and the
// after-post handler reach VisualizarResponsabilidadDocumental). Called by the start-up.
void InstalarDocumentosRegistro();
