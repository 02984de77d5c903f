// The custom report designer's reports: choosing, creating, saving, deleting and loading them in
// FILTRO, the access settings, the copies, the exchange file and the run of the open report.

#include "disenador_informes.h"

#include "reports/almacen_informes.h"
#include "reports/ejecutor_informes.h"
#include "reports/formato_informe.h"
#include "reports/ventanas_informes.h"

#include "busqueda/entradas_busqueda.h"
#include "common/mensajes.h"
#include "common/rutinas_texto.h"
#include "data/database.h"
#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/dialogo_archivo_texto.h"
#include "datamodule/formatos_personalizados.h"
#include "datamodule/ventanas_programa.h"
#include "dialogs/copia_empresas.h"
#include "services/geneinic.h"
#include "services/seleccion_opciones.h"
#include "services/servicios_estandar.h"
#include "services/servicios_maquina.h"

#include "base/errors.h"
#include "base/wait_cursor.h"
#include "sql/connection.h"

#include <QFile>
#include <QLineEdit>
#include <QSaveFile>
#include <QTabWidget>

namespace disenador_informes {

// Ends in "Motivo: " so that callers can append the text of motivo() directly.
const QString kNoGrabado = QStringLiteral("¡No ha sido posible grabar el registro!. Motivo: ");
const QString kRecuerdeCambios =
    QStringLiteral("Recuerde que los cambios realizados no serán efectivos hasta que las "
                   "aplicaciones de los usuarios afectados sean cerradas y abiertas de nuevo");

// Turns a caught exception into text for a message. A plat::Error gives its own message(); for
// other exceptions the bytes of what() are read as UTF-8.
QString motivo(const std::exception &Error)
{
    if (const auto *e = dynamic_cast<const plat::Error *>(&Error))
        return e->message();
    return QString::fromUtf8(Error.what());
}

// The elements of a list value ("a,b,"), without the empty ones.
QStringList elementosLista(const QString &Valor)
{
    // The value ends in a comma, so the split leaves an empty last piece: "LUIS,MAR," gives
    // "LUIS", "MAR" and "", and the blank one is dropped. Elements are trimmed, so callers must
    // compare them with trimmed text.
    QStringList elementos;
    for (const QString &e : Valor.split(u','))
        if (!e.trimmed().isEmpty())
            elementos.append(e.trimmed());
    return elementos;
}

// The picker's lines as a list value: each line's text up to its first blank, each followed by
// ",".
QString valorLista(const QStringList &Lineas, bool HastaBlanco)
{
    // With HastaBlanco the line "LUIS - Luis" adds "LUIS,"; without it the whole line is kept,
    // blanks included. No lines give an empty string, which elementosLista reads back as an empty
    // list.
    QString valor;
    for (const QString &linea : Lineas)
        valor += (HastaBlanco ? linea.section(u' ', 0, 0) : linea) + u',';
    return valor;
}

} // namespace disenador_informes

// No flag records the edits: the stored row is read on each call and compared with the SQL and
// definition the window would write now. A change that is undone by hand therefore counts as no
// change.
bool TfGENECINF::InformeModificado()
{
    const QString nombre = NombreInforme();
    if (nombre.isEmpty())
        return false;
    std::optional<InformeAlmacenado> guardado;
    try {
        guardado = LeerInforme(Sesion().Conexion(), nombre);
    } catch (const std::exception &) {
        // A report that cannot be read back counts as changed: the user is offered to save it.
        return true;
    }
    // A name without a row in the store is compared with an empty report, so whatever SQL or
    // definition the window produces counts as a change.
    const InformeAlmacenado almacenado = guardado.value_or(InformeAlmacenado{});
    if (almacenado.SentenciaSQL != SentenciaSQL())
        return true;
    // The SQL alone is not enough: settings such as the authorised users are kept in the
    // definition, and changing only them must also count.
    return almacenado.Definicion != GetDefinicionInforme();
}

