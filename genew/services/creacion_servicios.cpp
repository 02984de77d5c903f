// The set-up of the run: what the services form does once, after the start-up reader has fixed
// the settings: the leftovers of earlier runs, the model and general databases connected (asking
// for the SQL password when the server refuses it, creating a database that does not exist), the
// name lists and the foreign-key lists.
#include "geneinic.h"
#include "servicios_estandar.h"
#include "servicios_maquina.h"

#include "aplicacion.h"
#include "common/escala_pantalla.h"
#include "common/valores_servicios.h"

#include "common/mensajes.h"
#include "common/rutinas_sistema.h"
#include "common/rutinas_texto.h"
#include "data/component_routines.h"
#include "data/database.h"
#include "data/query.h"
#include "data/table.h"
#include "datamodule/archivos_ini.h"
#include "datamodule/sentencias_sql.h"

#include "base/clock.h"
#include "base/errors.h"
#include "sql/connection.h"
#include "sql/sql_error.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

namespace creacion_servicios {

// The address that the distributor's menu entry opens when the configuration leaves it to the
// program ("Por Defecto" or nothing).
const char kDireccionWebFabricante[] = "https://duvurov.example/";

// How many refused passwords the start-up asks again for before it gives up: the operator at a
// terminal has no other way to stop the questions.
constexpr int kIntentosClaveSQL = 5;

const char16_t kImposibleIniciar[] = u"¡Imposible iniciar la aplicación!. Motivo: ";

// The failure of opening a connection as the SQL layer tells it.
plat::sql::SqlError::Kind tipoFallo(const std::exception &fallo)
{
    const auto *sql = dynamic_cast<const plat::sql::SqlError *>(&fallo);
    return sql ? sql->kind() : plat::sql::SqlError::Kind::Other;
}

// The connection's settings for a database, as the services form connects it.
void prepararConexion(TfGENEINIC &servicios, TOKTDatabase &conexion, const QString &baseDatos)
{
    conexion.Close();
    conexion.FormatoFechaSQL = Servicios().FormatoFechaSQL;
    conexion.Params().Assign(servicios.ParametrosConexion(baseDatos));
    conexion.SetAliasName(baseDatos);
    conexion.SetTransIsolation(TOKTDatabase::tiReadCommitted);
}

// A DAZEVE.MAP line of three blank-separated fields: the second and the third joined by "=",
// "_" standing for a blank. Other lines stay as they are.
QString lineaDAZEVEMAP(const QString &linea)
{
    const QStringList campos = linea.simplified().split(u' ');
    if (campos.size() != 3)
        return linea;
    QString entrada = campos.at(1) + u'=' + campos.at(2);
    return entrada.replace(u'_', u' ');
}

} // namespace creacion_servicios

