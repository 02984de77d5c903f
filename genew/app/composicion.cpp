#include "composicion.h"
#include "traducciones_qt.h"

#include "busqueda/busqueda_clasica.h"
#include "busqueda/editor_registro_ini.h"
#include "busqueda/entradas_busqueda.h"
#include "data/estado_conexion.h"
#include "datamodule/herramientas_dialogos.h"
#include "datamodule/herramientas_documentos.h"
#include "datamodule/herramientas_manejadores.h"
#include "datamodule/registros_ini.h"
#include "datamodule/servicios_informes.h"
#include "datamodule/servicios_rejillas.h"
#include "datamodule/ventanas_programa.h"
#include "dialogs/configuracion_personal.h"
#include "dialogs/copia_empresas.h"
#include "dialogs/diagnostico_instalacion.h"
#include "dialogs/dialogos_generales.h"
#include "dialogs/grabadora_audio.h"
#include "dialogs/mantenimiento_lista.h"
#include "dialogs/presentador_mensajes.h"
#include "dialogs/responsabilidad_documental.h"
#include "dialogs/ventana_progreso.h"
#include "dialogs/visor_campos.h"
#include "dialogs/visor_detalle.h"
#include "dialogs/visor_graficos.h"
#include "dialogs/visores_registro.h"
#include "services/documentos_oficina.h"
#include "services/documentos_registro.h"
#include "services/herramientas_servicios.h"
#include "services/instalacion_teclas.h"
#include "services/menus_usuario.h"
#include "services/servicios_estandar.h"
#include "services/teclas_estandar.h"
#include "services/visor_texto.h"

namespace composicion {

// Lists the entries of one table. The size check fails the build when a table gains an entry
// that its list does not name (every entry is a std::function, all of one size).
class Listado
{
public:
    template <typename Tabla, typename... Entradas>
    void tabla(const char *nombre, const Tabla &, const std::pair<const char *, Entradas> &...e)
    {
        static_assert(sizeof(Tabla) == sizeof...(Entradas) * sizeof(std::function<void()>),
                      "every entry of the table is listed");
        (m_servicios.push_back(
             {QString::fromLatin1(nombre) + u'.' + QString::fromLatin1(e.first), bool(e.second)}),
         ...);
    }
    // One hook that is not part of a table.
    template <typename F> void unica(const char *nombre, const F &funcion)
    {
        m_servicios.push_back({QString::fromLatin1(nombre), bool(funcion)});
    }
    std::vector<ServicioRegistrado> servicios() && { return std::move(m_servicios); }

private:
    std::vector<ServicioRegistrado> m_servicios;
};

template <typename F>
std::pair<const char *, const F &> entrada(const char *nombre, const F &funcion)
{
    return {nombre, funcion};
}

} // namespace composicion

