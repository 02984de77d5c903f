/*
 * Reads the demo file into tables of plain text, then writes them to the databases. LeerDatosDemo
 * only splits and checks the text; cargarTabla later expands each row's words and converts its
 * values to the types of the fields. CargarDatosDemo fixes the order: general tables, creation and
 * activation of the company's database, creation of its tables, and last its rows inside one
 * transaction. A failure at any of these steps leaves as an exception.
 */
#include "cargador_demo.h"

#include "common/claves_usuario.h"
#include "common/literales_sql.h"
#include "common/rutinas_maquina.h"
#include "common/valores_servicios.h"
#include "data/table.h"
#include "datamodule/apertura_tablas.h"
#include "datamodule/posiciones_tabla.h"
#include "services/geneinic.h"

#include "base/clock.h"
#include "base/errors.h"
#include "base/regional.h"
#include "dataset/field.h"

#include <QFile>
#include <QRegularExpression>

namespace cargador_demo {

// Compared with a whole value, so the word counts only when it stands alone in its column.
const QString kLaborables = QStringLiteral("{LABORABLES}");

QString fechaTexto(plat::DateTime Fecha)
{
    // Dates are put back as text, as a row of the file would write them, and valorCampo parses
    // them again later.
    return plat::regional::formatDateTime(QStringLiteral("dd/mm/yyyy"), Fecha);
}

// The value with its words replaced (all but {LABORABLES}, which repeats the row).
QString expandir(const QString &Valor, plat::DateTime Hoy)
{
    static const QRegularExpression hoy(QStringLiteral("\\{HOY([+-]\\d+)?\\}"));
    static const QRegularExpression clave(QStringLiteral("\\{CLAVE:([^}]*)\\}"));
    QString texto = Valor;
    texto.replace(QStringLiteral("·"), QStringLiteral("\r\n"));
    // Each replacement changes the text's length, so the search starts afresh instead of reusing
    // old positions; it ends because a date holds no braces. With today 12/03/2025, {HOY-10}
    // becomes 02/03/2025.
    for (QRegularExpressionMatch m = hoy.match(texto); m.hasMatch(); m = hoy.match(texto)) {
        const int dias = m.captured(1).isEmpty() ? 0 : m.captured(1).toInt();
        texto.replace(m.capturedStart(), m.capturedLength(), fechaTexto(Hoy.addDays(dias)));
    }
    // The password runs to the first closing brace, so it cannot contain one. The {HOY} words are
    // already replaced here, even inside a password.
    for (QRegularExpressionMatch m = clave.match(texto); m.hasMatch(); m = clave.match(texto)) {
        QString secreto = m.captured(1);
        texto.replace(m.capturedStart(), m.capturedLength(), HashClaveUsuario(secreto));
        BorrarClave(secreto);
    }
    return texto;
}

// The rows a line of the file stands for: itself, or one per working day of this year and the
// next when a value is {LABORABLES}.
QList<QStringList> filasExpandidas(const QStringList &Fila, plat::DateTime Hoy)
{
    QStringList base;
    // The word is kept so that it can be found below. The other values are expanded once per line
    // of the file, so repeated rows share them.
    for (const QString &valor : Fila)
        base.append(valor == kLaborables ? valor : expandir(valor, Hoy));
    // Only the first column holding the word receives the dates.
    const qsizetype columna = base.indexOf(kLaborables);
    if (columna < 0)
        return {base};
    QList<QStringList> filas;
    const int anyo = Hoy.date().year();
    // Runs from 1 January of this year to 31 December of the next, skipping days 6 and 7 (Saturday
    // and Sunday). From 2025 that is 261 + 261 = 522 rows.
    for (QDate dia(anyo, 1, 1); dia.year() <= anyo + 1; dia = dia.addDays(1)) {
        if (dia.dayOfWeek() > 5)
            continue;
        QStringList fila = base;
        fila[columna] = fechaTexto(plat::DateTime::fromDate(dia));
        filas.append(fila);
    }
    return filas;
}

// A value of the file as the field's type holds it; Null for the empty text.
QVariant valorCampo(const plat::Field &Campo, const QString &Texto)
{
    if (Texto.isEmpty())
        return QVariant();
    // Builds the error only when called; each failed conversion below throws it with the text and
    // the field's name.
    const auto mal = [&Campo, &Texto]() {
        return plat::Error(QStringLiteral("El valor '%1' no es válido para el campo %2.")
                               .arg(Texto, Campo.FieldName()));
    };
    switch (Campo.DataType()) {
    case plat::FieldType::SmallInt:
    case plat::FieldType::Integer:
    case plat::FieldType::LargeInt:
    case plat::FieldType::AutoInc: {
        qint64 entero = 0;
        if (!plat::regional::tryStrToInt(Texto, entero))
            throw mal();
        return entero;
    }
    case plat::FieldType::Float: {
        double numero = 0;
        if (!plat::regional::tryStrToFloat(Texto, numero))
            throw mal();
        return numero;
    }
    case plat::FieldType::DateTime: {
        plat::DateTime fecha;
        // A slash marks a date: "10/03/2025" is read as a date, while "8:00:00" has none and is
        // read as a time alone.
        const bool correcto = Texto.contains(u'/') ? plat::regional::tryStrToDateTime(Texto, fecha)
                                                   : plat::regional::tryStrToTime(Texto, fecha);
        if (!correcto)
            throw mal();
        return QVariant::fromValue(fecha);
    }
    case plat::FieldType::Boolean:
        // Unlike the numbers and dates, no text is refused here: whatever is not exactly "SI" or
        // "1" is false.
        return Texto == QLatin1String("SI") || Texto == QLatin1String("1");
    default:
        return Texto;
    }
}

// Writes one table's rows and returns how many. The fields and the key's positions are looked up
// once; from then on field c takes value c of each row, which relies on LeerDatosDemo having
// checked that rows and columns have the same length.
int cargarTabla(const TablaDemo &Datos, plat::DateTime Hoy)
{
    TOKTTable tabla(&fGENEINIC());
    tabla.SetTableName(Datos.Nombre);
    if (!DatosAperturaTablas::AbrirEIniciarTablaOK(tabla)) {
        throw plat::Error(QStringLiteral("No es posible abrir la tabla %1.").arg(Datos.Nombre));
    }
    QList<plat::Field *> campos;
    for (const QString &columna : Datos.Columnas)
        campos.append(tabla.FieldByName(columna));
    QList<qsizetype> clave;
    // clave holds, in the index's order, where each key field stands in a row: columns A|B|C with
    // the key "C;A" give 2, 0. The names are compared exactly, upper and lower case included.
    for (const QString &nombre : DatosPosicionesTabla::NombreCamposIndice(tabla, QString())
                                     .split(u';', Qt::SkipEmptyParts)) {
        const qsizetype columna = Datos.Columnas.indexOf(nombre);
        if (columna < 0) {
            throw plat::Error(
                QStringLiteral("Los datos de la tabla %1 no tienen el campo clave %2.")
                    .arg(Datos.Nombre, nombre));
        }
        clave.append(columna);
    }
    // An empty table takes every row as new; otherwise a row of an existing key replaces it.
    const bool vacia = tabla.IsEmpty();
    int escritas = 0;
    for (const QStringList &linea : Datos.Filas) {
        for (const QStringList &fila : filasExpandidas(linea, Hoy)) {
            QVariantList valoresClave;
            for (qsizetype columna : std::as_const(clave))
                valoresClave.append(valorCampo(*campos.at(columna), fila.at(columna)));
            // vacia was read before the first row, so rows loaded into an empty table are not
            // compared with each other and their keys must differ. A table without key fields
            // takes each row as new.
            if (!vacia && !clave.isEmpty() && tabla.FindKey(valoresClave))
                tabla.Edit();
            else
                tabla.Append();
            // Every column is set, so in a replaced row an empty value of the file clears what the
            // field held.
            for (qsizetype c = 0; c < campos.size(); ++c)
                campos.at(c)->SetValue(valorCampo(*campos.at(c), fila.at(c)));
            tabla.Post();
            // Counts replaced rows as well as new ones, and each repetition of a {LABORABLES} row.
            ++escritas;
        }
    }
    tabla.Close();
    return escritas;
}

} // namespace cargador_demo

