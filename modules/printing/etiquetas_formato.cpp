#include "etiquetas_formato.h"

#include "instrucciones_impreso.h"

#include "common/colores_fuentes.h"

namespace {

constexpr int kEstilosMaximos = 3;

void agregarEstilo(EtiquetasFormato &Etiquetas, const QString &Estilo)
{
    if (Etiquetas.Estilos.size() < kEstilosMaximos)
        Etiquetas.Estilos.append(Estilo);
    else
        Etiquetas.Estilos.last() = Estilo;
}

// One tag, "<" and ">" included. False ends the tags: the tag is then part of the text.
bool interpretarEtiqueta(EtiquetasFormato &Etiquetas, const QString &Etiqueta)
{
    if (Etiqueta == QLatin1String("<R>"))
        Etiquetas.Color = QStringLiteral("Rojo");
    else if (Etiqueta == QLatin1String("<V>"))
        Etiquetas.Color = QStringLiteral("Verde");
    else if (Etiqueta == QLatin1String("<A>"))
        Etiquetas.Color = QStringLiteral("Azul");
    else if (Etiqueta == QLatin1String("<N>"))
        agregarEstilo(Etiquetas, QStringLiteral("Negrita"));
    else if (Etiqueta == QLatin1String("<C>"))
        agregarEstilo(Etiquetas, QStringLiteral("Italica"));
    else if (Etiqueta == QLatin1String("<S>"))
        agregarEstilo(Etiquetas, QStringLiteral("Subrayado"));
    else {
        // The size is held in 16 bits: a larger number wraps, and one that wraps to 0 is no tag.
        Etiquetas.Size = qint16(EnteroFormato(Etiqueta.mid(1, Etiqueta.size() - 2)));
        return Etiquetas.Size != 0;
    }
    return true;
}

} // namespace

EtiquetasFormato LeerEtiquetasFormato(const QString &Texto)
{
    EtiquetasFormato etiquetas;
    const qsizetype longitud = Texto.size();
    qsizetype p = 0; // index of the character being read
    int blancos = 0;
    // The last character is never read as the start of a tag: a tag needs "<" and ">".
    while (p < longitud - 1) {
        const QChar c = Texto.at(p);
        if (c == u' ') {
            ++blancos;
            ++p;
            continue;
        }
        if (c != u'<')
            break;
        const qsizetype cierre = Texto.indexOf(u'>', p);
        if (cierre < 0)
            break;
        const QString etiqueta = Texto.mid(p, cierre - p + 1);
        if (etiqueta == QLatin1String("</>")) {
            etiquetas.Fin = true;
            p = cierre + 1;
            break;
        }
        if (!interpretarEtiqueta(etiquetas, etiqueta))
            break;
        p = cierre + 1;
    }
    etiquetas.Texto = QString(blancos, u' ') + Texto.mid(p);
    etiquetas.Prefijo = Texto.left(p).remove(u' ');
    etiquetas.TieneEtiquetas = etiquetas.Fin || !etiquetas.Prefijo.isEmpty();
    return etiquetas;
}

void AplicarEtiquetas(const EtiquetasFormato &Etiquetas, FuenteImpresion &Fuente)
{
    if (Etiquetas.Fin)
        return;
    if (!Etiquetas.Color.isEmpty())
        Fuente.Color = ColorDeNombreONumero(Etiquetas.Color);
    if (!Etiquetas.Estilos.isEmpty()) {
        EstilosFuente estilos = 0;
        for (const QString &nombre : Etiquetas.Estilos)
            estilos |= ConjuntoEstilos(EstiloFuenteDeNombre(nombre));
        Fuente.Estilos = estilos;
    }
    if (Etiquetas.Size > 0)
        Fuente.Size = Etiquetas.Size;
}