// Writes the window's current SQL and definition under Nombre, which need not be the open report's
// name. The result is true only when the row was stored; saving under a new name and running the
// report go on only after a true.
bool TfGENECINF::GuardarInforme(const QString &Nombre, const QString &Opciones)
{
    // "Nuevo" skips the check, because a report just created has no tables yet and would be
    // answered with an error. In the other cases the check runs silently and only its answer is
    // looked at.
    if (!Opciones.contains(QLatin1String("Nuevo")) &&
        ValidarInforme(QStringLiteral("Silenciosa")).startsWith(QLatin1String("Error"))) {
        QString respuesta;
        // Errors do not forbid storing: the user may keep a half-finished report. Any answer other
        // than "SI" leaves the stored row as it was.
        MensajePregunta(
            QStringLiteral("El informe contiene errores. ¿Desea continuar con la grabación?"),
            QStringLiteral("NO"), respuesta);
        if (respuesta != QLatin1String("SI"))
            return false;
    }
    // Created after the question, so the wait cursor does not cover that dialog.
    const plat::WaitCursor espera;
    // The leading :: selects the store's free function; the bare name would find this method
    // instead.
    try {
        ::GuardarInforme(Sesion().Conexion(), {Nombre, SentenciaSQL(), GetDefinicionInforme()});
    } catch (const std::exception &error) {
        MensajeAviso(disenador_informes::kNoGrabado + disenador_informes::motivo(error));
        return false;
    }
    return true;
}

// Replaces whatever the window holds without asking, so callers offer to save beforehand where
// that matters. An empty name, a name with no row and a failed read all end the same way: an empty
// report under the given name.
void TfGENECINF::CargarInforme(const QString &Nombre)
{
    edNombreInforme->setText(Nombre);
    // Cleared before the read, so that nothing of the previous report remains when no row is found
    // or the read fails.
    LimpiarDefinicion();
    std::optional<InformeAlmacenado> informe;
    if (!Nombre.isEmpty()) {
        try {
            informe = LeerInforme(Sesion().Conexion(), Nombre);
        } catch (const std::exception &error) {
            MensajeAviso(QStringLiteral("¡No es posible leer el informe! Motivo: ") +
                         disenador_informes::motivo(error));
        }
    }
    // Only the definition is taken from the row; its stored SentenciaSQL is not used here.
    if (informe)
        AplicarDefinicion(DefinicionInforme::Leer(informe->Definicion));
    // Runs after the definition is in place, and also when nothing was loaded.
    ActualizarSentenciaSQL();
    PagFormato->FormatoClick();
}

// Offers to save the open report when it changed; false when the user wanted it saved and it
// could not be.
bool TfGENECINF::GuardarSiModificado(const QString &Pregunta)
{
    // The name is tested first, so a window with no report open does not read the store.
    if (NombreInforme().isEmpty() || !InformeModificado())
        return true;
    QString respuesta;
    MensajePregunta(Pregunta, QStringLiteral("NO"), respuesta);
    // Declining to save also returns true: the caller goes on and the changes are given up.
    if (respuesta != QLatin1String("SI"))
        return true;
    return GuardarInforme(NombreInforme());
}

void TfGENECINF::BuscarDatosDBEdit()
{
    // Asked before the search opens, so a save made here stands even if the user then picks
    // nothing.
    if (!GuardarSiModificado(QStringLiteral("¿Desea guardar los cambios del informe actual?")))
        return;
    const QVariant elegido = BuscarDatosConFiltro(
        QStringLiteral("FILTRO"), 0, QStringLiteral("(NombreTabla = 'GeneradorInformes')"),
        QStringLiteral("CamposVisibles=Descripcion"));
    if (elegido.isNull())
        return;
    // The key of FILTRO: NombreTabla, Descripcion.
    const QVariantList clave = elegido.toList();
    // With the full two-part key the name is the second value. A shorter list falls back to its
    // first value, and an empty one gives an empty name, which loads nothing.
    const QString nombre = clave.size() > 1 ? clave.at(1).toString() : clave.value(0).toString();
    if (!nombre.isEmpty())
        CargarInforme(nombre);
}