void InstalarServicios()
{
    // Messages, questions and prompts in the framework's message box; Qt's own buttons and
    // dialogs in Spanish.
    InstalarTraduccionesQt();
    InstalarPresentadorMensajes();
    // The windows of the floor follow whether the databases answer.
    EstadoConexion::Instalar();

    // The data module's dialogs.
    HerramientasDialogosModulo &dialogos = HerramientasDialogos();
    dialogos.MantenimientoLista = [](const QString &Parametros, const QString &Datos) {
        return MantenimientoLista(Parametros, Datos);
    };
    dialogos.SeleccionEmpresasAConsolidar = [] {
        return fGENECOPI().SeleccionEmpresasAConsolidar();
    };
    dialogos.VisualizarDetalle = [](const QString &Texto, const QString &Titulo) {
        VisualizarDetalle(Texto, Titulo);
    };
    dialogos.EditarFilasRegistro = EditarFilasRegistroEnVisor;

    // The option picker and the calculator, the documents of records, the record viewers.
    InstalarDialogosGenerales();
    InstalarDocumentosRegistro();
    InstalarVisoresRegistro();
    // The document-responsibility dialog behind Ctrl+R and the after-post handler. The web
    // pages' entries (AbrirURLWebCRM, MostrarNavegadorWeb) are the start-up's
    // (inicio/inicio_aplicacion.cpp), which links the browser.
    InstalarResponsabilidadDocumental();
    // The record dialog that stored texts fill in is the record editor of the field viewer.
    HerramientasDocumentos().MantenimientoRegistro = [](const QString &Parametros,
                                                        const QString &Datos) {
        return MantenimientoRegistro(Parametros, Datos);
    };
    // The review document's word processor: the template's fields filled by their XML, the
    // document opened in the desktop's word processor.
    HerramientasDocumentos().AbrirDocumentoWord = [](const QString &Archivo, const QString &Datos) {
        return AbrirDocumentoWord(Archivo, Datos);
    };
    // The chart viewer and the audio recorder that the data module opens.
    InstalarVisorGraficos();
    InstalarGrabadoraAudio();
    // The instruction lines of a record, and the general search's settings and filters, are
    // edited in the name-and-value record editor.
    InstalarEditoresRegistroINI();
    InstalarBusquedaGeneral();
    InstalarBusquedaClasica();
    // The change of company picks a row of EMPRESA in the general search.
    HerramientasServicios().ElegirEmpresa = [] { return BuscarEmpresa(QString()); };
    // The grid services of the data module behind the standard keys.
    HerramientasTeclasEstandar &teclas = HerramientasTeclas();
    teclas.CopiarRegistroAlBuffer = [](plat::DataSet &DataSet) {
        DatosServiciosRejillas::CopiarRegistroAlBuffer(DataSet);
    };
    teclas.PegarRegistroDelBuffer = [](plat::DataSet &DataSet, const QString &Opciones) {
        DatosServiciosRejillas::PegarRegistroDelBuffer(DataSet, Opciones);
    };
    teclas.RedimensionarDBGrid = [](TOKTDBGrid &Rejilla) {
        DatosServiciosRejillas::RedimensionarDBGrid(Rejilla);
    };
    // The standard keys' own tools (Shift+F5, Ctrl+L, Ctrl+T, Ctrl+M, Ctrl+Q) and the progress
    // window of long operations.
    InstalarHerramientasTeclas();
    InstalarVentanaProgreso();
    InstalarConfiguracionPersonal([] { ConfiguracionPersonal(); });
    InstalarDiagnosticoInstalacion();
    // The programmable listing of any data set (the detail viewer, the search forms): the data
    // module copies it into a work table and lists that; "Titulo=" in the options is the title.
    InstalarListadoProgramableDataSet(
        [](plat::DataSet &DataSet, const QString &NombreTabla, const QString &Opciones) {
            QString titulo;
            for (const QString &linea : Opciones.split(u'\n')) {
                if (linea.startsWith(QLatin1String("Titulo=")))
                    titulo = linea.mid(7).trimmed();
            }
            DatosVentanasPrograma::ListadoProgramableDataSet(DataSet, NombreTabla, titulo);
        });
}

