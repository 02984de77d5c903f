// The manufacturing data module: order and template trees (with their units), the planned and
// actual costs of an order, a template copied from an order's tree, and the next order number.
//
// Every statement binds its values on the company connection. A tree grows pass by pass, each
// pass reading the children of all the nodes that have not been read yet with one statement per
// few hundred keys.
#include "modulo_fabricacion.h"

#include "alta_numerada.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "data/database.h"
#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/apertura_tablas.h"
#include "datamodule/posiciones_tabla.h"
#include "warehouse/arbol_almacen.h"

#include "base/errors.h"
#include "dataset/field.h"
#include "sql/connection.h"
#include "sql/sql_error.h"
#include "sql/transaction.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <optional>

namespace modulo_fabricacion_ordenes {

constexpr qint64 kMaximoOrden = std::numeric_limits<qint32>::max();
// The depth past which the user is asked whether to stop, and the one at which building stops.
constexpr int kProfundidadPregunta = 20;
constexpr int kProfundidadMaxima = 100;
// Keys bound in one statement when a tree's pass reads its children.
constexpr int kClavesPorLectura = 300;
// The length of a template code (ORDENFP.CodigoPlantilla).
constexpr int kLongitudCodigoPlantilla = 30;

// The rows of a statement with bound values. A failure is warned about as the statement runner
// does and ends the action.
plat::sql::Result consultar(const QString &Sentencia, const QVariantList &Valores = {})
{
    try {
        return Sesion().Conexion().execute(Sentencia, Valores);
    } catch (const plat::sql::SqlError &e) {
        MensajeAviso(QStringLiteral("Error. No es posible ejecutar la sentencia SQL. Motivo: ") +
                     e.message());
        throw plat::SilentAbort();
    }
}

// The order number a node's text names; nothing when the text is no order number.
std::optional<qint64> numeroOrden(const QString &Texto)
{
    return CodigoEnteroSQL(Texto.trimmed(), kMaximoOrden);
}

QString comoTexto(const QVariant &Valor)
{
    return Valor.isNull() ? QString() : Valor.toString();
}

double comoNumero(const QVariant &Valor)
{
    return Valor.isNull() ? 0.0 : Valor.toDouble();
}

// The lines of a list (CR LF, LF or CR), empty ones left out.
QStringList lineas(const QString &Lista)
{
    static const QRegularExpression kSaltos(QStringLiteral("\\r\\n|\\n|\\r"));
    QStringList resultado = Lista.split(kSaltos);
    resultado.removeIf([](const QString &l) { return l.trimmed().isEmpty(); });
    return resultado;
}

// What a node's key compares by: orders by number, templates as the database compares codes.
QString claveNodo(const QString &Texto, bool EsPlantilla)
{
    if (!EsPlantilla) {
        const std::optional<qint64> numero = numeroOrden(Texto);
        return numero ? QString::number(*numero) : QString();
    }
    return ClaveCodigoAlmacen(Texto);
}

// The children of the nodes Pendientes of a pass, read a few hundred keys at a time: for each
// key (claveNodo) the texts of its children in order. A node that names nothing has none.
QHash<QString, QStringList> leerHijos(const ArbolAlmacen &Arbol, const std::vector<int> &Pendientes,
                                      bool EsPlantilla)
{
    QHash<QString, QStringList> hijos;
    QVariantList claves;
    for (int i : Pendientes) {
        const QString clave = claveNodo(Arbol.Texto(i), EsPlantilla);
        if (clave.isEmpty() || hijos.contains(clave))
            continue;
        hijos.insert(clave, {});
        if (EsPlantilla)
            claves << Arbol.Texto(i);
        else
            claves << numeroOrden(Arbol.Texto(i)).value_or(0);
    }
    const QString sentencia =
        EsPlantilla ? QStringLiteral("SELECT PlantillaPrincipal, CodigoPlantilla FROM ORDENFP "
                                     "WHERE PlantillaPrincipal IN (%1) ORDER BY "
                                     "PlantillaPrincipal, CodigoPlantilla")
                    : QStringLiteral("SELECT OrdenPrincipal, NumeroOrden FROM ORDENF WHERE "
                                     "OrdenPrincipal IN (%1) ORDER BY OrdenPrincipal, NumeroOrden");
    for (qsizetype desde = 0; desde < claves.size(); desde += kClavesPorLectura) {
        const QVariantList valores = claves.mid(desde, kClavesPorLectura);
        QStringList marcas;
        for (qsizetype k = 0; k < valores.size(); ++k)
            marcas << QStringLiteral("?");
        const plat::sql::Result r =
            consultar(sentencia.arg(marcas.join(QLatin1String(", "))), valores);
        for (int f = 0; f < r.rowCount(); ++f) {
            auto it = hijos.find(claveNodo(comoTexto(r.value(f, 0)), EsPlantilla));
            if (it != hijos.end())
                it->append(comoTexto(r.value(f, 1)));
        }
    }
    return hijos;
}

// The node repeats the key of one of its ancestors.
bool repiteAncestro(const ArbolAlmacen &Arbol, int Nodo, bool EsPlantilla)
{
    const QString clave = claveNodo(Arbol.Texto(Nodo), EsPlantilla);
    for (int a = Arbol.Padre(Nodo); a >= 0; a = Arbol.Padre(a)) {
        if (claveNodo(Arbol.Texto(a), EsPlantilla) == clave)
            return true;
    }
    return false;
}

// A unit kind of FillTreeViewUd: its option, tables, columns and the prefix of its nodes.
struct TipoUnidad
{
    const char *Opcion;
    const char *Tabla;
    const char *TablaPlantilla;
    const char *Columnas;
    const char *Prefijo;
};

// In the order they are added: each kind goes on top of those before it.
const TipoUnidad kTiposUnidad[] = {
    {"ConUdInternas", "UDADINT", "UDADINTP", "Unidad, CodigoOperacion, Descripcion", "Ud.Int: "},
    {"ConUdExternas", "UDADEXT", "UDADEXTP", "Unidad, CodigoOperacion, Descripcion", "Ud.Ext: "},
    {"ConUdComerciales", "UDADCOM", "UDADCOMP", "Unidad, CodigoArticulo, Descripcion", "Ud.Com: "},
};

// Why a template could not be made: ends the copy, its rows undone.
class FalloPlantilla : public plat::Error
{
public:
    using plat::Error::Error;
};

// The column names of a table, in its order, read from an empty answer.
QStringList columnasTabla(const QString &Tabla)
{
    const plat::sql::Result r = Sesion().Conexion().execute(QStringLiteral("SELECT * FROM ") +
                                                            Tabla + QStringLiteral(" WHERE 1 = 0"));
    QStringList columnas;
    for (const plat::sql::ResultColumn &c : r.columns)
        columnas << c.name;
    return columnas;
}

// Inserts, for each row of Filas, a row of Destino with the columns both share under the same
// name and the values Fijos (column, value) on top.
void copiarFilas(const plat::sql::Result &Filas, const QString &Destino,
                 const QStringList &ColumnasDestino,
                 const QList<std::pair<QString, QVariant>> &Fijos, const QString &Plantilla)
{
    QStringList columnas;
    std::vector<int> origen;
    for (const QString &columna : ColumnasDestino) {
        const bool fija = std::any_of(Fijos.begin(), Fijos.end(), [&](const auto &f) {
            return f.first.compare(columna, Qt::CaseInsensitive) == 0;
        });
        const int indice = Filas.columnIndex(columna);
        if (fija || indice < 0)
            continue;
        columnas << columna;
        origen.push_back(indice);
    }
    for (const auto &[columna, valor] : Fijos)
        columnas << columna;
    QStringList marcas;
    for (qsizetype k = 0; k < columnas.size(); ++k)
        marcas << QStringLiteral("?");
    const QString sentencia = QStringLiteral("INSERT INTO ") + Destino + QStringLiteral(" (") +
                              columnas.join(QLatin1String(", ")) + QStringLiteral(") VALUES (") +
                              marcas.join(QLatin1String(", ")) + u')';
    for (int f = 0; f < Filas.rowCount(); ++f) {
        QVariantList valores;
        for (int indice : origen)
            valores << Filas.value(f, indice);
        for (const auto &[columna, valor] : Fijos)
            valores << valor;
        try {
            Sesion().Conexion().execute(sentencia, valores);
        } catch (const plat::sql::SqlError &e) {
            if (e.kind() == plat::sql::SqlError::Kind::DuplicateKey)
                throw FalloPlantilla(QStringLiteral("Ya existe la Plantilla %1.").arg(Plantilla));
            throw FalloPlantilla(
                QStringLiteral("Error grabando la Plantilla %1: %2").arg(Plantilla, e.message()));
        }
    }
}

// The rows of an order's statement; a failure ends the copy with Mensaje.
plat::sql::Result filasOrden(const QString &Sentencia, qint64 Orden, const QString &Mensaje)
{
    try {
        return Sesion().Conexion().execute(Sentencia, {Orden});
    } catch (const plat::sql::SqlError &) {
        throw FalloPlantilla(Mensaje);
    }
}

} // namespace modulo_fabricacion_ordenes