QList<TablaDemo> LeerDatosDemo(const QString &Texto)
{
    QList<TablaDemo> tablas;
    const QStringList lineas = Texto.split(u'\n');
    for (qsizetype n = 0; n < lineas.size(); ++n) {
        // Trimming also removes the carriage return that a file with Windows line ends leaves
        // after the split.
        const QString linea = lineas.at(n).trimmed();
        if (linea.isEmpty() || linea.startsWith(u';'))
            continue;
        if (linea.startsWith(u'[') && linea.endsWith(u']')) {
            // The empty column list marks that the next line of data gives the names.
            tablas.append(TablaDemo{linea.mid(1, linea.size() - 2).trimmed(), {}, {}});
            continue;
        }
        if (tablas.isEmpty()) {
            throw plat::Error(
                QStringLiteral("Línea %1 de los datos de demostración: fila fuera de una tabla.")
                    .arg(n + 1));
        }
        // Empty parts are kept: "2|" gives "2" and "", two values, and the second is later written
        // as Null.
        QStringList valores = linea.split(u'|');
        for (QString &valor : valores)
            valor = valor.trimmed();
        TablaDemo &tabla = tablas.last();
        if (tabla.Columnas.isEmpty()) {
            tabla.Columnas = valores;
        } else if (valores.size() != tabla.Columnas.size()) {
            // n counts comments and blank lines too, so n + 1 is the line an editor shows.
            throw plat::Error(QStringLiteral("Línea %1 de los datos de demostración: %2 valores "
                                             "para %3 columnas de la tabla %4.")
                                  .arg(n + 1)
                                  .arg(valores.size())
                                  .arg(tabla.Columnas.size())
                                  .arg(tabla.Nombre));
        } else {
            tabla.Filas.append(valores);
        }
    }
    return tablas;
}

