// The registration of a mark: its summary, the operator's confirmation, the append of its one
// MARCAJE row and the follow-ups the kind of mark sets going.
//
// The row is written by one INSERT with bound values on the company connection, so a failure at
// any point leaves no part of it; its number is the highest in use plus one, read by the INSERT
// itself, clashes tried again (AltaNumeradaEnUnaSentencia, alta_numerada.h, whose turn the marks
// made from terminals' readings share). Once the row is written the loop is over: a follow-up
// that fails is reported on its own and never appends the mark again. A database that does not
// serve the summary's look-ups or the append ends the action (FalloBaseDatosTerminal) with
// nothing written.
#include "alta_numerada.h"
#include "confirmacion_marcaje.h"
#include "formulario_terminal.h"
#include "formulario_terminal_conexion.h"
#include "marcaje.h"
#include "modulo_presencia.h"

#include "common/escala_pantalla.h"
#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "data/database.h"
#include "data/query.h"
#include "data/sesion_empresa.h"
#include "data/table.h"
#include "services/geneinic.h"

#include "base/errors.h"
#include "base/presenter.h"
#include "base/wait_cursor.h"
#include "dataset/field.h"
#include "forms/controls.h"
#include "sql/connection.h"
#include "sql/sql_error.h"

#include <QLabel>
#include <QLineEdit>

namespace formulario_terminal_marcaje {

using namespace marcajes;

// The append, the same text every time so the SQL layer translates it once: one INSERT that
// takes the number itself. The number's statement names the turn, shared with the marks made
// from the clocking terminals' readings.
const QString kSentenciaNumero = QStringLiteral("SELECT MAX(Numero) FROM MARCAJE");
// The columns the Terminal writes; the others take the table's defaults.
const QStringList kColumnasAlta = {QStringLiteral("CodigoOperario"),
                                   QStringLiteral("Fecha"),
                                   QStringLiteral("Hora"),
                                   QStringLiteral("TipoMarcaje"),
                                   QStringLiteral("CodigoIncidencia"),
                                   QStringLiteral("NumeroOrden"),
                                   QStringLiteral("NumeroSecuencia"),
                                   QStringLiteral("UnidadInterna"),
                                   QStringLiteral("CodigoProceso"),
                                   QStringLiteral("PiezasBuenas"),
                                   QStringLiteral("PiezasDefectuosas"),
                                   QStringLiteral("GradoAvance")};
const QString kSentenciaAlta = SentenciaAltaNumerada(QStringLiteral("MARCAJE"), kColumnasAlta);

// An integer column's value from an entry text: none when empty or not a whole number.
std::optional<int> entero(const QString &texto)
{
    if (texto.isEmpty())
        return std::nullopt;
    const std::optional<qint64> valor = EnteroSQL(texto.trimmed());
    if (!valor || *valor < INT_MIN || *valor > INT_MAX)
        return std::nullopt;
    return int(*valor);
}

// A float column's value from an entry text, read the Spanish way; none when empty.
std::optional<double> decimal(const QString &texto)
{
    if (texto.isEmpty())
        return std::nullopt;
    return VariantAFloat(texto);
}

// The sequence of the order's operation that a unit names. An operation unit is numbered by its
// place in the order ("010", "020" ...), and that number is the operation's sequence, the one a
// clocking terminal's reading carries, the monitor shows after the order and the production
// side finds the operation by. A unit that is no whole number of the column's size (or no unit)
// names no sequence: 0, the column's default, as every mark without one has always had.
int secuenciaUnidad(const QString &Unidad)
{
    const std::optional<qint64> valor = CodigoEnteroSQL(Unidad.trimmed(), 32767);
    return valor ? int(*valor) : 0;
}

std::optional<QString> textoNulo(const QString &texto)
{
    return texto.isEmpty() ? std::nullopt : std::optional<QString>(texto);
}

// The attendance parameter Nombre, as the attendance data module holds PARAPRES; empty while the
// module or its table is not there.
QString parametroPresencia(const QString &Nombre)
{
    TMDPresencia *presencia = TMDPresencia::Instancia();
    if (!presencia || !presencia->Parametros->Active())
        return QString();
    plat::Field *campo = presencia->Parametros->FindField(Nombre);
    return campo ? campo->AsString() : QString();
}

QString numeroGeneral(double valor)
{
    return QString::number(valor, 'g', 15);
}

} // namespace formulario_terminal_marcaje

