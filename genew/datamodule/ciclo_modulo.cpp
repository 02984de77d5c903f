// The module's creation and destruction, its tables, and the general parameters (PARAGENE) with
// the values of the services unit that follow from them: numeric templates, tax rates and the
// base currency.
#include "apertura_tablas.h"
#include "modulo_datos.h"
#include "nombres_tablas.h"
#include "parametros_generales.h"
#include "sentencias_sql.h"

#include "common/clave_almacenada.h"
#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/opciones.h"
#include "common/rutinas_sistema.h"
#include "common/servicios_aplicacion.h"
#include "common/valores_servicios.h"
#include "data/data_source.h"
#include "data/database.h"
#include "data/query.h"
#include "data/table.h"

#include "dataset/field.h"

#include <memory>

namespace ciclo_modulo {

// PARAGENE's stored fields, as "name:type:size" (S 16-bit integer, I 32-bit integer, F float,
// T text of size characters, M memo).
const char kCicloCamposParamGenerales[] =
    "MargenIzquierdoImpresora:S:0 TipoLetraListados:T:30 FCompresionTLetraListados:F:0 "
    "FCompresionListados:F:0 TipoCombinacionTramas:T:15 CaracterSeparadorASCII:T:1 "
    "CaracterSeparadorCRLF:T:1 SolicitarDialogoImpresora:T:2 FmtVisualizacionPrevia:T:15 "
    "SolicitarCamposUsuario:T:2 Iva1:F:0 Recargo1:F:0 Iva2:F:0 Recargo2:F:0 Iva3:F:0 "
    "Recargo3:F:0 Iva4:F:0 Recargo4:F:0 Iva5:F:0 Recargo5:F:0 DtosCascadaVenta:T:2 "
    "TipoIVAPortesVenta:S:0 NumeroDtosLineaVenta:S:0 PrioridadDtosLineaVenta:T:10 "
    "IVARgoFinanciacionVenta:T:2 IncorporarDAmpliadaVenta:T:2 TipoPortesVenta:T:10 "
    "PortesPagadosDesdeVenta:F:0 IncluirPortesEnDtosVenta:T:2 TarifaEnMonedaOriginal:T:2 "
    "DtosCascadaCompra:T:2 TipoIVAPortesCompra:S:0 NumeroDtosLineaCompra:S:0 "
    "PrioridadDtosLineaCompra:T:10 IVARgoFinanciacionCompra:T:2 "
    "IncorporarDAmpliadaCompra:T:2 TipoComision:T:20 CantidadUdAltCompra:T:2 "
    "CantidadUdAltVenta:T:2 CodigoMonedaBase:S:0 CodigoMonedaEuro:S:0 "
    "CodigoMonedaNacional:S:0 PlantillaNumericaStd:T:50 Idiomas:M:0 UdAltVentaEnPedido:T:2 "
    "RazonSocial:T:40 Direccion:T:100 CodigoPostal:T:20 Poblacion:T:40 CodigoProvincia:T:2 "
    "Provincia:T:40 CodigoPlaza:T:9 CIF:T:30 Telefono:T:30 NombreTercero:T:40 "
    "DireccionTercero:T:100 CodigoPostalTercero:T:20 PoblacionTercero:T:40 "
    "ProvinciaTercero:T:40 CIFTercero:T:15 NombreOfIntrastat:T:40 DireccionOfIntrastat:T:100 "
    "CodigoPostalOfIntrastat:T:20 PoblacionOfIntrastat:T:40 ProvinciaOfIntrastat:T:40 "
    "CodigoOfIntrastat:T:8 IntrastatActivado:T:2 PersonaContacto:T:40 "
    "NombreRepresentante:T:40 CIFRepresentante:T:15 TituloRepresentante:T:40 FAX:T:15 "
    "PerfilesCategoriasGA:M:0 PlantillaNumericaExt:M:0 ListarRestricciones:T:2 "
    "PrevisualizacionSinRegla:T:2 IdRegistro:S:0 ValidarEntidadSucursal:T:2 "
    "CfgCorreoElectronico:M:0 DatosRegistroMercantil:T:255 HuellaDigitalCertificado:T:255 "
    "TipoUbicacionCertificado:T:10 TextoEMailEnvioDocs:M:0 DirecCorreoElectronico:T:100 "
    "PosicionCertificadoFirma:T:20 ControlImpresionGeneral:T:60 RangoOfertasWebDesde:I:0 "
    "RangoOfertasWebHasta:I:0 RangoClientesWebDesde:I:0 RangoClientesWebHasta:I:0 "
    "MargenBeneficioManoObra:F:0 MargenBeneficioMaterial:F:0 MargenBeneficioExternos:F:0 "
    "ModoMargenBeneficio:T:15 ResolucionImpresosPDF:I:0 CalendarioDiasFestivos:M:0 "
    "HuellaDigitalCertifSII:T:255 ModoAplicHuellaDigital:T:30 TipoCambioInvertido:T:2 "
    "RangoClientesPWebDesde:I:0 RangoClientesPWebHasta:I:0 CodigoEpigrafe:T:7 CfgIAG:M:0 "
    "HuellaDigitalCertifTrans:T:255";

// The calculated fields: the tax authority and the "SI"/"NO" flags that follow from it.
const char kCicloOrganismoTributario[] = "OrganismoTributario";
// Each name here becomes a two-character calculated field in declararParamGenerales, and
// ParamGeneralesCalcFields fills it by the same literal name, so a renamed or added entry has to
// be changed in both places.
const char *const kCicloIndicadoresFiscales[] = {"TieneTicketBAI",
                                                 "TieneTicketBAITransitorio",
                                                 "TieneBATUZ",
                                                 "TieneBATUZTransitorio",
                                                 "TieneBATUZEnFacturacion",
                                                 "TieneSDH",
                                                 "TieneLOGSDH",
                                                 "TieneDuXA",
                                                 "TieneLOGDuXA"};

// Turns the type letter of a field entry into a dataset type. T has no case of its own: it falls
// to the default along with any unknown letter, so a mistyped letter declares a text field instead
// of raising an error.
plat::FieldType tipoCampo(QChar tipo)
{
    switch (tipo.unicode()) {
    case 'S':
        return plat::FieldType::SmallInt;
    case 'I':
        return plat::FieldType::Integer;
    case 'F':
        return plat::FieldType::Float;
    case 'M':
        return plat::FieldType::Memo;
    default:
        return plat::FieldType::String;
    }
}

// Names a component of the module, as the module's design does.
template <typename T> T *nombrar(T *componente, const char *nombre)
{
    componente->SetName(QString::fromLatin1(nombre));
    return componente;
}

// Declares PARAGENE's fields on the table: first the stored ones, parsed from the text list, then
// the calculated ones, whose values come from ParamGeneralesCalcFields and not from the database.
void declararParamGenerales(TOKTTable &tabla)
{
    // The list is one literal joined from many pieces, and the blank at the end of each piece is
    // what separates its last entry from the first of the next. Without it two entries would run
    // together.
    const QStringList campos =
        QString::fromLatin1(kCicloCamposParamGenerales).split(u' ', Qt::SkipEmptyParts);
    for (const QString &campo : campos) {
        // "TipoLetraListados:T:30" splits into the name, the letter T and size 30, giving a String
        // field of 30; "Iva1:F:0" gives a Float of size 0. Every entry needs its three parts,
        // because they are read by position with no check.
        const QStringList partes = campo.split(u':');
        tabla.AddField(partes.at(0), tipoCampo(partes.at(1).at(0)), plat::Field::Kind::Data,
                       partes.at(2).toInt());
    }
    tabla.AddField(QString::fromLatin1(kCicloOrganismoTributario), plat::FieldType::String,
                   plat::Field::Kind::Calculated, 20);
    for (const char *indicador : kCicloIndicadoresFiscales) {
        tabla.AddField(QString::fromLatin1(indicador), plat::FieldType::String,
                       plat::Field::Kind::Calculated, 2);
    }
}

// The value of the first line "Clave=..." of a statement's text (its rows, or its error text,
// which holds no such line).
QString valorDeSeccion(const QString &Sentencia, const QString &Seccion, const QString &Clave)
{
    const ResultadoSentenciaSQL resultado =
        DatosSentencias::EjecutarSentenciaSQL(Sentencia, QStringLiteral("Database"));
    // A failed statement gives an empty string, so a flag filled from here can be blank as well as
    // "SI" or "NO".
    if (!resultado.Correcto)
        return QString();
    return GetValorOpcion(Clave, GetSeccionTexto(Seccion, resultado.Texto));
}

} // namespace ciclo_modulo

