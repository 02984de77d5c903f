// The designer's records: from/to ranges per field, the filter builder and the filter text, the
// listing query over the database table (with the analysis-group columns), the filters set on
// the caller's table and the sorted work table.
//
// Values and SQL. The query binds every value the user gave through the ranges and the builder
// as a "?" parameter. The filter text is different: it is the user's own SQL (typed, or kept in a
// saved format) and goes into the statement as written, which is why the statement must pass
// DatosParametrosSentencias::EsConsultaDeLectura and the query is read-only. The builder's lines
// stay readable in the filter text ("(Importe >= '12.500000')", the value as a literal with its
// quotes doubled); beside the text the designer keeps each line with its field, operator and
// typed value (CondicionesFiltro), and when the query is built a line of the text that is still
// exactly a builder's line is replaced by "(field operator ?)" with its value bound. A line the
// user edited is his own SQL from then on. The caller's table (logical-table mode) takes its
// filter as SQL text, so there the values are written by the literal routines.
#include "disenador_listados.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/numeros_fechas.h"
#include "common/rutinas_texto.h"
#include "common/servicios_aplicacion.h"
#include "common/tipos_campo.h"
#include "data/data_source.h"
#include "data/grid.h"
#include "data/query.h"
#include "data/table.h"
#include "datamodule/copia_tablas.h"
#include "datamodule/nombres_tablas.h"
#include "datamodule/parametros_sentencias.h"

#include "base/errors.h"
#include "base/wait_cursor.h"
#include "dataset/field.h"
#include "sql/sql_error.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>

#include <optional>