void TMDFabricacion::GetTreeViewOT(const QString &ListaOrdenes, ArbolAlmacen &TreeView1,
                                   const QString &Opciones)
{
    namespace mo = modulo_fabricacion_ordenes;
    const QStringList raices = mo::lineas(ListaOrdenes);
    if (raices.isEmpty())
        return;
    const bool esPlantilla = Opciones.contains(QLatin1String("EsPlantilla"));
    TreeView1.Limpiar();
    for (const QString &raiz : raices)
        TreeView1.AgregarRaiz(raiz);
    // Whether a node's children have been read (a node without children is not read again).
    std::vector<bool> leido(size_t(TreeView1.Cantidad()), false);
    int profundidad = 1;
    bool preguntado = false;
    bool cicloDicho = false;
    for (;;) {
        if (profundidad > mo::kProfundidadPregunta && !preguntado) {
            QString respuesta;
            MensajePregunta(QStringLiteral("El árbol de ésta Orden o Plantilla podría tener un "
                                           "desarrollo infinito. ¿Desea abortar la construcción "
                                           "del mismo?"),
                            QStringLiteral("NO"), respuesta);
            if (respuesta == QLatin1String("SI"))
                break;
            preguntado = true;
        }
        if (profundidad > mo::kProfundidadMaxima) {
            MensajeAviso(QStringLiteral("¡ El árbol de ésta Orden o Plantilla tiene un "
                                        "desarrollo excesivo !"));
            break;
        }
        // The nodes of the pass: those there at its start not read yet; the depth is the
        // greatest level among them all (roots are level 0).
        std::vector<int> pendientes;
        for (int i = 0; i < TreeView1.Cantidad(); ++i) {
            profundidad = std::max(profundidad, TreeView1.Nivel(i) - 1);
            if (leido[size_t(i)] || TreeView1.TieneHijos(i))
                continue;
            leido[size_t(i)] = true;
            if (mo::repiteAncestro(TreeView1, i, esPlantilla)) {
                if (!cicloDicho) {
                    MensajeAviso(QStringLiteral("La Orden o Plantilla %1 está dentro de sí "
                                                "misma: no se desarrolla de nuevo.")
                                     .arg(TreeView1.Texto(i)));
                    cicloDicho = true;
                }
                continue;
            }
            pendientes.push_back(i);
        }
        if (pendientes.empty())
            break;
        const QHash<QString, QStringList> hijos = mo::leerHijos(TreeView1, pendientes, esPlantilla);
        // From the last node to the first, so that the indexes still to visit stay where they
        // are; the children of one node are added in their order.
        bool agregado = false;
        for (auto p = pendientes.rbegin(); p != pendientes.rend(); ++p) {
            const QStringList suyos = hijos.value(mo::claveNodo(TreeView1.Texto(*p), esPlantilla));
            for (const QString &hijo : suyos) {
                const int indice = TreeView1.AgregarHijo(*p, hijo);
                leido.insert(leido.begin() + indice, false);
                agregado = true;
            }
        }
        if (!agregado)
            break;
    }
    if (Opciones.contains(QLatin1String("ConUd"))) {
        QStringList ordenes;
        for (const NodoArbol &nodo : TreeView1.Nodos)
            ordenes << nodo.Texto;
        FillTreeViewUd(ordenes.join(QLatin1String("\r\n")), TreeView1, Opciones);
    }
}