// Gives the components their names and fixed links and hooks up the handlers of ParamGenerales. It
// opens nothing: that is left to ModuloDatosCreate and CargarParametrosGenerales. The handlers
// capture this module, so the table must not fire them once the module is gone.
void TModuloDatos::DeclararComponentes()
{
    // A provisional name: CargarParametrosGenerales replaces it with the one NombreTablaReal
    // returns before it opens the table.
    ciclo_modulo::nombrar(ParamGenerales, "ParamGenerales")
        ->SetTableName(QStringLiteral("dbo.PARAGENE"));
    ciclo_modulo::declararParamGenerales(*ParamGenerales);
    // Saving the parameters refreshes the base currency through this handler. It does not reload
    // numeric templates or tax rates, which are read in CargarParametrosGenerales.
    ParamGenerales->SetAfterPost([this](plat::DataSet &tabla) { ParamGeneralesAfterPost(tabla); });
    ParamGenerales->SetOnCalcFields(
        [this](plat::DataSet &tabla) { ParamGeneralesCalcFields(tabla); });
    ciclo_modulo::nombrar(Usuario, "Usuario")->SetTableName(QStringLiteral("USUARIO"));
    // Responsabilidad, Moneda, GATablas, GAnalisis and RegistroAccesos get no table name here,
    // since theirs is worked out by NombreTablaReal in CargarParametrosGenerales. DSMoneda is
    // likewise linked to Moneda there.
    ciclo_modulo::nombrar(Responsabilidad, "Responsabilidad");
    ciclo_modulo::nombrar(IncAplicacion, "IncAplicacion")->SetTableName(QStringLiteral("INCAPLIC"));
    ciclo_modulo::nombrar(Empresa, "Empresa")->SetTableName(QStringLiteral("EMPRESA"));
    ciclo_modulo::nombrar(DSEmpresa, "DSEmpresa")->SetDataSet(Empresa);
    ciclo_modulo::nombrar(Moneda, "Moneda");
    ciclo_modulo::nombrar(DSMoneda, "DSMoneda");
    ciclo_modulo::nombrar(GATablas, "GATablas");
    ciclo_modulo::nombrar(GAnalisis, "GAnalisis");
    ciclo_modulo::nombrar(RegistroAccesos, "RegistroAccesos");
    ciclo_modulo::nombrar(QR_Export_Table, "QR_Export_Table");
    ciclo_modulo::nombrar(QR_Export_LTable, "QR_Export_LTable");
    ciclo_modulo::nombrar(DSQR_Export_Table, "DSQR_Export_Table")->SetDataSet(QR_Export_Table);
    ciclo_modulo::nombrar(Query1, "Query1");
}

