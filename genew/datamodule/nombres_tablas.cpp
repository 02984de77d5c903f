// Table and index names as SQL and the table component need them, this station's names for
// temporary work tables, the access-register purge and moving a form to another company.
#include "nombres_tablas.h"

#include "posiciones_tabla.h"
#include "sentencias_sql.h"

#include "identificador_puesto.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/metodos_publicados.h"
#include "common/rutinas_texto.h"
#include "common/servicios_aplicacion.h"
#include "common/valores_servicios.h"
#include "data/database.h"
#include "data/query.h"
#include "data/table.h"

#include "base/clock.h"
#include "base/errors.h"

namespace nombres_tablas {

// Registering a temporary name may clash with another station taking the same number at the
// same moment; after this many clashes something else is wrong.
constexpr int kNombresIntentosRegistro = 20;

// The name of the owner of a temporary table: that of a form or of a data module (the
// application's own components), "Unknown" for anything else.
QString propietario(plat::Component *propietario)
{
    // Null is tested first because the lines below use the object; a component without a name
    // cannot be told apart in the register either.
    if (!propietario || propietario->Name().isEmpty())
        return QStringLiteral("Unknown");
    // A form counts whoever owns it. Any other component counts only when the application owns it
    // directly, so a control placed inside a form gives "Unknown".
    if (EsFormulario(propietario) || propietario->Owner() == &plat::Component::Application())
        return propietario->Name();
    return QStringLiteral("Unknown");
}

} // namespace nombres_tablas

QString DatosNombresTablas::NombreTablaReal(const QString &NombreTabla)
{
    // The search is case-sensitive and looks anywhere in the name, so "GENERAL.dbo.USUARIO" stays
    // whole while "A.B.C" still gets the prefix.
    if (NombreTabla.contains(QLatin1String("dbo.")))
        return NombreTabla;
    // A backslash or a colon is what marks the setting as a folder: with "C:\Temp" a temporary
    // name stays bare, with a database name such as "GENERAL" it gets the prefix.
    if (EsTablaTemporal(NombreTabla) && (Servicios().BaseDatosTablasTemporales.contains(u'\\') ||
                                         Servicios().BaseDatosTablasTemporales.contains(u':')))
        return NombreTabla;
    return QStringLiteral("dbo.") + NombreTabla;
}

QString DatosNombresTablas::NombreTablaOriginal(const QString &NombreTabla)
{
    // Without a dot lastIndexOf gives -1, so the text is taken from position 0 and the whole name
    // comes back.
    return NombreTabla.mid(NombreTabla.lastIndexOf(u'.') + 1);
}

QString DatosNombresTablas::IndexNameReal(TOKTTable &Tabla, const QString &Sufijo)
{
    // The field count is asked only of an open table; a closed one always goes on to the composed
    // name.
    if (Tabla.Active() && Tabla.IndexFieldCount() == 0)
        return Sufijo;
    // Index names are built on the bare table name: "dbo.ARTICULO" with "Clave2" gives
    // "ARTICULO_Clave2".
    const QString tabla = NombreTablaOriginal(Tabla.TableName());
    if (Sufijo.isEmpty() || Sufijo == QLatin1String("<Primary>"))
        return tabla + QStringLiteral("_Clave1");
    return tabla + u'_' + Sufijo;
}