void TfZULTPRIN::RegistrarMarcaje(const QString &TipoMarcaje, QString &Resultado)
{
    // Within an action a database failure ends the action, which shows it; called on its own,
    // the registration shows it and answers "No Registrado".
    if (AccionEnCurso()) {
        registrarMarcaje(TipoMarcaje, Resultado);
        return;
    }
    try {
        registrarMarcaje(TipoMarcaje, Resultado);
    } catch (const FalloBaseDatosTerminal &fallo) {
        Resultado = QStringLiteral("No Registrado");
        MostrarFalloBaseDatos(fallo);
    }
}

void TfZULTPRIN::registrarMarcaje(const QString &TipoMarcaje, QString &Resultado)
{
    using namespace formulario_terminal_marcaje;
    Resultado.clear();
    // What the summary reads is reused by this registration only.
    struct Olvido
    {
        QString &unidad;
        ~Olvido() { unidad.clear(); }
    } olvido{m_unidadResumen};
    // A look-up of the summary that fails means that the mark is not registered.
    QString resumen;
    try {
        resumen = ResumenMarcaje(TipoMarcaje);
    } catch (const FalloBaseDatosTerminal &fallo) {
        Resultado = QStringLiteral("No Registrado");
        throw FalloBaseDatosTerminal(fallo.Tipo(), consecuencias_terminal::Marcaje());
    } catch (const plat::sql::SqlError &fallo) {
        // The unit's situation, read by the manufacturing module.
        Resultado = QStringLiteral("No Registrado");
        throw FalloBaseDatosTerminal(fallo, consecuencias_terminal::Marcaje());
    }
    // A refused summary writes nothing and asks nothing more; the Display says so, so that
    // the operator knows the mark was not taken.
    if (TipoMarcaje != kFinalMultimarcaje && SolicitarConformidad && !PedirConformidad(resumen)) {
        Resultado = QStringLiteral("No Aceptado");
        MostrarMensajeDisplay(QStringLiteral("Error"), Resultado);
        return;
    }
    // While the operator looked at the summary the unit's row may have been read for another
    // purpose: read it again.
    if (TipoMarcaje != kFinalMultimarcaje && SolicitarConformidad)
        m_unidadResumen.clear();
    Resultado = QStringLiteral("No Registrado");
    if (!GrabarMarcaje(TipoMarcaje)) {
        MostrarMensajeDisplay(QStringLiteral("Error"), QStringLiteral("Marcaje no registrado"));
        return;
    }
    MostrarMensajeDisplay(QStringLiteral("Informacion"),
                          QStringLiteral("Marcaje registrado correctamente"));
    Resultado = QStringLiteral("OK");
}