// Brings the module up in a fixed order: defaults, general tables, first user, company parameters,
// operator, ready flags. It reads EmpresaActual, UsuarioActual and AliasBaseDatosModelo from the
// services unit, so those must hold their values before this runs.
void TModuloDatos::ModuloDatosCreate()
{
    ServiciosAplicacion &servicios = Aplicacion();

    // 1. Caches and buffers of a new session.
    BufferDatabaseTXT = BufferSentenciasSQL();
    // The template in force until PARAGENE is read; it stays if PlantillaNumericaStd is blank.
    Servicios().PlantillaEstandar = QStringLiteral("#,###.##");
    BufferActivado = false;
    BufferGeneral.clear();
    EsEliminacionMultiple = false;
    // "0" means no operator. The main programs skip step 5, so this routine leaves them with this
    // value.
    CodigoOperario = QStringLiteral("0");

    // 2. The general tables: a table of its own for USUARIO (so that it is created before
    // anything reads it), INCAPLIC on the general database, then whatever has a name.
    IncAplicacion->SetDatabaseName(servicios.ConexionGeneral().DatabaseName());
    {
        // The pointer destroys this extra table at the end of the block, so it is gone before step
        // 3 works on the module's own Usuario.
        std::unique_ptr<TOKTTable> usuarios = std::make_unique<TOKTTable>(this);
        usuarios->SetDatabaseName(servicios.ConexionGeneral().DatabaseName());
        usuarios->SetTableName(QStringLiteral("USUARIO"));
        servicios.AbrirTablasForm(*this);
        usuarios->Close();
    }

    // 3. The first user of an empty user table.
    // A table is bound to another database only while closed: binding drops its rows.
    if (Usuario->DatabaseName() != servicios.ConexionGeneral().DatabaseName()) {
        Usuario->Close();
        Usuario->SetDatabaseName(servicios.ConexionGeneral().DatabaseName());
    }
    // An empty USUARIO gets its administrator, with a password, before anything else runs; a
    // cancelled prompt leaves it empty, and the sign-on then asks again.
    const bool usuariosAbiertos = Usuario->Active() || servicios.AperturaTablaOK(*Usuario);
    // If the table could not be opened there is no telling whether it is empty, so no
    // administrator is asked for.
    if (usuariosAbiertos)
        DefinirUsuarioAdministradorInicial();
    IncAplicacion->Close();

    // 4. The suite's main programs read the company's data through their own modules.
    const bool programaPrincipal = EsProgramaActual(QStringLiteral("DAZEVE.EXE")) ||
                                   EsProgramaActual(QStringLiteral("VELDWIN.EXE")) ||
                                   EsProgramaActual(QStringLiteral("BreltoERP.EXE"));
    // For the main programs this routine loads neither the parameters nor the tax rates, the base
    // currency or the operator.
    if (!programaPrincipal) {
        // Company 0 means that none is active, so there is no row to find and there are no
        // parameters to load.
        if (Servicios().EmpresaActual != 0) {
            bool situada = false;
            // An error during the search counts as not found: the user is warned and the start
            // goes on.
            try {
                situada = Empresa->Active() && Empresa->FindKey({Servicios().EmpresaActual});
            } catch (const std::exception &) {
                situada = false;
            }
            if (!situada) {
                MensajeAviso(QStringLiteral(
                    "¡No ha sido posible posicionar el objeto de la tabla EMPRESA!"));
            }
            // Runs even when the company's row was not found. ParamGeneralesCalcFields allows for
            // that by comparing the row's code with EmpresaActual before it reads the
            // configuration.
            CargarParametrosGenerales();
        }

        // 5. The signed-on user's operator, once a company's database is active.
        if (servicios.ConexionEmpresa().DatabaseName().compare(Servicios().AliasBaseDatosModelo,
                                                               Qt::CaseInsensitive) != 0) {
            // The user name goes through TextoLiteralSQL because it becomes part of the
            // statement's text; joined in raw, a quote in the name would break the statement.
            const ResultadoSentenciaSQL operario = DatosSentencias::EjecutarSentenciaSQL(
                QStringLiteral("SELECT Codigo FROM OPERARIO WHERE CodigoUsuario = ") +
                    TextoLiteralSQL(Servicios().UsuarioActual),
                QStringLiteral("Database"));
            bool numero = false;
            // The text must be one whole number: "12" gives operator "12", while an empty result,
            // a failed statement or several rows such as "12" and "15" give "0".
            const int codigo = operario.Correcto ? operario.Texto.trimmed().toInt(&numero) : 0;
            CodigoOperario = QString::number(numero ? codigo : 0);
        }
    }

    // 6. Last: the module is ready.
    HayQueEsperarALaListaRejillasCambiadas = true;
    // Emptied between raising and lowering the wait flag, so that code which respects the flag
    // keeps off the list meanwhile.
    ListaRejillasCambiadas.clear();
    HayQueEsperarALaListaRejillasCambiadas = false;
    // Both flags are set after everything else, so an exception in an earlier step leaves the
    // module marked as not ready. ModuloDatosDestroy lowers them before it clears anything.
    Servicios().ModuloDatosCreado = true;
    m_moduloCreado = true;
}