void TfGENECINF::pbNuevoClick()
{
    if (!GuardarSiModificado(
            QStringLiteral("¿Desea guardar las modificaciones al informe anterior?")))
        return;
    QString nombre;
    MensajePedirValor(QStringLiteral("Introduzca el Nombre del Nuevo Informe: "), nombre);
    nombre = nombre.trimmed();
    if (nombre.isEmpty())
        return;
    try {
        // Checked before the window is touched: a repeated name leaves the open report as it is.
        if (LeerInforme(Sesion().Conexion(), nombre)) {
            MensajeAviso(QStringLiteral("¡El nombre del informe indicado ya existe!"));
            return;
        }
    } catch (const std::exception &error) {
        MensajeAviso(disenador_informes::kNoGrabado + disenador_informes::motivo(error));
        return;
    }
    // The name is known to have no row, so loading it empties the window and sets the new name.
    // This must come before the save, which would otherwise store the previous report's content
    // under the new name.
    CargarInforme(nombre);
    GuardarInforme(nombre, QStringLiteral("Nuevo"));
    PageControl1->setCurrentWidget(PagConfiguracion);
}

void TfGENECINF::pbGuardarClick()
{
    if (!NombreInforme().isEmpty())
        GuardarInforme(NombreInforme());
}

void TfGENECINF::pbGuardar2_ComoClick()
{
    // The current name is handed over as the starting value. With a different name typed, the row
    // of the first report stays as it was last saved.
    QString nombre = NombreInforme();
    MensajePedirValor(QStringLiteral("Introduzca el Nombre del Nuevo Informe: "), nombre);
    nombre = nombre.trimmed();
    if (nombre.isEmpty())
        return;
    // The report is loaded under its new name only once it is stored there: loading a name
    // that failed to store would throw the unsaved changes away.
    if (GuardarInforme(nombre))
        CargarInforme(nombre);
}

// Deletes the stored row and opens another report in its place. With Altas, Bajas and Compras
// stored, deleting Altas opens Bajas, deleting Bajas opens Compras, and deleting Compras leaves
// the window empty.
void TfGENECINF::pbEliminarClick()
{
    const QString nombre = NombreInforme();
    if (nombre.isEmpty())
        return;
    QString respuesta;
    MensajePregunta(QStringLiteral("¿Está seguro de que quiere eliminar el Informe actual?"),
                    QStringLiteral("NO"), respuesta);
    if (respuesta != QLatin1String("SI"))
        return;
    QString siguiente;
    try {
        siguiente = EliminarInforme(Sesion().Conexion(), nombre);
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("¡No ha sido posible eliminar el informe! Motivo: ") +
                     disenador_informes::motivo(error));
        // The report could not be deleted, so it stays open with its changes.
        return;
    }
    // After the last report is deleted the name is empty, and loading it clears the window.
    CargarInforme(siguiente);
}

// Passes the list of authorised users through the picker and back. Only the field
// UsuariosAutorizados changes here; it reaches the store with the next save, or through
// pbCopiar_ConfiguracionClick for other reports.
void TfGENECINF::pbUsuarios_RestringirAUsuariosClick()
{
    plat::sql::Result usuarios;
    try {
        // USUARIO is in the general database, not in the company's, hence the other connection.
        usuarios = Sesion().ConexionGeneral().execute(
            QStringLiteral("SELECT Codigo, Nombre FROM USUARIO   ORDER BY Codigo"));
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("¡No es posible leer los usuarios! Motivo: ") +
                     disenador_informes::motivo(error));
        return;
    }
    const QStringList autorizados = disenador_informes::elementosLista(UsuariosAutorizados);
    QStringList opciones;
    for (int i = 0; i < usuarios.rowCount(); ++i) {
        // Trimmed to match the elements of the list value, which are trimmed too; padding would
        // make contains() miss an authorised user.
        const QString codigo = usuarios.value(i, 0).toString().trimmed();
        // A final "*" marks a line as already selected: with "MAR," stored, the picker receives
        // "MAR - Mar*" and shows "MAR - Mar" selected.
        opciones.append(codigo + QStringLiteral(" - ") + usuarios.value(i, 1).toString().trimmed() +
                        (autorizados.contains(codigo) ? QStringLiteral("*") : QString()));
    }
    const QString elegidos = SeleccionOpciones(
        QStringLiteral("Titulo=Seleccion de Usuarios\r\nFormato=0,0,300,0\r\nModo=Multiple\r\n"
                       "Opciones=Ordenada"),
        opciones.join(CRLF));
    // Cuts each line at its first blank, so "LUIS - Luis" and "MAR - Mar" become "LUIS,MAR,".
    UsuariosAutorizados = disenador_informes::valorLista(LineasDeTexto(elegidos), true);
    MensajeInformacion(disenador_informes::kRecuerdeCambios);
}

