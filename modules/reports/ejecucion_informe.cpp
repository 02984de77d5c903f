#include "ejecucion_informe.h"

#include "listado_informe.h"

#include "data/query.h"
#include "datamodule/parametros_sentencias.h"

#include "common/rutinas_texto.h"
#include "dataset/dataset.h"
#include "dataset/field.h"

namespace ejecucion_informe {

// The result field of a group or sum element: its title without apostrophes, or the field name.
QString campoResultado(const QString &Elemento)
{
    const qsizetype como = Elemento.indexOf(QStringLiteral(" AS "));
    if (como >= 0)
        return Elemento.mid(como + 4).remove(u'\'').trimmed();
    return Elemento.section(u'.', 1).trimmed();
}

// The SQL of a run: the definition's, with rows without a value sorted first (last in a
// descending order) by every order piece, as SQL Server sorts them, so that a listing's group
// of missing values falls in the same place on every engine (PostgreSQL sorts them last).
QString sentenciaEjecucion(const DefinicionInforme &Definicion)
{
    const QStringList piezas = PiezasOrdenSQL(Definicion);
    if (piezas.isEmpty())
        return ConstruirSentenciaSQL(Definicion);
    DefinicionInforme sinOrden = Definicion;
    sinOrden.Ordenacion.clear();
    QString sql = ConstruirSentenciaSQL(sinOrden);
    if (sql.isEmpty())
        return ConstruirSentenciaSQL(Definicion);
    QStringList orden;
    for (const QString &pieza : piezas) {
        const bool descendente = pieza.endsWith(QLatin1String(" DESC"));
        const QString expresion = descendente ? pieza.chopped(5) : pieza;
        orden.append(QStringLiteral("CASE WHEN ") + expresion +
                     QStringLiteral(" IS NULL THEN 0 ELSE 1 END") +
                     (descendente ? QStringLiteral(" DESC") : QString()));
        orden.append(pieza);
    }
    sql += QStringLiteral("ORDER BY ") + orden.join(QStringLiteral(", ")) + QStringLiteral("\r\n");
    return sql;
}

} // namespace ejecucion_informe

void AjustarListadoInforme(TfGENELPRO &Listado, const QString &NombreInforme,
                           const DefinicionInforme &Definicion, bool ListarSoloTotales)
{
    const OpcionesInforme opciones = OpcionesInforme::Leer(Definicion.Opciones);
    Listado.SepararPorPaginas = opciones.SepararPorPaginas;
    Listado.EsFormatoFicha = opciones.FormatoFicha;
    Listado.ListarSoloTotales = ListarSoloTotales;
    Listado.TieneWordWrap = false;
    Listado.Titulo = NombreInforme;
    Listado.Orientacion = opciones.Apaisada ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (opciones.FormatoFicha) {
        Listado.NumeroColumnasFicha = opciones.ColumnasFicha;
        Listado.NumeroLineasMemoFicha = opciones.LineasMemoFicha;
        Listado.FormatoColumnas.clear();
        Listado.ColumnasConTotales = QStringLiteral("Ninguna");
        Listado.GroupExpression.clear();
        return;
    }
    Listado.FormatoColumnas = Definicion.FormatoColumnas;
    QStringList sumas;
    for (const QString &suma : Definicion.Sumatorios)
        sumas.append(ejecucion_informe::campoResultado(suma));
    Listado.ColumnasConTotales = sumas.join(u',');
    QStringList grupos;
    for (const QString &grupo : Definicion.Grupos)
        grupos.append(ejecucion_informe::campoResultado(grupo));
    Listado.GroupExpression = grupos.join(u'+');
    if (!Listado.DataSet)
        return;
    const QList<double> anchos = LeerFormatoColumnas(Definicion.FormatoColumnas);
    const QList<plat::Field *> campos(Listado.DataSet->FieldList().begin(),
                                      Listado.DataSet->FieldList().end());
    for (qsizetype i = 0; i < campos.size() && i < anchos.size(); ++i) {
        if (anchos.at(i) == -1.0)
            campos.at(i)->SetTag(TfGENELPRO::kTagOculto);
    }
}

void AbrirConsultaInforme(TOKTQuery &Consulta, const DefinicionInforme &Definicion,
                          const QMap<QString, QString> &Valores)
{
    Consulta.Close();
    const QString sql = ejecucion_informe::sentenciaEjecucion(Definicion);
    Consulta.SetSQL(sql);
    // One value per place of a mark, in order: "$Serie", "&Desde", "$Serie_2" (a repeat).
    QStringList porMarca;
    for (const QString &linea :
         LineasDeTexto(DatosParametrosSentencias::GetParametrosSentenciaSQL(sql, QString()))) {
        QString nombre = linea.mid(1);
        const qsizetype repeticion = nombre.lastIndexOf(u'_');
        if (repeticion > 0 && !Valores.contains(nombre))
            nombre.truncate(repeticion);
        porMarca.append(Valores.value(nombre));
    }
    DatosParametrosSentencias::AsignaParametrosQuery(Consulta, porMarca);
    Consulta.Open();
}