// Loads what depends on the active company: templates and tax rates from PARAGENE, then the
// company's tables, and the base currency last because it needs both the parameters and Moneda. If
// PARAGENE does not open, the later stages still run.
void TModuloDatos::CargarParametrosGenerales()
{
    ParamGenerales->SetTableName(DatosNombresTablas::NombreTablaReal(QStringLiteral("PARAGENE")));
    if (DatosAperturaTablas::AbrirEIniciarTablaOK(*ParamGenerales)) {
        // An error halfway keeps the values already assigned and leaves the remaining ones as they
        // were; the user sees the message and loading continues with the tables.
        try {
            const auto campo = [this](const QString &nombre) {
                return ParamGenerales->FieldByName(nombre);
            };
            // Numeric templates: the standard one, and templates 1 to 5 with the fragments of
            // field names that take them ("PlantillaNumerica2=#,##0.000 Precio,PrecioCoste").
            const QString estandar = campo(QStringLiteral("PlantillaNumericaStd"))->AsString();
            // A blank field keeps the current template, whereas "Ninguna" is an explicit choice of
            // no template and stores an empty string.
            if (!estandar.isEmpty())
                Servicios().PlantillaEstandar =
                    estandar == QLatin1String("Ninguna") ? QString() : estandar;
            const QString extendidas = campo(QStringLiteral("PlantillaNumericaExt"))->AsString();
            // Slots are numbered from 1 to match the option names, so slot 0 is not touched here.
            for (int i = 1; i <= 5; ++i) {
                const QString clave = QStringLiteral("PlantillaNumerica") + QString::number(i);
                // A template that the text does not mention takes the standard one, which is why
                // PlantillaEstandar has to be settled before this loop.
                if (!extendidas.contains(clave)) {
                    Servicios().PlantillasExtendidas[size_t(i)] = Servicios().PlantillaEstandar;
                    continue;
                }
                const QString valor = GetValorOpcion(clave, extendidas);
                // The value is cut at blanks. "#,##0.000 Precio,PrecioCoste" gives the template
                // "#,##0.000" and the fragments Precio and PrecioCoste. A template therefore
                // cannot contain a blank, a third word is ignored, and a value without blanks
                // gives an empty fragment list.
                Servicios().PlantillasExtendidas[size_t(i)] = valor.section(u' ', 0, 0);
                QStringList fragmentos = valor.section(u' ', 1, 1).split(u',', Qt::SkipEmptyParts);
                fragmentos.sort(Qt::CaseInsensitive);
                fragmentos.removeDuplicates();
                Servicios().CamposPlantillaExtendida[size_t(i)] = fragmentos;
            }
            // Tax rates: 0 is the exempt one.
            PorcentajeIVA[0] = 0;
            PorcentajeRgo[0] = 0;
            for (int i = 1; i <= 5; ++i) {
                // Position i holds the rates of tax type i, so Iva2 and Recargo2 land in position
                // 2 of their arrays. The fields are declared as "Iva1" to "Iva5" and asked for as
                // "IVA1" to "IVA5", so this relies on a name lookup that ignores case.
                PorcentajeIVA[size_t(i)] =
                    campo(QStringLiteral("IVA") + QString::number(i))->AsFloat();
                PorcentajeRgo[size_t(i)] =
                    campo(QStringLiteral("Recargo") + QString::number(i))->AsFloat();
            }
        } catch (const std::exception &error) {
            MensajeAviso(QString::fromUtf8(error.what()));
        }
    }

    // The company's tables, each in a known state.
    const std::pair<TOKTTable *, const char *> tablas[] = {{Responsabilidad, "RESPDOC"},
                                                           {GATablas, "GRANTAB"},
                                                           {GAnalisis, "GRANALIS"},
                                                           {RegistroAccesos, "REGACCES"},
                                                           {Moneda, "MONEDA"}};
    for (const auto &[tabla, nombre] : tablas) {
        tabla->SetTableName(DatosNombresTablas::NombreTablaReal(QString::fromLatin1(nombre)));
        // The result is not checked: a table that reports failure stays as it is and the next one
        // is still tried. CargarMonedaBase makes its own check of Moneda.
        DatosAperturaTablas::AbrirEIniciarTablaOK(*tabla);
    }
    DSMoneda->SetDataSet(Moneda);

    // Code 0 stands for an unknown currency, when PARAGENE is closed or the field cannot be read.
    // Unless MONEDA has a row 0, CargarMonedaBase then applies its defaults.
    int monedaBase = 0;
    try {
        if (ParamGenerales->Active())
            monedaBase =
                ParamGenerales->FieldByName(QStringLiteral("CodigoMonedaBase"))->AsInteger();
    } catch (const std::exception &) {
        monedaBase = 0;
    }
    CargarMonedaBase(monedaBase);
}

