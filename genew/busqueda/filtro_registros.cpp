/*
 * Lets the user write, save and apply a free condition that filters the records of a dataset.
 * FiltrarRegistros loads the conditions saved for that table, shows the dialog modally and, when
 * it is accepted, hands the memo's text to AplicarFiltro. That method asks FiltroLibreAceptable to
 * check the text before it sets the filter and opens the data. The save, load and delete handlers
 * work on the Filtro table, which FiltrarRegistros opens beforehand and closes afterwards, and
 * they find records by NombreTabla plus description.
 */
#include "filtro_registros.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/tipos_campo.h"
#include "common/valores_servicios.h"
#include "data/table.h"
#include "datamodule/campos_no_visibles.h"
#include "datamodule/nombres_tablas.h"
#include "datamodule/textos_idioma.h"
#include "dialogs/dialogos_generales.h"
#include "services/geneinic.h"
#include "services/teclas_estandar.h"

#include "base/errors.h"
#include "base/exception_guard.h"
#include "base/presenter.h"
#include "base/regional.h"
#include "dataset/field.h"
#include "forms/controls.h"
#include "sql/connection.h"
#include "sql/identifiers.h"
#include "sql/sql_error.h"
#include "sql/tokenizer.h"
#include "sql/translator.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace filtro_registros {

// Words that make a filter something other than a condition over the table's own columns: a
// statement, a subquery (which could read other tables) or a session setting.
bool palabraProhibida(const QString &palabra)
{
    static const QStringList prohibidas = {
        QStringLiteral("SELECT"),
        QStringLiteral("INSERT"),
        QStringLiteral("UPDATE"),
        QStringLiteral("DELETE"),
        QStringLiteral("DROP"),
        QStringLiteral("CREATE"),
        QStringLiteral("ALTER"),
        QStringLiteral("EXEC"),
        QStringLiteral("EXECUTE"),
        QStringLiteral("UNION"),
        QStringLiteral("INTO"),
        QStringLiteral("TRUNCATE"),
        QStringLiteral("MERGE"),
        QStringLiteral("GRANT"),
        QStringLiteral("REVOKE"),
        QStringLiteral("DECLARE"),
        QStringLiteral("SET"),
        QStringLiteral("WAITFOR"),
        QStringLiteral("SHUTDOWN"),
        QStringLiteral("OPENROWSET"),
        QStringLiteral("OPENQUERY"),
        QStringLiteral("BACKUP"),
        QStringLiteral("RESTORE"),
        QStringLiteral("USE"),
        QStringLiteral("BEGIN"),
        QStringLiteral("COMMIT"),
        QStringLiteral("ROLLBACK"),
        QStringLiteral("WITH"),
        QStringLiteral("FROM"),
        QStringLiteral("EXCEPT"),
        QStringLiteral("INTERSECT"),
        QStringLiteral("OPENDATASOURCE"),
        // A PostgreSQL "TABLE name" or "VALUES" is a subquery without SELECT.
        QStringLiteral("TABLE"),
        QStringLiteral("VALUES"),
    };
    // Whole words are compared without regard to case: "Select" matches, while a column named
    // FechaUpdate does not.
    return prohibidas.contains(palabra, Qt::CaseInsensitive);
}

