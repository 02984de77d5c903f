/*
 * Records who registered, performed and approved a record, in the RESPDOC row found by table name
 * and key, and lets the user sign or unsign two of those bands. Building the dialog reads which
 * items CONFRESP requests for the table, finds the user's operator, stores the registration if one
 * is due and loads the row into m_fila. Asignar and Desasignar then change m_fila in memory only,
 * and MostrarValores copies it to the boxes. Grabar validates m_fila and writes it, comparing the
 * stored signatures with m_leida, the copy taken on loading.
 */
#include "dialogs/responsabilidad_documental.h"

#include "common/mensajes.h"
#include "common/servicios_aplicacion.h"
#include "common/valores_servicios.h"
#include "datamodule/nombres_tablas.h"
#include "dialogs/dialogos_generales.h"
#include "services/documentos_registro.h"
#include "services/servicios_estandar.h"

#include "base/clock.h"
#include "base/presenter.h"
#include "base/regional.h"
#include "data/database.h"
#include "forms/controls.h"
#include "sql/connection.h"
#include "sql/sql_error.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <limits>

namespace responsabilidad_documental {

// Where the dialog stood when it last closed in this run (0, 0: never shown).
int LeftResponsabilidadDocumental = 0;
int TopResponsabilidadDocumental = 0;

// These texts serve both as the items looked for in CONFRESP and as the object names of the edit
// boxes. PrepararControles relies on the two being equal, and stored configurations contain them,
// so changing one here stops existing settings from matching.
const QString kRegistradoPor = QStringLiteral("RegistradoPor");
const QString kFechaRegistro = QStringLiteral("FechaRegistro");
const QString kRealizadoPor = QStringLiteral("RealizadoPor");
const QString kFechaRealizacion = QStringLiteral("FechaRealizacion");
const QString kAprobadoPor = QStringLiteral("AprobadoPor");
const QString kFechaAprobacion = QStringLiteral("FechaAprobacion");

// Null becomes 0, which the rest of the code reads as nobody. The COALESCE in GrabarFila follows
// the same rule, so a null column and a stored 0 compare as equal.
int entero(const QVariant &Valor)
{
    return Valor.isNull() ? 0 : Valor.toInt();
}

// A null, or a value that cannot be read as a date, gives an empty date instead of an error, so a
// row with gaps still loads.
plat::DateTime fecha(const QVariant &Valor)
{
    if (Valor.isNull() || !Valor.canConvert<plat::DateTime>())
        return {};
    return Valor.value<plat::DateTime>();
}

QVariant valorFecha(plat::DateTime Fecha)
{
    return QVariant::fromValue(Fecha);
}

// A value of 0 stands for no date and must show as a blank box, not as the calendar day that 0
// would format to.
QString textoFecha(plat::DateTime Fecha)
{
    return Fecha.value() == 0 ? QString() : plat::regional::dateToStr(Fecha);
}

// The band's operator and date in the row, and the names of its items.
struct Campos
{
    // These are references into the dialog's m_fila, so writing through them changes the row
    // itself. A Campos must not outlive the dialog it points into.
    int &operario;
    plat::DateTime &fecha;
    const QString &itemOperario;
    const QString &itemFecha;
    const OperariosAutorizados &lista;
    const char *nombre; // for the messages
};

} // namespace responsabilidad_documental

using namespace responsabilidad_documental;

// Turns a comma-separated list into operator codes. "12, x, 70000" gives a restricted list holding
// only 12: x fails the pattern and 70000 fails the range. An empty or blank list stays
// unrestricted.
OperariosAutorizados LeerOperariosAutorizados(const QString &Lista)
{
    OperariosAutorizados lista;
    const QStringList elementos = Lista.split(u',', Qt::SkipEmptyParts);
    for (const QString &elemento : elementos) {
        const QString texto = elemento.trimmed();
        if (texto.isEmpty())
            continue;
        // Set before the element is checked, so that a list with nothing usable in it, such as
        // "x", admits nobody. Set after the checks, it would look like a missing list and admit
        // everyone.
        lista.Restringida = true;
        // An operator number is a small integer; anything else names nobody.
        static const QRegularExpression numero(QStringLiteral("^[+-]?[0-9]{1,5}$"));
        if (!numero.match(texto).hasMatch())
            continue;
        const int codigo = texto.toInt();
        // Five digits can still exceed 16 bits: 40000 matches the pattern but is above 32767.
        if (codigo < std::numeric_limits<qint16>::min() ||
            codigo > std::numeric_limits<qint16>::max())
            continue;
        lista.Codigos.append(codigo);
    }
    return lista;
}

