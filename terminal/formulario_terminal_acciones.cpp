// The Terminal's presence, work and stop actions.
//
// The operator's state is never kept by the Terminal: each action derives it from his recent
// marks (MARCAJE, from FechaMarcaje less the attendance parameter DiasHorizonte days up to the
// Terminal's date and time inclusive, in the order Fecha, Hora, Numero, so that of two marks in
// the same second the one written last counts as the later):
//
//   idle     no recent mark, or the last one is an entry, exit, incidence, finish or report;
//            he may start work (F6) or a stop (F8).
//   working  the last mark is a start of work (kInicioTrabajo): a new start or stop first
//            offers to finish it; F7 finishes or advances it, an exit offers to finish it.
//   stopped  the last mark is a start of a stop (kInicioParada): F9 finishes it; a new start
//            or stop first offers to finish it; an exit offers to finish it.
//   absent   the attendance module says he is not present: nothing is started.
//
// Entry, exit and incidence check the order of presence marks (an entry after an entry, an
// exit after an exit ask first). Each action fills the form's entry state step by step and
// registers marks through RegistrarMarcaje; nothing is written before the final registration
// except a pending work or stop the operator agreed to close. Codes typed by the operator reach
// SQL only as bound values or after they were checked as whole numbers. A read the database does
// not serve ends the action with the Terminal's message (FalloBaseDatosTerminal), never as
// "not found" or "no marks".
#include "formulario_terminal_acciones.h"

#include "finalizacion_multiorden.h"
#include "formulario_terminal.h"
#include "formulario_terminal_conexion.h"
#include "marcaje.h"
#include "modulo_fabricacion.h"
#include "modulo_presencia.h"
#include "parametros_captura.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/numeros_fechas.h"
#include "common/rutinas_texto.h"
#include "data/database.h"
#include "data/query.h"
#include "data/sesion_empresa.h"
#include "dialogs/mantenimiento_lista.h"
#include "services/marco_formularios.h"

#include "base/errors.h"
#include "base/regional.h"
#include "base/wait_cursor.h"
#include "dataset/field.h"
#include "sql/connection.h"
#include "sql/sql_error.h"
#include "sql/values.h"

#include <cmath>
#include <optional>
#include <vector>

namespace formulario_terminal_acciones {

using marcajes::kEntrada;
using marcajes::kFinalParada;
using marcajes::kFinalTrabajo;
using marcajes::kIncidencia;
using marcajes::kInicioParada;
using marcajes::kInicioTrabajo;
using marcajes::kParte;
using marcajes::kSalida;
const QString kSi = QStringLiteral("SI");
const QString kNo = QStringLiteral("NO");
const QString kOk = QStringLiteral("OK");
const QString kTrabajoPendiente = QStringLiteral("Trabajo Pendiente");
const QString kParadaPendiente = QStringLiteral("Parada Pendiente");
const QString kAusente = QStringLiteral("Ausente");

// One of the operator's marks, its values as texts (empty for null).
using Marca = MarcaOperario;

QString texto(const QVariant &valor)
{
    if (valor.isNull())
        return QString();
    if (valor.typeId() == QMetaType::Double)
        return QString::number(valor.toDouble(), 'g', 15);
    return valor.toString();
}

// A text without its trailing blanks: fixed-width codes and CHAR columns pad with them.
QString sinBlancosFinales(const QString &valor)
{
    qsizetype fin = valor.size();
    while (fin > 0 && valor.at(fin - 1).isSpace())
        --fin;
    return valor.left(fin);
}

// Digits only, within Maximo: the code can reach a statement.
std::optional<qint64> enteroSinSigno(const QString &valor, qint64 Maximo)
{
    return CodigoEnteroSQL(valor, Maximo, 10);
}

// An order number as a number (empty and "0" both mean no order); nullopt for one that is not.
std::optional<qint64> numeroDeOrden(const QString &orden)
{
    const QString limpio = orden.trimmed();
    if (limpio.isEmpty())
        return 0;
    return enteroSinSigno(limpio, 2147483647LL);
}

bool sinOrden(const QString &orden)
{
    const std::optional<qint64> numero = numeroDeOrden(orden);
    return numero && *numero == 0;
}

// Two order numbers name the same order: compared as numbers, so "00005001" is 5001.
bool mismaOrden(const QString &a, const QString &b)
{
    const std::optional<qint64> na = numeroDeOrden(a);
    const std::optional<qint64> nb = numeroDeOrden(b);
    if (na && nb)
        return *na == *nb;
    return a.trimmed() == b.trimmed();
}

bool mismoCodigo(const QString &a, const QString &b)
{
    return sinBlancosFinales(a) == sinBlancosFinales(b);
}

QString preguntar(const QString &Texto)
{
    QString respuesta;
    MensajePregunta(Texto, kNo, respuesta);
    return respuesta;
}

// The attendance parameter Nombre as text; empty without the attendance module.
QString parametro(const QString &Nombre)
{
    TMDPresencia *presencia = TMDPresencia::Instancia();
    if (!presencia)
        return QString();
    return texto(presencia->Parametro(Nombre));
}

// The operator's marks from Desde to the Terminal's date and time inclusive (or, with
// DiaEntero, the whole of Desde's day), in the order they were made.
std::vector<Marca> leerMarcas(const TfZULTPRIN &t, plat::DateTime Desde, bool DiaEntero)
{
    const std::optional<qint64> operario = enteroSinSigno(t.CodigoOperario, 32767);
    if (!operario)
        return {};
    const plat::DateTime hasta = t.FechaMarcaje().datePart();
    const QTime horaHasta = t.HoraMarcaje().time();
    const QTime limite(horaHasta.hour(), horaHasta.minute(), horaHasta.second());
    const plat::sql::Result filas = ConsultaTerminal(
        QStringLiteral("SELECT Numero, TipoMarcaje, CodigoIncidencia, NumeroOrden, UnidadInterna, "
                       "CodigoProceso, Fecha, Hora FROM MARCAJE WHERE CodigoOperario = ? AND "
                       "Fecha >= ? AND Fecha <= ? ORDER BY Fecha, Hora, Numero"),
        {int(*operario), QVariant::fromValue(Desde.datePart()),
         QVariant::fromValue(DiaEntero ? Desde.datePart() : hasta)},
        consecuencias_terminal::MarcasOperario());
    std::vector<Marca> marcas;
    for (const marcajes::Marcaje &leida : marcajes::marcajesDe(filas)) {
        if (!DiaEntero && leida.Fecha && leida.Hora &&
            leida.Fecha->datePart().value() >= hasta.value() && leida.Hora->time() > limite)
            continue;
        Marca marca;
        marca.Numero = leida.Numero;
        marca.Tipo = leida.TipoMarcaje;
        marca.Incidencia = texto(marcajes::valorNulo(leida.CodigoIncidencia));
        marca.Orden = texto(marcajes::valorNulo(leida.NumeroOrden));
        marca.Unidad = marcajes::texto(leida.UnidadInterna);
        marca.Centro = marcajes::texto(leida.CodigoProceso);
        marcas.push_back(marca);
    }
    return marcas;
}

// The operator's recent marks: DiasHorizonte days back from the Terminal's date.
std::vector<Marca> marcasRecientes(const TfZULTPRIN &t)
{
    const int dias = int(TextoANumero(parametro(QStringLiteral("DiasHorizonte"))));
    return leerMarcas(t, plat::DateTime(t.FechaMarcaje().datePart().value() - dias), false);
}

bool esPresencia(const QString &tipo)
{
    return tipo == kEntrada || tipo == kSalida || tipo == kIncidencia;
}

// The first presence mark walking back from the last one; nullptr when there is none.
const Marca *ultimaPresencia(const std::vector<Marca> &marcas)
{
    for (auto m = marcas.rbegin(); m != marcas.rend(); ++m) {
        if (esPresencia(m->Tipo))
            return &*m;
    }
    return nullptr;
}
// The answer points into the list: a temporary list would be gone before it is read.
const Marca *ultimaPresencia(std::vector<Marca> &&) = delete;

// The actions on one Terminal, with the routines they share.
class Acciones
{
public:
    explicit Acciones(TfZULTPRIN &Terminal)
        : t(Terminal)
    {}