// Copies the currency's decimals, rate, abbreviation and description to the services unit, either
// all from its row or all from the defaults. It is called on loading and after each save of the
// parameters, and the search moves Moneda's current row.
void TModuloDatos::CargarMonedaBase(int Codigo)
{
    bool encontrada = false;
    try {
        // The parameters may be saved while Moneda is closed, so the table is named and opened
        // here when needed.
        if (!Moneda->Active()) {
            Moneda->SetTableName(DatosNombresTablas::NombreTablaReal(QStringLiteral("MONEDA")));
            DatosAperturaTablas::AbrirEIniciarTablaOK(*Moneda);
        }
        if (Moneda->Active() && Moneda->FindKey({Codigo})) {
            Servicios().DecimalesMonedaBase =
                Moneda->FieldByName(QStringLiteral("Decimales"))->AsInteger();
            Servicios().CambioMonedaBase = Moneda->FieldByName(QStringLiteral("Cambio"))->AsFloat();
            Servicios().AbreviaturaMonedaBase =
                Moneda->FieldByName(QStringLiteral("Abreviatura"))->AsString();
            Servicios().DescripcionMonedaBase =
                Moneda->FieldByName(QStringLiteral("Descripcion"))->AsString();
            // Set after the last read. If an earlier one throws, the flag is still false and the
            // defaults below overwrite the values already copied, so no mixture of two currencies
            // remains.
            encontrada = true;
        }
    } catch (const std::exception &) {
        encontrada = false;
    }
    if (!encontrada) {
        Servicios().DecimalesMonedaBase = 0;
        // A rate of 1 is neutral, since multiplying or dividing by it leaves an amount unchanged;
        // 0 would not be.
        Servicios().CambioMonedaBase = 1;
        Servicios().AbreviaturaMonedaBase.clear();
        Servicios().DescripcionMonedaBase.clear();
    }
}