QString TfZULTPRIN::ResumenMarcaje(const QString &TipoMarcaje)
{
    using namespace formulario_terminal_marcaje;
    QString avance;
    if (GradoAvance == QLatin1String("3"))
        avance = QStringLiteral("La operación queda terminada");
    else if (GradoAvance == QLatin1String("2"))
        avance = QStringLiteral("Continúa la operación (Adelanto de piezas)");
    else if (GradoAvance == QLatin1String("1"))
        avance = QStringLiteral("La operación está iniciada");

    const bool trabajo =
        TipoMarcaje == kInicioTrabajo || TipoMarcaje == kFinalTrabajo || TipoMarcaje == kParte;
    bool ordenEncontrada = false;
    bool unidadEncontrada = false;
    QString textoOperacion;
    QString textoOrden;
    if (trabajo) {
        ordenEncontrada = ExisteOrden(NumeroOrden);
        unidadEncontrada = ExisteUnidadINT(NumeroOrden, UnidadInterna);
        m_unidadResumen = unidadEncontrada ? NumeroOrden + u'\x1f' + UnidadInterna : QString();
        if (unidadEncontrada)
            textoOperacion = UdadINT->FieldByName(QStringLiteral("CodigoOperacion"))->AsString() +
                             QStringLiteral(" - ") +
                             UdadINT->FieldByName(QStringLiteral("Descripcion"))->AsString();
        else if (!CodigoProceso.isEmpty() && ExisteProceso(CodigoProceso))
            textoOperacion = Proceso->FieldByName(QStringLiteral("Descripcion"))->AsString();
        if (ordenEncontrada)
            textoOrden = Orden->FieldByName(QStringLiteral("Descripcion"))->AsString();
    }

    QStringList lineas;
    const auto linea = [&lineas](const char *titulo, const QString &valor) {
        lineas.append(QString::fromUtf8(titulo) + u';' + valor);
    };
    const QString valorOrden = NumeroOrden + QStringLiteral(" - ") + textoOrden;
    const QString valorUnidad = UnidadInterna + QStringLiteral(" - ") + textoOperacion;
    const QString valorCentro = CodigoProceso + QStringLiteral(" - ") + textoOperacion;

    if (TipoMarcaje == kInicioTrabajo) {
        linea("Tipo de Marcaje: ", TipoMarcaje);
        if (ordenEncontrada && unidadEncontrada) {
            const SeguimientosMarcaje &servicios = Seguimientos();
            const QVariantList situacion =
                servicios.SituacionUnidadINT
                    ? servicios.SituacionUnidadINT(NumeroOrden, UnidadInterna)
                    : QVariantList();
            const double hecha = situacion.size() > 2 ? VariantAFloat(situacion.at(2)) : 0;
            const double defectuosa = situacion.size() > 3 ? VariantAFloat(situacion.at(3)) : 0;
            const double pendiente =
                std::max(0.0, UdadINT->FieldByName(QStringLiteral("Cantidad"))->AsFloat() - hecha);
            linea("Número de OT: ", valorOrden);
            linea("Unidad - Operación: ", valorUnidad);
            linea("Piezas Buenas - Defectuosas (realizadas): ",
                  numeroGeneral(hecha) + QStringLiteral(" - ") + numeroGeneral(defectuosa));
            linea("Cantidad Pendiente: ", numeroGeneral(pendiente));
            PiezasBuenas.clear();
            PiezasDefectuosas.clear();
        } else if (ordenEncontrada) {
            linea("Número de OT: ", valorOrden);
            linea("Centro Proceso: ", valorCentro);
        } else {
            linea("Centro Proceso: ", valorCentro);
        }
    } else if (TipoMarcaje == kFinalTrabajo || TipoMarcaje == kParte) {
        linea("Tipo de Marcaje: ", TipoMarcaje);
        linea("Número de OT: ", valorOrden);
        if (!UnidadInterna.isEmpty())
            linea("Unidad - Operación: ", valorUnidad);
        else
            linea("Centro Proceso: ", valorCentro);
        linea("Piezas Buenas - Defectuosas: ",
              PiezasBuenas + QStringLiteral(" - ") + PiezasDefectuosas);
        linea("Situación de la operación: ", avance);
    } else if (TipoMarcaje == kInicioParada || TipoMarcaje == kFinalParada) {
        // The incidence's description, looked up only for a code that can be one.
        QString descripcion;
        if (!ExisteIncidencia(CodigoIncidencia, &descripcion))
            descripcion = QStringLiteral("No Definida");
        linea("Tipo de Marcaje: ", TipoMarcaje);
        linea("Incidencia: ", CodigoIncidencia + QStringLiteral(" - ") + descripcion);
        linea("Centro Proceso: ", valorCentro);
    }
    return lineas.join(QStringLiteral("\r\n"));
}