QString TMDFabricacion::GetOTHijas(int NumeroOrden, const QString &Opciones)
{
    Q_UNUSED(Opciones);
    if (NumeroOrden == 0)
        return QString();
    ArbolAlmacen arbol;
    GetTreeViewOT(QString::number(NumeroOrden), arbol, QString());
    QString resultado;
    for (const NodoArbol &nodo : arbol.Nodos)
        resultado += nodo.Texto + u'|';
    return resultado;
}

bool TMDFabricacion::FillTreeViewUd(const QString &ListaOrdenes, ArbolAlmacen &TreeView1,
                                    const QString &Opciones)
{
    namespace mo = modulo_fabricacion_ordenes;
    const QStringList ordenes = mo::lineas(ListaOrdenes);
    if (ordenes.isEmpty())
        return false;
    const bool esPlantilla = Opciones.contains(QLatin1String("EsPlantilla"));
    const QString columnaClave =
        esPlantilla ? QStringLiteral("CodigoPlantilla") : QStringLiteral("NumeroOrden");
    bool agregado = false;
    for (const QString &orden : ordenes) {
        int nodo = -1;
        for (int i = 0; i < TreeView1.Cantidad() && nodo < 0; ++i) {
            if (TreeView1.Texto(i) == orden && !EsNodoDeUnidadesOT(TreeView1, i))
                nodo = i;
        }
        if (nodo < 0)
            continue;
        while (EsNodoOTConUnidades(TreeView1, nodo))
            TreeView1.Eliminar(TreeView1.PrimerHijo(nodo));
        QVariant clave;
        if (esPlantilla) {
            clave = orden;
        } else {
            const std::optional<qint64> numero = mo::numeroOrden(orden);
            if (!numero)
                continue; // names no order: it has no units
            clave = *numero;
        }
        for (const mo::TipoUnidad &tipo : mo::kTiposUnidad) {
            if (!Opciones.contains(QLatin1String(tipo.Opcion)))
                continue;
            const QString tabla =
                QString::fromLatin1(esPlantilla ? tipo.TablaPlantilla : tipo.Tabla);
            const QString columnas = QString::fromLatin1(tipo.Columnas);
            const plat::sql::Result r =
                mo::consultar(QStringLiteral("SELECT ") + columnas + QStringLiteral(" FROM ") +
                                  tabla + QStringLiteral(" WHERE ") + columnaClave +
                                  QStringLiteral(" = ? ORDER BY ") + columnas,
                              {clave});
            for (int f = r.rowCount() - 1; f >= 0; --f) {
                QStringList valores;
                for (int c = 0; c < r.columnCount(); ++c)
                    valores << mo::comoTexto(r.value(f, c));
                TreeView1.InsertarPrimerHijo(nodo, QString::fromLatin1(tipo.Prefijo) +
                                                       valores.join(u" · ").trimmed());
                agregado = true;
            }
        }
    }
    return agregado;
}