namespace seleccion_listado {

const QString kAnd = QStringLiteral(" AND");

bool esFecha(const QString &Tipo)
{
    return Tipo == QLatin1String("ftDate") || Tipo == QLatin1String("ftDateTime");
}

bool esEntero(const QString &Tipo)
{
    return Tipo == QLatin1String("ftInteger") || Tipo == QLatin1String("ftSmallint") ||
           Tipo == QLatin1String("ftLargeint") || Tipo == QLatin1String("ftAutoInc") ||
           Tipo == QLatin1String("ftWord");
}

bool esReal(const QString &Tipo)
{
    return Tipo == QLatin1String("ftFloat") || Tipo == QLatin1String("ftBCD") ||
           Tipo == QLatin1String("ftCurrency");
}

// A date as the user writes it (d/m/yyyy, d-m-yyyy, d/m/yy).
QDate leerFecha(const QString &Texto)
{
    const QString t = Texto.trimmed();
    for (const char *formato : {"d/M/yyyy", "d-M-yyyy", "d.M.yyyy", "d/M/yy", "d-M-yy"}) {
        QDate d = QDate::fromString(t, QString::fromLatin1(formato));
        if (d.isValid()) {
            if (d.year() < 100)
                d = d.addYears(2000 - 1900);
            return d;
        }
    }
    return {};
}

// The value of a cell or of the value box typed as its field's type; nothing when it cannot be
// one (a date that is not a date, a number that is not a number).
std::optional<QVariant> valorTipado(const QString &Texto, const QString &Tipo)
{
    if (esFecha(Tipo)) {
        const QDate d = leerFecha(Texto);
        if (!d.isValid())
            return std::nullopt;
        return QVariant(QDateTime(d, QTime(0, 0)));
    }
    if (esEntero(Tipo)) {
        bool ok = false;
        const qlonglong n = Texto.trimmed().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return QVariant(n);
    }
    if (esReal(Tipo)) {
        const QString t = Texto.trimmed();
        if (!EsFloatValido(ComaDecimalRegional(t), QString()))
            return std::nullopt;
        return QVariant(TextoANumero(ComaDecimalRegional(t)));
    }
    return QVariant(Texto);
}

// What a value of a field of this type must be, when the text cannot be one; empty when it can
// (an empty text is no value and always can).
QString tipoEsperado(const QString &Texto, const QString &Tipo)
{
    if (Texto.trimmed().isEmpty() || valorTipado(Texto, Tipo))
        return QString();
    if (esFecha(Tipo))
        return QStringLiteral("una fecha (dd/mm/aaaa)");
    if (esEntero(Tipo))
        return QStringLiteral("un número entero");
    return QStringLiteral("un número");
}

// The message for a value refused in a field: Donde names the place ("de Desde Valor ") when the
// value has one.
QString mensajeValorNoValido(const QString &Texto, const QString &Donde, const QString &Campo,
                             const QString &Esperado)
{
    return QStringLiteral("El valor '%1' %2no es válido para el campo %3: se espera %4.")
        .arg(Texto.trimmed(), Donde, Campo, Esperado);
}

// A field name as the statement writes it: plain names as they are, others in brackets.
QString nombreSQL(const QString &Campo)
{
    static const QRegularExpression simple(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (simple.match(Campo).hasMatch())
        return Campo;
    return u'[' + QString(Campo).remove(u']') + u']';
}

// A value as an SQL literal: texts and dates quoted by the literal routines.
QString literal(const QVariant &Valor)
{
    if (Valor.typeId() == QMetaType::LongLong)
        return QString::number(Valor.toLongLong());
    return VariantATextoSQL(Valor);
}

// A value as the row filter of the caller's table reads it (dates d/m/yyyy).
QString literalCalculado(const QVariant &Valor)
{
    if (Valor.typeId() == QMetaType::QDateTime)
        return u'\'' + Valor.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")) + u'\'';
    if (Valor.typeId() == QMetaType::LongLong)
        return QString::number(Valor.toLongLong());
    if (Valor.typeId() == QMetaType::Double)
        return QString::number(Valor.toDouble(), 'f', 6);
    return u'\'' + Valor.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString celda(const QTableWidget &Rejilla, int Fila, int Columna)
{
    const QTableWidgetItem *item = Rejilla.item(Fila, Columna);
    return item ? item->text() : QString();
}

} // namespace seleccion_listado

void TfGENECPRO::pbAgregarClick()
{
    namespace sl = seleccion_listado;
    if (Valor->text().isEmpty())
        return;
    const QString campo = ListaCamposFiltros->currentText();
    const QString operador =
        Operador->currentText().isEmpty() ? QStringLiteral("=") : Operador->currentText();
    if (campo.isEmpty())
        return;
    const QString tipo = TipoCampo(campo);
    if (sl::esReal(tipo) && Valor->text().contains(u'.') && !Valor->text().contains(u',')) {
        QString texto = Valor->text();
        texto[texto.indexOf(u'.')] = u',';
        Valor->setText(texto);
    }
    QVariant valor;
    if (sl::esFecha(tipo) || sl::esReal(tipo) || sl::esEntero(tipo)) {
        const std::optional<QVariant> tipado = sl::valorTipado(Valor->text(), tipo);
        if (!tipado) {
            // Refused here, where it was typed: no line is added that would list every row.
            MensajeAviso(sl::mensajeValorNoValido(Valor->text(), QString(), campo,
                                                  sl::tipoEsperado(Valor->text(), tipo)));
            Valor->setFocus();
            Valor->selectAll();
            return;
        }
        valor = *tipado;
    } else {
        valor = Valor->text();
    }
    // Shown as the literal the text would need; integers quoted as texts are.
    const QString mostrado =
        sl::esEntero(tipo) ? VariantATextoSQL(Valor->text().trimmed()) : VariantATextoSQL(valor);
    const QString linea = u'(' + sl::nombreSQL(campo) + u' ' + operador + u' ' + mostrado + u')';
    QString texto = MemoFiltros->toPlainText();
    while (texto.endsWith(u'\n') || texto.endsWith(u'\r') || texto.endsWith(u' '))
        texto.chop(1);
    if (!texto.isEmpty())
        texto += sl::kAnd + u'\n';
    texto += linea;
    MemoFiltros->setPlainText(texto);
    CondicionesFiltro.push_back({linea, campo, operador, valor});
}

QString TfGENECPRO::FiltroConParametros(QVariantList &Parametros) const
{
    QStringList lineas = MemoFiltros->toPlainText().split(u'\n');
    for (QString &linea : lineas) {
        QString nucleo = linea.trimmed();
        QString cola;
        if (nucleo.endsWith(seleccion_listado::kAnd, Qt::CaseInsensitive)) {
            nucleo.chop(seleccion_listado::kAnd.size());
            nucleo = nucleo.trimmed();
            cola = seleccion_listado::kAnd;
        }
        for (const CondicionFiltro &c : CondicionesFiltro) {
            if (c.Linea != nucleo)
                continue;
            linea = u'(' + seleccion_listado::nombreSQL(c.Campo) + u' ' + c.Operador +
                    QStringLiteral(" ?)") + cola;
            Parametros.append(c.Valor);
            break;
        }
    }
    // Lines end with a line break of their own: a comment typed at the end of one stops there.
    QString texto = lineas.join(u'\n').trimmed();
    return texto;
}

QString TfGENECPRO::RangoNoValido(int Fila, int Columna) const
{
    namespace sl = seleccion_listado;
    if (Fila < 0 || Fila >= ListaCampos.size() || (Columna != 1 && Columna != 2))
        return QString();
    const QString campo = ListaCampos.at(Fila);
    const QString texto = sl::celda(*StringGrid, Fila, Columna);
    const QString esperado = sl::tipoEsperado(texto, TipoCampo(campo));
    if (esperado.isEmpty())
        return QString();
    const QString donde =
        Columna == 1 ? QStringLiteral("de Desde Valor ") : QStringLiteral("de Hasta Valor ");
    return sl::mensajeValorNoValido(texto, donde, campo, esperado);
}

bool TfGENECPRO::ComprobarCeldaRango(int Fila, int Columna)
{
    const QString motivo = RangoNoValido(Fila, Columna);
    if (motivo.isEmpty())
        return true;
    MensajeAviso(motivo);
    // The cell is emptied and chosen again, so that the range is typed anew.
    if (QTableWidgetItem *item = StringGrid->item(Fila, Columna)) {
        const QSignalBlocker bloqueo(StringGrid);
        item->setText(QString());
    }
    StringGrid->setCurrentCell(Fila, Columna);
    return false;
}

bool TfGENECPRO::ComprobarRangos()
{
    for (int i = 0; i < ListaCampos.size() && i < StringGrid->rowCount(); ++i) {
        for (int columna : {1, 2}) {
            const QString motivo = RangoNoValido(i, columna);
            if (motivo.isEmpty())
                continue;
            MensajeAviso(motivo);
            StringGrid->setCurrentCell(i, columna);
            return false;
        }
    }
    return true;
}

QString TfGENECPRO::CondicionRangos(QVariantList *Parametros) const
{
    namespace sl = seleccion_listado;
    QString condicion;
    for (int i = 0; i < ListaCampos.size() && i < StringGrid->rowCount(); ++i) {
        if (ListaClasesCampo.value(i) != QLatin1String("Data"))
            continue;
        const QString campo = ListaCampos.at(i);
        const QString tipo = TipoCampo(campo);
        const QString desde = sl::celda(*StringGrid, i, 1);
        const QString hasta = sl::celda(*StringGrid, i, 2);
        bool sinHasta = false;
        const auto anadir = [&](const QString &Texto, const char *Operador) {
            const std::optional<QVariant> valor = sl::valorTipado(Texto, tipo);
            if (!valor)
                return false;
            condicion += QStringLiteral(" AND (") + sl::nombreSQL(campo) + u' ' +
                         QLatin1String(Operador) + u' ';
            if (Parametros) {
                condicion += u'?';
                Parametros->append(*valor);
            } else {
                condicion += sl::literal(*valor);
            }
            condicion += u')';
            return true;
        };
        if (!desde.trimmed().isEmpty() && !anadir(desde, ">=") && sl::esFecha(tipo))
            sinHasta = true;
        if (!sinHasta && !hasta.trimmed().isEmpty())
            anadir(hasta, "<=");
    }
    if (condicion.isEmpty())
        return QString();
    return u'(' + condicion.mid(5) + u')';
}

QString TfGENECPRO::CondicionRangosCalculados() const
{
    namespace sl = seleccion_listado;
    QString condicion;
    for (int i = 0; i < ListaCampos.size() && i < StringGrid->rowCount(); ++i) {
        if (ListaClasesCampo.value(i) != QLatin1String("Calculado"))
            continue;
        const QString campo = ListaCampos.at(i);
        const QString tipo = TipoCampo(campo);
        bool sinHasta = false;
        const auto anadir = [&](const QString &Texto, const char *Operador) {
            const std::optional<QVariant> valor = sl::valorTipado(Texto, tipo);
            if (!valor)
                return false;
            condicion += QStringLiteral(" AND ") + campo + u' ' + QLatin1String(Operador) + u' ' +
                         sl::literalCalculado(*valor);
            return true;
        };
        const QString desde = sl::celda(*StringGrid, i, 1);
        const QString hasta = sl::celda(*StringGrid, i, 2);
        if (!desde.trimmed().isEmpty() && !anadir(desde, ">=") && sl::esFecha(tipo))
            sinHasta = true;
        if (!sinHasta && !hasta.trimmed().isEmpty())
            anadir(hasta, "<=");
    }
    return condicion.mid(5);
}

bool TfGENECPRO::EjecutarSentenciaListado()
{
    namespace sl = seleccion_listado;
    const plat::WaitCursor reloj;
    const bool ajustando = PageControl1->currentIndex() == 3;
    DBGrid1->SetDataSource(ajustando ? DSAjustar : nullptr);
    Query1->Close();
    Query1->SetDatabaseName(TablaOrigen ? TablaOrigen->DatabaseName() : QStringLiteral("Database"));
    Query1->SetSQL(QString());

    const QStringList seleccion = CamposSeleccionados();
    QStringList columnas;
    QStringList orden;
    for (int i = 0; i < seleccion.size(); ++i) {
        const QString &campo = seleccion.at(i);
        columnas.append(sl::nombreSQL(campo));
        if (i >= 10)
            continue;
        if (campo.startsWith(QLatin1String("GA_"), Qt::CaseInsensitive)) {
            orden.append(sl::nombreSQL(campo));
        } else if (const plat::Field *f = LaTabla->FindField(campo)) {
            if (f->FieldKind() == plat::Field::Kind::Data && !f->IsBlob())
                orden.append(sl::nombreSQL(campo));
        }
    }

    QVariantList parametros;
    const QString tabla = DatosNombresTablas::NombreTablaReal(NombreTablaListada());
    QString interna = QStringLiteral("SELECT T.*");
    for (const QString &categoria : std::as_const(ListaCamposGA)) {
        // The first group of the record in the category, in the groups' order.
        interna += QStringLiteral("\n, (SELECT TOP 1 GT.GrupoAnalisis FROM GRANTAB GT"
                                  " INNER JOIN GRANALIS GR ON GR.Codigo = GT.GrupoAnalisis"
                                  " AND GR.CategoriaGrupo = ?"
                                  " WHERE GT.NombreTabla = ? AND GT.ClaveTabla = CAST(T.Codigo AS "
                                  "VARCHAR(136)) ORDER BY GT.GrupoAnalisis) AS GA_") +
                   QString(categoria).remove(u' ');
        parametros << categoria << NombreTablaGA;
    }
    interna += QStringLiteral("\nFROM ") + tabla + QStringLiteral(" T");

    QString sentencia = QStringLiteral("SELECT ") + columnas.join(u',') +
                        QStringLiteral(" FROM (") + interna + QStringLiteral("\n) Tabla");
    const QString filtro = FiltroConParametros(parametros);
    const QString rangos = CondicionRangos(&parametros);
    QStringList condiciones;
    if (!filtro.isEmpty())
        condiciones.append(u'(' + filtro + QStringLiteral("\n)"));
    if (!rangos.isEmpty())
        condiciones.append(rangos);
    if (!condiciones.isEmpty())
        sentencia += QStringLiteral("\nWHERE ") + condiciones.join(QStringLiteral(" AND "));
    if (cbClasificado->isChecked() && !orden.isEmpty())
        sentencia += QStringLiteral("\nORDER BY ") + orden.join(u',');
    SentenciaListado = sentencia;
    ParametrosListado = parametros;

    const QString motivo = QStringLiteral("Imposible ejecutar la sentencia SQL. Motivo: ");
    // A range that cannot be read is never left out: the listing would hold every row.
    if (!ComprobarRangos())
        return false;
    if (seleccion.isEmpty()) {
        MensajeAviso(motivo + QStringLiteral("no hay campos seleccionados"));
        return false;
    }
    // The filter text is the user's SQL: the listing only reads.
    if (!DatosParametrosSentencias::EsConsultaDeLectura(sentencia)) {
        MensajeAviso(motivo + QStringLiteral("el filtro no es una condición de una consulta de "
                                             "lectura"));
        return false;
    }
    Query1->SetSQL(sentencia);
    Query1->SetParams(parametros);
    try {
        Query1->Open();
    } catch (const plat::SilentAbort &) {
        return false;
    } catch (const std::exception &e) {
        MensajeAviso(motivo + QString::fromUtf8(e.what()));
        return false;
    }
    for (int i = 0; i < Query1->FieldCount(); ++i) {
        plat::Field *f = Query1->Fields(i);
        if (f->DataType() != plat::FieldType::DateTime)
            continue;
        f->SetDisplayWidth(10);
        if (f->FieldName().toUpper().contains(QLatin1String("HORA")))
            f->SetDisplayFormat(QStringLiteral("hh:nn:ss"));
    }
    if (ajustando) {
        ColumnasRejilla &columnasRejilla = DBGrid1->Columns();
        columnasRejilla.Sincronizar(Query1);
        for (int i = 0; i < columnasRejilla.Count(); ++i) {
            ColumnaRejilla *c = columnasRejilla.Items(i);
            c->SetTitleCaption(AbreviarTexto(c->FieldName(), 1));
        }
    }
    if (ServiciosAplicacion *servicios = ServiciosInstalados())
        servicios->SetInternacionalizacion(*this, QString());
    return true;
}

bool TfGENECPRO::AplicarFiltrosTabla()
{
    if (!TablaOrigen)
        return true;
    if (!ComprobarRangos())
        return false;
    QString texto = MemoFiltros->toPlainText();
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (texto.contains(QStringLiteral("\n\n")))
        texto.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
    texto = texto.trimmed();
    try {
        TablaOrigen->SetFiltered(false);
        TablaOrigen->SetFiltroCalculado(CondicionRangosCalculados());
        const QString rangos = CondicionRangos(nullptr);
        QStringList partes;
        if (!texto.isEmpty())
            partes.append(u'(' + texto + u')');
        if (!rangos.isEmpty())
            partes.append(rangos);
        QString filtro = partes.join(QStringLiteral(" AND "));
        filtro.replace(u'\n', u' ');
        TablaOrigen->SetFilter(filtro);
        TablaOrigen->SetFiltered(true);
    } catch (const plat::SilentAbort &) {
        return false;
    } catch (const std::exception &error) {
        // Nothing is listed from rows the filters did not choose. The table is left without
        // them, as the user's table is shown, so that the next try applies them again.
        try {
            TablaOrigen->SetFiltered(false);
            if (!TablaOrigen->Active())
                TablaOrigen->Open();
        } catch (const std::exception &) {
            // Closed: the next try opens it with the filters again.
        }
        MensajeAviso(QStringLiteral("¡No ha sido posible aplicar los filtros a la tabla! "
                                    "Motivo: ") +
                     QString::fromUtf8(error.what()));
        return false;
    }
    DBGrid1->SetDataSource(DSAjustar);
    return true;
}

QString TfGENECPRO::DefinicionTablaClasificada() const
{
    plat::DataSet &origen = *TablaOrigen;
    const auto simple = [](const plat::Field &f) {
        return f.FieldKind() != plat::Field::Kind::Lookup && !f.IsBlob();
    };
    const auto tipo = [](const plat::Field &f) {
        // The counter of a copied row is the work table's own: identities become integers.
        return f.DataType() == plat::FieldType::AutoInc ? QStringLiteral("ftInteger")
                                                        : NombreTipoCampo(f.DataType());
    };
    QString definicion = QStringLiteral("Tabla Temporal\r\n");
    int numero = 0;
    int simples = 0;
    const QString contador = QStringLiteral("/C/%1/ContadorAutoLP/ftInteger/0/*/\r\n");
    int total = 0;
    for (int i = 0; i < origen.FieldCount(); ++i)
        total += simple(*origen.Fields(i)) ? 1 : 0;
    for (int i = 0; i < origen.FieldCount(); ++i) {
        const plat::Field &f = *origen.Fields(i);
        if (!simple(f))
            continue;
        definicion += QStringLiteral("/C/%1/%2/%3/%4/\r\n")
                          .arg(++numero)
                          .arg(f.FieldName(), tipo(f))
                          .arg(TamanoColumnaTrabajo(tipo(f), f.Size()));
        ++simples;
        if (simples == std::min(total, 10))
            definicion += contador.arg(++numero);
    }
    if (total == 0)
        definicion += contador.arg(++numero);
    for (int i = 0; i < origen.FieldCount(); ++i) {
        const plat::Field &f = *origen.Fields(i);
        if (simple(f))
            continue;
        definicion += QStringLiteral("/C/%1/%2/%3/%4/\r\n")
                          .arg(++numero)
                          .arg(f.FieldName(), tipo(f))
                          .arg(TamanoColumnaTrabajo(tipo(f), f.Size()));
    }
    // Keyed on the counter alone: rows whose first fields repeat or are empty are all kept.
    definicion += QStringLiteral("/I/1/<Primary>/ContadorAutoLP/\r\n");
    return definicion;
}

void TfGENECPRO::CrearTablaClasificada()
{
    namespace sl = seleccion_listado;
    Clasificada->Close();
    if (Temporal->Active()) {
        try {
            Temporal->Close();
            Temporal->DeleteTable();
        } catch (const std::exception &) {
            // Created again below.
        }
    }
    if (!Aplicacion().CreacionTablaOK(*Temporal, DefinicionTablaClasificada(), -1))
        throw plat::SilentAbort();
    if (!Temporal->Active())
        Temporal->Open();
    MostrarMensajeProgreso(QStringLiteral("ON"), QStringLiteral("Clasificación de Registros"),
                           QStringLiteral("Clasificando..."), QString());
    const auto cerrar = qScopeGuard(
        [] { MostrarMensajeProgreso(QStringLiteral("OFF"), QString(), QString(), QString()); });
    int contador = 0;
    for (TablaOrigen->First(); !TablaOrigen->Eof(); TablaOrigen->Next()) {
        try {
            Temporal->Append();
            DatosCopiaTablas::CopiaCamposCoincidentes(*TablaOrigen, *Temporal, QString());
            Temporal->FieldByName(QStringLiteral("ContadorAutoLP"))->SetValue(contador + 1);
            Temporal->Post();
            ++contador;
        } catch (const std::exception &error) {
            if (Temporal->State() != plat::DataSetState::Browse)
                Temporal->Cancel();
            // A value the work table cannot take leaves its row out of the listing; a database
            // that fails ends it, so that no listing goes out with rows missing.
            if (dynamic_cast<const plat::sql::SqlError *>(&error))
                throw;
        }
    }

    // Read back in the order of the first ten plain selected fields, then the counter.
    QStringList orden;
    for (const QString &campo : CamposSeleccionados()) {
        if (orden.size() >= 10)
            break;
        const plat::Field *f = Temporal->FindField(campo);
        if (f && f->FieldKind() == plat::Field::Kind::Data && !f->IsBlob())
            orden.append(sl::nombreSQL(f->FieldName()));
    }
    orden.append(QStringLiteral("ContadorAutoLP"));
    Clasificada->SetDatabaseName(Temporal->DatabaseName());
    Clasificada->SetSQL(QStringLiteral("SELECT * FROM ") + Temporal->TableName() +
                        QStringLiteral(" ORDER BY ") + orden.join(u','));
    Clasificada->Open();
    for (int i = 0; i < Clasificada->FieldCount(); ++i) {
        plat::Field *f = Clasificada->Fields(i);
        if (const plat::Field *o = TablaOrigen->FindField(f->FieldName()))
            f->SetDisplayWidth(o->DisplayWidth());
    }
    if (plat::Field *f = Clasificada->FindField(QStringLiteral("ContadorAutoLP")))
        f->SetVisible(false);
}
