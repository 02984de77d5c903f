// Columns added to a grid by text, a record given as text copied into another table, and a
// notice of a text shown to the user.
#include "rejilla_registro_avisos.h"

#include "insert_sql.h"
#include "servicios_rejillas.h"
#include "textos_idioma.h"

#include "common/mensajes.h"
#include "common/rutinas_texto.h"
#include "data/grid.h"
#include "herramientas_dialogos.h"

#include "campos_no_visibles.h"
#include "nombres_tablas.h"
#include "sql/identifiers.h"

namespace rejilla_registro_avisos {

// The lines of a record as text after its first: "name=value", the name trimmed; the first line
// of a name wins (compared without regard to case). Lines without "=" or name are left out.
QList<std::pair<QString, QString>> paresRegistro(const QString &Registro)
{
    QList<std::pair<QString, QString>> pares;
    const QStringList lineas = LineasDeTexto(Registro);
    for (qsizetype i = 1; i < lineas.size(); ++i) {
        const qsizetype igual = lineas.at(i).indexOf(u'=');
        if (igual <= 0)
            continue;
        const QString nombre = lineas.at(i).left(igual).trimmed();
        if (nombre.isEmpty())
            continue;
        bool repetido = false;
        for (const auto &par : pares)
            repetido = repetido || par.first.compare(nombre, Qt::CaseInsensitive) == 0;
        if (!repetido)
            pares.append({nombre, lineas.at(i).mid(igual + 1)});
    }
    return pares;
}

const QString *valorDe(const QList<std::pair<QString, QString>> &Pares, const QString &Nombre)
{
    for (const auto &par : Pares) {
        if (par.first.compare(Nombre, Qt::CaseInsensitive) == 0)
            return &par.second;
    }
    return nullptr;
}
// The answer points into the list: a temporary list would be gone before it is read.
const QString *valorDe(QList<std::pair<QString, QString>> &&, const QString &) = delete;

QString rechazo(const QString &Motivo)
{
    const QString texto =
        QStringLiteral("Error. No es posible duplicar el registro. Motivo: ") + Motivo;
    MensajeAviso(texto);
    return texto;
}

} // namespace rejilla_registro_avisos

void DatosRejillaAvisos::AgregarColumnasDBGrid(const QString &ParametrosColumnas,
                                               TOKTDBGrid &DBGrid)
{
    for (const QString &linea : LineasDeTexto(ParametrosColumnas)) {
        if (linea.trimmed().isEmpty())
            continue;
        const QStringList partes = linea.split(u',');
        ColumnaRejilla *columna = DBGrid.Columns().Add();
        columna->SetTitleCaption(DatosIdioma::GetMsgIdioma(partes.value(0).trimmed()));
        columna->SetFieldName(partes.value(1).trimmed());
        bool ok = false;
        const int ancho = partes.value(2).trimmed().toInt(&ok);
        if (ok)
            columna->SetWidth(ancho);
    }
    for (int i = 0; i < DBGrid.Columns().Count(); ++i) {
        ColumnaRejilla *columna = DBGrid.Columns()[i];
        if (DatosCamposNoVisibles::EsCampoNoVisibleUsuarioActual(columna->FieldName()))
            columna->SetVisible(false);
    }
}

QString DatosRejillaAvisos::DuplicarRegistro(const QString &Origen, const QString &Destino)
{
    using namespace rejilla_registro_avisos;
    if (Origen.isEmpty() || Destino.isEmpty())
        return QString();
    const QString tabla = LineasDeTexto(Destino).value(0).trimmed();
    // The table's name is written into the statement: a plain or qualified name, of a table
    // the catalog knows. The columns are the table's own names; the values are bound.
    if (!plat::sql::isQualifiedName(tabla))
        return rechazo(QStringLiteral("el nombre de tabla '") + tabla +
                       QStringLiteral("' no es válido."));
    const QStringList campos = LineasDeTexto(DatosNombresTablas::ListaCamposTabla(tabla));
    if (campos.isEmpty() || (campos.size() == 1 && campos.at(0).trimmed().isEmpty()))
        return rechazo(QStringLiteral("la tabla ") + tabla + QStringLiteral(" no existe."));

    const auto origen = paresRegistro(Origen);
    const auto destino = paresRegistro(Destino);
    QStringList columnas;
    QVariantList valores;
    for (const auto &[nombre, valorOrigen] : origen) {
        QString columna;
        for (const QString &campo : campos) {
            if (campo.trimmed().compare(nombre, Qt::CaseInsensitive) == 0)
                columna = campo.trimmed();
        }
        if (columna.isEmpty() || !plat::sql::isPlainIdentifier(columna))
            continue;
        const QString *sustituto = valorDe(destino, nombre);
        QString valor = sustituto ? *sustituto : valorOrigen;
        if (valor.isEmpty())
            continue; // the column takes its default
        valor.replace(QStringLiteral("·"), CRLF);
        columnas.append(columna);
        valores.append(valor);
    }
    if (columnas.isEmpty())
        return QString();
    QStringList marcas;
    marcas.fill(QStringLiteral("?"), columnas.size());
    const QString sql = QStringLiteral("INSERT INTO ") + tabla + QStringLiteral("(") +
                        columnas.join(QStringLiteral(", ")) + QStringLiteral(")   VALUES (") +
                        marcas.join(QStringLiteral(", ")) + QStringLiteral(")");
    return DatosInsertSQL::EjecutarSentenciaSQLValores(sql, valores, QString(),
                                                       QStringLiteral("XML"))
        .Texto;
}

void DatosRejillaAvisos::MostrarAviso(const QString &Tipo, const QString &TextoAviso)
{
    const QString aviso = DatosServiciosRejillas::ExtraerAviso(Tipo, TextoAviso);
    if (aviso.isEmpty())
        return;
    QString titulo = Tipo;
    if (titulo.endsWith(u':'))
        titulo.chop(1);
    if (const auto &visor = HerramientasDialogos().VisualizarDetalle)
        visor(aviso, titulo);
}