// Offers application names from two sources, the menu entries of TfGENEINIC and the map file, and
// keeps the chosen ones in AplicacionesContenedoras. As with the users, the field is stored with
// the next save.
void TfGENECINF::pbConfigurar_PersonalizarMenuClick()
{
    TfGENEINIC &servicios = fGENEINIC();
    QStringList nombres;
    // Tries the 99 multiples of 100 from 100 to 9900; numbers with no entry are skipped.
    for (int id = 100; id <= 9900; id += 100) {
        const QString entrada = servicios.GetEntradaDAZEVEMAP(id);
        if (!entrada.isEmpty())
            nombres.append(entrada);
    }
    // The suite's other applications, named in the work folder's map with their menus.
    QStringList mapa;
    // If the file cannot be loaded, the picker simply offers the entries gathered above.
    if (ServiciosMaquina::LoadFromFile(mapa, QStringLiteral("BreltoERP.MAP"))) {
        for (const QString &linea : std::as_const(mapa)) {
            const qsizetype igual = linea.indexOf(u'=');
            // A line counts when it has a name before "=" and a comma after it: "VENTAS=1,2" gives
            // VENTAS, while "VENTAS=1" and "=1,2" are passed over.
            if (igual > 0 && linea.mid(igual + 1).contains(u','))
                nombres.append(linea.left(igual).trimmed());
        }
    }
    const QStringList contenedoras = disenador_informes::elementosLista(AplicacionesContenedoras);
    QStringList opciones;
    for (const QString &nombre : std::as_const(nombres))
        opciones.append(nombre + (contenedoras.contains(nombre) ? QStringLiteral("*") : QString()));
    const QString elegidas =
        SeleccionOpciones(QStringLiteral("Titulo=Seleccion de Aplicaciones Contenedoras\r\n"
                                         "Formato=0,0,300,0\r\nModo=Multiple\r\nOpciones=Ordenada"),
                          opciones.join(CRLF));
    // Names are kept whole, unlike user codes, because cutting at a blank would shorten a name of
    // several words and it would no longer match the next time.
    AplicacionesContenedoras = disenador_informes::valorLista(LineasDeTexto(elegidas), false);
    MensajeInformacion(disenador_informes::kRecuerdeCambios);
}

// Gives the chosen reports the access settings now in the window, saved or not. It does not save
// the open report.
void TfGENECINF::pbCopiar_ConfiguracionClick()
{
    QString todos;
    try {
        todos = DatosFormatosPersonalizados::GetFormatosPersonalizados(
            QString(), QString(), QString::fromUtf16(kTipoInformePersonalizado));
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("¡No es posible leer los informes! Motivo: ") +
                     disenador_informes::motivo(error));
        return;
    }
    const QStringList elegidos = LineasDeTexto(SeleccionOpciones(
        QStringLiteral("Titulo=Seleccion de Informes\r\nFormato=0,0,300,0\r\nModo=Multiple\r\n"
                       "Opciones=Ordenada"),
        todos));
    if (elegidos.isEmpty())
        return;
    QString respuesta;
    MensajePregunta(QStringLiteral("¿Está seguro de querer copiar la configuración de usuarios y "
                                   "aplicaciones a los informes indicados?"),
                    QStringLiteral("NO"), respuesta);
    if (respuesta != QLatin1String("SI"))
        return;
    try {
        // Declared inside the try, so the wait cursor is gone before the catch shows its message.
        const plat::WaitCursor espera;
        CopiarConfiguracionAcceso(Sesion().Conexion(), elegidos, UsuariosAutorizados,
                                  AplicacionesContenedoras);
    } catch (const std::exception &error) {
        MensajeAviso(disenador_informes::kNoGrabado + disenador_informes::motivo(error));
        return;
    }
    MensajeInformacion(disenador_informes::kRecuerdeCambios);
}