// The words a free filter may write before "(": the functions of values that a condition over
// the table's own columns uses, the types of a CAST or CONVERT, and the operators that take a
// bracketed operand. Any other function is refused: the engines have functions that read files,
// run a statement given as text, change the session's settings or wait (pg_read_file,
// query_to_xml, set_config, pg_sleep...), and none of them belongs in a filter.
bool palabraAntesDeParentesis(const QString &palabra)
{
    // Consulted only for a word directly followed by "(". A type such as VARCHAR has to be listed
    // because CAST(x AS VARCHAR(10)) puts it before a bracket.
    static const QStringList admitidas = {
        // Operators and keywords.
        QStringLiteral("IN"),
        QStringLiteral("AND"),
        QStringLiteral("OR"),
        QStringLiteral("NOT"),
        QStringLiteral("LIKE"),
        QStringLiteral("BETWEEN"),
        QStringLiteral("IS"),
        QStringLiteral("WHEN"),
        QStringLiteral("THEN"),
        QStringLiteral("ELSE"),
        QStringLiteral("AS"),
        // Functions of values.
        QStringLiteral("GETDATE"),
        QStringLiteral("LEN"),
        QStringLiteral("CHARINDEX"),
        QStringLiteral("ISNUMERIC"),
        QStringLiteral("YEAR"),
        QStringLiteral("MONTH"),
        QStringLiteral("DAY"),
        QStringLiteral("ABS"),
        QStringLiteral("FLOOR"),
        QStringLiteral("CEILING"),
        QStringLiteral("ROUND"),
        QStringLiteral("REPLICATE"),
        QStringLiteral("SPACE"),
        QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"),
        QStringLiteral("SUBSTRING"),
        QStringLiteral("SUBSTR"),
        QStringLiteral("UPPER"),
        QStringLiteral("LOWER"),
        QStringLiteral("LTRIM"),
        QStringLiteral("RTRIM"),
        QStringLiteral("REPLACE"),
        QStringLiteral("COALESCE"),
        QStringLiteral("NULLIF"),
        QStringLiteral("ISNULL"),
        QStringLiteral("CHAR"),
        QStringLiteral("DATEADD"),
        QStringLiteral("DATEDIFF"),
        QStringLiteral("DATEPART"),
        QStringLiteral("STR"),
        QStringLiteral("CAST"),
        QStringLiteral("CONVERT"),
        // Types of a CAST or CONVERT.
        QStringLiteral("VARCHAR"),
        QStringLiteral("NVARCHAR"),
        QStringLiteral("NCHAR"),
        QStringLiteral("DECIMAL"),
        QStringLiteral("NUMERIC"),
        QStringLiteral("FLOAT"),
    };
    return admitidas.contains(palabra, Qt::CaseInsensitive);
}

// The result is both the key under which filters are saved in FILTRO and the name used to check a
// condition. A dataset that is not a TOKTTable has no table name to ask for, so its component name
// in capitals serves instead; renaming such a component would separate it from its saved filters.
QString nombreTablaDe(plat::DataSet &Tabla)
{
    if (auto *tabla = dynamic_cast<TOKTTable *>(&Tabla))
        return DatosNombresTablas::NombreTablaOriginal(tabla->TableName());
    return DatosNombresTablas::NombreTablaOriginal(Tabla.Name().toUpper());
}

// For a TOKTTable only the user's filter text is emptied and its Filter property is not written;
// other datasets have just Filter to hold the text.
void quitarFiltro(plat::DataSet &Tabla)
{
    if (auto *tabla = dynamic_cast<TOKTTable *>(&Tabla)) {
        tabla->SetFiltered(false);
        tabla->SetFiltroUsuario(QString());
    } else {
        Tabla.SetFiltered(false);
        Tabla.SetFilter(QString());
    }
}

} // namespace filtro_registros

