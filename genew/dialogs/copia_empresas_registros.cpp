// One company's copy: the target tables opened on the alternative connection, then the header
// table and its line tables copied inside one transaction on that connection, committed only
// when every step went through.
#include "copia_empresas.h"

#include "common/mensajes.h"
#include "common/valores_servicios.h"
#include "data/component_routines.h"
#include "data/database.h"
#include "data/table.h"
#include "datamodule/copia_tablas.h"
#include "datamodule/nombres_tablas.h"
#include "datamodule/textos_idioma.h"
#include "services/geneinic.h"

#include "base/errors.h"
#include "dataset/field.h"
#include "sql/catalog.h"
#include "sql/connection.h"
#include "sql/identifiers.h"

namespace copia_empresas_registros {

const QString kNoCopiados = QStringLiteral("No se han podido copiar los registros a la empresa "
                                           "$Empresa");

// A condition on key fields with its values to bind: "F1 = ? AND F2 = ?".
struct CondicionClave
{
    QString texto;
    QVariantList valores;
};

// The condition that the first Valores.size() key fields of Tabla equal Valores, each value
// bound as its column's type holds it (no comparison of texts).
CondicionClave condicionClave(TOKTTable &Tabla, const QVariantList &Valores)
{
    const QStringList campos = Tabla.NombresCamposIndice().mid(0, Valores.size());
    if (campos.size() < Valores.size() || campos.isEmpty() ||
        !plat::sql::arePlainIdentifiers(campos)) {
        throw plat::DatabaseError(QStringLiteral("la clave de la tabla ") + Tabla.TableName() +
                                  QStringLiteral(" no permite identificar sus registros"));
    }
    QStringList tipos = Tabla.TiposCamposIndice();
    if (tipos.size() < campos.size())
        tipos = Tabla.TiposCampos(Tabla.TableName(), campos);
    CondicionClave condicion;
    QStringList partes;
    for (qsizetype i = 0; i < campos.size(); ++i) {
        partes.append(campos.at(i) + QStringLiteral(" = ?"));
        condicion.valores.append(ValorSQLDeValor(Valores.at(i), tipos.value(i), campos.at(i)));
    }
    condicion.texto = partes.join(QStringLiteral(" AND "));
    return condicion;
}

// The key of the header's current row.
CondicionClave claveCabecera(TOKTTable &Cabecera)
{
    QVariantList valores;
    for (const QString &campo : Cabecera.NombresCamposIndice())
        valores.append(Cabecera.FieldByName(campo)->Value());
    return condicionClave(Cabecera, valores);
}

// The lines of the header's current row: the leading key fields of the line table equal the
// header's fields that the line table follows (its MasterFields), as the detail's range does.
CondicionClave claveLineas(TOKTTable &Cabecera, TOKTTable &Linea)
{
    QVariantList valores;
    for (const QString &campo : Linea.MasterFields().split(u';', Qt::SkipEmptyParts)) {
        const QVariant valor = Cabecera.FieldByName(campo.trimmed())->Value();
        valores.append(valor.isNull() ? QVariant(QString()) : valor);
    }
    return condicionClave(Linea, valores);
}

// The table's name as its connection's catalog names it from another catalog.
QString nombreFuente(TOKTTable &Tabla)
{
    plat::sql::Connection *conexion = Tabla.Connection();
    if (!conexion)
        throw plat::DatabaseError(QStringLiteral("la tabla ") + Tabla.TableName() +
                                  QStringLiteral(" no tiene conexión"));
    if (!conexion->isOpen())
        conexion->open();
    const QString catalogo = conexion->currentCatalog();
    const QString tabla = DatosNombresTablas::NombreTablaOriginal(Tabla.TableName());
    if (!plat::sql::arePlainIdentifiers({catalogo, tabla}))
        throw plat::DatabaseError(QStringLiteral("el nombre de la tabla ") + Tabla.TableName() +
                                  QStringLiteral(" no es válido"));
    return catalogo + QStringLiteral(".dbo.") + tabla;
}

// The columns the source table and the target's table of the same name share, in the source's
// order, checked to be plain names.
QStringList columnasComunes(TOKTTable &Tabla, plat::sql::Connection &Destino)
{
    const QString tabla = DatosNombresTablas::NombreTablaOriginal(Tabla.TableName());
    const auto origen = Tabla.Connection()->catalog().table(tabla);
    const auto destino = Destino.catalog().table(tabla);
    QStringList columnas;
    if (origen && destino) {
        for (const plat::sql::ColumnDefinition &columna : origen->columns) {
            for (const plat::sql::ColumnDefinition &otra : destino->columns) {
                if (otra.name.compare(columna.name, Qt::CaseInsensitive) == 0) {
                    columnas.append(columna.name);
                    break;
                }
            }
        }
    }
    if (columnas.isEmpty() || !plat::sql::arePlainIdentifiers(columnas))
        throw plat::DatabaseError(QStringLiteral("no es posible copiar las columnas de la tabla ") +
                                  Tabla.TableName());
    return columnas;
}

bool existe(plat::sql::Connection &Destino, const QString &Tabla, const CondicionClave &Clave)
{
    return Destino
               .execute(QStringLiteral("SELECT COUNT(*) FROM ") + Tabla +
                            QStringLiteral(" WHERE ") + Clave.texto,
                        Clave.valores)
               .value(0, 0)
               .toLongLong() > 0;
}

// Deletes the target's lines of the header's current row.
void borrarLineas(TOKTTable &Cabecera, TOKTTable &Linea, plat::sql::Connection &Destino)
{
    const CondicionClave clave = claveLineas(Cabecera, Linea);
    Destino.execute(QStringLiteral("DELETE FROM ") +
                        DatosNombresTablas::NombreTablaOriginal(Linea.TableName()) +
                        QStringLiteral(" WHERE ") + clave.texto,
                    clave.valores);
}

QString modo(TfGENECOPI::Metodo Metodo)
{
    switch (Metodo) {
    case TfGENECOPI::Metodo::Agregar:
        return QStringLiteral("Agregar");
    case TfGENECOPI::Metodo::Sustituir:
        return QStringLiteral("Sustituir");
    case TfGENECOPI::Metodo::AgregarYSustituir:
        break;
    }
    return QStringLiteral("Agregar/Sustituir");
}

// Puts the header back on the row it stood on, when it still can.
class PosicionCabecera
{
public:
    explicit PosicionCabecera(TOKTTable &Tabla)
        : m_tabla(Tabla)
    {
        try {
            if (!Tabla.IsEmpty())
                m_marca = Tabla.GetBookmark();
        } catch (const std::exception &) {
        }
    }
    ~PosicionCabecera()
    {
        try {
            if (!m_marca.isEmpty())
                m_tabla.GotoBookmark(m_marca);
        } catch (const std::exception &) {
            // The row is gone: the header stays where the walk left it.
        }
    }
    PosicionCabecera(const PosicionCabecera &) = delete;
    PosicionCabecera &operator=(const PosicionCabecera &) = delete;

private:
    TOKTTable &m_tabla;
    QByteArray m_marca;
};

} // namespace copia_empresas_registros