void TfGENECINF::pbCopiar2_AOtrasEmpresasClick()
{
    const QString nombre = NombreInforme();
    if (nombre.isEmpty())
        return;
    QString respuesta;
    MensajePregunta(QStringLiteral("Esta opción copiará el registro actual en la empresa destino. "
                                   "¿Desea continuar?"),
                    QStringLiteral("NO"), respuesta);
    if (respuesta != QLatin1String("SI"))
        return;
    // The stored row alone, not the changes not saved yet.
    TOKTTable filtro(this);
    try {
        filtro.SetDatabaseName(Sesion().BaseEmpresa().DatabaseName());
        filtro.SetTableName(QStringLiteral("FILTRO"));
        filtro.Open();
        // Both bounds are the same full key, which narrows the table to the single row of the open
        // report.
        filtro.SetRange(QVariantList{QString::fromUtf16(kTipoInformePersonalizado), nombre},
                        QVariantList{QString::fromUtf16(kTipoInformePersonalizado), nombre});
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("¡No ha sido posible abrir las tablas! Motivo: ") +
                     disenador_informes::motivo(error));
        return;
    }
    // The window can hold a name whose row is not in the table; there is then nothing to copy.
    if (filtro.IsEmpty()) {
        MensajeAviso(QStringLiteral("¡El informe debe ser guardado previamente!"));
        return;
    }
    TfGENECOPI copia(this);
    copia.CopiarRegistrosAOtrasEmpresas(filtro, QStringLiteral("SinPreguntar"));
}

void TfGENECINF::pbMaximizarClick()
{
    // Instancia() is tested because the servicios may not have been created; the button then does
    // nothing.
    if (TfGENEINIC::Instancia())
        ServiciosEstandar::SetFormDimensionStd(*this, QStringLiteral("Fit"));
}

void TfGENECINF::pbExportarClick()
{
    const QString nombre = NombreInforme();
    if (nombre.isEmpty())
        return;
    QString respuesta;
    MensajePregunta(QStringLiteral("Se guadarán los datos del registro actual previamente. ¿Desea "
                                   "continuar en cualquier caso?"),
                    QStringLiteral("NO"), respuesta);
    if (respuesta != QLatin1String("SI"))
        return;
    GuardarInforme(nombre);
    std::optional<InformeAlmacenado> informe;
    try {
        // The file is written from the row read back from the store, not from the window's fields.
        informe = LeerInforme(Sesion().Conexion(), nombre);
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("¡No es posible leer el informe! Motivo: ") +
                     disenador_informes::motivo(error));
        return;
    }
    if (!informe)
        return;
    // A path already set in ArchivoExportacion is used without opening the file dialog, which lets
    // the export run unattended.
    const QString archivo =
        !ArchivoExportacion.isEmpty()
            ? ArchivoExportacion
            : ElegirArchivoTexto(true, QStringLiteral("Exportar a un Archivo de Texto"),
                                 QStringLiteral("INFORME.TXT"));
    if (archivo.isEmpty())
        return;
    // QSaveFile writes to a temporary file and puts it in place of the target only on commit(), so
    // a failed export leaves an existing file intact.
    QSaveFile salida(archivo);
    // The order matters: each step runs only if the one before succeeded. write() returns -1 on
    // error, hence the test for a negative number.
    if (!salida.open(QIODevice::WriteOnly) || salida.write(TextoIntercambioInforme(*informe)) < 0 ||
        !salida.commit()) {
        MensajeAviso(QStringLiteral("¡No es posible escribir el archivo \"%1\"! %2")
                         .arg(archivo, salida.errorString()));
    }
}