bool TMDFabricacion::EsNodoOTConUnidades(const ArbolAlmacen &Arbol, int Nodo)
{
    const int hijo = Arbol.PrimerHijo(Nodo);
    return hijo >= 0 && EsNodoDeUnidadesOT(Arbol, hijo);
}

bool TMDFabricacion::EsNodoDeUnidadesOT(const ArbolAlmacen &Arbol, int Nodo)
{
    return Arbol.Texto(Nodo).startsWith(QLatin1String("Ud."));
}

void TMDFabricacion::CalculaCostesOT(int NumeroOrden, plat::DateTime DesdeFecha,
                                     plat::DateTime HastaFecha, double &CostePrevistoCOM,
                                     double &CosteRealCOM, double &CostePrevistoINT,
                                     double &CosteRealINT, double &CostePrevistoEXT,
                                     double &CosteRealEXT)
{
    namespace mo = modulo_fabricacion_ordenes;
    CostePrevistoCOM = CosteRealCOM = CostePrevistoINT = CosteRealINT = CostePrevistoEXT =
        CosteRealEXT = 0;
    if (NumeroOrden == 0)
        return;
    const auto importe = [](const QVariantList &Situacion) {
        return Situacion.size() > 1 ? mo::comoNumero(Situacion.at(1)) : 0.0;
    };
    CosteRealCOM = importe(SituacionUnidadCOM(NumeroOrden, QString(), DesdeFecha, HastaFecha));
    CosteRealINT =
        importe(SituacionUnidadINT(NumeroOrden, QString(), DesdeFecha, HastaFecha, QString()));
    CosteRealEXT = importe(SituacionUnidadEXT(NumeroOrden, QString(), DesdeFecha, HastaFecha));
    const auto suma = [NumeroOrden](const QString &Sentencia, const QVariantList &Mas) {
        const plat::sql::Result r = mo::consultar(Sentencia, QVariantList{NumeroOrden} + Mas);
        return r.rowCount() > 0 ? mo::comoNumero(r.value(0, 0)) : 0.0;
    };
    CostePrevistoCOM =
        suma(QStringLiteral("SELECT SUM(Importe) FROM UDADCOM WHERE NumeroOrden = ?"), {});
    // A unit without a kind is no control unit: it counts.
    CostePrevistoINT = suma(QStringLiteral("SELECT SUM(Tiempo * Tarifa) FROM UDADINT WHERE "
                                           "NumeroOrden = ? AND (TipoOperacion IS NULL OR "
                                           "TipoOperacion <> ?)"),
                            {QStringLiteral("Control")});
    CostePrevistoEXT =
        suma(QStringLiteral("SELECT SUM((ISNULL(PrecioTrabajos, 0) + ISNULL(PrecioMateriales, "
                            "0)) * Cantidad) FROM UDADEXT WHERE NumeroOrden = ?"),
             {});
}

