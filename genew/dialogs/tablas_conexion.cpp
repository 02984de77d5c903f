/*
 * Resolves the look-ups attached to editor rows, working on entries of text split at ">". A caller
 * first finds the row's entry by name, then passes that entry to the picker, the record search or
 * the validation. The two choosing functions return no value both on cancel and on an exception,
 * so callers cannot tell them apart. No state is kept between calls.
 */
#include "tablas_conexion.h"

#include "services/seleccion_opciones.h"

#include "common/mensajes.h"
#include "common/rutinas_sistema.h"
#include "common/rutinas_texto.h"
#include "datamodule/busquedas_registros.h"
#include "services/manejadores_estandar.h"

#include <algorithm>

namespace tablas_conexion {

QString elemento(int Indice, const QString &Entrada)
{
    return GetElementoLista(Indice, Entrada, QStringLiteral(">"));
}

} // namespace tablas_conexion

QString EntradaTablaConexion(const QStringList &Lista, const QString &Nombre)
{
    for (const QString &entrada : Lista) {
        // The name must match exactly, case included, and the first matching entry wins.
        if (!entrada.isEmpty() && tablas_conexion::elemento(1, entrada) == Nombre)
            return entrada;
    }
    return {};
}

std::optional<QString> ElegirDeListaConexion(const QString &Entrada, const QString &Nombre)
{
    QString lista = tablas_conexion::elemento(2, Entrada);
    // The picker takes one option a line, so "S/N" becomes the two lines S and N.
    lista.replace(u'/', CRLF);
    QString respuesta;
    try {
        respuesta =
            SeleccionOpciones(QStringLiteral("Titulo=Selección de ") + SepararPalabras(Nombre) +
                                  CRLF + QStringLiteral("Modo=Normal"),
                              lista);
    } catch (...) {
        // A picker that fails chooses nothing.
    }
    if (respuesta.isEmpty() || respuesta.startsWith(QLatin1String("Cancelar")))
        return std::nullopt;
    return respuesta.section(CRLF, 0, 0);
}

std::optional<QString> BuscarClaveConexion(const QString &Entrada)
{
    const auto &buscar = HerramientasManejadores().BuscarDatos;
    if (!buscar)
        return std::nullopt;
    QVariant elegido;
    try {
        elegido = buscar(tablas_conexion::elemento(0, Entrada), QString());
    } catch (...) {
        // A search that fails chooses nothing.
    }
    // A composite key arrives as a list; an empty list becomes a null value and so counts as
    // nothing chosen.
    if (elegido.typeId() == QMetaType::QVariantList) {
        const QVariantList claves = elegido.toList();
        elegido = claves.isEmpty() ? QVariant() : claves.first();
    }
    if (elegido.isNull())
        return std::nullopt;
    return elegido.toString();
}

bool ValidarClavesConexion(const QString &Entrada, const QString &Nombre, const QStringList &Claves)
{
    const QString tabla = tablas_conexion::elemento(0, Entrada);
    // Fixed lists are settled before the options are read, so "NoValidar" does not exempt them.
    // The keys are compared as one text: "s" matches in "S/N", while S and N together become "S,N"
    // and fail.
    if (tabla.startsWith(u'?')) {
        const QStringList valores = tablas_conexion::elemento(2, Entrada).split(u'/');
        const QString valor = Claves.join(u',');
        const bool listado = std::any_of(valores.cbegin(), valores.cend(), [&](const QString &v) {
            return v.compare(valor, Qt::CaseInsensitive) == 0;
        });
        if (!listado) {
            MensajeAviso(QStringLiteral("¡El valor para el campo ") + SepararPalabras(Nombre) +
                         QStringLiteral(" es incorrecto!"));
        }
        return listado;
    }
    if (tablas_conexion::elemento(3, Entrada).contains(QLatin1String("NoValidar")))
        return true;
    // Stops at the first wrong key, giving one warning per row; without keys the row is valid.
    for (const QString &clave : Claves) {
        // A key is one value: a text holding the key separator could name another record.
        if (clave.contains(u';') || !DatosBusquedas::ExisteRegistroSinTabla(tabla, clave)) {
            MensajeAviso(QStringLiteral("¡No existe el valor para el campo ") +
                         SepararPalabras(Nombre) + QStringLiteral("!"));
            return false;
        }
    }
    return true;
}