bool TfGENECOPI::AbrirDestino(int CodEmpresa, const QString &NombreTabla, QString &Motivo)
{
    TfGENEINIC &servicios = fGENEINIC();
    try {
        // The table takes its name while it is on the company's connection: a table bound to a
        // catalog by name reads its indices through a connection of its own, opened each time.
        servicios.ActivarBaseDatosAltEmpresa(CodEmpresa, QString());
        TablaDestino->Close();
        TablaDestino->SetDatabaseName(servicios.DatabaseAlt->DatabaseName());
        TablaDestino->SetTableName(NombreTabla);
        // Named "?" and the catalog, the opening makes the table there when it is missing.
        servicios.AsignarDatabaseNameAlternativo(*TablaDestino, CodEmpresa);
        if (!servicios.AperturaTablaOK(*TablaDestino))
            return false;
    } catch (const plat::SilentAbort &) {
        return false; // the reason was shown where the table was made
    } catch (const std::exception &error) {
        Motivo = TextoDeError(error);
        return false;
    }
    // A table of the general database is every company's at once: it is not copied.
    if (TablaDestino->Connection() != &servicios.DatabaseAlt->Conexion()) {
        Motivo = QStringLiteral("la tabla ") + NombreTabla +
                 QStringLiteral(" no pertenece a la base de datos de la empresa");
        return false;
    }
    return true;
}

void TfGENECOPI::DestinoEnTabla(const QString &NombreTabla)
{
    TablaDestino->Close();
    TablaDestino->SetTableName(NombreTabla);
}

void TfGENECOPI::CopiarTabla(TOKTTable &Origen, const QString &Modo)
{
    if (!DatosCopiaTablas::CopiarRegistros(Origen, *TablaDestino, Modo)) {
        // CopiarRegistros said why.
        throw plat::DatabaseError(QStringLiteral("no se han podido copiar los registros de la "
                                                 "tabla ") +
                                  Origen.TableName());
    }
}