bool TfGENEINIC::FormCreate()
{
    using namespace Qt::Literals::StringLiterals;
    ValoresServicios &valores = Servicios();
    FormulariosActivados.clear();
    MainFormActivated = false;
    valores.IntroSiguienteControl = true;
    ListaRegistroLog.clear();
    valores.InicioAplicacion = plat::now().value();
    valores.ModuloDatosCreado = false;
    ListaControlesNoVisibles.clear();
    CacheMensajesIdioma.clear();
    // The screen scale, the visual style and the theme layer, before anything is shown; a
    // theme that cannot be used only costs the user a warning.
    CargarAspectoAplicacion();
    if (valores.ModalidadInterfazOperativa == "Lateral"_L1)
        valores.DesplazamientoLateral = ScaleValue(100);

    // A ".manifest" beside the program asks for a start afresh: deleted, the program starts
    // again with its arguments; if it cannot be deleted, the administrator is told.
    const QString programa =
        QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    if (!programa.isEmpty() && QFileInfo::exists(programa + u".manifest"_s)) {
        QFile::remove(programa + u".manifest"_s);
        if (QFileInfo::exists(programa + u".manifest"_s)) {
            ShowMessage(u"¡No ha sido posible eliminar el archivo .manifest! Póngase en contacto "
                        "con el administrador del sistema."_s);
        } else {
            // The copy gets the user, the configuration file and the language, never the
            // password: the user signs on again.
            QProcess::startDetached(programa, ServiciosEstandar::GetParametrosEntrada());
        }
        SolicitarTerminacion();
        return false;
    }

    // The leftovers of earlier runs.
    // (A folder not known yet has no leftovers to delete.)
    for (const auto &[carpeta, patron] :
         {std::pair{valores.DirectorioPrograma, u"_QS*.*"_s},
          std::pair{valores.DirectorioTemporalWindows, u"QRP*.TMP"_s},
          std::pair{valores.DirectorioTemporalWindows, u"SB_*.TMP"_s}}) {
        if (!carpeta.isEmpty())
            BorrarArchivos(carpeta + patron);
    }

    valores.EmpresaActual = 0;
    valores.LogotipoEmpresa = u"LOGO.BMP"_s;

    try {
        valores.SesionSQL = 0;
        if (!ConectarBaseDatos(*Database, valores.AliasBaseDatosModelo, true) ||
            !ConectarBaseDatos(*DatabaseGeneral, valores.AliasBaseDatosGeneral, false)) {
            SolicitarTerminacion();
            return false;
        }
        valores.IntercalacionTextos =
            DatosSentencias::EjecutarSentenciaSQL(
                u"SELECT TOP 1 collation_name   FROM information_schema.columns   WHERE "
                "table_name = 'TXIDIOMA'"_s,
                u"DatabaseGeneral"_s, u"Silenciosa,No Crear Tabla"_s)
                .Texto.trimmed();
        InstalarGestionExcepciones();
        valores.TransaccionEnCurso = false;
        valores.TransaccionConErrores = false;
    } catch (const std::exception &fallo) {
        MensajeErrorFatal(QString::fromUtf16(creacion_servicios::kImposibleIniciar) +
                          TextoDeError(fallo));
        SolicitarTerminacion();
        return false;
    }

    // The name lists of the working folder; a missing file leaves its list empty.
    ListaDAZEVEMAP.clear();
    if (ServiciosMaquina::LoadFromFile(ListaDAZEVEMAP,
                                       valores.DirectorioTrabajo + u"DAZEVE.MAP"_s)) {
        for (QString &linea : ListaDAZEVEMAP)
            linea = creacion_servicios::lineaDAZEVEMAP(linea);
    }
    ServiciosMaquina::LoadFromFile(ListaBreltoERPMAP,
                                   valores.DirectorioTrabajo + u"BreltoERP.MAP"_s);
    ServiciosMaquina::LoadFromFile(ListaDAZEVEVDE, valores.DirectorioTrabajo + u"DAZEVE.VDE"_s);
    ListaEmpresasAConsolidar.clear();

    // The application's events: the hints' display time, and the message hook once the main
    // frame asks for it.
    if (QCoreApplication *aplicacion = QCoreApplication::instance())
        aplicacion->installEventFilter(this);

    // The forced termination runs only when a time above 0 minutes is configured; what it does
    // is the timer's handler.
    if (!TimerAplicacion) {
        TimerAplicacion = new QTimer(this);
        TimerAplicacion->setObjectName(u"TimerAplicacion"_s);
        TimerAplicacion->setInterval(15000);
        connect(TimerAplicacion, &QTimer::timeout, this, &TfGENEINIC::TimerAplicacionTimer);
    }
    if (ServiciosEstandar::MinutosForzarTerminacion() <= 0)
        TimerAplicacion->stop();
    else
        TimerAplicacion->start();

    // The user-defined fields' table must exist in the general database.
    TOKTTable campos(this);
    campos.SetName(u"CamposUsuario"_s);
    campos.SetTableName(u"CAMPOUSR"_s);
    const bool camposAbiertos = AperturaTablaOK(campos);
    campos.Close();
    if (!camposAbiertos) {
        SolicitarTerminacion();
        return false;
    }

    valores.VersionSQLServer = GetVersionSQLServer();
    if (valores.URLAccesoMenuWebDistribuidor.isEmpty() ||
        valores.URLAccesoMenuWebDistribuidor == "Por Defecto"_L1) {
        valores.URLAccesoMenuWebDistribuidor =
            QLatin1String(creacion_servicios::kDireccionWebFabricante);
    } else if (valores.URLAccesoMenuWebDistribuidor == "Ninguna"_L1) {
        valores.URLAccesoMenuWebDistribuidor.clear();
    }
    CargarClavesForaneas();

    const ResultadoSentenciaSQL sesion = DatosSentencias::EjecutarSentenciaSQL(
        u"SELECT @@spid"_s, u"DatabaseGeneral"_s, u"Silenciosa,No Crear Tabla"_s);
    bool numero = false;
    const int spid = sesion.Texto.trimmed().toInt(&numero);
    valores.SesionSQL = sesion.Correcto && numero ? spid : 0;
    return true;
}

bool TfGENEINIC::ConectarBaseDatos(TOKTDatabase &Conexion, const QString &NombreBD, bool PedirClave)
{
    using namespace Qt::Literals::StringLiterals;
    using Kind = plat::sql::SqlError::Kind;
    // Checked before anything opens: the level becomes part of a statement.
    const QString aislamiento = SentenciaNivelAislamiento();
    creacion_servicios::prepararConexion(*this, Conexion, NombreBD);
    bool creada = false;
    for (int intento = 0;; ++intento) {
        try {
            Conexion.Open();
            break;
        } catch (const std::exception &fallo) {
            const Kind tipo = creacion_servicios::tipoFallo(fallo);
            if (tipo == Kind::MissingDatabase && !creada) {
                // Only a database that does not exist is created; a server that is down or
                // refuses the login is reported.
                if (!CreacionBaseDatosOK(NombreBD))
                    return false;
                creada = true;
                continue;
            }
            if (tipo != Kind::Login || !PedirClave ||
                intento + 1 >= creacion_servicios::kIntentosClaveSQL) {
                throw;
            }
            if (!PedirClaveSQL())
                continue; // a blank password refused: the same parameters again
            creacion_servicios::prepararConexion(*this, Conexion, NombreBD);
        }
    }
    Conexion.Conexion().execute(aislamiento);
    return true;
}

