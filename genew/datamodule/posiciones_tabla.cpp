// Where a table stands, written down and found again after the table was closed, reopened or
// refreshed; and what the catalog says of a table's columns and of the fields of its indexes.
#include "posiciones_tabla.h"

#include "apertura_tablas.h"
#include "modulo_datos.h"
#include "nombres_tablas.h"
#include "sentencias_sql.h"

#include "common/literales_sql.h"
#include "common/rutinas_texto.h"
#include "common/valores_servicios.h"
#include "data/query.h"
#include "data/table.h"

#include "base/errors.h"
#include "base/regional.h"

#include <memory>

namespace posiciones_tabla {

const QString kPosicionesSeparador = QStringLiteral(";");

// The database whose catalog answers for a table: the general database's own name for a
// temporary table, "DatabaseGeneral" for a table kept there, the company's otherwise. With
// conBaseDatos a name that carries a database ("db.owner.table", "db..table" or "db.table") is
// asked of that database; "dbo.table" only names the owner.
QString baseDatos(const QString &tabla, bool conBaseDatos)
{
    if (EsTablaTemporal(tabla))
        return Servicios().AliasBaseDatosGeneral;
    if (EsTablaBDGeneral(tabla))
        return QStringLiteral("DatabaseGeneral");
    if (conBaseDatos && tabla.contains(u'.')) {
        const QString primera = tabla.left(tabla.indexOf(u'.'));
        if (tabla.count(u'.') > 1 ||
            primera.compare(QLatin1String("dbo"), Qt::CaseInsensitive) != 0) {
            return primera;
        }
    }
    return QStringLiteral("Database");
}

// The values of a ";" list with the final ";" of its last one: "A;1027;" gives A and 1027.
QStringList textos(const QString &texto)
{
    if (!texto.endsWith(kPosicionesSeparador))
        return texto.split(kPosicionesSeparador);
    return texto.chopped(1).split(kPosicionesSeparador);
}

// The field names of a key-field list; none for the empty list.
QStringList campos(const QString &lista)
{
    return lista.isEmpty() ? QStringList() : lista.split(kPosicionesSeparador);
}

// The SQL type that the data set's statement gave a column, or the empty text.
QString tipoSQL(const plat::DataSet &tabla, const QString &campo)
{
    for (const plat::FieldDef &definicion : tabla.FieldDefs()) {
        if (definicion.name.compare(campo, Qt::CaseInsensitive) == 0)
            return definicion.sqlType.toLower();
    }
    return QString();
}

// A field that holds a time of day: a time column, or a date-time one named "...Hora..." in any
// case (a time lies on 30 December 1899).
bool campoHora(const plat::DataSet &tabla, const plat::Field &campo)
{
    if (campo.DataType() != plat::FieldType::DateTime)
        return false;
    return campo.FieldName().toUpper().contains(QLatin1String("HORA")) ||
           tipoSQL(tabla, campo.FieldName()) == QLatin1String("time");
}

// A key value as the positions write it: a time of day as its regional time (hours, minutes,
// seconds), any other value as the field's display text.
QString textoCampo(const plat::DataSet &tabla, const plat::Field &campo)
{
    if (campoHora(tabla, campo))
        return plat::regional::timeToStr(campo.AsDateTime());
    return campo.DisplayText();
}

// The texts of the named fields of the data set's current record, each followed by ";".
QString textosRegistro(const plat::DataSet &tabla, const QStringList &campos)
{
    QString texto;
    for (const QString &nombre : campos)
        texto += textoCampo(tabla, *tabla.FieldByName(nombre)) + kPosicionesSeparador;
    return texto;
}

// The values of the named fields of the current record, as the fields hold them.
QVariantList valores(const plat::DataSet &tabla, const QStringList &campos)
{
    QVariantList valores;
    for (const QString &nombre : campos)
        valores.append(tabla.FieldByName(nombre)->Value());
    return valores;
}

// The lower and upper bound that re-create a marked window for one key field, from the texts of
// the window's first and last records. A time is widened by half a second on each side (the
// texts carry no milliseconds); a date runs from the first day's 00:00:00 to the last day's
// 23:59:59. An upper time that is no time leaves that side open.
void limites(const plat::DataSet &tabla, const plat::Field &campo, const QString &primero,
             const QString &ultimo, QVariant &desde, QVariant &hasta)
{
    if (campoHora(tabla, campo)) {
        constexpr double kMedioSegundo = 0.5 / 86400.0;
        plat::DateTime hora;
        if (plat::regional::tryStrToTime(primero, hora) && hora.value() >= kMedioSegundo)
            desde = plat::regional::timeToStr(hora.addSeconds(-0.5));
        else
            desde = primero;
        if (plat::regional::tryStrToTime(ultimo, hora))
            hasta = plat::regional::timeToStr(hora.addSeconds(0.5));
        else
            hasta = QVariant();
        return;
    }
    if (campo.DataType() == plat::FieldType::DateTime) {
        // A text that already holds a time (a value that is not a midnight) starts there; the
        // end is always the last day's last second.
        desde = primero.trimmed().contains(u' ') ? primero : primero + QStringLiteral(" 00:00:00");
        const QString dia = GetElementoLista(0, ultimo.trimmed(), QStringLiteral(" "));
        hasta = dia + QStringLiteral(" 23:59:59");
        return;
    }
    desde = primero;
    hasta = ultimo;
}

// Stands on the record with these first-key values; false when the table has none.
bool localizar(TOKTTable &tabla, const QStringList &clave, const QVariantList &valores)
{
    if (clave.isEmpty() || valores.size() != clave.size())
        return false;
    return tabla.Locate(clave.join(kPosicionesSeparador),
                        valores.size() == 1 ? valores.front() : QVariant(valores));
}

// Reads a data set's statement again and goes back to the row at the same position, when
// there still is one.
void reconsultar(plat::DataSet &tabla)
{
    const QByteArray marca = tabla.GetBookmark();
    tabla.Requery();
    if (!marca.isEmpty() && tabla.BookmarkValid(marca))
        tabla.GotoBookmark(marca);
    tabla.FreeBookmark(marca);
}

} // namespace posiciones_tabla