QString TMDFabricacion::CrearPlantillaDesdeOT(int NumeroOrden)
{
    namespace mo = modulo_fabricacion_ordenes;
    // The template tables exist (made from the structure files when missing) before anything
    // is asked.
    for (const char *tabla : {"ORDENFP", "UDADINTP", "UDADEXTP", "UDADCOMP"}) {
        TOKTTable abierta;
        abierta.SetTableName(QString::fromLatin1(tabla));
        if (!DatosAperturaTablas::AbrirEIniciarTablaOK(abierta))
            return QString();
        abierta.Close();
    }
    const plat::sql::Result orden = mo::consultar(
        QStringLiteral("SELECT Descripcion FROM ORDENF WHERE NumeroOrden = ?"), {NumeroOrden});
    if (orden.rowCount() == 0)
        return QStringLiteral("No existe la Orden de Fabricación %1.").arg(NumeroOrden);
    QString codigo = mo::comoTexto(orden.value(0, 0));
    MensajePedirValor(QStringLiteral("Introduzca el Código de la nueva Plantilla:"), codigo);
    codigo = codigo.trimmed();
    if (codigo.isEmpty())
        return QString();

    ArbolAlmacen arbol;
    GetTreeViewOT(QString::number(NumeroOrden), arbol, QString());
    const auto codigoNodo = [&codigo](int Posicion) {
        return Posicion == 0 ? codigo : codigo + u'-' + QString::number(Posicion);
    };
    if (codigoNodo(arbol.Cantidad() - 1).size() > mo::kLongitudCodigoPlantilla) {
        return QStringLiteral("El Código de la Plantilla %1 es demasiado largo: sus plantillas "
                              "no pueden pasar de %2 caracteres.")
            .arg(codigo)
            .arg(mo::kLongitudCodigoPlantilla);
    }

    struct Copia
    {
        const char *Origen;
        const char *Destino;
    };
    const Copia unidades[] = {
        {"UDADINT", "UDADINTP"}, {"UDADEXT", "UDADEXTP"}, {"UDADCOM", "UDADCOMP"}};
    try {
        QHash<QString, QStringList> columnas;
        for (const char *tabla : {"ORDENFP", "UDADINTP", "UDADEXTP", "UDADCOMP"})
            columnas.insert(QString::fromLatin1(tabla),
                            mo::columnasTabla(QString::fromLatin1(tabla)));
        plat::sql::runInTransaction(m_sesion.Conexion(), [&](plat::sql::Connection &) {
            for (int p = 0; p < arbol.Cantidad(); ++p) {
                const QString propio = codigoNodo(p);
                const int padre = arbol.Padre(p);
                const QString principal = padre < 0 ? QString() : codigoNodo(padre);
                const qint64 numero = mo::numeroOrden(arbol.Texto(p)).value_or(-1);
                mo::copiarFilas(
                    mo::filasOrden(QStringLiteral("SELECT * FROM ORDENF WHERE "
                                                  "NumeroOrden = ?"),
                                   numero, QStringLiteral("Error ejecutando Query ORDENF")),
                    QStringLiteral("ORDENFP"), columnas.value(QStringLiteral("ORDENFP")),
                    {{QStringLiteral("CodigoPlantilla"), propio},
                     {QStringLiteral("PlantillaPrincipal"), principal}},
                    propio);
                for (const Copia &copia : unidades) {
                    const QString destino = QString::fromLatin1(copia.Destino);
                    mo::copiarFilas(
                        mo::filasOrden(QStringLiteral("SELECT * FROM ") +
                                           QString::fromLatin1(copia.Origen) +
                                           QStringLiteral(" WHERE NumeroOrden = ?"),
                                       numero, QStringLiteral("Error ejecutando Query ") + destino),
                        destino, columnas.value(destino),
                        {{QStringLiteral("CodigoPlantilla"), propio}}, propio);
                }
            }
        });
    } catch (const mo::FalloPlantilla &e) {
        return e.message();
    } catch (const plat::sql::SqlError &e) {
        return QStringLiteral("Error grabando la Plantilla %1: %2").arg(codigo, e.message());
    }
    return QString();
}