bool TfGENEINIC::PedirClaveSQL()
{
    using namespace Qt::Literals::StringLiterals;
    QString clave = u"Password"_s;
    Mensaje(u"P"_s,
            u"La clave de inicio de sesión de SQL Server no coincide con la registrada. Puede "
            "introducirla ahora si lo desea: "_s,
            clave, QString());
    if (clave.isEmpty()) {
        QString respuesta;
        Mensaje(u"C"_s, u"¿Está seguro de que desea dejar la contraseña en blanco?"_s, respuesta,
                u"NO"_s);
        if (respuesta != "SI"_L1)
            return false;
    }
    Servicios().ClaveUsuarioSQL = clave;
    Servicios().AjustesConexionSQL.password = clave;
    // The password serves this run even when it cannot be kept for the next one.
    try {
        DatosArchivosINI::GrabarValorArchivoINI(Servicios().ArchivoINI, u"Microsoft SQL Server"_s,
                                                u"ClaveUsuarioSQL"_s, EncriptarTextoOKT(clave));
    } catch (const std::exception &fallo) {
        MensajeAviso(u"No ha sido posible guardar la clave en el archivo de configuración. "_s +
                     TextoDeError(fallo));
    }
    return true;
}

void TfGENEINIC::FormDestroy()
{
    if (TimerAplicacion)
        TimerAplicacion->stop();
    for (QStringList *lista :
         {&FormulariosActivados, &ListaBreltoERPMAP, &ListaDAZEVEVDE, &ListaDAZEVEMAP,
          &ListaClavesForaneas, &ListaDestinosClavesForaneas, &ListaEmpresasAConsolidar,
          &ListaControlesNoVisibles, &CacheMensajesIdioma, &ListaRegistroLog}) {
        lista->clear();
    }
    Servicios().TablasRegistroAcceso.clear();
}

void TfGENEINIC::CargarClavesForaneas()
{
    using namespace Qt::Literals::StringLiterals;
    ListaClavesForaneas.clear();
    ListaDestinosClavesForaneas.clear();
    QStringList lineas;
    for (const QString &archivo : {u"FORGKEYS.TXT"_s, u"FORGKEYS.ESP"_s}) {
        QStringList delArchivo;
        if (ServiciosMaquina::LoadFromFile(delArchivo, Servicios().DirectorioTrabajo + archivo))
            lineas += delArchivo;
    }
    for (const QString &linea : std::as_const(lineas)) {
        const qsizetype barra = linea.indexOf(u'|');
        if (barra < 0)
            continue;
        const QString clave = linea.left(barra);
        const QString valor = linea.mid(barra + 1);
        const QString campos = valor.section(u'|', 0, 0);
        const QString destinos = valor.section(u'|', 1, 1);
        if (!campos.contains(u',')) {
            ListaClavesForaneas.append(clave + u'=' + campos);
            if (!destinos.isEmpty())
                ListaDestinosClavesForaneas.append(clave + u'=' + destinos);
            continue;
        }
        const QStringList listaDestinos = destinos.split(u',');
        if (clave.startsWith("*."_L1) && !listaDestinos.value(0).isEmpty())
            ListaDestinosClavesForaneas.append(clave + u'=' + listaDestinos.value(0));
        const QStringList listaCampos = campos.split(u',');
        for (qsizetype p = 0; p < listaCampos.size(); ++p) {
            const QString &campo = listaCampos.at(p);
            if (campo.isEmpty())
                continue;
            ListaClavesForaneas.append(clave + u'=' + campo);
            if (!listaDestinos.value(p).isEmpty())
                ListaDestinosClavesForaneas.append(campo + u'=' + listaDestinos.value(p));
            else if (!destinos.isEmpty())
                ListaDestinosClavesForaneas.append(campo + u'=' + destinos);
        }
    }
}

QString TfGENEINIC::GetVersionSQLServer()
{
    using namespace Qt::Literals::StringLiterals;
    try {
        TOKTQuery consulta(this);
        consulta.SetDatabaseName(u"master"_s);
        consulta.SetSQL(u"SELECT @@VERSION"_s);
        consulta.Open();
        QString version = consulta.Fields(0)->AsString();
        while (version.contains("  "_L1))
            version.replace("  "_L1, " "_L1);
        return version;
    } catch (const std::exception &) {
        return QString();
    }
}