TfGENEFILT::TfGENEFILT(plat::Component *owner, QWidget *parent)
    : QDialog(parent)
    , plat::Component(owner)
{
    SetName(QStringLiteral("fGENEFILT"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    construir();

    auto &teclas = VistaPreviaTeclas::De(*this);
    // The service object is looked up at each key press instead of being captured, so the form
    // also works while there is none.
    teclas.OnKeyDown = [this](QWidget &, int &Key, Qt::KeyboardModifiers Shift) {
        if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
            servicios->FormKeyDownStandard(this, Key, Shift);
    };

    LoadedAll();
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
        servicios->ConfigurarForm(*this);
}

TfGENEFILT::~TfGENEFILT() = default;

void TfGENEFILT::construir()
{
    auto *capa = new QVBoxLayout(this);
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *archivo = MainMenu1->addMenu(QStringLiteral("&Archivo"));
    archivo->setObjectName(QStringLiteral("Archivo1"));
    const auto elemento = [archivo](const char *nombre, const char *texto) {
        QAction *accion = archivo->addAction(QString::fromUtf8(texto));
        accion->setObjectName(QString::fromLatin1(nombre));
        return accion;
    };
    Guardar = elemento("Guardar", "&Guardar");
    GuardarComo = elemento("GuardarComo", "Guardar &Como...");
    archivo->addSeparator();
    Eliminar = elemento("Eliminar", "&Eliminar");
    archivo->addSeparator();
    Salir = elemento("Salir", "&Salir");
    capa->setMenuBar(MainMenu1);
    // Handlers that touch the database can throw, and Qt does not support exceptions leaving a
    // slot, so each of them runs inside plat::guarded.
    connect(Guardar, &QAction::triggered, this,
            [this] { plat::guarded([this] { GuardarClick(); }); });
    connect(GuardarComo, &QAction::triggered, this,
            [this] { plat::guarded([this] { GuardarComoClick(); }); });
    connect(Eliminar, &QAction::triggered, this,
            [this] { plat::guarded([this] { EliminarClick(); }); });
    connect(Salir, &QAction::triggered, this, &QDialog::reject);

    auto *rejilla = new QGridLayout;
    rejilla->addWidget(new QLabel(QStringLiteral("Descripción del Filtro"), this), 0, 0);
    EditDescripcionFiltro = new plat::ComboBox(this, this, QStringLiteral("EditDescripcionFiltro"));
    EditDescripcionFiltro->SetStyle(plat::ComboStyle::DropDownList);
    rejilla->addWidget(EditDescripcionFiltro, 0, 1, 1, 3);
    // The activated signal comes only from a choice by the user. When cargarDescripciones changes
    // the index in code, the memo therefore keeps its text.
    connect(EditDescripcionFiltro, qOverload<int>(&QComboBox::activated), this,
            [this] { plat::guarded([this] { EditDescripcionFiltroClick(); }); });

    rejilla->addWidget(new QLabel(QStringLiteral("Campo"), this), 1, 0);
    rejilla->addWidget(new QLabel(QStringLiteral("Operador"), this), 1, 1);
    rejilla->addWidget(new QLabel(QStringLiteral("Valor"), this), 1, 2);
    ListaCampos = new plat::ComboBox(this, this, QStringLiteral("ListaCampos"));
    ListaCampos->SetStyle(plat::ComboStyle::DropDown);
    // Typed text must not become a new entry: ListaTiposCampo is matched to this list by position,
    // and an extra entry would have no type.
    ListaCampos->setInsertPolicy(QComboBox::NoInsert);
    Operador = new plat::ComboBox(this, this, QStringLiteral("Operador"));
    Operador->SetStyle(plat::ComboStyle::DropDownList);
    Operador->addItems({QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"),
                        QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("<>")});
    // Starts with no operator, so the user has to pick one; pb_AgregarClick refuses an empty one.
    Operador->setCurrentIndex(-1);
    Valor = new plat::Edit(this, this, QStringLiteral("Valor"));
    pb_Agregar = new QPushButton(QStringLiteral("&Agregar"), this);
    pb_Agregar->setObjectName(QStringLiteral("pb_Agregar"));
    pb_Agregar->setToolTip(QStringLiteral("Agregar el filtro a la lista"));
    // Without this, a QDialog could make the button its default and press it when the user hits
    // Enter in a field.
    pb_Agregar->setAutoDefault(false);
    connect(pb_Agregar, &QPushButton::clicked, this,
            [this] { plat::guarded([this] { pb_AgregarClick(); }); });
    rejilla->addWidget(ListaCampos, 2, 0);
    rejilla->addWidget(Operador, 2, 1);
    rejilla->addWidget(Valor, 2, 2);
    rejilla->addWidget(pb_Agregar, 2, 3);
    capa->addLayout(rejilla);

    capa->addWidget(new QLabel(QStringLiteral("Filtro"), this));
    MemoFiltros = new QPlainTextEdit(this);
    MemoFiltros->setObjectName(QStringLiteral("MemoFiltros"));
    capa->addWidget(MemoFiltros, 1);

    auto *botones = new QHBoxLayout;
    const auto boton = [this](const char *nombre, const char *texto, const char *consejo) {
        auto *b = new QPushButton(QString::fromUtf8(texto), this);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setToolTip(QString::fromUtf8(consejo));
        QFont negrita = b->font();
        negrita.setBold(true);
        b->setFont(negrita);
        b->setAutoDefault(false);
        return b;
    };
    pbAplicar = boton("pbAplicar", "&Aplicar", "Aplicar el filtro indicado");
    pbCancelar = boton("pbCancelar", "&Cancelar", "No aplicar el filtro");
    pbRestablecer = boton("pbRestablecer", "&Restablecer", "Eliminar el filtro actual y aplicar");
    // Accepting only closes the dialog. The text is checked afterwards, in FiltrarRegistros, so a
    // refused condition is reported once the dialog is gone.
    connect(pbAplicar, &QPushButton::clicked, this, &QDialog::accept);
    connect(pbCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Empties the memo and then accepts, so AplicarFiltro receives an empty text, which means
    // removing the filter. The memo must be cleared before accept.
    connect(pbRestablecer, &QPushButton::clicked, this, [this] {
        plat::guarded([this] {
            pbRestablecerClick();
            accept();
        });
    });
    botones->addStretch(1);
    botones->addWidget(pbAplicar);
    botones->addWidget(pbCancelar);
    botones->addWidget(pbRestablecer);
    capa->addLayout(botones);

    // Created once with the form; each run of FiltrarRegistros closes it, sets the range for the
    // new table and opens it again.
    Filtro = new TOKTTable(this);
    Filtro->SetName(QStringLiteral("Filtro"));
    Filtro->SetDatabaseName(QStringLiteral("OKTPDX"));
    Filtro->SetTableName(QStringLiteral("FILTRO"));
}

// --- Opening -------------------------------------------------------------------------------------

void TfGENEFILT::FiltrarRegistros(plat::DataSet &Tabla)
{
    NombreTabla = filtro_registros::nombreTablaDe(Tabla);
    TfGENEINIC *servicios = TfGENEINIC::Instancia();
    Filtro->Close();
    // Equal start and end values limit the table to the filters saved for this one dataset. The
    // loops and the First calls elsewhere in the form rely on this range to stay within its
    // records.
    Filtro->SetRange(QVariantList{NombreTabla}, QVariantList{NombreTabla});
    if (!servicios || !servicios->AperturaTablaOK(*Filtro))
        return;
    Filtro->First();

    // The filter in force, else the first saved one.
    auto *tabla = dynamic_cast<TOKTTable *>(&Tabla);
    // A filter text may remain in the dataset while filtering is off. It is then not in force and
    // gives way to the first saved filter.
    QString enVigor = tabla ? tabla->FiltroUsuario() : Tabla.Filter();
    if (!Tabla.Filtered())
        enVigor.clear();
    const QString primera = Filtro->IsEmpty()
                                ? QString()
                                : Filtro->FieldByName(QStringLiteral("Descripcion"))->AsString();
    // Walks the whole table but returns to the bookmarked record, so the Filtro field read just
    // below still belongs to the first saved filter.
    cargarDescripciones(primera);
    if (enVigor.isEmpty() && !Filtro->IsEmpty())
        enVigor = Filtro->FieldByName(QStringLiteral("Filtro"))->AsString();
    MemoFiltros->setPlainText(enVigor);

    // The columns offered: no memo, no calculated field, nothing hidden from the user.
    ListaCampos->clear();
    ListaTiposCampo.clear();
    // Each accepted column adds one entry to ListaCampos and one to ListaTiposCampo. Both lists
    // must grow together, since pb_AgregarClick uses the position of the name to find its type.
    for (const plat::Field *campo : Tabla.FieldList()) {
        if (campo->DataType() == plat::FieldType::Memo ||
            campo->FieldKind() != plat::Field::Kind::Data ||
            DatosCamposNoVisibles::EsCampoNoVisibleUsuarioActual(campo->FieldName()))
            continue;
        ListaCampos->addItem(campo->FieldName());
        ListaTiposCampo.append(NombreTipoCampo(campo->DataType()));
    }

    setWindowTitle(DatosIdioma::GetMsgIdioma(QStringLiteral("Filtrar Registros de la Tabla")) +
                   u' ' + NombreTabla);
    ListaCampos->setCurrentIndex(ListaCampos->count() > 0 ? 0 : -1);
    Operador->setCurrentIndex(-1);
    Valor->clear();
    ListaCampos->setFocus();
    CentrarEnFormularioPrincipal(*this);
    if (servicios)
        servicios->SetInternacionalizacion(*this, QString());

    const int respuesta = plat::presenter().execModal(*this);
    // Closed whatever the answer was, and before the filter is applied; from here on only the
    // memo's text is needed.
    Filtro->Close();
    if (respuesta != QDialog::Accepted)
        return;
    AplicarFiltro(Tabla, MemoFiltros->toPlainText());
    // Going to the first record is a convenience, so a failure here is ignored and does not undo
    // the filter. The result of AplicarFiltro is not needed either, as that method has already
    // warned the user.
    try {
        if (Tabla.Active())
            Tabla.First();
    } catch (const std::exception &) {
    }
}

// Checks the text in two stages: a pass over its tokens, then a trial translation inside a SELECT.
// The first broken rule ends the check and its explanation goes to Motivo, which may be null.
// Without a connection only the first stage runs.
bool TfGENEFILT::FiltroLibreAceptable(const QString &Texto, const QString &NombreTabla,
                                      plat::sql::Connection *Conexion, QString *Motivo)
{
    const auto refusar = [Motivo](const QString &motivo) {
        if (Motivo)
            *Motivo = motivo;
        return false;
    };
    if (Texto.trimmed().isEmpty())
        return refusar(QStringLiteral("el filtro está vacío"));
    std::vector<plat::sql::Token> piezas;
    try {
        piezas = plat::sql::tokenizeTsql(Texto);
    } catch (const std::exception &) {
        return refusar(QStringLiteral("el texto del filtro no se puede leer (una comilla o un "
                                      "corchete sin cerrar)"));
    }
    // The tokenizer drops comments: anything but blanks between two pieces is one.
    int desde = 0;
    // Depth of open parentheses; it must never fall below zero and must end at zero.
    int nivel = 0;
    for (size_t k = 0; k < piezas.size(); ++k) {
        const plat::sql::Token &pieza = piezas[k];
        if (!Texto.mid(desde, pieza.start - desde).trimmed().isEmpty())
            return refusar(QStringLiteral("el filtro no puede llevar comentarios"));
        desde = pieza.end();
        const QStringView texto = QStringView(Texto).mid(pieza.start, pieza.length);
        switch (pieza.kind) {
        case plat::sql::Token::Kind::Symbol:
            if (texto == u";")
                return refusar(QStringLiteral("el filtro no puede llevar «;»"));
            if (texto == u"(")
                ++nivel;
            // Counting totals would not be enough. "1=1) OR (1=1" has one bracket of each kind,
            // but its first ")" would close the bracket that the trial SELECT puts around the
            // condition. Here the depth reaches -1 at that point and the text is refused.
            if (texto == u")" && --nivel < 0)
                return refusar(QStringLiteral("el filtro cierra un paréntesis que no abrió"));
            break;
        case plat::sql::Token::Kind::Word:
            if (filtro_registros::palabraProhibida(texto.toString()))
                return refusar(QStringLiteral("el filtro no puede llevar la palabra «%1»")
                                   .arg(texto.toString()));
            // Looks at the next token, not the next character, so "LEN (x)" and "LEN(x)" are
            // treated alike. In "pg_sleep(5)" the word is not in the list and the text is refused;
            // in "Importe > (5)" the token before the bracket is a symbol, so this test does not
            // apply.
            if (k + 1 < piezas.size() && piezas[k + 1].kind == plat::sql::Token::Kind::Symbol &&
                QStringView(Texto).mid(piezas[k + 1].start, piezas[k + 1].length) == u"(" &&
                !filtro_registros::palabraAntesDeParentesis(texto.toString())) {
                return refusar(QStringLiteral("el filtro no puede usar la función «%1»")
                                   .arg(texto.toString()));
            }
            break;
        case plat::sql::Token::Kind::Variable:
        case plat::sql::Token::Kind::Parameter:
            return refusar(QStringLiteral("el filtro no puede llevar variables ni parámetros"));
        default:
            break;
        }
    }
    // The loop only looks at gaps before a token, so what follows the last one is tested here. In
    // "Codigo = 1 -- x" the last token ends at position 10 and " -- x" remains.
    if (!Texto.mid(desde).trimmed().isEmpty())
        return refusar(QStringLiteral("el filtro no puede llevar comentarios"));
    if (nivel != 0)
        return refusar(QStringLiteral("el filtro deja paréntesis sin cerrar"));

    // The translator must read it as one condition of one SELECT on the table.
    if (Conexion) {
        // The name is joined into the SQL as it is, so one that is not a plain identifier is
        // replaced by FILTRO.
        const QString tabla =
            plat::sql::isPlainIdentifier(NombreTabla) ? NombreTabla : QStringLiteral("FILTRO");
        try {
            // For table ARTICULO and text "Codigo = 1" this builds "SELECT * FROM ARTICULO WHERE
            // (Codigo = 1)". The result must be exactly one statement of kind Sql.
            const plat::sql::Translation &traduccion =
                Conexion->translate(QStringLiteral("SELECT * FROM ") + tabla +
                                    QStringLiteral(" WHERE (") + Texto + u')');
            if (traduccion.statements.size() != 1 ||
                traduccion.statements.front().kind != plat::sql::TranslatedStatement::Kind::Sql)
                return refusar(QStringLiteral("el filtro no es una condición"));
        } catch (const std::exception &error) {
            return refusar(QStringLiteral("el filtro no es una condición válida (%1)")
                               .arg(QString::fromUtf8(error.what())));
        }
    }
    return true;
}

// Returns true when the filter, or its removal, took effect. On any standard exception it takes
// the filter off, tries to leave the dataset open, warns with the reason and returns false, so the
// user ends with unfiltered records and not with the previous filter.
bool TfGENEFILT::AplicarFiltro(plat::DataSet &Tabla, const QString &Texto)
{
    const QString texto = Texto.trimmed();
    auto *tabla = dynamic_cast<TOKTTable *>(&Tabla);
    QString motivo;
    try {
        if (texto.isEmpty()) {
            filtro_registros::quitarFiltro(Tabla);
            if (!Tabla.Active())
                Tabla.Open();
            return true;
        }
        // A refused text throws so that it shares the recovery below with database errors. Since
        // motivo is already filled, the catch keeps it instead of taking the exception's text.
        if (!FiltroLibreAceptable(texto, filtro_registros::nombreTablaDe(Tabla), Tabla.Connection(),
                                  &motivo))
            throw plat::ConversionError(motivo);
        if (tabla) {
            tabla->SetFiltroUsuario(texto);
            tabla->SetFiltered(true);
        } else {
            Tabla.SetFilter(texto);
            Tabla.SetFiltered(true);
        }
        if (!Tabla.Active())
            Tabla.Open();
        return true;
    } catch (const std::exception &error) {
        if (motivo.isEmpty())
            motivo = QString::fromUtf8(error.what());
        // Recovery has its own try: a second failure must not escape or replace the reason that is
        // about to be shown.
        try {
            filtro_registros::quitarFiltro(Tabla);
            if (!Tabla.Active())
                Tabla.Open();
        } catch (const std::exception &) {
        }
        MensajeAviso(QStringLiteral("¡La lista de filtros es incorrecta! Inténtelo de nuevo.") +
                     (motivo.isEmpty() ? QString() : QStringLiteral("\r\nMotivo: ") + motivo));
        return false;
    }
}

// --- Lines ---------------------------------------------------------------------------------------

void TfGENEFILT::pb_AgregarClick()
{
    if (MemoFiltros->toPlainText() == QLatin1String("\n") ||
        MemoFiltros->toPlainText() == QLatin1String("\r\n"))
        MemoFiltros->clear();
    QString valor = Valor->text();
    if (valor.isEmpty())
        return;
    const QString campo = ListaCampos->currentText().trimmed();
    // MatchFixedString ignores case, so a typed "codigo" finds "Codigo", and the list's spelling
    // is the one written to the condition. The name goes in unquoted, which is why only listed
    // names are accepted.
    const int indice = ListaCampos->findText(campo, Qt::MatchFixedString);
    if (indice < 0) {
        MensajeAviso(QStringLiteral("El campo «%1» no es uno de los de la lista.").arg(campo));
        return;
    }
    const QString nombre = ListaCampos->itemText(indice);
    const QString operador = Operador->currentText();
    if (operador.isEmpty()) {
        MensajeAviso(QStringLiteral("Elija el operador del filtro."));
        return;
    }
    const QString tipo = ListaTiposCampo.value(indice);
    if (tipo == QLatin1String("ftFloat")) {
        // Turns a decimal comma into the point that SQL expects: "12,5" becomes "12.5".
        const qsizetype coma = valor.indexOf(u',');
        if (coma >= 0)
            valor[coma] = u'.';
    } else if (tipo == QLatin1String("ftDateTime")) {
        plat::DateTime fecha(0.0);
        // Date and time columns share one type, so "Hora" in the column's name decides whether the
        // value is read as a time or as a date.
        if (nombre.contains(QLatin1String("Hora"), Qt::CaseInsensitive)) {
            if (plat::regional::tryStrToTime(valor, fecha))
                valor = VariantATextoSQL(QVariant::fromValue(fecha),
                                         QStringLiteral("Desentrecomillar"));
            else
                valor = VariantATextoSQL(QVariant::fromValue(plat::DateTime(0.0)),
                                         QStringLiteral("Desentrecomillar"))
                            .section(u' ', 0, 0) +
                        u' ' + valor;
        } else {
            if (!plat::regional::tryStrToDate(valor, fecha))
                fecha = plat::DateTime(0.0);
            // Only the part before the first blank is kept, which drops the time: a text like
            // "2024-03-05 00:00:00" would leave "2024-03-05".
            valor = VariantATextoSQL(QVariant::fromValue(fecha), QStringLiteral("Desentrecomillar"))
                        .section(u' ', 0, 0);
        }
    }
    // Puts the converted value back in the box, so the user sees what the condition will contain.
    Valor->setText(valor);

    QStringList lineas = MemoFiltros->toPlainText().split(u'\n');
    // Blank lines at the end go first, so that " AND" is attached to the last condition and not to
    // an empty line. A memo with "(Codigo > x)" becomes "(Codigo > x) AND" followed by a second
    // line "(Importe < y)"; in an empty memo the new condition stands alone.
    while (!lineas.isEmpty() && lineas.back().trimmed().isEmpty())
        lineas.removeLast();
    if (!lineas.isEmpty())
        lineas.back() += QStringLiteral(" AND");
    lineas.append(u'(' + nombre + u' ' + operador + u' ' + TextoLiteralSQL(valor) + u')');
    MemoFiltros->setPlainText(lineas.join(u'\n'));
}

void TfGENEFILT::pbRestablecerClick()
{
    MemoFiltros->clear();
}

// --- Saved filters -------------------------------------------------------------------------------

void TfGENEFILT::cargarDescripciones(const QString &Elegida)
{
    EditDescripcionFiltro->clear();
    if (!Filtro->Active())
        return;
    // The loop leaves the cursor at the end of the table, while callers read the current record
    // afterwards, so the position is saved here and restored below. If the bookmark no longer
    // works, the first record is used.
    const QByteArray marca = Filtro->GetBookmark();
    Filtro->DisableControls();
    Filtro->First();
    while (!Filtro->Eof()) {
        EditDescripcionFiltro->addItem(
            Filtro->FieldByName(QStringLiteral("Descripcion"))->AsString());
        Filtro->Next();
    }
    if (!marca.isEmpty()) {
        try {
            Filtro->GotoBookmark(marca);
        } catch (const std::exception &) {
            Filtro->First();
        }
    }
    Filtro->EnableControls();
    // findText gives -1 for a description that is not in the list, which leaves nothing selected;
    // descripcionActual then returns an empty text.
    EditDescripcionFiltro->setCurrentIndex(EditDescripcionFiltro->findText(Elegida));
}

// Moves the cursor of Filtro as well as answering, so on true the caller can read, edit or delete
// the current record. The values follow the key's order, table name first. A closed table or an
// empty description gives false without a search.
bool TfGENEFILT::situarEn(const QString &Descripcion)
{
    return Filtro->Active() && !Descripcion.isEmpty() &&
           Filtro->FindKey({NombreTabla, Descripcion});
}

QString TfGENEFILT::descripcionActual() const
{
    return EditDescripcionFiltro->currentIndex() >= 0 ? EditDescripcionFiltro->currentText()
                                                      : QString();
}

// If the record can no longer be found, the memo keeps what it had.
void TfGENEFILT::EditDescripcionFiltroClick()
{
    if (situarEn(descripcionActual()))
        MemoFiltros->setPlainText(Filtro->FieldByName(QStringLiteral("Filtro"))->AsString());
}

void TfGENEFILT::GuardarClick()
{
    const QString descripcion = descripcionActual();
    // With no saved filter selected there is nothing to overwrite, so the user is asked for a new
    // description.
    if (descripcion.isEmpty()) {
        GuardarComoClick();
        return;
    }
    try {
        // The cursor may be on another record and the filter may have been deleted since the list
        // was loaded, so it is searched for again before editing. The throw leads to the same
        // warning as a failed Edit or Post.
        if (!situarEn(descripcion))
            throw plat::DatabaseError(QStringLiteral("El filtro ya no existe."));
        Filtro->Edit();
        Filtro->FieldByName(QStringLiteral("Filtro"))->SetAsString(MemoFiltros->toPlainText());
        Filtro->Post();
    } catch (const std::exception &) {
        try {
            // Takes the table out of edit state after a failure. It may throw as well, and that
            // must not prevent the warning.
            Filtro->Cancel();
        } catch (const std::exception &) {
        }
        MensajeAviso(QStringLiteral("¡El registro está siendo utilizado por otro usuario!"));
    }
}

void TfGENEFILT::GuardarComoClick()
{
    QString descripcion;
    MensajePedirValor(QStringLiteral("Introduzca la Descripción del Filtro: "), descripcion);
    // The text starts empty, so a prompt that leaves it untouched ends here with nothing saved.
    if (descripcion.isEmpty())
        return;
    try {
        Filtro->Insert();
        Filtro->FieldByName(QStringLiteral("NombreTabla"))->SetAsString(NombreTabla);
        Filtro->FieldByName(QStringLiteral("Descripcion"))->SetAsString(descripcion);
        Filtro->FieldByName(QStringLiteral("Filtro"))->SetAsString(MemoFiltros->toPlainText());
        Filtro->Post();
    } catch (const std::exception &) {
        try {
            Filtro->Cancel();
        } catch (const std::exception &) {
        }
        MensajeAviso(QStringLiteral("¡Imposible grabar el registro!"));
        return;
    }
    // Selecting the new description in code does not emit activated, so the handler is called by
    // hand to load the stored text into the memo. The list must be rebuilt first, because the
    // handler reads the selected description.
    cargarDescripciones(descripcion);
    EditDescripcionFiltroClick();
}

void TfGENEFILT::EliminarClick()
{
    const QString descripcion = descripcionActual();
    if (descripcion.isEmpty())
        return;
    QString respuesta;
    MensajePregunta(QStringLiteral("¿Desea eliminar el filtro «%1»?").arg(descripcion),
                    QStringLiteral("NO"), respuesta);
    // Only the exact answer "SI" deletes; anything else, including the "NO" passed to the
    // question, leaves the filter alone.
    if (respuesta != QLatin1String("SI"))
        return;
    try {
        if (!situarEn(descripcion))
            throw plat::DatabaseError(QStringLiteral("El filtro ya no existe."));
        Filtro->Delete();
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("¡No ha sido posible eliminar el filtro! Motivo: ") +
                     QString::fromUtf8(error.what()));
        return;
    }
    // Moves to the first remaining filter before the list is rebuilt, so the selected description
    // and the memo come from the same record; with none left both are empty. The filter already
    // applied to the dataset is not touched here.
    Filtro->First();
    const QString primera = Filtro->IsEmpty()
                                ? QString()
                                : Filtro->FieldByName(QStringLiteral("Descripcion"))->AsString();
    cargarDescripciones(primera);
    MemoFiltros->setPlainText(
        Filtro->IsEmpty() ? QString() : Filtro->FieldByName(QStringLiteral("Filtro"))->AsString());
}

// --- Instance ------------------------------------------------------------------------------------

namespace filtro_registros {

// A QPointer turns null by itself when the form is destroyed, so fGENEFILT sees that and builds a
// new one instead of returning a dangling reference.
QPointer<TfGENEFILT> &instancia()
{
    static QPointer<TfGENEFILT> forma;
    return forma;
}

} // namespace filtro_registros

// Builds the form on first use, with the service object as its component owner, and reuses it
// later. Callers must not keep the reference beyond the life of the form.
TfGENEFILT &fGENEFILT()
{
    QPointer<TfGENEFILT> &forma = filtro_registros::instancia();
    if (!forma)
        forma = new TfGENEFILT(TfGENEINIC::Instancia());
    return *forma;
}