    void Entrada();
    void Salida();
    void Incidencia();
    void InicioTrabajo();
    void FinalTrabajo();
    void InicioParada();
    void FinalParada();
    void Parte();

private:
    bool SituacionOperario(QString &Estado, QString &Datos);
    bool ValidarMarcajeEntrada();
    bool ValidarMarcajeSalida();
    QStringList TrabajosAnteriores();
    bool PedirIncidencia(const QString &Modo);
    bool PedirOrdenUnidad(const QString &Tipo);
    bool PedirCentroProceso();
    bool centroProcesoDesdeLista();
    bool PedirPiezas();
    bool PedirTiempoInvertido();
    void PreguntarOperacionTerminada();
    bool BuscarInicioTrabajo();
    bool BuscarInicioParada();

    QString registrar(const QString &Tipo);
    void limpiarTrabajo();
    void trabajoDesdeDatos(const QString &Datos);
    bool preguntarTrabajoPendiente();
    QString finalizarTrabajo();
    QString finalizarParada();
    void nuevoInicioTrabajo();
    void nuevaParada();
    // Offer to finish the work or the stop in hand (Datos as SituacionOperario gives it); true
    // when it was finished and the operator is free for a new start.
    bool finalizarTrabajoPendiente(const QString &Datos);
    bool finalizarParadaPendiente(const QString &Datos);
    bool pedirEntero(const QString &Texto, const QString &Campo, QString &Valor, bool VacioValido);