// Adds the report in an exchange file to the store under a name the user confirms, then opens it.
// The row is written straight from the file's content, without passing through the window.
void TfGENECINF::pbImportarClick()
{
    QString respuesta;
    MensajePregunta(QStringLiteral("¿Desea guadar los datos del registro actual previamente?"),
                    QStringLiteral("NO"), respuesta);
    if (respuesta == QLatin1String("SI") && !NombreInforme().isEmpty())
        GuardarInforme(NombreInforme());
    const QString archivo =
        !ArchivoImportacion.isEmpty()
            ? ArchivoImportacion
            : ElegirArchivoTexto(false, QStringLiteral("Importar desde un Archivo de Texto"),
                                 QString());
    if (archivo.isEmpty())
        return;
    InformeAlmacenado informe;
    try {
        QFile entrada(archivo);
        // Thrown rather than reported here, so that an unreadable file and a failure while reading
        // its content end in the same message below.
        if (!entrada.open(QIODevice::ReadOnly))
            throw plat::Error(QStringLiteral("¡No es posible leer el archivo \"%1\"! %2")
                                  .arg(archivo, entrada.errorString()));
        informe = LeerIntercambioInforme(entrada.readAll());
    } catch (const std::exception &error) {
        MensajeAviso(disenador_informes::motivo(error));
        return;
    }
    // The name in the file is the starting value; the typed one replaces it before the row is
    // stored.
    QString nombre = informe.Nombre;
    MensajePedirValor(QStringLiteral("Introduzca un nuevo nombre para el Informe:"), nombre);
    nombre = nombre.trimmed();
    if (nombre.isEmpty())
        return;
    informe.Nombre = nombre;
    try {
        // Inside the try, so it ends before the warning below. The repeated-name error thrown here
        // takes the same path as a database failure and appears after the kNoGrabado text.
        const plat::WaitCursor espera;
        // An import adds a report; it never replaces one of the same name.
        if (LeerInforme(Sesion().Conexion(), nombre))
            throw plat::Error(QStringLiteral("¡El nombre del informe indicado ya existe!"));
        ::GuardarInforme(Sesion().Conexion(), informe);
    } catch (const std::exception &error) {
        MensajeAviso(disenador_informes::kNoGrabado + disenador_informes::motivo(error));
        return;
    }
    // Reached only once the row is stored, so the window shows what was imported; on the earlier
    // exits the open report stays.
    CargarInforme(nombre);
}

void TfGENECINF::pbImprimirClick()
{
    const QString nombre = NombreInforme();
    if (nombre.isEmpty())
        return;
    // The report's window receives only a name, so changes not yet stored have to be saved before
    // it is created.
    if (InformeModificado()) {
        QString respuesta;
        MensajePregunta(QStringLiteral("El informe debe ser guardado antes de imprimir. ¿Desea "
                                       "continuar?"),
                        QStringLiteral("NO"), respuesta);
        // Both a "NO" and a save that did not happen cancel the run.
        if (respuesta != QLatin1String("SI") || !GuardarInforme(nombre))
            return;
    }
    // The window of the previous run is closed before the new one is created.
    if (QWidget *anterior = UltimaVentanaInformeUsuario())
        DatosVentanasPrograma::CerrarForm(anterior, QStringLiteral("Delay=0"));
    CrearVentanaInformeUsuario(nombre);
}

void TfGENECINF::pbSalirClick()
{
    if (!NombreInforme().isEmpty() && InformeModificado()) {
        QString respuesta;
        MensajePregunta(QStringLiteral("El informe ha sido modificado. ¿Desea guardarlo antes de "
                                       "salir?"),
                        QStringLiteral("NO"), respuesta);
        if (respuesta == QLatin1String("SI"))
            GuardarInforme(NombreInforme());
    }
    // Set before the close is requested, so that code running during the close already finds it
    // true.
    m_cerrando = true;
    CerrarVentanaInforme(*this);
}