bool TfZULTPRIN::GrabarMarcaje(const QString &TipoMarcaje)
{
    using namespace formulario_terminal_marcaje;
    plat::WaitCursor reloj;
    m_ultimoNumero = 0;

    // The kind's own columns.
    const bool multimarcaje = TipoMarcaje == kFinalMultimarcaje;
    const QString tipo = multimarcaje ? kFinalTrabajo : TipoMarcaje;
    const bool conIncidencia =
        TipoMarcaje == kIncidencia || TipoMarcaje == kInicioParada || TipoMarcaje == kFinalParada;
    const bool parada = TipoMarcaje == kInicioParada || TipoMarcaje == kFinalParada;
    const bool trabajo =
        TipoMarcaje == kInicioTrabajo || TipoMarcaje == kParte || TipoMarcaje == kFinalTrabajo;
    const bool conPiezas = TipoMarcaje == kParte || TipoMarcaje == kFinalTrabajo || multimarcaje;
    QString centro;
    if (parada || multimarcaje) {
        centro = CodigoProceso;
    } else if (trabajo) {
        // The unit's centre, unless the site asks the operator for it.
        centro = CodigoProceso;
        // The unit as the summary just read it, or read now.
        const bool leida = !m_unidadResumen.isEmpty() &&
                           m_unidadResumen == NumeroOrden + u'\x1f' + UnidadInterna &&
                           UdadINT->Active();
        bool unidad = leida;
        try {
            unidad =
                unidad || (!SolicitarCodigoProceso && ExisteUnidadINT(NumeroOrden, UnidadInterna));
        } catch (const FalloBaseDatosTerminal &fallo) {
            throw FalloBaseDatosTerminal(fallo.Tipo(), consecuencias_terminal::Marcaje());
        }
        if (!SolicitarCodigoProceso && unidad)
            centro = UdadINT->FieldByName(QStringLiteral("CodigoProceso"))->AsString();
    }
    const plat::DateTime fecha = FechaMarcaje().datePart();
    const QTime hora = HoraMarcaje().time();
    const plat::DateTime horaMarcaje =
        plat::DateTime::encodeTime(hora.hour(), hora.minute(), hora.second());

    marcajes::Marcaje marca;
    marca.CodigoOperario = entero(CodigoOperario);
    marca.Fecha = fecha;
    marca.Hora = horaMarcaje;
    marca.TipoMarcaje = tipo;
    if (conIncidencia)
        marca.CodigoIncidencia = entero(CodigoIncidencia);
    const bool conOrden = trabajo || multimarcaje;
    if (conOrden) {
        marca.NumeroOrden = entero(NumeroOrden);
        marca.UnidadInterna = textoNulo(UnidadInterna);
    }
    marca.NumeroSecuencia = conOrden ? secuenciaUnidad(UnidadInterna) : 0;
    marca.CodigoProceso = textoNulo(centro);
    if (conPiezas) {
        marca.PiezasBuenas = decimal(PiezasBuenas);
        marca.PiezasDefectuosas = decimal(PiezasDefectuosas);
        marca.GradoAvance = textoNulo(GradoAvance);
    }

    ResultadoAltaNumerada alta;
    try {
        alta = AltaNumeradaEnUnaSentencia(Sesion().Conexion(), kSentenciaNumero, kSentenciaAlta,
                                          marcajes::valores(marca, kColumnasAlta), kMaximoIntentos);
    } catch (const std::exception &) {
        // No connection to write on.
        alta.Fallo = std::current_exception();
    }
    m_intentos = alta.Intentos;
    m_ultimoNumero = alta.Numero;
    if (m_ultimoNumero == 0 && alta.Fallo) {
        // Nothing was written: told in the Terminal's words, the engine's to the log.
        try {
            std::rethrow_exception(alta.Fallo);
        } catch (const std::exception &causa) {
            throw FalloBaseDatosTerminal(causa, consecuencias_terminal::Marcaje());
        }
    }
    if (m_ultimoNumero == 0) {
        // Every attempt clashed with another station's number.
        MensajeAviso(QStringLiteral("¡Marcaje no registrado!"));
        return false;
    }
    LanzarSeguimientos(TipoMarcaje, m_ultimoNumero);
    return true;
}

