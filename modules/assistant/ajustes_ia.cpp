/*
 * Gathers the assistant's settings into one value. The key comes from the activation module, the
 * model from the company's parameters table, and the addresses and certificate file from the
 * assistant's section of the INI file.
 */
#include "ajustes_ia.h"

#include "common/opciones.h"
#include "data/table.h"
#include "datamodule/archivos_ini.h"
#include "datamodule/parametros_generales.h"
#include "dataset/field.h"
#include "services/activacion_principal.h"

namespace {

QString valorIni(const QString &Clave, const QString &Defecto)
{
    return DatosArchivosINI::LeerValorArchivoINI(QString(), activacion_principal::kSeccionIA, Clave,
                                                 Defecto)
        .trimmed();
}

} // namespace

AjustesAsistenteIA AjustesIAPrograma()
{
    AjustesAsistenteIA ajustes;
    ajustes.Cliente.ApiKey = activacion_principal::ClaveIA();
    const TOKTTable *parametros = &ParamGenerales();
    const plat::Field *cfg = parametros && parametros->Active()
                                 ? parametros->FindField(QStringLiteral("CfgIAG"))
                                 : nullptr;
    // Without an active parameters table or the CfgIAG field, LangModel keeps the value the
    // structure starts with.
    if (cfg)
        ajustes.Cliente.LangModel =
            GetValorOpcion(QStringLiteral("LangModel"), cfg->AsString()).trimmed();
    // BaseUrl is passed as its own default, so the starting address is defined in AjustesClienteIA
    // and not repeated here.
    ajustes.Cliente.BaseUrl = valorIni(kUrlServicioIA, ajustes.Cliente.BaseUrl);
    ajustes.Cliente.CaFile = valorIni(kCertificadosServicioIA, QString());
    ajustes.UrlGeocodificacion =
        valorIni(kUrlGeocodificacionIA, QStringLiteral("https://nominatim.openstreetmap.org"));
    ajustes.UrlMapas = valorIni(kUrlMapasIA, QStringLiteral("https://www.openstreetmap.org"));
    return ajustes;
}