int TMDFabricacion::NuevoNumeroOrden(int CodigoSerie)
{
    namespace mo = modulo_fabricacion_ordenes;
    if (Parametros->Active())
        DatosPosicionesTabla::RefrescarTabla(Parametros);
    const bool conSeries = ParametroActivo(QStringLiteral("Series"));
    qint64 siguiente = 0;
    qint64 hasta = mo::kMaximoOrden;
    if (!conSeries) {
        const plat::sql::Result r =
            mo::consultar(QStringLiteral("SELECT MAX(NumeroOrden) FROM ORDENF"));
        siguiente =
            (r.rowCount() > 0 && !r.value(0, 0).isNull() ? r.value(0, 0).toLongLong() : 0) + 1;
    } else {
        const plat::sql::Result serie = mo::consultar(
            QStringLiteral("SELECT Codigo, NumeroDigitos FROM SERIE WHERE Codigo = ?"),
            {CodigoSerie});
        // A negative code would give a range of no numbers of its own.
        if (serie.rowCount() == 0 || CodigoSerie < 0)
            return -1;
        int digitos = serie.value(0, 1).isNull() ? 0 : serie.value(0, 1).toInt();
        if (digitos < 4 || digitos > 9)
            digitos = 9;
        const QString codigo = QString::number(CodigoSerie);
        const qint64 desde = (codigo + QStringLiteral("000000000")).left(digitos).toLongLong();
        hasta = (codigo + QStringLiteral("999999999")).left(digitos).toLongLong();
        const plat::sql::Result r = mo::consultar(
            QStringLiteral("SELECT TOP 1 NumeroOrden FROM ORDENF WHERE (NumeroOrden >= ? AND "
                           "NumeroOrden <= ?) ORDER BY NumeroOrden DESC"),
            {desde, hasta});
        siguiente = (r.rowCount() > 0 ? r.value(0, 0).toLongLong() : desde) + 1;
    }
    if (siguiente > hasta) {
        MensajeAviso(conSeries ? QStringLiteral("La serie %1 no tiene más números de orden "
                                                "libres.")
                                     .arg(CodigoSerie)
                               : QStringLiteral("No quedan números de orden libres."));
        return -1;
    }
    return int(siguiente);
}