    TfZULTPRIN &t;
};

QString Acciones::registrar(const QString &Tipo)
{
    QString resultado;
    t.RegistrarMarcaje(Tipo, resultado);
    return resultado;
}

// Empties what a work mark takes from the entry state; the operator stays.
void Acciones::limpiarTrabajo()
{
    t.NumeroOrden.clear();
    t.UnidadInterna.clear();
    t.NumeroOrdenUnidad.clear();
    t.CodigoProceso.clear();
    t.CodigoIncidencia.clear();
    t.PiezasBuenas.clear();
    t.PiezasDefectuosas.clear();
    t.TiempoInvertido.clear();
    t.GradoAvance.clear();
    t.NumeroMarcajeInicio = 0;
}

// --- Operator state and presence -----------------------------------------------------------------

bool Acciones::SituacionOperario(QString &Estado, QString &Datos)
{
    Estado.clear();
    Datos.clear();
    if (TMDPresencia *presencia = TMDPresencia::Instancia()) {
        const std::optional<qint64> operario = enteroSinSigno(t.CodigoOperario, 32767);
        if (!operario ||
            !presencia->OperarioPresente(int(*operario), t.FechaMarcaje(), t.HoraMarcaje())) {
            Estado = kAusente;
            return false;
        }
    }
    const std::vector<Marca> marcas = marcasRecientes(t);
    if (marcas.empty())
        return true;
    const Marca &ultima = marcas.back();
    if (ultima.Tipo == kInicioParada) {
        Estado = kParadaPendiente;
        Datos = ultima.Incidencia + u'/' + ultima.Centro;
    } else if (ultima.Tipo == kInicioTrabajo) {
        if (sinOrden(ultima.Orden)) {
            Estado = kTrabajoPendiente;
            Datos = QStringLiteral("//") + ultima.Centro;
        } else if (t.ExisteUnidadINT(ultima.Orden, sinBlancosFinales(ultima.Unidad))) {
            // A unit whose centre is gone leaves nothing to finish.
            if (t.ExisteProceso(
                    t.UdadINT->FieldByName(QStringLiteral("CodigoProceso"))->AsString())) {
                Estado = kTrabajoPendiente;
                Datos = ultima.Orden + u'/' + ultima.Unidad + u'/' + ultima.Centro;
            }
        } else {
            Estado = kTrabajoPendiente;
            Datos = ultima.Orden + QStringLiteral("//") + ultima.Centro;
        }
    }
    return Estado.isEmpty();
}

bool Acciones::ValidarMarcajeEntrada()
{
    const std::vector<Marca> marcas = marcasRecientes(t);
    const Marca *ultima = ultimaPresencia(marcas);
    if (ultima && ultima->Tipo == kEntrada)
        return preguntar(QStringLiteral("¡No ha realizado un marcaje de Salida previamente!. "
                                        "¿Desea continuar en cualquier caso?")) == kSi;
    return true;
}

bool Acciones::ValidarMarcajeSalida()
{
    const std::vector<Marca> marcas = marcasRecientes(t);
    const Marca *ultima = ultimaPresencia(marcas);
    if (ultima && (ultima->Tipo == kSalida || ultima->Tipo == kIncidencia))
        return preguntar(QStringLiteral("¡No ha realizado un marcaje de Entrada previamente!. "
                                        "¿Desea continuar en cualquier caso?")) == kSi;
    return true;
}

QStringList Acciones::TrabajosAnteriores()
{
    plat::WaitCursor reloj;
    const std::optional<qint64> operario = enteroSinSigno(t.CodigoOperario, 32767);
    if (!operario)
        return {};
    const int dias = int(TextoANumero(parametro(QStringLiteral("DiasHorizonte"))));
    const QVariant desde =
        QVariant::fromValue(plat::DateTime(t.FechaMarcaje().datePart().value() - dias));
    const auto lineas = [](const plat::sql::Result &filas) {
        QStringList resultado;
        for (int f = 0; f < filas.rowCount(); ++f)
            resultado.append(texto(filas.value(f, 0)) + u'|' + texto(filas.value(f, 1)) + u'|' +
                             texto(filas.value(f, 2)));
        return resultado;
    };
    // The works anybody finished since the horizon start, and those this operator advanced.
    const QString consecuencia = QStringLiteral("no se han podido leer los trabajos anteriores");
    const QStringList terminados = lineas(ConsultaTerminal(
        QStringLiteral("SELECT DISTINCT NumeroOrden, UnidadInterna, CodigoProceso FROM MARCAJE "
                       "WHERE TipoMarcaje = 'Final Trabajo' AND GradoAvance = '3' AND Fecha >= ?"),
        {desde}, consecuencia));
    const QStringList avanzados = lineas(ConsultaTerminal(
        QStringLiteral("SELECT DISTINCT NumeroOrden, UnidadInterna, CodigoProceso FROM MARCAJE "
                       "WHERE CodigoOperario = ? AND TipoMarcaje = 'Final Trabajo' AND "
                       "GradoAvance <> '3' AND Fecha >= ? ORDER BY NumeroOrden, UnidadInterna, "
                       "CodigoProceso"),
        {int(*operario), desde}, consecuencia));
    QStringList resultado;
    for (const QString &linea : avanzados) {
        if (!terminados.contains(linea))
            resultado.append(linea);
    }
    return resultado;
}

bool Acciones::PedirIncidencia(const QString &Modo)
{
    t.NumeroMarcajeInicio = 0;
    t.CodigoIncidencia.clear();
    QString codigo;
    QString descripcion;
    for (;;) {
        codigo.clear();
        MensajePedirValor(QStringLiteral("Introduzca el Código de Incidencia/Parada:"), codigo);
        codigo = codigo.trimmed();
        if (codigo.isEmpty())
            return false;
        // INCIDENC's code is a small whole number: anything else names no incidence.
        if (enteroSinSigno(codigo, 32767) && t.ExisteIncidencia(codigo, &descripcion))
            break;
        MensajeAviso(QStringLiteral("¡La incidencia no está definida!"));
    }
    t.CodigoIncidencia = codigo;
    if (Modo == QLatin1String("Parada")) {
        t.MostrarInformacion(QStringLiteral("Parada: ") + codigo + QStringLiteral(" - ") +
                             descripcion);
        return true;
    }
    if (!t.PedirConformidad(QStringLiteral("Descripción de la indicencia: ;") + descripcion))
        return false;
    const std::vector<Marca> delDia = leerMarcas(t, t.FechaMarcaje(), true);
    const Marca *ultima = ultimaPresencia(delDia);
    if (ultima && (ultima->Tipo == kSalida || ultima->Tipo == kIncidencia)) {
        t.NumeroMarcajeInicio = ultima->Numero;
        return true;
    }
    MensajeAviso(QStringLiteral("¡Debe realizar un marcaje de Salida previamente!"));
    return false;
}

void Acciones::Entrada()
{
    if (!t.PedirOperario() || !ValidarMarcajeEntrada()) {
        t.InicializarDatosMarcaje();
        return;
    }
    registrar(kEntrada);
    if (parametro(QStringLiteral("SugerirIniciarTrabajosAnt")) != kNo) {
        for (const QString &linea : TrabajosAnteriores()) {
            const QStringList campos = linea.split(u'|');
            limpiarTrabajo();
            t.NumeroOrden = campos.value(0);
            t.UnidadInterna = campos.value(1);
            t.CodigoProceso = campos.value(2);
            if (preguntar(QStringLiteral("¿Desea iniciar el trabajo en la anterior "
                                         "Orden/Unidad/C.Proceso: ") +
                          t.NumeroOrden + u'/' + t.UnidadInterna + u'/' + t.CodigoProceso + u'?') ==
                kSi)
                registrar(kInicioTrabajo);
        }
    }
    t.InicializarDatosMarcaje();
}

void Acciones::Salida()
{
    if (!t.PedirOperario() || !ValidarMarcajeSalida()) {
        t.InicializarDatosMarcaje();
        return;
    }
    std::vector<Marca> marcas = marcasRecientes(t);
    for (size_t i = 0; i < marcas.size(); ++i) {
        const Marca inicio = marcas[i];
        bool cerrada = false;
        if (inicio.Tipo == kInicioParada) {
            for (size_t j = i + 1; j < marcas.size() && !cerrada; ++j)
                cerrada = marcas[j].Tipo == kFinalParada &&
                          mismoCodigo(marcas[j].Incidencia, inicio.Incidencia);
            // The finish closes the stop the question named, not the last one started: with two
            // stops open, each is offered and closed on its own.
            if (!cerrada &&
                preguntar(QStringLiteral("¡Hay una Parada con el Código ") + inicio.Incidencia +
                          QStringLiteral(" iniciada!. ¿Desea darla por Finalizada?")) == kSi) {
                limpiarTrabajo();
                t.NumeroMarcajeInicio = inicio.Numero;
                t.CodigoIncidencia = inicio.Incidencia;
                t.CodigoProceso = inicio.Centro;
                registrar(kFinalParada);
            }
        } else if (inicio.Tipo == kInicioTrabajo) {
            for (size_t j = i + 1; j < marcas.size() && !cerrada; ++j) {
                const Marca &final = marcas[j];
                if (final.Tipo != kFinalTrabajo || !mismoCodigo(final.Centro, inicio.Centro))
                    continue;
                const bool mismaUnidad = mismoCodigo(final.Unidad, inicio.Unidad);
                cerrada = sinOrden(inicio.Orden) ||
                          (inicio.Unidad.isEmpty() && final.Unidad.isEmpty() &&
                           mismaOrden(final.Orden, inicio.Orden)) ||
                          (mismaOrden(final.Orden, inicio.Orden) && mismaUnidad);
            }
            if (!cerrada) {
                limpiarTrabajo();
                t.NumeroOrden = inicio.Orden;
                t.UnidadInterna = inicio.Unidad;
                t.CodigoProceso = inicio.Centro;
                if (preguntarTrabajoPendiente())
                    finalizarTrabajo();
            }
        } else {
            continue;
        }
        // What was written is read again, and the walk goes on after the same mark.
        marcas = marcasRecientes(t);
        for (size_t k = 0; k < marcas.size(); ++k) {
            if (marcas[k].Numero == inicio.Numero) {
                i = k;
                break;
            }
        }
    }
    limpiarTrabajo();
    registrar(kSalida);
    t.InicializarDatosMarcaje();
}

void Acciones::Incidencia()
{
    if (t.PedirOperario() && PedirIncidencia(kIncidencia))
        registrar(kIncidencia);
    t.InicializarDatosMarcaje();
}

// --- Work and stops ------------------------------------------------------------------------------

// "Trabajo Pendiente" data (order/unit/centre) into the entry state.
void Acciones::trabajoDesdeDatos(const QString &Datos)
{
    const QStringList partes = Datos.split(u'/');
    limpiarTrabajo();
    t.NumeroOrden = partes.value(0);
    t.UnidadInterna = partes.mid(1, partes.size() - 2).join(u'/');
    t.CodigoProceso = partes.size() > 1 ? partes.last() : QString();
}

// Asks whether to finish the pending work of the entry state.
bool Acciones::preguntarTrabajoPendiente()
{
    QString cual;
    if (sinOrden(t.NumeroOrden))
        cual = QStringLiteral("Tiene pendiente de finalizar el trabajo del C.Proceso ") +
               t.CodigoProceso;
    else if (!t.UnidadInterna.isEmpty())
        cual = QStringLiteral("Tiene pendiente de finalizar el trabajo de la OT/Unidad ") +
               t.NumeroOrden + u'/' + t.UnidadInterna;
    else
        cual = QStringLiteral("Tiene pendiente de finalizar el trabajo de la OT/C.Proceso ") +
               t.NumeroOrden + u'/' + t.CodigoProceso;
    return preguntar(cual + QStringLiteral(". ¿Desea finalizarlo ahora?")) == kSi;
}

// Finishes the work of the entry state; "OK" when its mark was written.
QString Acciones::finalizarTrabajo()
{
    if (sinOrden(t.NumeroOrden)) {
        const std::function<QString(TfZULTPRIN &)> &multiorden = FinalizacionMultiorden();
        if (!multiorden) {
            MensajeAviso(QStringLiteral("¡La finalización de varias órdenes no está disponible!"));
            return QString();
        }
        const QString operario = t.CodigoOperario;
        const QString resultado = multiorden(t);
        t.CodigoOperario = operario;
        return resultado;
    }
    if (!BuscarInicioTrabajo() || !PedirPiezas())
        return QString();
    PreguntarOperacionTerminada();
    return registrar(kFinalTrabajo);
}

QString Acciones::finalizarParada()
{
    if (!BuscarInicioParada())
        return QString();
    return registrar(kFinalParada);
}

bool Acciones::finalizarTrabajoPendiente(const QString &Datos)
{
    trabajoDesdeDatos(Datos);
    QString estado;
    QString datos;
    return preguntarTrabajoPendiente() && finalizarTrabajo() == kOk &&
           SituacionOperario(estado, datos);
}

bool Acciones::finalizarParadaPendiente(const QString &Datos)
{
    limpiarTrabajo();
    t.CodigoIncidencia = Datos.section(u'/', 0, 0);
    t.CodigoProceso = Datos.section(u'/', 1);
    QString estado;
    QString datos;
    return preguntar(QStringLiteral("Tiene pendiente de finalizar la parada de la "
                                    "Incidencia/C.Proceso ") +
                     t.CodigoIncidencia + u'/' + t.CodigoProceso +
                     QStringLiteral(". ¿Desea finalizarla ahora?")) == kSi &&
           finalizarParada() == kOk && SituacionOperario(estado, datos);
}

void Acciones::nuevoInicioTrabajo()
{
    limpiarTrabajo();
    if (PedirOrdenUnidad(kInicioTrabajo))
        registrar(kInicioTrabajo);
}

void Acciones::nuevaParada()
{
    limpiarTrabajo();
    if (PedirIncidencia(QStringLiteral("Parada")) && PedirCentroProceso())
        registrar(kInicioParada);
}

void Acciones::InicioTrabajo()
{
    if (!t.PedirOperario())
        return;
    QString estado;
    QString datos;
    if (SituacionOperario(estado, datos)) {
        if (t.SolicitarCodigoProceso && !PedirCentroProceso())
            return;
        if (PedirOrdenUnidad(kInicioTrabajo))
            registrar(kInicioTrabajo);
    } else if (estado == kTrabajoPendiente) {
        if (finalizarTrabajoPendiente(datos))
            nuevoInicioTrabajo();
    } else if (estado == kParadaPendiente) {
        if (finalizarParadaPendiente(datos))
            nuevoInicioTrabajo();
    }
    t.InicializarDatosMarcaje();
}

void Acciones::FinalTrabajo()
{
    // The operator first: a database that does not answer is told by the Terminal's own
    // look-up, before the framework's refresh of the form's tables would tell it its own way.
    if (t.PedirOperario()) {
        if (MarcoFormularios *servicios = MarcoInstalado())
            servicios->RefrescarTablasForm(t);
        if (PedirOrdenUnidad(kFinalTrabajo))
            finalizarTrabajo();
    }
    t.InicializarDatosMarcaje();
}

void Acciones::InicioParada()
{
    if (!t.PedirOperario()) {
        t.InicializarDatosMarcaje();
        return;
    }
    QString estado;
    QString datos;
    if (SituacionOperario(estado, datos)) {
        nuevaParada();
    } else if (estado == kParadaPendiente) {
        if (finalizarParadaPendiente(datos))
            nuevaParada();
    } else if (estado == kTrabajoPendiente) {
        if (finalizarTrabajoPendiente(datos))
            nuevaParada();
    }
    t.InicializarDatosMarcaje();
}

void Acciones::FinalParada()
{
    if (t.PedirOperario())
        finalizarParada();
    t.InicializarDatosMarcaje();
}

void Acciones::Parte()
{
    if (t.PedirOperario() && (!t.SolicitarCodigoProceso || PedirCentroProceso()) &&
        PedirOrdenUnidad(kParte) && PedirPiezas() && PedirTiempoInvertido()) {
        PreguntarOperacionTerminada();
        // A direct report closes no start mark.
        t.NumeroMarcajeInicio = 0;
        registrar(kParte);
    }
    t.InicializarDatosMarcaje();
}

bool Acciones::PedirOrdenUnidad(const QString &Tipo)
{
    if (Tipo == kFinalTrabajo) {
        const std::vector<Marca> marcas = marcasRecientes(t);
        if (!marcas.empty() && marcas.back().Tipo == kInicioTrabajo) {
            const Marca &ultima = marcas.back();
            QString pregunta;
            if (!sinOrden(ultima.Orden))
                pregunta =
                    ultima.Unidad.isEmpty()
                        ? QStringLiteral("¿Desea finalizar la OT/C.Proceso: ") + ultima.Orden +
                              u'/' + ultima.Centro + QStringLiteral(" en la que estaba trabajando?")
                        : QStringLiteral("¿Desea finalizar la OT/Unidad: ") + ultima.Orden + u'/' +
                              ultima.Unidad + QStringLiteral(" en la que estaba trabajando?");
            else
                pregunta = QStringLiteral("¿Desea finalizar el trabajo del C.Proceso: ") +
                           ultima.Centro + QStringLiteral(" en el que estaba trabajando?");
            if (preguntar(pregunta) == kSi) {
                t.NumeroOrden = ultima.Orden;
                t.UnidadInterna = ultima.Unidad;
                t.CodigoProceso = ultima.Centro;
                return true;
            }
        }
    }
    // An order that does not exist is told and asked again (a mistyped or misread scan).
    for (;;) {
        t.NumeroOrdenUnidad.clear();
        MensajePedirValor(QStringLiteral("Introduzca el Número de OT/Unidad:"),
                          t.NumeroOrdenUnidad);
        if (t.NumeroOrdenUnidad.trimmed().isEmpty()) {
            if (preguntar(QStringLiteral("¿Desea iniciar un Multimarcaje?")) != kSi)
                return false;
            t.NumeroOrden.clear();
            t.UnidadInterna.clear();
            return PedirCentroProceso();
        }
        const OrdenUnidadSeparada codigo = SepararOrdenUnidad(t.NumeroOrdenUnidad);
        t.NumeroOrden = codigo.Orden;
        t.UnidadInterna = codigo.Unidad;
        if (t.ExisteOrden(t.NumeroOrden))
            break;
        MensajeAviso(QStringLiteral("¡No existe la Orden de Trabajo ") + t.NumeroOrden +
                     QStringLiteral("!"));
    }
    if (t.Orden->FieldByName(QStringLiteral("Situacion"))->AsString() == QLatin1String("Cerrada")) {
        MensajeAviso(QStringLiteral("¡La Orden de Trabajo ") + t.NumeroOrden +
                     QStringLiteral(" está cerrada!"));
        return false;
    }
    if (!t.UnidadInterna.isEmpty()) {
        if (!t.ExisteUnidadINT(t.NumeroOrden, t.UnidadInterna) &&
            preguntar(QStringLiteral("¡No existe la Orden/Unidad ") + t.NumeroOrden + u'/' +
                      t.UnidadInterna + QStringLiteral("! ¿Desea continuar?")) != kSi)
            return false;
        if (TMDFabricacion *fabricacion = TMDFabricacion::Instancia()) {
            if (fabricacion->GradoAvanceUnidadINT(int(*numeroDeOrden(t.NumeroOrden)),
                                                  t.UnidadInterna) == QLatin1String("3") &&
                preguntar(QStringLiteral("¡La OT/Unidad ya está terminada!. ¿Desea continuar en "
                                         "cualquier caso?")) != kSi)
                return false;
        }
        return true;
    }
    return PedirCentroProceso() && !t.CodigoProceso.isEmpty();
}

bool Acciones::PedirCentroProceso()
{
    t.CodigoProceso.clear();
    if (t.CentroProcesoDesdeLista)
        return centroProcesoDesdeLista();
    // An empty answer is an answer here (no centre), so an unknown centre ends the action
    // rather than being asked again, where a cancel would be taken for "no centre".
    QString codigo;
    MensajePedirValor(QStringLiteral("Introduzca el Centro de Proceso:"), codigo);
    codigo = sinBlancosFinales(codigo).trimmed();
    if (codigo.isEmpty())
        return true;
    if (!t.ExisteProceso(codigo)) {
        MensajeAviso(QStringLiteral("¡El Centro de Proceso no está definido!"));
        return false;
    }
    // The code as PROCESO keeps it, whatever case it was typed in.
    t.CodigoProceso = t.Proceso->FieldByName(QStringLiteral("Codigo"))->AsString();
    t.MostrarInformacion(QStringLiteral("+C.Proceso: ") + t.CodigoProceso + QStringLiteral(" - ") +
                         t.Proceso->FieldByName(QStringLiteral("Descripcion"))->AsString());
    return true;
}

// The centre picked from the list of PROCESO's centres under the site's filter, which reaches
// SQL only as the filter grammar wrote it anew. A filter the grammar refuses is told and ends the
// action, and so do an abandoned list and one without rows: no centre is taken.
bool Acciones::centroProcesoDesdeLista()
{
    const std::optional<QString> sentencia = SentenciaListaCentrosProceso(t.FiltroCentroProceso);
    if (!sentencia)
        return false;
    plat::sql::Result centros;
    try {
        centros = Sesion().Conexion().execute(*sentencia);
    } catch (const plat::sql::SqlError &error) {
        // A database that does not serve ends the action in the Terminal's words.
        if (EsFalloDisponibilidad(error))
            throw FalloBaseDatosTerminal(
                error, QStringLiteral("no se ha podido leer la lista de centros de proceso"));
        // A filter the grammar accepts can still be refused by the engine ("Codigo = 5" compares
        // a text with a number on PostgreSQL).
        MensajeAviso(QStringLiteral("¡No se puede leer la lista de centros de proceso! ") +
                     error.message());
        return false;
    }
    QStringList filas;
    for (int f = 0; f < centros.rowCount(); ++f)
        filas.append(ValorATextoFila(sinBlancosFinales(centros.value(f, 0).toString())) + u'|' +
                     ValorATextoFila(sinBlancosFinales(centros.value(f, 1).toString())));
    const QString elegida = MantenimientoLista(
        QStringList({QStringLiteral("Titulo=Consulta de Centros de Proceso: "),
                     QStringLiteral("Formato=0,0,500,500,;"), QStringLiteral("NumeroCampos=2"),
                     QStringLiteral("DefinicionCampos=Codigo,ftString,15;Descripcion,ftString,40;"),
                     QStringLiteral("Modo=Consulta")})
                .join(QStringLiteral("\r\n")) +
            QStringLiteral("\r\n"),
        filas.join(QStringLiteral("\r\n")));
    t.CodigoProceso = TextoFilaAValor(LineasDeTexto(elegida).value(0).section(u'|', 0, 0));
    return !t.CodigoProceso.isEmpty();
}

// A count of pieces: a whole number, not negative. Empty is accepted only when VacioValido.
// The count is kept in plain decimal digits: the whole-number check also reads a hexadecimal
// "$..." text, which neither the sign test nor the mark's float column would read the same way.
bool Acciones::pedirEntero(const QString &Texto, const QString &Campo, QString &Valor,
                           bool VacioValido)
{
    // A count that is refused is asked again from an empty entry ("Repita por favor"), until
    // one is taken or the entry is left empty; not where an empty entry is itself an answer
    // (a cancel there would be taken for it), where the refusal ends the action.
    for (;;) {
        MensajePedirValor(Texto, Valor);
        Valor = Valor.trimmed();
        if (Valor.isEmpty())
            return VacioValido;
        if (EsEnteroValido(Valor, Campo)) {
            qint64 numero = 0;
            if (plat::regional::tryStrToInt(Valor, numero) && numero >= 0) {
                Valor = QString::number(numero);
                return true;
            }
            MensajeAviso(QStringLiteral("¡El valor de ") + Campo +
                         QStringLiteral(" es incorrecto! Repita por favor."));
        }
        if (VacioValido)
            return false;
        Valor.clear();
    }
}

bool Acciones::PedirPiezas()
{
    t.PiezasBuenas.clear();
    const int orden = int(numeroDeOrden(t.NumeroOrden).value_or(0));
    TMDFabricacion *fabricacion = TMDFabricacion::Instancia();
    const QVariantList situacion = fabricacion && orden != 0
                                       ? fabricacion->SituacionUnidadINT(orden, t.UnidadInterna)
                                       : QVariantList();
    const double hecha = TextoANumero(texto(situacion.value(2)));
    double pendiente = t.ExisteUnidadINT(t.NumeroOrden, t.UnidadInterna)
                           ? t.UdadINT->FieldByName(QStringLiteral("Cantidad"))->AsFloat()
                           : 0;
    if (!fabricacion || fabricacion->EsPrimeraUnidadINT(orden, t.UnidadInterna))
        pendiente -= hecha;
    else
        pendiente = TextoANumero(texto(
                        fabricacion->SituacionUnidadINTAnterior(orden, t.UnidadInterna).value(2))) -
                    hecha;
    pendiente = std::max(0.0, pendiente);
    t.PiezasBuenas = QString::number(pendiente, 'g', 15);
    if (!pedirEntero(QStringLiteral("Introduzca la cantidad de Piezas Buenas:"),
                     QStringLiteral("Piezas Buenas"), t.PiezasBuenas, false))
        return false;
    t.PiezasDefectuosas.clear();
    if (t.SolicitarPDefectuosas &&
        !pedirEntero(QStringLiteral("Introduzca la cantidad de Piezas Defectuosas:"),
                     QStringLiteral("Piezas Defectuosas"), t.PiezasDefectuosas, true))
        return false;
    if (t.PiezasBuenas.toDouble() + t.PiezasDefectuosas.toDouble() > pendiente)
        MensajeAviso(QStringLiteral("¡La cantidad de piezas indicada supera a la Cantidad "
                                    "Pendiente!"));
    return true;
}

bool Acciones::PedirTiempoInvertido()
{
    t.TiempoInvertido = QStringLiteral("0");
    for (;;) {
        MensajePedirValor(QStringLiteral("Introduzca el Tiempo invertido:"), t.TiempoInvertido);
        t.TiempoInvertido = ComaDecimalRegional(t.TiempoInvertido.trimmed());
        if (t.TiempoInvertido.isEmpty())
            return false;
        if (EsFloatValido(t.TiempoInvertido, QStringLiteral("Tiempo Invertido"))) {
            // A time that is negative or beyond any shift is a typing slip, not a report.
            const double horas = TextoANumero(t.TiempoInvertido);
            if (std::isfinite(horas) && horas >= 0 && horas <= 99999)
                return true;
            MensajeAviso(QStringLiteral("¡El valor de Tiempo Invertido es incorrecto! Repita por "
                                        "favor."));
        }
        // Asked again from an empty entry.
        t.TiempoInvertido.clear();
    }
}

void Acciones::PreguntarOperacionTerminada()
{
    t.GradoAvance = parametro(QStringLiteral("GradoAvanceDefecto"));
    if (t.GradoAvance < QLatin1String("1"))
        t.GradoAvance = QStringLiteral("1");
    if (t.SolicitarGradoAvance)
        t.GradoAvance = preguntar(QStringLiteral("¿Queda la operación terminada?")) == kSi
                            ? QStringLiteral("3")
                            : QStringLiteral("2");
}

bool Acciones::BuscarInicioTrabajo()
{
    t.NumeroMarcajeInicio = 0;
    // The centre the start took: the unit's, unless the site asks the operator for it.
    QString centro = t.CodigoProceso;
    if ((!t.SolicitarCodigoProceso || centro.isEmpty()) &&
        t.ExisteUnidadINT(t.NumeroOrden, t.UnidadInterna))
        centro = t.UdadINT->FieldByName(QStringLiteral("CodigoProceso"))->AsString();
    const std::vector<Marca> marcas = marcasRecientes(t);
    for (auto m = marcas.rbegin(); m != marcas.rend(); ++m) {
        if (m->Tipo != kFinalTrabajo && m->Tipo != kInicioTrabajo)
            continue;
        if (!mismaOrden(m->Orden, t.NumeroOrden) || !mismoCodigo(m->Unidad, t.UnidadInterna) ||
            !mismoCodigo(m->Centro, centro))
            continue;
        if (m->Tipo == kFinalTrabajo)
            break;
        t.NumeroMarcajeInicio = m->Numero;
        return true;
    }
    MensajeAviso(
        QStringLiteral("¡No existe el marcaje de Inicio de Trabajo para esta Orden/Unidad!"));
    return false;
}

bool Acciones::BuscarInicioParada()
{
    t.NumeroMarcajeInicio = 0;
    t.CodigoIncidencia.clear();
    const std::vector<Marca> marcas = marcasRecientes(t);
    for (auto m = marcas.rbegin(); m != marcas.rend(); ++m) {
        if (m->Tipo == kInicioParada) {
            t.NumeroMarcajeInicio = m->Numero;
            t.CodigoIncidencia = m->Incidencia;
            t.CodigoProceso = m->Centro;
            return true;
        }
        if (m->Tipo == kFinalParada)
            break;
    }
    MensajeAviso(QStringLiteral("¡No existe el marcaje de Inicio de Parada!"));
    return false;
}

// Runs an action as the Terminal runs its actions: a step that ended it silently
// (plat::SilentAbort) leaves a clean entry state, a database failure ends it with its message.
void ejecutar(TfZULTPRIN &t, void (Acciones::*Accion)())
{
    Acciones acciones(t);
    t.EjecutarAccion([&acciones, Accion] { (acciones.*Accion)(); });
}

} // namespace formulario_terminal_acciones