// --- Table and index metadata --------------------------------------------------------------------

int DatosPosicionesTabla::IndiceCampo(const plat::DataSet &Tabla, const QString &Campo)
{
    for (int i = 0; i < Tabla.FieldCount(); ++i) {
        if (Tabla.Fields(i)->FieldName() == Campo)
            return i;
    }
    return 0;
}

QString DatosPosicionesTabla::NombreCamposIndice(const TOKTTable &Tabla,
                                                 const QString &NombreIndice)
{
    return NombreCamposIndice(Tabla.TableName(), NombreIndice);
}

ResultadoSentenciaSQL TModuloDatos::PreguntaCatalogo(const QString &Sentencia, const QString &Base,
                                                     const QString &NombreTabla)
{
    // A temporary table's structure changes during a run: its answers are never kept.
    TModuloDatos *modulo = s_instancia && s_instancia->m_moduloCreado ? s_instancia : nullptr;
    if (modulo && !EsTablaTemporal(NombreTabla)) {
        return modulo->EjecutarSentenciaSQLBuffer(Sentencia, modulo->BufferDatabaseTXT, Base,
                                                  QStringLiteral("BufferActivado"));
    }
    return DatosSentencias::EjecutarSentenciaSQL(Sentencia, Base);
}

QString DatosPosicionesTabla::NombreCamposIndice(const QString &NombreTabla,
                                                 const QString &NombreIndice)
{
    const QString tabla = DatosNombresTablas::NombreTablaOriginal(NombreTabla);
    QString indice = NombreIndice;
    if (indice.isEmpty())
        indice = tabla + QStringLiteral("_Clave1");
    else if (!indice.contains(u'_'))
        indice = tabla + u'_' + indice;
    const QString sentencia =
        QStringLiteral("SELECT C.Name   FROM SYSINDEXES I JOIN SYSINDEXKEYS K   ON I.id = K.id "
                       "AND I.indid = K.indid   JOIN SYSCOLUMNS C ON I.id = C.id AND K.colid = "
                       "C.colid   WHERE I.Name = ") +
        TextoLiteralSQL(indice) + QStringLiteral("  ORDER BY K.KeyNo");
    const ResultadoSentenciaSQL resultado = TModuloDatos::PreguntaCatalogo(
        sentencia, posiciones_tabla::baseDatos(NombreTabla, false), NombreTabla);
    // The runner has said why a question failed; an empty answer would read as "no such index".
    if (!resultado.Correcto)
        throw plat::SilentAbort();
    return QString(resultado.Texto).replace(CRLF, posiciones_tabla::kPosicionesSeparador);
}

int DatosPosicionesTabla::NumeroCamposIndice(const TOKTTable &Tabla, const QString &NombreIndice)
{
    // Until the configuration names the general database there is nowhere to ask.
    if (EsTablaTemporal(Tabla.TableName()) && Servicios().AliasBaseDatosGeneral.isEmpty())
        return 0;
    return NumeroCamposIndice(Tabla.TableName(), NombreIndice);
}

int DatosPosicionesTabla::NumeroCamposIndice(const QString &NombreTabla, const QString &)
{
    const QString campos = NombreCamposIndice(NombreTabla, QString());
    return campos.isEmpty() ? 0 : ContarCaracter(u';', campos) + 1;
}