int CargarDatosDemo(const QString &Archivo)
{
    namespace cd = cargador_demo;
    QFile archivo(Archivo);
    if (!archivo.open(QIODevice::ReadOnly)) {
        throw plat::Error(
            QStringLiteral("No es posible leer los datos de demostración: %1.").arg(Archivo));
    }
    // The whole text is parsed before anything is written, so a badly formed file changes no
    // database.
    const QList<TablaDemo> tablas = LeerDatosDemo(QString::fromUtf8(archivo.readAll()));
    const plat::DateTime hoy = plat::today();

    // The company: the first EMPRESA row.
    int empresa = 0;
    for (const TablaDemo &tabla : tablas) {
        if (tabla.Nombre.compare(QLatin1String("EMPRESA"), Qt::CaseInsensitive) == 0 &&
            !tabla.Filas.isEmpty()) {
            // Taken from the unexpanded text, so the code must be a plain number. Without a Codigo
            // column indexOf gives -1, value() an empty text and toInt() 0, which is refused
            // below.
            empresa =
                tabla.Filas.first().value(tabla.Columnas.indexOf(QStringLiteral("Codigo"))).toInt();
            break;
        }
    }
    if (empresa <= 0)
        throw plat::Error(QStringLiteral("Los datos de demostración no tienen empresa."));

    // The general tables go first, so the company's own row is written before its database is
    // created and activated.
    int filas = 0;
    for (const TablaDemo &tabla : tablas) {
        if (EsTablaBDGeneral(tabla.Nombre))
            filas += cd::cargarTabla(tabla, hoy);
    }

    TfGENEINIC &servicios = fGENEINIC();
    if (!servicios.CreacionBDEmpresaOK(empresa)) {
        throw plat::Error(
            QStringLiteral("No es posible crear la base de datos de la empresa %1.").arg(empresa));
    }
    // The table creation and the loading that follow work on the active company, so this must come
    // before them.
    servicios.ActivarBaseDatosEmpresa(empresa);
    Servicios().EmpresaActual = empresa;

    // The company's tables are made first, outside the transaction that writes their rows: all
    // of the structure's at once, then each opened as the program opens it.
    if (!servicios.CreacionTablasEmpresaOK())
        throw plat::Error(
            QStringLiteral("No es posible crear las tablas de la empresa %1.").arg(empresa));
    for (const TablaDemo &tabla : tablas) {
        if (EsTablaBDGeneral(tabla.Nombre))
            continue;
        TOKTTable creada(&servicios);
        creada.SetTableName(tabla.Nombre);
        if (!DatosAperturaTablas::AbrirEIniciarTablaOK(creada)) {
            throw plat::Error(QStringLiteral("No es posible abrir la tabla %1.").arg(tabla.Nombre));
        }
    }
    // The company's rows as one unit: all of them or none.
    if (!servicios.IniciarTransaccion())
        throw plat::Error(QStringLiteral("No es posible iniciar la transacción de la carga."));
    try {
        for (const TablaDemo &tabla : tablas) {
            if (!EsTablaBDGeneral(tabla.Nombre))
                filas += cd::cargarTabla(tabla, hoy);
        }
    } catch (...) {
        // Undoes the company's rows and passes on the same exception, so the caller sees the
        // original reason. The general tables were written before this transaction began.
        servicios.FinalizarTransaccionSinCambiosSinConfirmar();
        throw;
    }
    // The count is returned only after the commit succeeds.
    if (!servicios.FinalizarTransaccion())
        throw plat::Error(QStringLiteral("No es posible confirmar la carga de la empresa."));
    return filas;
}

QString ArchivoDatosDemo()
{
    // Joined without a separator, so the folder must already end in one.
    return CarpetaProgramaEfectiva() + QStringLiteral("structure/demo/DEMO.TXT");
}