std::vector<MarcaOperario> MarcasRecientesOperario(const TfZULTPRIN &Terminal)
{
    return formulario_terminal_acciones::marcasRecientes(Terminal);
}

OrdenUnidadSeparada SepararOrdenUnidad(const QString &Codigo)
{
    OrdenUnidadSeparada resultado;
    qsizetype separador = Codigo.indexOf(u'-');
    if (separador < 0)
        separador = Codigo.indexOf(u'/');
    if (separador >= 0) {
        resultado.Orden = Codigo.left(separador);
        resultado.Unidad = Codigo.mid(separador + 1).section(u'/', 0, 0);
    } else {
        resultado.Orden = Codigo.left(8);
        resultado.Unidad = Codigo.mid(8, 20);
    }
    resultado.Orden = resultado.Orden.trimmed();
    resultado.Unidad = resultado.Unidad.trimmed();
    if (const std::optional<qint64> numero =
            formulario_terminal_acciones::numeroDeOrden(resultado.Orden);
        numero && !resultado.Orden.isEmpty())
        resultado.Orden = QString::number(*numero);
    return resultado;
}

std::function<QString(TfZULTPRIN &)> &FinalizacionMultiorden()
{
    static std::function<QString(TfZULTPRIN &)> finalizacion = FinalizarMultimarcaje;
    return finalizacion;
}

void InstalarAccionesTerminal(TfZULTPRIN &Terminal)
{
    using formulario_terminal_acciones::Acciones;
    using formulario_terminal_acciones::ejecutar;
    const struct
    {
        const char *tecla;
        void (Acciones::*accion)();
    } acciones[] = {
        {"F1", &Acciones::Entrada},      {"F2", &Acciones::Salida},
        {"F3", &Acciones::Incidencia},   {"F6", &Acciones::InicioTrabajo},
        {"F7", &Acciones::FinalTrabajo}, {"F8", &Acciones::InicioParada},
        {"F9", &Acciones::FinalParada},  {"SF6", &Acciones::Parte},
    };
    for (const auto &accion : acciones) {
        const auto metodo = accion.accion;
        Terminal.Accion(QString::fromLatin1(accion.tecla)) = [metodo](TfZULTPRIN &t) {
            ejecutar(t, metodo);
        };
    }
}
