#include "modulo_sistema_informes.h"

#include "consultas_sql.h"
#include "disenador_listados.h"
#include "ejecutor_informes.h"
#include "listado_informe.h"

#include "base/errors.h"
#include "datamodule/herramientas_documentos.h"
#include "datamodule/servicios_informes.h"
#include "services/menus_usuario.h"

#include <QPrinter>

QString ModuloSistemaInformes::Nombre() const
{
    return QStringLiteral("Informes");
}

// No data module of its own yet: creating and finishing the module makes and frees nothing.
void ModuloSistemaInformes::Crear(plat::Component &, SesionEmpresa &) {}

void ModuloSistemaInformes::Finalizar() {}

void ModuloSistemaInformes::InstalarServicios()
{
    // The run-time listing: the data module's print and export services draw and filter its
    // pages.
    HerramientasInformes().GenerarPaginas = [](InformeQR &Informe, QPrinter &Impresora) {
        auto *listado = qobject_cast<TfGENELPRO *>(Informe.Informe);
        if (!listado)
            throw plat::Error(QStringLiteral("El informe no se puede imprimir."));
        const int desde = Informe.Ajustes.PrimeraPagina;
        const int hasta = Informe.Ajustes.UltimaPagina;
        // A PDF file is written by the suite's own PDF writer; a printer gets the pages painted.
        if (Impresora.outputFormat() == QPrinter::PdfFormat &&
            !Impresora.outputFileName().isEmpty())
            listado->GenerarPDF(Impresora.outputFileName(), desde, hasta);
        else
            listado->Generar(Impresora, desde, hasta);
    };
    HerramientasInformes().ExportarFiltro = [](InformeQR &Informe, const QString &Archivo,
                                               const QString &Formato) {
        auto *listado = qobject_cast<TfGENELPRO *>(Informe.Informe);
        if (!listado)
            throw plat::Error(QStringLiteral("El informe no se puede exportar en este formato."));
        listado->ExportarFiltro(Archivo, Formato);
    };

    // The listing designer behind the data module's programmable listing.
    HerramientasDocumentos().ListadoProgramable = ListadoProgramableDisenador;
    // The user menu's stored queries ("Adicional1") open the query window.
    FormulariosMenuUsuario().CrearConsultaSQL = CrearVentanaConsultaSQL;

    // The user menu's custom reports ("Informes1") open the report runner window.
    FormulariosMenuUsuario().CrearInformeUsuario = CrearVentanaInformeUsuario;

    // The documents window of a record and the custom report designer show web pages: the
    // program's start-up installs them from modulo_informes_web (InstalarVentanasWebInformes).
}