std::vector<ServicioRegistrado> ServiciosRegistrados()
{
    using composicion::entrada;
    composicion::Listado l;
    const HerramientasManejadoresEstandar &m = HerramientasManejadores();
    l.tabla("HerramientasManejadores", m, entrada("SeleccionOpciones", m.SeleccionOpciones),
            entrada("BuscarDatos", m.BuscarDatos),
            entrada("VisualizarCamposUsuarioRegistro", m.VisualizarCamposUsuarioRegistro));
    const HerramientasDialogosModulo &d = HerramientasDialogos();
    l.tabla("HerramientasDialogos", d, entrada("MantenimientoLista", d.MantenimientoLista),
            entrada("SeleccionEmpresasAConsolidar", d.SeleccionEmpresasAConsolidar),
            entrada("VisualizarDetalle", d.VisualizarDetalle),
            entrada("EditarFilasRegistro", d.EditarFilasRegistro));
    const HerramientasDocumentosModulo &o = HerramientasDocumentos();
    l.tabla("HerramientasDocumentos", o, entrada("AbrirDireccion", o.AbrirDireccion),
            entrada("DocumentacionElectronica", o.DocumentacionElectronica),
            entrada("VisualizarGrafico", o.VisualizarGrafico),
            entrada("AbrirURLWebCRM", o.AbrirURLWebCRM),
            entrada("ListadoProgramable", o.ListadoProgramable),
            entrada("AbrirDocumentoWord", o.AbrirDocumentoWord),
            entrada("MantenimientoRegistro", o.MantenimientoRegistro),
            entrada("AbrirGrabadoraAudio", o.AbrirGrabadoraAudio));
    const HerramientasInformesModulo &i = HerramientasInformes();
    l.tabla("HerramientasInformes", i, entrada("ImpresorasInstaladas", i.ImpresorasInstaladas),
            entrada("GenerarPaginas", i.GenerarPaginas),
            entrada("ExportarFiltro", i.ExportarFiltro));
    const HerramientasTeclasEstandar &t = HerramientasTeclas();
    l.tabla("HerramientasTeclas", t,
            entrada("PuedeConfigurarControlesNoVisibles", t.PuedeConfigurarControlesNoVisibles),
            entrada("AccesoProgramaAutorizado", t.AccesoProgramaAutorizado),
            entrada("DuplicarValorUltimo", t.DuplicarValorUltimo),
            entrada("CopiarRegistroAlBuffer", t.CopiarRegistroAlBuffer),
            entrada("PegarRegistroDelBuffer", t.PegarRegistroDelBuffer),
            entrada("DialogoFuente", t.DialogoFuente), entrada("GetBetterColor", t.GetBetterColor),
            entrada("VisualizarCamposRegistro", t.VisualizarCamposRegistro),
            entrada("VisualizarHistorialRegistroAccesos", t.VisualizarHistorialRegistroAccesos),
            entrada("VisualizarCamposUsuarioRegistro", t.VisualizarCamposUsuarioRegistro),
            entrada("VisualizarResponsabilidadDocumental", t.VisualizarResponsabilidadDocumental),
            entrada("RedimensionarDBGrid", t.RedimensionarDBGrid),
            entrada("Calculadora", t.Calculadora),
            entrada("BusquedaDobleClic", t.BusquedaDobleClic),
            entrada("InicializaCampoControl", t.InicializaCampoControl),
            entrada("GetTextoFromTEXTO", t.GetTextoFromTEXTO),
            entrada("AlternarDictado", t.AlternarDictado),
            entrada("AccesoMensajeriaInterna", t.AccesoMensajeriaInterna),
            entrada("EditorFormatosImpresos", t.EditorFormatosImpresos),
            entrada("AbrirRegistroRelacionado", t.AbrirRegistroRelacionado),
            entrada("ConsultarIA", t.ConsultarIA));
    const FormulariosMenuUsuarioHooks &u = FormulariosMenuUsuario();
    l.tabla("FormulariosMenuUsuario", u, entrada("CrearConsultaSQL", u.CrearConsultaSQL),
            entrada("CrearInformeUsuario", u.CrearInformeUsuario),
            entrada("LlamarConfiguracionInformes", u.LlamarConfiguracionInformes));
    const FormulariosDocumentosRegistro &r = FormulariosDocumentos();
    l.tabla("FormulariosDocumentos", r, entrada("LlamarPrograma", r.LlamarPrograma),
            entrada("ResponsabilidadDocumental", r.ResponsabilidadDocumental),
            entrada("DialogoImpresora", r.DialogoImpresora),
            entrada("AbrirDireccionWeb", r.AbrirDireccionWeb));
    const HerramientasServiciosForm &f = HerramientasServicios();
    l.tabla("HerramientasServicios", f, entrada("CrearVentanaProgreso", f.CrearVentanaProgreso),
            entrada("ElegirEmpresa", f.ElegirEmpresa),
            entrada("AbrirConfiguracionPersonal", f.AbrirConfiguracionPersonal),
            entrada("Diagnostico", f.Diagnostico), entrada("PrecalentarIA", f.PrecalentarIA),
            entrada("MostrarNavegadorWeb", f.MostrarNavegadorWeb));
    l.unica("TModuloDatos.FormularioRegistroINI", DatosRegistrosINI::FormularioRegistroINI());
    // The programmable listing of any data set (the detail viewer and the search forms).
    l.unica("ListadoProgramableDataSet", ListadoProgramableDataSetInstalado());
    return std::move(l).servicios();
}

const QStringList &ServiciosDeModulos()
{
    static const QStringList deModulos = {
        // The print module: the print-format editor behind Ctrl+P.
        QStringLiteral("HerramientasTeclas.EditorFormatosImpresos"),
        // The listings module: the listing designer behind the programmable listing.
        QStringLiteral("HerramientasDocumentos.ListadoProgramable"),
        // The listings module: its pages on a printer and its own text, HTML and XLS filters.
        QStringLiteral("HerramientasInformes.GenerarPaginas"),
        QStringLiteral("HerramientasInformes.ExportarFiltro"),
        // The listings module: the stored-query window of the user menu.
        QStringLiteral("FormulariosMenuUsuario.CrearConsultaSQL"),
        // The reports module: the custom report runner of the user menu.
        QStringLiteral("FormulariosMenuUsuario.CrearInformeUsuario"),
        // The reports module: the documents window of a record, opened as a program.
        QStringLiteral("HerramientasDocumentos.DocumentacionElectronica"),
        QStringLiteral("FormulariosDocumentos.LlamarPrograma"),
        // The reports module: the custom report designer of the user menu.
        QStringLiteral("FormulariosMenuUsuario.LlamarConfiguracionInformes"),
        // The assistant's module: the warm-up of its core store, dictation, and the entry point
        // behind the main menu's item.
        QStringLiteral("HerramientasServicios.PrecalentarIA"),
        QStringLiteral("HerramientasTeclas.AlternarDictado"),
        QStringLiteral("HerramientasTeclas.ConsultarIA"),
    };
    return deModulos;
}

const QStringList &ServiciosPendientes()
{
    static const QStringList pendientes = {};
    return pendientes;
}
