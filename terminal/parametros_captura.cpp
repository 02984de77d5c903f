/*
 * Keeps the terminal's capture parameters, which are stored as "key=value" lines in one database
 * field: it supplies their defaults and choices, checks them, lets a configurator edit them in a
 * grid and builds the process list query from the filter among them. A filter goes from text to
 * symbols and then through a reader that rebuilds the condition from recognised columns, operators
 * and values, so the SELECT receives the rebuilt text and not the typed one. Editing puts the row
 * in edit state first, then runs the dialog, checks the resulting lines and posts them. Reasons
 * for a refusal travel back as a QString beside an empty optional or a false.
 */
#include "parametros_captura.h"

#include "formulario_terminal.h"
#include "modulo_presencia.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/opciones.h"
#include "common/valores_servicios.h"
#include "data/component_routines.h"
#include "data/database.h"
#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/acceso_usuarios.h"

#include "base/errors.h"
#include "base/presenter.h"
#include "dataset/field.h"
#include "sql/catalog.h"
#include "sql/connection.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

namespace parametros_captura {

// Used for joining lines only; reading goes through lineasDe, which accepts other line endings
// too.
const QString kSeparadorLineas = QStringLiteral("\r\n");

// The longest filter read, and the deepest nesting of parentheses and NOT.
constexpr int kLongitudMaxima = 2000;
constexpr int kProfundidadMaxima = 32;

// A line without "=" comes back whole as its key, so callers that need a real pair must check for
// the "=" themselves.
QString clave(const QString &linea)
{
    return linea.section(u'=', 0, 0).trimmed();
}

// Takes everything after the first "=", because a filter holds more of them:
// "FiltroCentroProceso=Codigo='A'" gives "Codigo='A'". Spaces are kept, and a line without "="
// gives an empty value.
QString valor(const QString &linea)
{
    return linea.section(u'=', 1);
}

QStringList lineasDe(const QString &texto)
{
    QStringList lineas;
    // "\r\n" stands first in the alternation so that a Windows line ending counts as one break and
    // not two.
    for (const QString &linea : texto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
        if (!linea.trimmed().isEmpty())
            lineas.append(linea);
    return lineas;
}

// --- The filter's grammar ------------------------------------------------------------------------

struct Simbolo
{
    // Keywords such as AND, IN or NULL are also Nombre; the reader tells them from columns by
    // where they appear. Operador covers the parentheses and the comma as well as the comparisons.
    enum Tipo { Nombre, Texto, Numero, Operador, Fin } tipo = Fin;
    QString texto; // a name as written, a text without its quotes, a number or an operator
};

// Splits the filter into names, quoted texts, numbers and operators. Anything else (a ";", a
// comment, a stray quote, a character no condition needs) is refused with its reason.
std::optional<QList<Simbolo>> simbolos(const QString &filtro, QString &motivo)
{
    QList<Simbolo> lista;
    qsizetype i = 0;
    const qsizetype n = filtro.size();
    while (i < n) {
        const QChar c = filtro.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // The text is stored without its outer quotes and with each doubled quote reduced to one:
        // 'D''A' becomes D'A. Reaching the end of the filter before a closing quote refuses the
        // whole filter.
        if (c == u'\'') {
            QString texto;
            ++i;
            bool cerrado = false;
            while (i < n) {
                if (filtro.at(i) == u'\'') {
                    if (i + 1 < n && filtro.at(i + 1) == u'\'') {
                        texto.append(u'\'');
                        i += 2;
                        continue;
                    }
                    cerrado = true;
                    ++i;
                    break;
                }
                texto.append(filtro.at(i++));
            }
            if (!cerrado) {
                motivo = QStringLiteral("un texto entre comillas no está cerrado");
                return std::nullopt;
            }
            lista.append({Simbolo::Texto, texto});
            continue;
        }
        // A leading "-" or "." belongs to a number only at the start or after an operator symbol,
        // with a digit right behind it. So "=-5" yields "=" and "-5", while in "5-3" the "-"
        // matches no rule and is refused, since the grammar has no arithmetic.
        if (c.isDigit() || ((c == u'-' || c == u'.') && i + 1 < n && filtro.at(i + 1).isDigit() &&
                            (lista.isEmpty() || lista.last().tipo == Simbolo::Operador))) {
            qsizetype fin = i + 1;
            while (fin < n && (filtro.at(fin).isDigit() || filtro.at(fin) == u'.'))
                ++fin;
            const QString numero = filtro.mid(i, fin - i);
            bool correcto = false;
            numero.toDouble(&correcto);
            // The scan above takes any run of digits and dots, so "1.2.3" has to be rejected here.
            // A letter or underscore glued to the number, as in "12a", is refused too instead of
            // being split into a number and a name.
            if (!correcto || numero.count(u'.') > 1 ||
                (fin < n && (filtro.at(fin).isLetter() || filtro.at(fin) == u'_'))) {
                motivo =
                    QStringLiteral("el número %1 no es válido").arg(filtro.mid(i, fin - i + 1));
                return std::nullopt;
            }
            lista.append({Simbolo::Numero, numero});
            i = fin;
            continue;
        }
        // A bracketed name is kept without its brackets. An unbracketed one may contain dots, so
        // "PROCESO.Codigo" arrives as a single symbol and columna() takes it apart.
        if (c.isLetter() || c == u'_' || c == u'[') {
            qsizetype fin = i;
            QString nombre;
            if (c == u'[') {
                fin = filtro.indexOf(u']', i);
                if (fin < 0) {
                    motivo = QStringLiteral("falta el \"]\" de un nombre");
                    return std::nullopt;
                }
                nombre = filtro.mid(i + 1, fin - i - 1);
                ++fin;
            } else {
                while (fin < n && (filtro.at(fin).isLetterOrNumber() || filtro.at(fin) == u'_' ||
                                   filtro.at(fin) == u'.'))
                    ++fin;
                nombre = filtro.mid(i, fin - i);
            }
            lista.append({Simbolo::Nombre, nombre});
            i = fin;
            continue;
        }
        // Two-character operators are tried before single ones; otherwise "<=" would become "<"
        // and "=", and the reader would find "=" where it expects a value.
        static const QStringList dobles = {QStringLiteral("<>"), QStringLiteral("!="),
                                           QStringLiteral("<="), QStringLiteral(">=")};
        const QString par = filtro.mid(i, 2);
        if (dobles.contains(par)) {
            lista.append({Simbolo::Operador, par});
            i += 2;
            continue;
        }
        if (QStringLiteral("=<>(),").contains(c)) {
            lista.append({Simbolo::Operador, QString(c)});
            ++i;
            continue;
        }
        motivo = QStringLiteral("el carácter \"%1\" no se admite").arg(c);
        return std::nullopt;
    }
    // The closing Fin lets the reader look at the current symbol without testing for the end of
    // the list.
    lista.append({Simbolo::Fin, QString()});
    return lista;
}

// A recursive-descent reader that writes the condition anew as it reads it.
class LectorCondicion
{
public:
    // The list must end with Fin, as simbolos() leaves it. The columns are held by reference, so
    // the caller's list has to outlive the reader.
    LectorCondicion(QList<Simbolo> lista, const QStringList &columnas)
        : m_lista(std::move(lista))
        , m_columnas(columnas)
    {}

    // Meant for one call per object, since the position is not rewound. The grammar methods report
    // errors by throwing a QString from any depth, and it is turned here into the reason and an
    // empty result.
    std::optional<QString> leer(QString &motivo)
    {
        try {
            QString resultado = condicion(0);
            // A complete condition may be followed by leftovers, as in "Codigo = 1 2"; without
            // this test they would be dropped silently and the filter would seem accepted.
            if (actual().tipo != Simbolo::Fin)
                fallo(QStringLiteral("sobra \"%1\" al final").arg(actual().texto));
            return resultado;
        } catch (const QString &error) {
            motivo = error;
            return std::nullopt;
        }
    }

private:
    [[noreturn]] static void fallo(const QString &motivo) { throw motivo; }

    const Simbolo &actual() const { return m_lista.at(m_pos); }
    bool esPalabra(const char *palabra) const
    {
        return actual().tipo == Simbolo::Nombre &&
               actual().texto.compare(QLatin1String(palabra), Qt::CaseInsensitive) == 0;
    }
    bool esOperador(const char *operador) const
    {
        return actual().tipo == Simbolo::Operador && actual().texto == QLatin1String(operador);
    }
    void esperarOperador(const char *operador)
    {
        if (!esOperador(operador))
            fallo(QStringLiteral("se esperaba \"%1\"").arg(QLatin1String(operador)));
        ++m_pos;
    }

    // Lowest precedence level: terms joined by OR, each of them a chain of ANDs. Thus "a OR b AND
    // c" groups as "a OR (b AND c)", which is how SQL reads the rewritten text, so no parentheses
    // need adding.
    QString condicion(int profundidad)
    {
        // Depth starts at 0 and grows by one for each parenthesis or NOT, so 32 nested parentheses
        // pass and the 33rd is refused. This bounds the recursion; long chains of AND and OR are
        // read in loops and do not add to it.
        if (profundidad > kProfundidadMaxima)
            fallo(QStringLiteral("la condición está anidada en exceso"));
        QString texto = termino(profundidad);
        while (esPalabra("OR")) {
            ++m_pos;
            texto += QStringLiteral(" OR ") + termino(profundidad);
        }
        return texto;
    }

    QString termino(int profundidad)
    {
        QString texto = factor(profundidad);
        while (esPalabra("AND")) {
            ++m_pos;
            texto += QStringLiteral(" AND ") + factor(profundidad);
        }
        return texto;
    }

    QString factor(int profundidad)
    {
        if (profundidad > kProfundidadMaxima)
            fallo(QStringLiteral("la condición está anidada en exceso"));
        // NOT calls factor() again and so binds tighter than AND: "NOT a AND b" negates only "a".
        // Going through factor() also allows "NOT NOT" and "NOT (...)".
        if (esPalabra("NOT")) {
            ++m_pos;
            return QStringLiteral("NOT ") + factor(profundidad + 1);
        }
        if (esOperador("(")) {
            ++m_pos;
            const QString dentro = condicion(profundidad + 1);
            esperarOperador(")");
            return u'(' + dentro + u')';
        }
        return comparacion();
    }

    // Returns the spelling from the column list and not the one typed, so only names in that list
    // reach the SQL. "proceso.codigo" loses its prefix, matches regardless of case and is written
    // as "Codigo".
    QString columna()
    {
        if (actual().tipo != Simbolo::Nombre)
            fallo(actual().tipo == Simbolo::Fin
                      ? QStringLiteral("la condición está incompleta")
                      : QStringLiteral("se esperaba una columna y se encontró \"%1\"")
                            .arg(actual().texto));
        QString nombre = actual().texto;
        // Only a single "PROCESO." prefix is removed; a name with more dots stays whole and then
        // has to match a column as it is.
        if (nombre.section(u'.', 0, 0).compare(QLatin1String("PROCESO"), Qt::CaseInsensitive) ==
                0 &&
            nombre.count(u'.') == 1)
            nombre = nombre.section(u'.', 1);
        for (const QString &columna : m_columnas) {
            if (columna.compare(nombre, Qt::CaseInsensitive) == 0) {
                ++m_pos;
                return columna;
            }
        }
        fallo(QStringLiteral("\"%1\" no es una columna de PROCESO").arg(actual().texto));
    }

    QString valor()
    {
        // The reference stays valid after the position advances, because the list is not changed
        // while reading.
        const Simbolo &s = actual();
        if (s.tipo == Simbolo::Texto) {
            ++m_pos;
            // The text was unquoted when split into symbols, so it has to be made a literal again
            // before it joins the condition.
            return TextoLiteralSQL(s.texto);
        }
        if (s.tipo == Simbolo::Numero) {
            ++m_pos;
            return s.texto;
        }
        fallo(s.tipo == Simbolo::Fin
                  ? QStringLiteral("la condición está incompleta")
                  : QStringLiteral("se esperaba un valor y se encontró \"%1\"").arg(s.texto));
    }

    // Reads one column and what is compared with it. The right-hand side must be a value, so
    // comparing two columns is refused.
    QString comparacion()
    {
        const QString campo = columna();
        static const char *const operadores[] = {"=", "<>", "!=", "<", "<=", ">", ">="};
        // Order does not matter here, as each candidate is compared with the whole symbol: "<"
        // does not match "<=".
        for (const char *operador : operadores) {
            if (esOperador(operador)) {
                ++m_pos;
                // "!=" is accepted on input but written as "<>", the standard SQL form.
                const QString op = QLatin1String(operador) == QLatin1String("!=")
                                       ? QStringLiteral("<>")
                                       : QString::fromLatin1(operador);
                return campo + u' ' + op + u' ' + valor();
            }
        }
        if (esPalabra("IS")) {
            ++m_pos;
            QString texto = campo + QStringLiteral(" IS ");
            if (esPalabra("NOT")) {
                ++m_pos;
                texto += QStringLiteral("NOT ");
            }
            if (!esPalabra("NULL"))
                fallo(QStringLiteral("se esperaba NULL tras IS"));
            ++m_pos;
            return texto + QStringLiteral("NULL");
        }
        // A NOT at this point may only precede LIKE, IN or BETWEEN. Followed by anything else it
        // reaches the refusal at the end of the method.
        QString negacion;
        if (esPalabra("NOT")) {
            ++m_pos;
            negacion = QStringLiteral("NOT ");
        }
        if (esPalabra("LIKE")) {
            ++m_pos;
            if (actual().tipo != Simbolo::Texto)
                fallo(QStringLiteral("LIKE necesita un texto entre comillas"));
            return campo + u' ' + negacion + QStringLiteral("LIKE ") + valor();
        }
        if (esPalabra("IN")) {
            ++m_pos;
            esperarOperador("(");
            // The first value is read unconditionally, so an empty "IN ()" is refused; after it,
            // each comma demands another value.
            QStringList valores = {valor()};
            while (esOperador(",")) {
                ++m_pos;
                valores.append(valor());
            }
            esperarOperador(")");
            return campo + u' ' + negacion + QStringLiteral("IN (") +
                   valores.join(QStringLiteral(", ")) + u')';
        }
        if (esPalabra("BETWEEN")) {
            ++m_pos;
            const QString desde = valor();
            // This AND belongs to BETWEEN and is consumed here, before termino() can take it for a
            // conjunction. In "Codigo BETWEEN 1 AND 5 AND ModoTrabajo = 2" only the second AND
            // joins two conditions.
            if (!esPalabra("AND"))
                fallo(QStringLiteral("se esperaba AND en BETWEEN"));
            ++m_pos;
            return campo + u' ' + negacion + QStringLiteral("BETWEEN ") + desde +
                   QStringLiteral(" AND ") + valor();
        }
        fallo(actual().tipo == Simbolo::Fin
                  ? QStringLiteral("falta la comparación de la columna %1").arg(campo)
                  : QStringLiteral("\"%1\" no es una comparación admitida").arg(actual().texto));
    }

    QList<Simbolo> m_lista;
    const QStringList &m_columnas;
    // Advances only past a symbol that has been recognised, never past Fin, which keeps actual()
    // within the list.
    qsizetype m_pos = 0;
};

} // namespace parametros_captura

// These keys are the complete set: the editor builds one row for each, and validation refuses any
// other.
QStringList LineasParametrosCapturaPorDefecto()
{
    return {
        QStringLiteral("SolicitarConformidad=SI"),
        QStringLiteral("SolicitarGradoAvance=SI"),
        QStringLiteral("SolicitarPiezasDefectuosas=SI"),
        QStringLiteral("SolicitarCodigoProceso=NO"),
        QStringLiteral("CentroProcesoDesdeLista=NO"),
        QStringLiteral("FiltroCentroProceso="),
        QStringLiteral("TablaDocAVisualizar="),
        QStringLiteral("NombreDocAVisualizar="),
    };
}

// The choices for each parameter, separated by commas; nothing after the "=" means free text. Keys
// must follow the same order as the default lines, because validation pairs the two lists by
// position. The order of the choices is only that of the drop-down list: SolicitarGradoAvance
// lists NO first although its default is SI.
QStringList OpcionesParametrosCaptura()
{
    return {
        QStringLiteral("SolicitarConformidad=SI,NO"),
        QStringLiteral("SolicitarGradoAvance=NO,SI"),
        QStringLiteral("SolicitarPiezasDefectuosas=SI,NO"),
        QStringLiteral("SolicitarCodigoProceso=NO,SI"),
        QStringLiteral("CentroProcesoDesdeLista=NO,SI"),
        QStringLiteral("FiltroCentroProceso="),
        QStringLiteral("TablaDocAVisualizar=ARTICULO,ORDEN,RUTA,GAMA"),
        QStringLiteral("NombreDocAVisualizar="),
    };
}

// Three outcomes to tell apart: an empty string means no filter, a non-empty one is the rewritten
// condition, and nullopt means refused, with the reason in Motivo. Testing only whether the
// optional has a value therefore accepts a blank filter.
std::optional<QString> CondicionFiltroCentroProceso(const QString &Filtro,
                                                    const QStringList &Columnas, QString &Motivo)
{
    using namespace parametros_captura;
    Motivo.clear();
    if (Filtro.trimmed().isEmpty())
        return QString();
    if (Filtro.size() > kLongitudMaxima) {
        Motivo = QStringLiteral("la condición es demasiado larga");
        return std::nullopt;
    }
    std::optional<QList<Simbolo>> lista = simbolos(Filtro, Motivo);
    if (!lista)
        return std::nullopt;
    return LectorCondicion(std::move(*lista), Columnas).leer(Motivo);
}

// Asks the connection's catalog, so that columns added to the table can be used in filters. If the
// catalog fails or yields no columns, the fixed list takes over and a filter can still be checked.
QStringList ColumnasProceso()
{
    QStringList columnas;
    try {
        plat::sql::Connection &conexion = Sesion().Conexion();
        if (const auto tabla = conexion.catalog().table(QStringLiteral("PROCESO"))) {
            for (const plat::sql::ColumnDefinition &columna : tabla->columns)
                columnas.append(columna.name);
        }
    } catch (const std::exception &) {
        // The structure's columns below.
    }
    if (columnas.isEmpty())
        columnas = {QStringLiteral("Codigo"),
                    QStringLiteral("Descripcion"),
                    QStringLiteral("TarifaCVS"),
                    QStringLiteral("TarifaCTS"),
                    QStringLiteral("CoeficienteSaturacion"),
                    QStringLiteral("CodigoCalendario"),
                    QStringLiteral("Abreviatura"),
                    QStringLiteral("ModoTrabajo"),
                    QStringLiteral("UbicacionEntrada"),
                    QStringLiteral("UbicacionSalida")};
    return columnas;
}

// With the filter "modotrabajo!=1" the condition becomes "ModoTrabajo <> 1" and is placed between
// WHERE and ORDER BY. A blank filter leaves the WHERE out and lists every process. A refused one
// warns the user and returns nullopt, so the caller has no statement to run.
std::optional<QString> SentenciaListaCentrosProceso(const QString &Filtro)
{
    QString motivo;
    const std::optional<QString> condicion =
        CondicionFiltroCentroProceso(Filtro, ColumnasProceso(), motivo);
    if (!condicion) {
        MensajeAviso(QStringLiteral("¡El filtro de centros de proceso no es válido: ") + motivo +
                     QStringLiteral("!"));
        return std::nullopt;
    }
    return QStringLiteral("SELECT Codigo, Descripcion FROM PROCESO") +
           (condicion->isEmpty() ? QString() : QStringLiteral(" WHERE ") + *condicion) +
           QStringLiteral(" ORDER BY Codigo");
}

// Checks only the lines present: a missing key is no error, and an empty text is valid. Keys and
// choices are compared with case, so "si" is refused where "SI" is expected.
bool ParametrosCapturaValidos(const QString &Texto, QString &Motivo)
{
    using namespace parametros_captura;
    Motivo.clear();
    QStringList claves;
    for (const QString &linea : LineasParametrosCapturaPorDefecto())
        claves.append(clave(linea));
    const QStringList opciones = OpcionesParametrosCaptura();
    for (const QString &linea : lineasDe(Texto)) {
        const QString nombre = clave(linea);
        const qsizetype indice = claves.indexOf(nombre);
        // Both tests are needed, since a line holding just a known key and no "=" would otherwise
        // be found in the list.
        if (indice < 0 || !linea.contains(u'=')) {
            Motivo = QStringLiteral("el parámetro \"%1\" no existe").arg(nombre);
            return false;
        }
        const QString valorLinea = valor(linea).trimmed();
        const QStringList elecciones = valor(opciones.at(indice)).split(u',', Qt::SkipEmptyParts);
        // An empty value passes even where choices exist; TablaDocAVisualizar is empty by default.
        if (!elecciones.isEmpty() && !valorLinea.isEmpty() && !elecciones.contains(valorLinea)) {
            Motivo = QStringLiteral("el valor \"%1\" de %2 no es ninguno de %3")
                         .arg(valorLinea, nombre, elecciones.join(QStringLiteral(", ")));
            return false;
        }
        if (nombre == QLatin1String("FiltroCentroProceso")) {
            QString error;
            if (!CondicionFiltroCentroProceso(valorLinea, ColumnasProceso(), error)) {
                Motivo = QStringLiteral("el filtro de centros de proceso no es válido: ") + error;
                return false;
            }
        }
    }
    return true;
}

bool EditarParametrosCaptura(TfZULTPRIN &Terminal)
{
    using namespace parametros_captura;
    // Settings that change how every operator's marks are taken: a configurator's task.
    if (!Accesos().EsUsuarioConfigurador(Servicios().UsuarioActual))
        return false;
    TOKTTable &parapres = *Terminal.Parapres;
    try {
        if (!parapres.Active())
            parapres.Open();
        // The row enters edit state before the dialog opens, so a row that cannot be edited is
        // discovered before the user types anything. From here on, each early return has to call
        // Cancel() to leave that state.
        parapres.Edit();
    } catch (const std::exception &) {
        // The row is locked elsewhere, or there is none: nothing to edit now.
        return false;
    }
    plat::Field *campo = parapres.FindField(QStringLiteral("CfgCapturaDatos"));
    if (!campo) {
        parapres.Cancel();
        return false;
    }
    EditorRegistroLineas editor(LineasParametrosCapturaPorDefecto(), campo->AsString(),
                                QStringLiteral("Parámetros Captura"), QStringLiteral("Campo;Valor"),
                                OpcionesParametrosCaptura(), &Terminal);
    const bool aceptado = plat::presenter().execModal(editor) == QDialog::Accepted;
    // Cancelling the dialog does not skip the save: the initial lines go through the same check
    // and are posted. They are the stored values laid over the defaults, so a record lacking some
    // keys gets them filled in, and the function returns true in this case too.
    const QString texto = aceptado ? editor.LineasEditadas() : editor.LineasIniciales();
    QString motivo;
    if (!ParametrosCapturaValidos(texto, motivo)) {
        parapres.Cancel();
        MensajeAviso(QStringLiteral("¡Los parámetros de captura no se han guardado: ") + motivo +
                     QStringLiteral("!"));
        return false;
    }
    try {
        campo->SetAsString(texto);
        parapres.Post();
        // The attendance module keeps its own PARAPRES row open: the next Terminal reads the
        // parameters from there.
        if (TMDPresencia *presencia = TMDPresencia::Instancia();
            presencia && presencia->Parametros->Active()) {
            presencia->Parametros->Close();
            presencia->Parametros->Open();
        }
    } catch (const std::exception &error) {
        parapres.Cancel();
        MensajeAviso(QStringLiteral("¡Los parámetros de captura no se han guardado!\r\nMotivo: ") +
                     TextoDeError(error));
        return false;
    }
    return true;
}

// --- The editor ----------------------------------------------------------------------------------

EditorRegistroLineas::EditorRegistroLineas(const QStringList &LineasPorDefecto,
                                           const QString &Lineas, const QString &Titulo,
                                           const QString &TituloColumnas,
                                           const QStringList &OpcionesLineas, QWidget *parent)
    : QDialog(parent)
{
    using namespace parametros_captura;
    setObjectName(QStringLiteral("fGENERINI"));
    setWindowTitle(Titulo.isEmpty() ? QStringLiteral("Editor de Registro INI") : Titulo);
    auto *capa = new QVBoxLayout(this);
    Rejilla = new QTableWidget(int(LineasPorDefecto.size()), 2, this);
    Rejilla->setObjectName(QStringLiteral("StringGrid"));
    Rejilla->setHorizontalHeaderLabels(
        {TituloColumnas.section(u';', 0, 0), TituloColumnas.section(u';', 1, 1)});
    Rejilla->verticalHeader()->setVisible(false);
    Rejilla->horizontalHeader()->setStretchLastSection(true);
    capa->addWidget(Rejilla);

    // The current value of each default key; a key the record lacks keeps its default.
    const QStringList actuales = lineasDe(Lineas);
    QStringList iniciales;
    for (int f = 0; f < LineasPorDefecto.size(); ++f) {
        const QString nombre = clave(LineasPorDefecto.at(f));
        QString actual = valor(LineasPorDefecto.at(f));
        for (const QString &linea : actuales) {
            // Case is ignored when matching, but the row shows the default's spelling, which is
            // the one validation demands. If a key is repeated, its first line wins.
            if (clave(linea).compare(nombre, Qt::CaseInsensitive) == 0) {
                actual = valor(linea);
                break;
            }
        }
        iniciales.append(nombre + u'=' + actual);
        auto *celdaClave = new QTableWidgetItem(nombre);
        // Enabled without the editable flag: the key can be read but not changed.
        celdaClave->setFlags(Qt::ItemIsEnabled);
        Rejilla->setItem(f, 0, celdaClave);
        // The cell's item holds the value even when a combo box covers it; reading and saving look
        // only at the items.
        Rejilla->setItem(f, 1, new QTableWidgetItem(actual));
        QStringList elecciones;
        for (const QString &opcion : OpcionesLineas) {
            if (clave(opcion).compare(nombre, Qt::CaseInsensitive) == 0)
                elecciones = valor(opcion).split(u',', Qt::SkipEmptyParts);
        }
        if (!elecciones.isEmpty()) {
            auto *lista = new QComboBox(Rejilla);
            lista->addItems(elecciones);
            // A stored value outside the choices is added so that it can be displayed and kept; a
            // non-editable combo box cannot select text it does not list. For an empty
            // TablaDocAVisualizar this adds a blank entry after GAMA.
            if (!elecciones.contains(actual))
                lista->addItem(actual);
            lista->setCurrentText(actual);
            // Copies each selection into the item underneath. The row number is captured by value,
            // since the loop variable is gone by the time the signal arrives.
            connect(lista, &QComboBox::currentTextChanged, this,
                    [this, f](const QString &texto) { Rejilla->item(f, 1)->setText(texto); });
            Rejilla->setCellWidget(f, 1, lista);
        }
    }
    // Taken before any editing, so it remains available as the result of a cancelled dialog.
    m_iniciales = iniciales.join(kSeparadorLineas);

    auto *botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botones->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Aceptar"));
    botones->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancelar"));
    connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
    capa->addWidget(botones);
    resize(420, 320);
}

// Returns -1 for an unknown key; Valor() turns that into an empty string and FijarValor() into no
// action.
int EditorRegistroLineas::fila(const QString &Clave) const
{
    for (int f = 0; f < Rejilla->rowCount(); ++f) {
        if (Rejilla->item(f, 0)->text().compare(Clave, Qt::CaseInsensitive) == 0)
            return f;
    }
    return -1;
}

QString EditorRegistroLineas::Valor(const QString &Clave) const
{
    const int f = fila(Clave);
    return f < 0 ? QString() : Rejilla->item(f, 1)->text();
}

void EditorRegistroLineas::FijarValor(const QString &Clave, const QString &Valor)
{
    const int f = fila(Clave);
    if (f < 0)
        return;
    // Rows with choices need the combo box updated as well, or it would go on showing the old
    // value. As in the constructor, a value it does not list is added first.
    if (auto *lista = qobject_cast<QComboBox *>(Rejilla->cellWidget(f, 1))) {
        if (lista->findText(Valor) < 0)
            lista->addItem(Valor);
        lista->setCurrentText(Valor);
    }
    // Sets the item directly, which is what rows without a combo box rely on; for the others it
    // repeats what the change signal has written.
    Rejilla->item(f, 1)->setText(Valor);
}

// Writes every row, including those with an empty value, so the saved text carries the full set of
// keys. There is no line break after the last one.
QString EditorRegistroLineas::LineasEditadas() const
{
    QStringList lineas;
    for (int f = 0; f < Rejilla->rowCount(); ++f)
        lineas.append(Rejilla->item(f, 0)->text() + u'=' + Rejilla->item(f, 1)->text());
    return lineas.join(parametros_captura::kSeparadorLineas);
}