// Undoes the session state that ModuloDatosCreate set up: ready flags, list of changed grids and
// buffers. It does not close the tables.
void TModuloDatos::ModuloDatosDestroy()
{
    // First: nothing may take the module for a ready one while it goes.
    m_moduloCreado = false;
    Servicios().ModuloDatosCreado = false;
    ListaRejillasCambiadas.clear();
    BufferDatabaseTXT = BufferSentenciasSQL();
    BufferGeneral.clear();
}

void TModuloDatos::ParamGeneralesAfterPost(plat::DataSet &DataSet)
{
    // The code is read from the row just saved, and a failed read becomes 0, as in
    // CargarParametrosGenerales.
    int codigo = 0;
    try {
        codigo = DataSet.FieldByName(QStringLiteral("CodigoMonedaBase"))->AsInteger();
    } catch (const std::exception &) {
        codigo = 0;
    }
    CargarMonedaBase(codigo);
}

// Works out the tax authority first and derives the flags from its text. Each run executes at
// least one statement on PARAFACT, for TieneLOGDuXA, and a second one when the authority contains
// "SDH", so recalculating has a database cost.
void TModuloDatos::ParamGeneralesCalcFields(plat::DataSet &DataSet)
{
    const auto poner = [&DataSet](const char *campo, const QString &valor) {
        DataSet.FieldByName(QString::fromLatin1(campo))->SetAsString(valor);
    };
    const QString si = QStringLiteral("SI");
    const QString no = QStringLiteral("NO");

    // The tax authority: the demonstration one, or the company's own. Its entry in the
    // company's configuration is scrambled, name and value. Only the active company's row is
    // read: Empresa may stand on another one when the active company was not found.
    QString organismo;
    // The demonstration authority takes precedence over the company's, but needs both the demo
    // option and a value. When neither source applies the text stays empty, and the flags that
    // depend on it come out as "NO".
    if (Servicios().OpcionesModoDemo.contains(QLatin1String("TicketBAIDemo")) &&
        !OrganismoTributarioDemo.isEmpty()) {
        organismo = OrganismoTributarioDemo;
    } else if (Empresa->Active() && !Empresa->IsEmpty() &&
               Empresa->FieldByName(QStringLiteral("Codigo"))->AsInteger() ==
                   Servicios().EmpresaActual) {
        const QString configuracion =
            Empresa->FieldByName(QStringLiteral("Configuracion"))->AsString();
        const QString clave = Aplicacion().EncriptarTextoOKT(
            QString::fromLatin1(ciclo_modulo::kCicloOrganismoTributario));
        organismo = DesencriptarTextoOKT(GetValorOpcion(clave, configuracion));
    }
    poner(ciclo_modulo::kCicloOrganismoTributario, organismo);

    // The matches are on parts of the text and respect case. "Bizkaia (T)" sets TieneTicketBAI,
    // TieneBATUZ and both of their transitional flags to "SI"; plain "Araba" sets TieneTicketBAI
    // alone of those four.
    const bool transitorio = organismo.contains(QLatin1String("(T)"));
    const bool ticketBAI = organismo.contains(QLatin1String("Araba")) ||
                           organismo.contains(QLatin1String("Gipuzkoa")) ||
                           organismo.contains(QLatin1String("Bizkaia"));
    poner("TieneTicketBAI", ticketBAI ? si : no);
    poner("TieneTicketBAITransitorio", ticketBAI && transitorio ? si : no);
    // Fixed at "SI" whatever the authority is.
    poner("TieneBATUZEnFacturacion", si);

    const bool batuz = organismo.contains(QLatin1String("Bizkaia"));
    poner("TieneBATUZ", batuz ? si : no);
    poner("TieneBATUZTransitorio", batuz && transitorio ? si : no);

    // Both flags start at "NO", so the block below has to deal only with an authority that
    // contains "SDH".
    poner("TieneSDH", no);
    poner("TieneLOGSDH", no);
    if (organismo.contains(QLatin1String("SDH"))) {
        poner("TieneSDH", si);
        // The descending order puts the row with the highest IdRegistro first, and valorDeSeccion
        // takes the first match, so that row's setting wins. The flag receives the configured text
        // as it stands.
        poner("TieneLOGSDH", ciclo_modulo::valorDeSeccion(
                                 QStringLiteral("SELECT CfgOrganismoTributario FROM PARAFACT "
                                                "ORDER BY IdRegistro DESC"),
                                 QStringLiteral("SDH"), QStringLiteral("LOGSDH")));
    }
    // Does not depend on the authority; its LOG flag is read from the configuration on every
    // calculation.
    poner("TieneDuXA", si);
    poner("TieneLOGDuXA",
          ciclo_modulo::valorDeSeccion(
              QStringLiteral("SELECT CfgTransporte FROM PARAFACT ORDER BY IdRegistro DESC"),
              QStringLiteral("DuXA"), QStringLiteral("LOGDuXA")));
}

// Hands out the module's own table, not a copy: callers share its current row and must not keep
// the reference beyond the module's life.
TOKTTable &ParamGenerales()
{
    return *ModuloDatos().ParamGenerales;
}

// The tolerant way to read a parameter: with no module, a closed table or an unknown field it
// returns an empty string, which the caller cannot tell from a blank parameter.
QString ParametroGeneral(const QString &Campo)
{
    TModuloDatos *modulo = TModuloDatos::Instancia();
    if (!modulo || !modulo->ParamGenerales->Active())
        return QString();
    const plat::Field *campo = modulo->ParamGenerales->FindField(Campo);
    return campo ? campo->AsString() : QString();
}

// Indexed by tax type: position 0 is the exempt rate and positions 1 to 5 are Iva1 to Iva5. Being
// a reference to the module's array, it shows new values after a reload.
const std::array<double, 6> &PorcentajeIVA()
{
    return ModuloDatos().PorcentajeIVA;
}

// Uses the same positions as PorcentajeIVA, so one tax type indexes both arrays.
const std::array<double, 6> &PorcentajeRgo()
{
    return ModuloDatos().PorcentajeRgo;
}