QString DatosPosicionesTabla::NombreCamposTabla(const QString &NombreTabla, const QString &Opciones)
{
    if (NombreTabla.contains(u',')) {
        // The columns that every table has, in the first one's order.
        const QStringList tablas = NombreTabla.split(u',');
        const QStringList primeras = NombreCamposTabla(tablas.front().trimmed(), Opciones)
                                         .split(posiciones_tabla::kPosicionesSeparador);
        QList<QStringList> otras;
        for (qsizetype t = 1; t < tablas.size(); ++t) {
            otras.append(NombreCamposTabla(tablas.at(t).trimmed(), Opciones)
                             .split(posiciones_tabla::kPosicionesSeparador));
        }
        QString comunes;
        for (const QString &entrada : primeras) {
            if (entrada.isEmpty())
                continue;
            bool enTodas = true;
            for (const QStringList &lista : std::as_const(otras))
                enTodas = enTodas && lista.contains(entrada, Qt::CaseInsensitive);
            if (enTodas)
                comunes += entrada + posiciones_tabla::kPosicionesSeparador;
        }
        return comunes;
    }

    const bool extendida = Opciones.contains(QLatin1String("CfgExtendida"));
    const QString base = posiciones_tabla::baseDatos(NombreTabla, true);
    const QString literal = TextoLiteralSQL(DatosNombresTablas::NombreTablaOriginal(NombreTabla));
    QString sentencia;
    if (extendida) {
        sentencia =
            QStringLiteral("SELECT C.Name+','+       CASE          WHEN T.Name = 'varchar' AND "
                           "C.length = -1 THEN 'ftMemo'         WHEN T.Name = 'varchar' THEN "
                           "'ftString'         WHEN T.Name = 'datetime' THEN 'ftDateTime'         "
                           "WHEN T.Name = 'int' THEN 'ftInteger'         WHEN T.Name = 'smallint' "
                           "THEN 'ftSmallInt'         WHEN T.Name = 'text' THEN 'ftMemo'         "
                           "WHEN T.Name = 'decimal' THEN 'ftFloat'         ELSE 'ftUnknown'       "
                           "END+       ','+CAST(C.length AS VARCHAR)   FROM SYSCOLUMNS C   JOIN "
                           "SYSTYPES T ON C.xtype = T.xtype   JOIN SYSOBJECTS O ON C.id = O.id "
                           "WHERE O.name = ") +
            literal;
    } else {
        sentencia = QStringLiteral("SELECT C.Name   FROM SYSCOLUMNS C JOIN SYSOBJECTS O        "
                                   "ON C.id = O.id   WHERE O.name = ") +
                    literal;
    }
    if (Opciones.contains(QLatin1String("SinMemos")))
        sentencia += QStringLiteral(" AND C.xtype <> 35 ");
    sentencia += QStringLiteral(" ORDER BY C.colid ");

    const ResultadoSentenciaSQL resultado =
        TModuloDatos::PreguntaCatalogo(sentencia, base, NombreTabla);
    if (!resultado.Correcto)
        throw plat::SilentAbort(); // the runner has said why
    QString columnas = resultado.Texto;
    // A varchar(max) column reads as a memo of 10 characters, as the structure files write it.
    if (extendida)
        columnas.replace(QLatin1String("ftMemo,-1"), QLatin1String("ftMemo,10"));
    return columnas.replace(CRLF, posiciones_tabla::kPosicionesSeparador);
}

// --- Positions -----------------------------------------------------------------------------------

QString DatosPosicionesTabla::PosicionActual(plat::DataSet &Tabla)
{
    const auto *tabla = dynamic_cast<const TOKTTable *>(&Tabla);
    const QString nombre = tabla ? tabla->TableName() : GetTablaSentenciaSQL(Tabla.SQL());
    if (nombre.isEmpty())
        return QString();
    return posiciones_tabla::textosRegistro(
        Tabla, posiciones_tabla::campos(NombreCamposIndice(nombre, QString())));
}

QString DatosPosicionesTabla::PosicionUltima(TOKTTable &Tabla)
{
    try {
        const QVariantList actual = GetPosicion(Tabla).toList();
        auto grupo = std::make_unique<TOKTTable>(TModuloDatos::Instancia());
        grupo->SetDatabaseName(Tabla.DatabaseName());
        grupo->SetTableName(Tabla.TableName());
        if (!DatosAperturaTablas::AbrirEIniciarTablaOK(*grupo))
            return QString();
        // The group of the first k-1 key fields; widened while it holds no record.
        for (qsizetype k = grupo->IndexFieldCount(); k >= 1; --k) {
            if (k >= 2) {
                const QVariantList valores = actual.mid(0, k - 1);
                grupo->SetRange(valores, valores);
            } else if (!grupo->Range().isEmpty()) {
                grupo->CancelRange();
            }
            grupo->Last();
            if (!grupo->IsEmpty())
                break;
        }
        if (grupo->IsEmpty())
            return QString();
        return PosicionActual(*grupo);
    } catch (const std::exception &) {
        return QString();
    }
}