bool DatosNombresTablas::CambiarIndiceTabla(TOKTTable &Tabla, const QString &Indice)
{
    const QString nombre = IndexNameReal(Tabla, Indice);
    // Already on this index: the index list is not read and the table is left as it stands.
    if (Tabla.IndexName() == nombre)
        return true;
    // The table takes any name; an index its catalog lacks would leave it without key.
    bool existe = false;
    // The part of each line before "=" is taken as the index name. Case is ignored here, unlike in
    // the comparison above.
    for (const QString &linea : Tabla.ListaCamposIndices()) {
        if (GetElementoLista(0, linea, QStringLiteral("=")).compare(nombre, Qt::CaseInsensitive) ==
            0) {
            existe = true;
            break;
        }
    }
    if (!existe)
        return false;
    // Setting the index can still throw even for a listed name; the caller gets false instead of
    // the exception.
    try {
        Tabla.SetIndexName(nombre);
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

QString DatosNombresTablas::NombreTablaTemporal(plat::Component *Sender, int NInstancia)
{
    const QString propietario = nombres_tablas::propietario(Sender);
    // This long name is the key of the register, for example
    // "TEMP_PUESTO1_fGENEBUSQUEDAGENERAL_0_51_ADMIN". Changing its parts or their order would make
    // the rows already registered impossible to find, and new numbers would be taken for them.
    const QString nombreLargo = QStringLiteral("TEMP_") + IdentificadorPuesto() + u'_' +
                                propietario + u'_' + QString::number(NInstancia) + u'_' +
                                QString::number(Servicios().SesionSQL) + u'_' +
                                Servicios().UsuarioActual;
    const QString consulta =
        QStringLiteral(
            "SELECT NombreTablaTemporal FROM NOMBTTEM   WHERE NombreTablaTemporalOrg = ") +
        TextoLiteralSQL(nombreLargo);
    QString motivo;
    // Each pass looks the long name up and, if it is absent, tries to insert it. A successful
    // insert does not return by itself: the lookup of the next pass reads the name back, so a new
    // name needs at least two passes.
    for (int intento = 0; intento < nombres_tablas::kNombresIntentosRegistro; ++intento) {
        const ResultadoSentenciaSQL registrado = DatosSentencias::EjecutarSentenciaSQL(
            consulta, QStringLiteral("DatabaseGeneral"), QStringLiteral("Silenciosa"));
        // A register that cannot be read will not improve by repeating, so this leaves the loop at
        // once; only a failed insert is tried again.
        if (!registrado.Correcto) {
            motivo = registrado.Motivo;
            break;
        }
        // The register keeps the uncut name and the cut is made on reading:
        // "TEMP000001_fGENEBUSQUEDAGENERAL" becomes "TEMP000001_fGENEBUSQ". Owners that look alike
        // after the cut still differ by the number, which stands before it.
        if (!registrado.Texto.isEmpty())
            return registrado.Texto.left(20);
        const ResultadoSentenciaSQL ultimo = DatosSentencias::EjecutarSentenciaSQL(
            QStringLiteral("SELECT MAX(Contador) FROM NOMBTTEM"), QStringLiteral("DatabaseGeneral"),
            QStringLiteral("Silenciosa"));
        if (!ultimo.Correcto) {
            motivo = ultimo.Motivo;
            break;
        }
        const int contador = ultimo.Texto.toInt() + 1; // the first one when the table is empty
        // The number is padded with zeros to six digits, 12 giving "000012". The width is a
        // minimum, so a longer number is not cut and leaves less room for the owner.
        const QString nombreCorto = QStringLiteral("TEMP") +
                                    QStringLiteral("%1").arg(contador, 6, 10, QLatin1Char('0')) +
                                    u'_' + propietario;
        // Another station may take the same number meanwhile: the lookup then tells.
        const ResultadoSentenciaSQL alta = DatosSentencias::EjecutarSentenciaSQL(
            QStringLiteral("INSERT INTO NOMBTTEM VALUES (") + QString::number(contador) +
                QStringLiteral(", ") + TextoLiteralSQL(nombreLargo) + QStringLiteral(", ") +
                TextoLiteralSQL(nombreCorto) + u')',
            QStringLiteral("DatabaseGeneral"), QStringLiteral("Silenciosa"));
        // The reason is kept for the final error, and the loop goes on: the next pass reads the
        // highest number again and so moves past one taken by another station.
        if (!alta.Correcto)
            motivo = alta.Motivo;
    }
    throw plat::DatabaseError(
        QStringLiteral("No ha sido posible registrar el nombre de la tabla temporal de ") +
        propietario + QStringLiteral(". Motivo: ") + motivo);
}

void DatosNombresTablas::LimpiarHistorialRegistroAccesos()
{
    // A negative horizon also deletes nothing; it would otherwise put the limit in the future.
    if (Servicios().RegistroAccesoHorizonte <= 0)
        return;
    // The horizon is in weeks, hence the 7. With 4 weeks and today 2026-12-12 the limit is
    // 2026-11-14 at midnight, and a row of exactly that moment stays. The outcome of the statement
    // is not passed on to the caller.
    DatosSentencias::EjecutarSentenciaSQL(
        QStringLiteral("DELETE FROM REGACCES   WHERE Fecha < DATEADD(day, -") +
            QString::number(Servicios().RegistroAccesoHorizonte * 7) + QStringLiteral(", ") +
            VariantATextoSQL(QVariant::fromValue(plat::today())) + QStringLiteral(")"),
        QStringLiteral("Database"));
}

bool DatosNombresTablas::CambiarBaseDatosForm(plat::Component &Componente, int CodEmpresa)
{
    ServiciosAplicacion &servicios = Aplicacion();
    // Only the components that Componente owns directly are visited, in the order of its list.
    for (int i = 0; i < Componente.ComponentCount(); ++i) {
        plat::Component *componente = Componente.Components(i);
        if (auto *consulta = dynamic_cast<TOKTQuery *>(componente)) {
            // Queries are left closed after the move; whoever needs their data opens them again.
            consulta->Close();
            servicios.AsignarDatabaseNameAlternativo(*consulta, CodEmpresa);
        } else if (auto *tabla = dynamic_cast<TOKTTable *>(componente)) {
            // A table without a name could not be opened, so it is passed over untouched and keeps
            // its database.
            if (tabla->TableName().isEmpty())
                continue;
            tabla->Close();
            servicios.AsignarDatabaseNameAlternativo(*tabla, CodEmpresa);
            // The first failure ends the walk: components before this one have already moved,
            // those after it still point to their former database.
            if (!servicios.AperturaTablaOK(*tabla)) {
                MensajeErrorFatal(QStringLiteral("¡No ha sido posible abrir la tabla ") +
                                  tabla->Name());
                return false;
            }
        }
    }
    return true;
}

QString DatosNombresTablas::ListaCamposTabla(const QString &NombreTabla, const QString &Condiciones)
{
    QString opciones = Condiciones;
    // 15 is the length of "Sin Campos Memo". Only its first occurrence is replaced, and other
    // options in the text are kept.
    const qsizetype sinMemos = opciones.indexOf(QLatin1String("Sin Campos Memo"));
    if (sinMemos >= 0)
        opciones.replace(sinMemos, 15, QStringLiteral("SinMemos"));
    QString campos = DatosPosicionesTabla::NombreCamposTabla(NombreTabla, opciones);
    // A memo column of the extended list leaves an empty entry behind it.
    while (campos.contains(QLatin1String(";;")))
        campos.replace(QLatin1String(";;"), QLatin1String(";"));
    // The semicolons become line ends only after the empty entries are gone, which would otherwise
    // show as blank lines; the last line carries no line end.
    campos.replace(u';', CRLF);
    return QuitarCRLFFinal(campos);
}

void DatosNombresTablas::InicializarDatosTemporales(TOKTTable &Tabla)
{
    // The rows are deleted by SQL and not through the table component, and the range is set last,
    // once the old rows are gone.
    DatosPosicionesTabla::RefrescarTabla(&Tabla);
    DatosSentencias::EjecutarSentenciaSQL(QStringLiteral("DELETE FROM ") + Tabla.TableName() +
                                              QStringLiteral("  WHERE IdSesion = ") +
                                              QString::number(Servicios().SesionSQL),
                                          QStringLiteral("Database"));
    // The same single value serves as lower and upper bound, so the range covers every row whose
    // first key field is this session, whatever the other key fields hold.
    Tabla.SetRange(QVariantList{Servicios().SesionSQL}, QVariantList{Servicios().SesionSQL});
}