// Without a restriction everyone is authorized, whatever Codigos holds; with one, an empty Codigos
// authorizes nobody.
bool OperarioAutorizado(int Operario, const OperariosAutorizados &Lista)
{
    return !Lista.Restringida || Lista.Codigos.contains(Operario);
}

// Construction has database effects: it may insert the registration row even when the window is
// never shown. MostrarResponsabilidadDocumental tells the caller whether to run the dialog; when
// it is false, the constructor returns before loading the row or filling the boxes.
TfGENERESP::TfGENERESP(plat::sql::Connection &Empresa, plat::Component *owner, QWidget *parent)
    : QDialog(parent)
    , plat::Component(owner)
    , m_empresa(Empresa)
{
    SetName(QStringLiteral("fGENERESP"));
    setWindowTitle(QStringLiteral("Responsabilidad Documental"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    resize(394, 166);

    auto *capa = new QVBoxLayout(this);
    auto *rejilla = new QGridLayout;
    capa->addLayout(rejilla);
    // The boxes are read-only and take no focus, so values change only through the + and - buttons
    // and their checks. A width of 0 leaves the box free to grow with column 2, the one that
    // stretches.
    const auto caja = [this](const QString &nombre, int ancho) {
        auto *e = new plat::Edit(this, this, nombre);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        if (ancho)
            e->setFixedWidth(ancho);
        return e;
    };
    // Taking the handler as a member pointer lets one helper wire all four buttons; the lambda
    // calls it on this dialog.
    const auto boton = [this](const QString &nombre, const QString &texto, const QString &ayuda,
                              void (TfGENERESP::*accion)()) {
        auto *b = new plat::SpeedButton(this, this, nombre);
        b->setText(texto);
        b->setToolTip(ayuda);
        b->SetOnClick([this, accion](QWidget &) { (this->*accion)(); });
        return b;
    };
    const auto titulo = [this](const char *texto) {
        auto *l = new QLabel(QString::fromUtf8(texto), this);
        l->setStyleSheet(QStringLiteral("font-weight: bold; color: navy;"));
        return l;
    };
    const QString asignar = QStringLiteral("Asignar el Operario/Fecha");
    const QString desasignar = QStringLiteral("Desasignar el Operario/Fecha");

    RegistradoPor = caja(kRegistradoPor, 0);
    FechaRegistro = caja(kFechaRegistro, 90);
    RealizadoPor = caja(kRealizadoPor, 0);
    FechaRealizacion = caja(kFechaRealizacion, 90);
    AprobadoPor = caja(kAprobadoPor, 0);
    FechaAprobacion = caja(kFechaAprobacion, 90);
    pbAsignar_RealizadoPor = boton(QStringLiteral("pbAsignar_RealizadoPor"), QStringLiteral("+"),
                                   asignar, &TfGENERESP::pbAsignar_RealizadoPorClick);
    pbCancelar_RealizadoPor = boton(QStringLiteral("pbCancelar_RealizadoPor"), QStringLiteral("-"),
                                    desasignar, &TfGENERESP::pbCancelar_RealizadoPorClick);
    pbAsignar_AprobadoPor = boton(QStringLiteral("pbAsignar_AprobadoPor"), QStringLiteral("+"),
                                  asignar, &TfGENERESP::pbAsignar_AprobadoPorClick);
    pbCancelar_AprobadoPor = boton(QStringLiteral("pbCancelar_AprobadoPor"), QStringLiteral("-"),
                                   desasignar, &TfGENERESP::pbCancelar_AprobadoPorClick);

    rejilla->addWidget(titulo("Registrado Por (última modificación)"), 0, 0, 1, 4);
    rejilla->addWidget(RegistradoPor, 1, 2);
    rejilla->addWidget(FechaRegistro, 1, 3);
    rejilla->addWidget(titulo("Realizado Por"), 2, 0, 1, 4);
    rejilla->addWidget(pbAsignar_RealizadoPor, 3, 0);
    rejilla->addWidget(pbCancelar_RealizadoPor, 3, 1);
    rejilla->addWidget(RealizadoPor, 3, 2);
    rejilla->addWidget(FechaRealizacion, 3, 3);
    rejilla->addWidget(titulo("Aprobado Por"), 4, 0, 1, 4);
    rejilla->addWidget(pbAsignar_AprobadoPor, 5, 0);
    rejilla->addWidget(pbCancelar_AprobadoPor, 5, 1);
    rejilla->addWidget(AprobadoPor, 5, 2);
    rejilla->addWidget(FechaAprobacion, 5, 3);
    rejilla->setColumnStretch(2, 1);

    auto *botones = new QHBoxLayout;
    botones->addStretch();
    pbGrabar = new QPushButton(QStringLiteral("&Grabar"), this);
    pbGrabar->setObjectName(QStringLiteral("pbGrabar"));
    pbGrabar->setToolTip(QStringLiteral("Grabar los datos en el registro"));
    pbCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    pbCancelar->setObjectName(QStringLiteral("pbCancelar"));
    pbCancelar->setToolTip(QStringLiteral("Abandonar sin grabar los datos en el registro"));
    botones->addWidget(pbGrabar);
    botones->addWidget(pbCancelar);
    capa->addLayout(botones);
    connect(pbGrabar, &QPushButton::clicked, this, [this] { pbGrabarClick(); });
    connect(pbCancelar, &QPushButton::clicked, this, [this] { pbCancelarClick(); });

    if (ServiciosInstalados())
        ServiciosEstandar::SetFormDimensionStd(*this, QStringLiteral("Design,NoSizeable"));
    if (LeftResponsabilidadDocumental != 0 || TopResponsabilidadDocumental != 0)
        move(LeftResponsabilidadDocumental, TopResponsabilidadDocumental);
    else
        CentrarEnFormularioPrincipal(*this);

    // The order from here on matters. The queries need the table and key; PrepararControles and
    // RegistrarResponsabilidad need the requested items; and the registration signs with the
    // operator that LeerOperarioUsuario finds.
    m_tabla = DatosNombresTablas::NombreTablaOriginal(Servicios().TablaResponsabilidadDocumental);
    m_clave = Servicios().ClaveResponsabilidadDocumental;
    LeerConfiguracion();
    LeerOperarioUsuario();
    PrepararControles();
    RegistrarResponsabilidad();

    // The registration is stored without asking the user, so those two items alone give no reason
    // to open the window. One other item in the list is enough.
    MostrarResponsabilidadDocumental = false;
    for (const QString &item : std::as_const(ListaCamposSolicitados)) {
        if (item != kRegistradoPor && item != kFechaRegistro)
            MostrarResponsabilidadDocumental = true;
    }
    if (!MostrarResponsabilidadDocumental)
        return;

    // The search is repeated here because RegistrarResponsabilidad may just have inserted the row.
    // Finding it makes Grabar update that row instead of inserting a second one.
    m_filaNueva = !LocalizarResponsabilidad();
    setWindowTitle(windowTitle() + QStringLiteral(" (") + m_tabla + QStringLiteral(": ") + m_clave +
                   u')');
    // Values are proposed only when no row was found, and they stay in memory until Grabar, so
    // cancelling stores none of them. With all four items requested, no operator lists and a user
    // who is operator 5, RealizadoPor becomes 5, AprobadoPor stays 0 and both dates become today.
    // ValidarResponsables clears the approval date on saving if nobody has signed by then.
    if (m_filaNueva) {
        const plat::DateTime hoy = plat::today();
        const bool realiza =
            m_operarioUsuario &&
            OperarioAutorizado(*m_operarioUsuario, OperariosPorDefectoRealizadoPor);
        if (Solicitado(kRealizadoPor) && m_fila.RealizadoPor == 0 && realiza)
            m_fila.RealizadoPor = *m_operarioUsuario;
        if (Solicitado(kFechaRealizacion) && m_fila.FechaRealizacion.value() == 0)
            m_fila.FechaRealizacion = hoy;
        // The approver is never the performer: a user who just became the performer is not
        // proposed as the approver too.
        const bool aprueba =
            m_operarioUsuario &&
            OperarioAutorizado(*m_operarioUsuario, OperariosPorDefectoAprobadoPor) &&
            m_fila.RealizadoPor != *m_operarioUsuario;
        if (Solicitado(kAprobadoPor) && m_fila.AprobadoPor == 0 && aprueba)
            m_fila.AprobadoPor = *m_operarioUsuario;
        if (Solicitado(kFechaAprobacion) && m_fila.FechaAprobacion.value() == 0)
            m_fila.FechaAprobacion = hoy;
    }
    MostrarValores();
    pbGrabar->setDefault(true);
    pbGrabar->setFocus();
}

// Reads one item per line, each optionally followed by a colon and the operators allowed to sign
// it. The lists are reset first, so a table without configuration requests nothing and restricts
// nobody. If an item is repeated, its last line decides the list.
void TfGENERESP::LeerConfiguracion()
{
    ListaCamposSolicitados.clear();
    OperariosPorDefectoRealizadoPor = {};
    OperariosPorDefectoAprobadoPor = {};
    QString campos;
    try {
        const plat::sql::Result r = m_empresa.execute(
            QStringLiteral("SELECT CamposSolicitados FROM CONFRESP WHERE NombreTabla = ?"),
            {m_tabla});
        if (r.rowCount() > 0)
            campos = r.value(0, 0).toString();
    } catch (const plat::sql::SqlError &) {
        // A failed query counts as an empty configuration: nothing is requested, so the
        // constructor neither registers nor shows anything.
        campos.clear();
    }
    static const QRegularExpression saltos(QStringLiteral("\r\n|\r|\n"));
    // The line "RealizadoPor: 3,7" yields the item RealizadoPor and the list " 3,7", hence
    // operators 3 and 7. The line "AprobadoPor" has no colon, so its list is empty and anyone may
    // approve.
    for (const QString &linea : campos.split(saltos, Qt::SkipEmptyParts)) {
        const QString item = linea.section(u':', 0, 0).trimmed();
        if (item.isEmpty())
            continue;
        ListaCamposSolicitados.append(item);
        const QString lista = linea.section(u':', 1);
        if (item == kRealizadoPor)
            OperariosPorDefectoRealizadoPor = LeerOperariosAutorizados(lista);
        else if (item == kAprobadoPor)
            OperariosPorDefectoAprobadoPor = LeerOperariosAutorizados(lista);
    }
}

// If several operators share the user, the lowest Codigo is taken, so the choice is the same each
// time. No row, a null code or a failed query leaves the optional empty, which Asignar reports as
// a user who cannot sign.
void TfGENERESP::LeerOperarioUsuario()
{
    m_operarioUsuario.reset();
    try {
        const plat::sql::Result r = m_empresa.execute(
            QStringLiteral("SELECT Codigo FROM OPERARIO WHERE CodigoUsuario = ? ORDER BY Codigo"),
            {Servicios().UsuarioActual});
        if (r.rowCount() > 0 && !r.value(0, 0).isNull())
            m_operarioUsuario = r.value(0, 0).toInt();
    } catch (const plat::sql::SqlError &) {
        m_operarioUsuario.reset();
    }
}

// The key may be stored as it is or with a trailing bar: for "15" it tries "15" first and then
// "15|". On success it fills m_fila and remembers the matching form in m_claveFila, so that a
// later update reaches that same row.
bool TfGENERESP::LocalizarResponsabilidad()
{
    for (const QString &forma : {m_clave, m_clave + u'|'}) {
        plat::sql::Result r;
        try {
            r = m_empresa.execute(
                QStringLiteral("SELECT RegistradoPor, FechaRegistro, RealizadoPor, "
                               "FechaRealizacion, AprobadoPor, FechaAprobacion FROM RESPDOC "
                               "WHERE NombreTabla = ? AND ClaveTabla = ?"),
                {m_tabla, forma});
        } catch (const plat::sql::SqlError &) {
            return false;
        }
        if (r.rowCount() == 0)
            continue;
        m_claveFila = forma;
        m_fila.RegistradoPor = entero(r.value(0, 0));
        m_fila.FechaRegistro = fecha(r.value(0, 1));
        m_fila.RealizadoPor = entero(r.value(0, 2));
        m_fila.FechaRealizacion = fecha(r.value(0, 3));
        m_fila.AprobadoPor = entero(r.value(0, 4));
        m_fila.FechaAprobacion = fecha(r.value(0, 5));
        // m_fila changes as the user signs, while m_leida keeps what the database held. GrabarFila
        // needs the untouched copy to notice another user's signature.
        m_leida = m_fila;
        return true;
    }
    // With neither form found, a later insert uses the plain key, and both copies are emptied so
    // that no values of an earlier search remain.
    m_claveFila = m_clave;
    m_fila = {};
    m_leida = {};
    return false;
}

// Inserts a row holding just the registration, with both signatures at 0 and their dates empty. It
// does nothing unless the configuration requests the registering operator or the date.
void TfGENERESP::RegistrarResponsabilidad()
{
    if (!Solicitado(kRegistradoPor) && !Solicitado(kFechaRegistro))
        return;
    // The registration is the record's first: a record that has its row already keeps it, so
    // looking at the responsibility again does not sign it anew.
    if (LocalizarResponsabilidad())
        return;
    Fila fila;
    // A user without an operator still gets the row, with 0 as the registering operator. An item
    // that is not requested likewise keeps its empty value.
    if (Solicitado(kRegistradoPor))
        fila.RegistradoPor = m_operarioUsuario.value_or(0);
    if (Solicitado(kFechaRegistro))
        fila.FechaRegistro = plat::today();
    try {
        m_empresa.execute(
            QStringLiteral("INSERT INTO RESPDOC (NombreTabla, ClaveTabla, RegistradoPor, "
                           "FechaRegistro, RealizadoPor, FechaRealizacion, AprobadoPor, "
                           "FechaAprobacion) VALUES (?, ?, ?, ?, 0, ?, 0, ?)"),
            {m_tabla, m_clave, fila.RegistradoPor, valorFecha(fila.FechaRegistro),
             valorFecha(plat::DateTime()), valorFecha(plat::DateTime())});
    } catch (const plat::sql::SqlError &) {
        // A registration that cannot be stored is given up without a word, as the dialog's
        // own stamp is no reason to stop the user's work.
    }
}

// Both buttons of a band are enabled if either its operator or its date is requested, because a
// band that records only a date also needs them. Each box follows its own item, matched through
// the object name.
void TfGENERESP::PrepararControles()
{
    for (plat::Edit *caja : {RegistradoPor, FechaRegistro, RealizadoPor, FechaRealizacion,
                             AprobadoPor, FechaAprobacion}) {
        caja->setEnabled(Solicitado(caja->objectName()));
    }
    const bool realizacion = Solicitado(kRealizadoPor) || Solicitado(kFechaRealizacion);
    const bool aprobacion = Solicitado(kAprobadoPor) || Solicitado(kFechaAprobacion);
    pbAsignar_RealizadoPor->setEnabled(realizacion);
    pbCancelar_RealizadoPor->setEnabled(realizacion);
    pbAsignar_AprobadoPor->setEnabled(aprobacion);
    pbCancelar_AprobadoPor->setEnabled(aprobacion);
}

// Serves display only: code 0, an unknown code and a failed query all give a blank name, while the
// code in m_fila stays as it was. A blank box therefore does not prove that the band is unsigned.
QString TfGENERESP::NombreOperario(int Codigo) const
{
    if (Codigo == 0)
        return {};
    try {
        const plat::sql::Result r = m_empresa.execute(
            QStringLiteral("SELECT Nombre FROM OPERARIO WHERE Codigo = ?"), {Codigo});
        return r.rowCount() > 0 ? r.value(0, 0).toString() : QString();
    } catch (const plat::sql::SqlError &) {
        return {};
    }
}

// The boxes are never read back, so each change to m_fila must be followed by this call or the
// window shows old values. Every nonzero operator costs one query.
void TfGENERESP::MostrarValores()
{
    RegistradoPor->setText(NombreOperario(m_fila.RegistradoPor));
    FechaRegistro->setText(textoFecha(m_fila.FechaRegistro));
    RealizadoPor->setText(NombreOperario(m_fila.RealizadoPor));
    FechaRealizacion->setText(textoFecha(m_fila.FechaRealizacion));
    AprobadoPor->setText(NombreOperario(m_fila.AprobadoPor));
    FechaAprobacion->setText(textoFecha(m_fila.FechaAprobacion));
}

// Signs a band as the current user. The checks run in order, and the first that fails shows its
// message and returns with m_fila untouched. If operator 7 has signed the performance and the user
// is operator 5, performing is refused, but approving goes through when the list allows 5 and
// nobody else has approved.
void TfGENERESP::Asignar(Banda Cual)
{
    const bool realizacion = Cual == Banda::Realizacion;
    // Both arms of each conditional are members of the same type, so the result is the member
    // itself and the references bind to m_fila, not to a temporary copy.
    Campos banda{realizacion ? m_fila.RealizadoPor : m_fila.AprobadoPor,
                 realizacion ? m_fila.FechaRealizacion : m_fila.FechaAprobacion,
                 realizacion ? kRealizadoPor : kAprobadoPor,
                 realizacion ? kFechaRealizacion : kFechaAprobacion,
                 realizacion ? OperariosPorDefectoRealizadoPor : OperariosPorDefectoAprobadoPor,
                 realizacion ? "Realizado Por" : "Aprobado Por"};
    const int otro = realizacion ? m_fila.AprobadoPor : m_fila.RealizadoPor;
    // A band that records only its date is no signature: the date is stamped for anyone.
    if (!Solicitado(banda.itemOperario)) {
        if (Solicitado(banda.itemFecha))
            banda.fecha = plat::today();
        MostrarValores();
        return;
    }
    if (!m_operarioUsuario) {
        MensajeAviso(QStringLiteral("¡Su usuario no tiene un operario asignado y no puede firmar "
                                    "la responsabilidad del documento!"));
        return;
    }
    const int yo = *m_operarioUsuario;
    if (!OperarioAutorizado(yo, banda.lista)) {
        MensajeAviso(QStringLiteral("¡Su operario no está autorizado para firmar como ") +
                     QString::fromUtf8(banda.nombre) + QStringLiteral("!"));
        return;
    }
    // Only another operator's signature blocks. Someone who already signed may sign again, which
    // moves a requested date to today.
    if (banda.operario != 0 && banda.operario != yo) {
        MensajeAviso(QStringLiteral("¡") + QString::fromUtf8(banda.nombre) +
                     QStringLiteral(" ya está firmado por otro operario!"));
        return;
    }
    // Keeps performer and approver apart whichever band is signed first, since otro is the
    // operator of the opposite band.
    if (otro == yo) {
        MensajeAviso(QStringLiteral("¡El mismo operario no puede realizar y aprobar el "
                                    "documento!"));
        return;
    }
    banda.operario = yo;
    if (Solicitado(banda.itemFecha))
        banda.fecha = plat::today();
    MostrarValores();
}

void TfGENERESP::Desasignar(Banda Cual)
{
    const bool realizacion = Cual == Banda::Realizacion;
    int &operario = realizacion ? m_fila.RealizadoPor : m_fila.AprobadoPor;
    plat::DateTime &fechaBanda = realizacion ? m_fila.FechaRealizacion : m_fila.FechaAprobacion;
    // Only the one who signed takes his signature back.
    if (operario != 0 && m_operarioUsuario != operario) {
        MensajeAviso(
            QStringLiteral("¡Solo el operario que firmó ") +
            (realizacion ? QStringLiteral("Realizado Por") : QStringLiteral("Aprobado Por")) +
            QStringLiteral(" puede desasignarlo!"));
        return;
    }
    // Only requested items are cleared, so a value left in the row by an earlier configuration
    // survives.
    if (Solicitado(realizacion ? kRealizadoPor : kAprobadoPor))
        operario = 0;
    if (Solicitado(realizacion ? kFechaRealizacion : kFechaAprobacion))
        fechaBanda = plat::DateTime();
    MostrarValores();
}

// Without a band it checks both signatures, and each unauthorized one gets its own warning. With a
// band only that band's list is checked, though the comparison between the two signers still
// applies. That comparison waits until the lists pass, so it adds no further message to an earlier
// one.
bool TfGENERESP::ValidarResponsables(std::optional<Banda> BandaValidada)
{
    bool valido = true;
    if ((!BandaValidada || *BandaValidada == Banda::Realizacion) && m_fila.RealizadoPor != 0 &&
        !OperarioAutorizado(m_fila.RealizadoPor, OperariosPorDefectoRealizadoPor)) {
        MensajeAviso(QStringLiteral("¡El Operario de Realizado Por no está autorizado!"));
        valido = false;
    }
    if ((!BandaValidada || *BandaValidada == Banda::Aprobacion) && m_fila.AprobadoPor != 0 &&
        !OperarioAutorizado(m_fila.AprobadoPor, OperariosPorDefectoAprobadoPor)) {
        MensajeAviso(QStringLiteral("¡El Operario de Aprobado Por no está autorizado!"));
        valido = false;
    }
    if (valido && m_fila.RealizadoPor != 0 && m_fila.RealizadoPor == m_fila.AprobadoPor) {
        MensajeAviso(QStringLiteral("¡El Operario de Aprobado Por no puede ser el mismo que el de "
                                    "Realizado Por!"));
        valido = false;
    }
    if (!BandaValidada) {
        // A date with no signer is dropped when the band asks for a signer, which removes dates
        // proposed at opening that nobody signed. A band that requests only its date keeps it.
        // This happens even when the result is false.
        if (Solicitado(kRealizadoPor) && m_fila.RealizadoPor == 0)
            m_fila.FechaRealizacion = plat::DateTime();
        if (Solicitado(kAprobadoPor) && m_fila.AprobadoPor == 0)
            m_fila.FechaAprobacion = plat::DateTime();
    }
    return valido;
}

// Inserts when no row was found at opening, otherwise updates. The update leaves RegistradoPor and
// FechaRegistro alone, so the original registration stays. False means that nothing was stored,
// either because of a database error or because no row matched.
bool TfGENERESP::GrabarFila()
{
    try {
        if (m_filaNueva) {
            m_empresa.execute(
                QStringLiteral("INSERT INTO RESPDOC (NombreTabla, ClaveTabla, RegistradoPor, "
                               "FechaRegistro, RealizadoPor, FechaRealizacion, AprobadoPor, "
                               "FechaAprobacion) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {m_tabla, m_claveFila, m_fila.RegistradoPor, valorFecha(m_fila.FechaRegistro),
                 m_fila.RealizadoPor, valorFecha(m_fila.FechaRealizacion), m_fila.AprobadoPor,
                 valorFecha(m_fila.FechaAprobacion)});
            return true;
        }
        // The signatures read at opening must still be there: a row another user signed
        // meanwhile is not overwritten.
        const plat::sql::Result r = m_empresa.execute(
            QStringLiteral("UPDATE RESPDOC SET RealizadoPor = ?, FechaRealizacion = ?, "
                           "AprobadoPor = ?, FechaAprobacion = ? WHERE NombreTabla = ? AND "
                           "ClaveTabla = ? AND COALESCE(RealizadoPor, 0) = ? AND "
                           "COALESCE(AprobadoPor, 0) = ?"),
            {m_fila.RealizadoPor, valorFecha(m_fila.FechaRealizacion), m_fila.AprobadoPor,
             valorFecha(m_fila.FechaAprobacion), m_tabla, m_claveFila, m_leida.RealizadoPor,
             m_leida.AprobadoPor});
        // If the row was read with RealizadoPor 0 and operator 7 signed it meanwhile, the
        // condition compares 7 with 0, no row is affected and the result is false.
        return r.rowsAffected == 1;
    } catch (const plat::sql::SqlError &) {
        return false;
    }
}

void TfGENERESP::pbGrabarClick()
{
    // Validation must come before writing because it also clears unsigned dates from m_fila. A
    // refusal leaves the dialog open for correction.
    if (!ValidarResponsables(std::nullopt))
        return;
    if (!GrabarFila())
        MensajeAviso(QStringLiteral("¡Imposible modificar el registro. Es posible que esté "
                                    "siendo modificado por otro usuario.!"));
    accept();
}

void TfGENERESP::pbCancelarClick()
{
    reject();
}

// In QDialog, accept, reject and the title bar's close button all end here, so the position is
// remembered however the dialog closes. It is read first, while the window is still in place.
void TfGENERESP::done(int r)
{
    LeftResponsabilidadDocumental = x();
    TopResponsabilidadDocumental = y();
    QDialog::done(r);
}

// Builds the dialog even if it will not be shown, since the constructor is what stores the
// registration. Without installed services there is no company connection to use, and it does
// nothing.
void ResponsabilidadDocumental()
{
    ServiciosAplicacion *servicios = ServiciosInstalados();
    if (!servicios)
        return;
    TfGENERESP dialogo(servicios->ConexionEmpresa().Conexion(), &plat::Component::Application());
    if (dialogo.MostrarResponsabilidadDocumental)
        plat::presenter().execModal(dialogo);
}

void InstalarResponsabilidadDocumental()
{
    // The hook captures nothing: services, table and key are looked up at each call, so it works
    // on whatever record is current then.
    FormulariosDocumentos().ResponsabilidadDocumental = [] { ResponsabilidadDocumental(); };
}