QVariant DatosPosicionesTabla::GetPosicion(TOKTTable &Tabla)
{
    const QStringList clave = posiciones_tabla::campos(NombreCamposIndice(Tabla, QString()));
    if (clave.isEmpty())
        return QVariant();
    return posiciones_tabla::valores(Tabla, clave);
}

bool DatosPosicionesTabla::GotoPosicion(TOKTTable &Tabla, const QVariant &Posicion)
{
    const QVariantList valores = Posicion.toList();
    if (Posicion.isNull() || valores.isEmpty())
        return false;
    try {
        return posiciones_tabla::localizar(
            Tabla, posiciones_tabla::campos(NombreCamposIndice(Tabla, QString())), valores);
    } catch (const std::exception &) {
        return false;
    }
}

QVariant DatosPosicionesTabla::MarcarPosicion(TOKTTable &Tabla)
{
    if (!Tabla.Active())
        return QVariant();
    QVariantList marca{Tabla.IndexName(), QString(), QString()};
    const QByteArray registro = Tabla.GetBookmark();
    const QStringList campos =
        posiciones_tabla::campos(NombreCamposIndice(Tabla, Tabla.IndexName()));
    Tabla.First();
    marca[1] = posiciones_tabla::textosRegistro(Tabla, campos);
    Tabla.Last();
    marca[2] = posiciones_tabla::textosRegistro(Tabla, campos);
    if (!registro.isEmpty())
        Tabla.GotoBookmark(registro);
    Tabla.FreeBookmark(registro);
    marca.append(posiciones_tabla::valores(
        Tabla, posiciones_tabla::campos(NombreCamposIndice(Tabla, QString()))));
    return marca;
}

bool DatosPosicionesTabla::IrAPosicion(TOKTTable &Tabla, const QVariant &Marca)
{
    const QVariantList marca = Marca.toList();
    if (Marca.isNull() || marca.size() < 3)
        return false;
    try {
        if (!Tabla.Active())
            Tabla.Open();
        const QString indice = marca.at(0).toString();
        if (Tabla.IndexName() != indice)
            Tabla.SetIndexName(indice);
        if (!Tabla.Range().isEmpty())
            Tabla.CancelRange();

        // The marked window, when its texts give one value per field of the index (a value
        // holding ";" would not): without it the record is sought among all the rows.
        const QStringList campos = posiciones_tabla::campos(NombreCamposIndice(Tabla, indice));
        const QStringList primeros = posiciones_tabla::textos(marca.at(1).toString());
        const QStringList ultimos = posiciones_tabla::textos(marca.at(2).toString());
        if (!campos.isEmpty() && primeros.size() == campos.size() &&
            ultimos.size() == campos.size()) {
            QVariantList desde;
            QVariantList hasta;
            for (qsizetype i = 0; i < campos.size(); ++i) {
                QVariant inicio;
                QVariant fin;
                posiciones_tabla::limites(Tabla, *Tabla.FieldByName(campos.at(i)), primeros.at(i),
                                          ultimos.at(i), inicio, fin);
                desde.append(inicio);
                hasta.append(fin);
            }
            Tabla.SetRange(desde, hasta);
        }
        return posiciones_tabla::localizar(
            Tabla, posiciones_tabla::campos(NombreCamposIndice(Tabla, QString())), marca.mid(3));
    } catch (const std::exception &) {
        return false;
    }
}

bool DatosPosicionesTabla::EsTablaVacia(const plat::DataSet *Tabla)
{
    return !Tabla || !Tabla->Active() || Tabla->IsEmpty();
}

// --- Refreshing ----------------------------------------------------------------------------------

void DatosPosicionesTabla::RefrescarTabla(plat::DataSet *Tabla, const QString &Modo)
{
    if (!Tabla || Tabla->State() != plat::DataSetState::Browse)
        return;
    if (auto *tabla = dynamic_cast<TOKTTable *>(Tabla)) {
        const QVariant posicion = GetPosicion(*tabla);
        tabla->Close();
        tabla->Open();
        GotoPosicion(*tabla, posicion);
        return;
    }
    if (Modo == QLatin1String("Apertura/Cierre")) {
        try {
            posiciones_tabla::reconsultar(*Tabla);
        } catch (const std::exception &) {
            // The data set keeps the rows it held.
        }
        return;
    }
    if (auto *consulta = dynamic_cast<TOKTQuery *>(Tabla))
        consulta->Refresh();
    else
        posiciones_tabla::reconsultar(*Tabla);
}