bool TfGENECOPI::CopiarEmpresa(TOKTTable &Tabla, const QList<TOKTTable *> &Lineas, int CodEmpresa,
                               Metodo Metodo, bool Consistencia)
{
    namespace cr = copia_empresas_registros;
    TfGENEINIC &servicios = fGENEINIC();
    const auto fallo = [CodEmpresa](const QString &Motivo) {
        MensajeAviso(DatosIdioma::GetMsgIdioma(cr::kNoCopiados, QStringLiteral("Empresa=") +
                                                                    QString::number(CodEmpresa)) +
                     QStringLiteral(". ") + QStringLiteral("Motivo: ") + Motivo);
        return false;
    };

    // The target's tables are opened, and made when missing, before the transaction begins.
    QList<TOKTTable *> tablas{&Tabla};
    tablas += Lineas;
    QString motivo;
    for (TOKTTable *tabla : std::as_const(tablas)) {
        if (!AbrirDestino(CodEmpresa, tabla->TableName(), motivo))
            return fallo(motivo);
    }
    TablaDestino->Close();
    plat::sql::Connection *destino = TablaDestino->Connection();
    try {
        // The source's catalog is reached (attached) before the transaction too.
        for (TOKTTable *tabla : std::as_const(tablas)) {
            destino->execute(QStringLiteral("SELECT COUNT(*) FROM ") + cr::nombreFuente(*tabla) +
                             QStringLiteral(" WHERE 1 = 0"));
        }
    } catch (const std::exception &error) {
        return fallo(TextoDeError(error));
    }

    if (!servicios.IntentarIniciarTransaccionOK(servicios.DatabaseAlt))
        return fallo(QStringLiteral("no se ha podido iniciar la transacción"));
    bool correcto = false;
    try {
        cr::PosicionCabecera posicion(Tabla);
        if (Consistencia)
            CopiarConConsistencia(Tabla, Lineas, Metodo, *destino);
        else
            CopiarEnTransaccion(Tabla, Lineas, Metodo, *destino);
        correcto = !Servicios().TransaccionConErrores;
    } catch (const plat::SilentAbort &) {
        servicios.FinalizarTransaccionSinCambiosSinConfirmar(servicios.DatabaseAlt);
        throw;
    } catch (const std::exception &error) {
        motivo = TextoDeError(error);
    }
    if (correcto && servicios.FinalizarTransaccion(servicios.DatabaseAlt))
        return true;
    servicios.FinalizarTransaccionSinCambiosSinConfirmar(servicios.DatabaseAlt);
    return fallo(motivo.isEmpty() ? QStringLiteral("la copia no se ha completado") : motivo);
}

void TfGENECOPI::CopiarEnTransaccion(TOKTTable &Tabla, const QList<TOKTTable *> &Lineas,
                                     Metodo Metodo, plat::sql::Connection &Destino)
{
    namespace cr = copia_empresas_registros;
    DestinoEnTabla(Tabla.TableName());
    CopiarTabla(Tabla, cr::modo(Metodo));
    const QString tablaCabecera = DatosNombresTablas::NombreTablaOriginal(Tabla.TableName());
    for (TOKTTable *linea : Lineas) {
        DestinoEnTabla(linea->TableName());
        for (Tabla.First(); !Tabla.Eof(); Tabla.Next()) {
            if (Metodo == Metodo::Agregar) {
                CopiarTabla(*linea, cr::modo(Metodo));
                continue;
            }
            // A header that was replaced gets its lines anew; under "Sustituir" only the
            // headers the target had were.
            if (Metodo == Metodo::Sustituir &&
                !cr::existe(Destino, tablaCabecera, cr::claveCabecera(Tabla))) {
                continue;
            }
            cr::borrarLineas(Tabla, *linea, Destino);
            CopiarTabla(*linea, QStringLiteral("Agregar"));
        }
    }
}

void TfGENECOPI::CopiarConConsistencia(TOKTTable &Tabla, const QList<TOKTTable *> &Lineas,
                                       Metodo Metodo, plat::sql::Connection &Destino)
{
    namespace cr = copia_empresas_registros;
    const QString tabla = DatosNombresTablas::NombreTablaOriginal(Tabla.TableName());
    const QString fuente = cr::nombreFuente(Tabla);
    const QString columnas = cr::columnasComunes(Tabla, Destino).join(QStringLiteral(", "));
    const QString insercion = QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") +
                              columnas + QStringLiteral(") SELECT ") + columnas +
                              QStringLiteral(" FROM ") + fuente + QStringLiteral(" WHERE ");
    const bool sustituye = Metodo == Metodo::AgregarYSustituir;
    for (Tabla.First(); !Tabla.Eof(); Tabla.Next()) {
        const cr::CondicionClave clave = cr::claveCabecera(Tabla);
        if (sustituye) {
            Destino.execute(QStringLiteral("DELETE FROM ") + tabla + QStringLiteral(" WHERE ") +
                                clave.texto,
                            clave.valores);
        } else if (cr::existe(Destino, tabla, clave)) {
            continue; // a header the target has is left with its lines
        }
        Destino.execute(insercion + clave.texto, clave.valores);
        for (TOKTTable *linea : Lineas) {
            DestinoEnTabla(linea->TableName());
            if (sustituye)
                cr::borrarLineas(Tabla, *linea, Destino);
            CopiarTabla(*linea, QStringLiteral("Agregar"));
        }
    }
}