void TfZULTPRIN::LanzarSeguimientos(const QString &TipoMarcaje, int Numero)
{
    using namespace formulario_terminal_marcaje;
    const SeguimientosMarcaje &seguimientos = Seguimientos();
    const bool traspasoAutomatico =
        parametroPresencia(QStringLiteral("TraspasoMarcajesAuto")) == QLatin1String("SI");
    try {
        if (TipoMarcaje == kSalida) {
            if (seguimientos.ReasignarHorarios)
                seguimientos.ReasignarHorarios(Numero);
        } else if (TipoMarcaje == kFinalTrabajo || TipoMarcaje == kFinalParada ||
                   TipoMarcaje == kFinalMultimarcaje) {
            if (traspasoAutomatico && seguimientos.TraspasarMarcajeAFabricacion)
                seguimientos.TraspasarMarcajeAFabricacion(
                    NumeroMarcajeInicio, Numero, QStringLiteral("FactorTiempo=") + FactorTiempo);
        } else if (TipoMarcaje == kParte) {
            if (traspasoAutomatico && seguimientos.TraspasarMarcajeAFabricacion)
                seguimientos.TraspasarMarcajeAFabricacion(
                    0, Numero, QStringLiteral("Tiempo=") + TiempoInvertido);
        }
    } catch (const plat::SilentAbort &) {
        // The follow-up has said why already.
    } catch (const plat::sql::SqlError &error) {
        // The database stopped serving between the mark and its follow-up.
        MostrarFalloBaseDatos(FalloBaseDatosTerminal(
            error, QStringLiteral("el marcaje %1 ha quedado registrado, pero no se ha completado "
                                  "su tratamiento posterior")
                       .arg(Numero)));
    } catch (const FalloBaseDatosTerminal &error) {
        MostrarFalloBaseDatos(FalloBaseDatosTerminal(
            error.Tipo(), QStringLiteral("el marcaje %1 ha quedado registrado, pero no se ha "
                                         "completado su tratamiento posterior")
                              .arg(Numero)));
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("El marcaje %1 ha quedado registrado, pero no se ha podido "
                                    "completar su tratamiento posterior.\r\nMotivo: ")
                         .arg(Numero) +
                     QString::fromUtf8(error.what()));
    }
}

bool TfZULTPRIN::PedirConformidad(const QString &Texto)
{
    if (Texto.isEmpty())
        return true;
    const QStringList lineas =
        Texto.split(QStringLiteral("\r\n")).mid(0, TfZULTPRIN::kLineasConformidad);
    TfQEDAACEP dialogo(this, this);
    dialogo.resize(ScaleValue(500),
                   ScaleValue(int(lineas.size()) * 54 + TfQEDAACEP::kAltoPanelControl + 120));
    // The panel's client width once the dialog has its size.
    const int anchoPanel = dialogo.width();

    QFont fuente;
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
        fuente.setFamily(servicios->FuenteAplicacion.family());
    fuente.setPointSize(12);
    fuente.setBold(true);
    QColor marino(0x00, 0x00, 0x80);
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
        marino = servicios->GetBetterColor(marino);

    for (int i = 0; i < lineas.size(); ++i) {
        const QString &linea = lineas.at(i);
        const qsizetype separador = linea.indexOf(u';');
        auto *etiqueta = new plat::Label(this, dialogo.PanelPrincipal);
        etiqueta->setObjectName(QStringLiteral("LBDatos%1").arg(i));
        etiqueta->setText(separador < 0 ? linea : linea.left(separador));
        etiqueta->setFont(fuente);
        QPalette paleta = etiqueta->palette();
        paleta.setColor(QPalette::WindowText, marino);
        etiqueta->setPalette(paleta);
        etiqueta->setGeometry(ScaleValue(8), ScaleValue(i * 54 + 40), anchoPanel - ScaleValue(16),
                              ScaleValue(20));
        auto *edicion = new plat::Edit(this, dialogo.PanelPrincipal);
        edicion->setObjectName(QStringLiteral("EditDatos%1").arg(i));
        edicion->setText(separador < 0 ? QString() : linea.mid(separador + 1));
        edicion->setFont(fuente);
        edicion->setReadOnly(true);
        edicion->setFocusPolicy(Qt::NoFocus);
        edicion->setGeometry(ScaleValue(8), etiqueta->y() + etiqueta->height() + ScaleValue(4),
                             etiqueta->width(), edicion->sizeHint().height());
        LBDatos[size_t(i)] = etiqueta;
        EditDatos[size_t(i)] = edicion;
    }

    const bool conforme = plat::presenter().execModal(dialogo) == QDialog::Accepted;
    for (size_t i = 0; i < LBDatos.size(); ++i) {
        delete LBDatos[i];
        delete EditDatos[i];
        LBDatos[i] = nullptr;
        EditDatos[i] = nullptr;
    }
    return conforme;
}
