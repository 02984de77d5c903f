// A print format's instruction text, read as the engine reads it: the page size of its first
// line, the sections, every line's key and values, the layout keys, the derived values, the text
// tags of every value, and the page position of every element. Whatever the text: a page of some
// size, no line value holding "=", finite positions, the page's own rectangle mapped into the
// page image, and the tags a text carries on to its following lines reading as the same font.
#include "fuzz_support.h"

#include "etiquetas_formato.h"
#include "geometria_impreso.h"
#include "instrucciones_impreso.h"

#include "base/errors.h"

#include <cmath>

namespace {

QString Caso(const QString &Linea, const DisenoPagina &Diseno)
{
    return QStringLiteral("%1\n(página %2 x %3, márgenes %4 %5, compresión %6 %7, etiquetas %8 x "
                          "%9 de %10 x %11, líneas %12 desde %13 hasta %14)")
        .arg(Linea)
        .arg(Diseno.PaginaWidth)
        .arg(Diseno.PaginaHeight)
        .arg(Diseno.MargenX)
        .arg(Diseno.MargenY)
        .arg(Diseno.CompresionX)
        .arg(Diseno.CompresionY)
        .arg(Diseno.NumColumnasX)
        .arg(Diseno.NumColumnasY)
        .arg(Diseno.MedidasX)
        .arg(Diseno.MedidasY)
        .arg(Diseno.AlturaLinea)
        .arg(Diseno.InicioLineas)
        .arg(Diseno.FinLineas);
}

void ComprobarLinea(const InstruccionLeida &I, const QString &Linea)
{
    if (I.Valores.contains(u'=') || I.Clave.contains(u'='))
        fuzz::falla("una clave o un valor lleva \"=\"", Linea);
    if (!I.Argumentos.isEmpty() && I.Argumentos.join(u'|') != I.Valores)
        fuzz::falla("los argumentos no son los valores", Linea);
    if (!Argumento(I, int(I.Argumentos.size())).isEmpty() || !Argumento(I, -1).isEmpty())
        fuzz::falla("un argumento que la línea no tiene", Linea);
}

// The tags of a value, and the same tags carried on before another text.
void ComprobarEtiquetas(const QString &Valor)
{
    const EtiquetasFormato e = LeerEtiquetasFormato(Valor);
    QString resto = e.Texto;
    while (resto.startsWith(u' '))
        resto.remove(0, 1);
    if (e.Texto.size() > Valor.size() || !Valor.endsWith(resto))
        fuzz::falla("el texto de las etiquetas no es el final del valor", Valor);
    if (e.Size < -32768 || e.Size > 32767 || e.Estilos.size() > 3)
        fuzz::falla("un tamaño o unos estilos fuera de su medida", Valor);
    const EtiquetasFormato otra = LeerEtiquetasFormato(e.Prefijo + QStringLiteral("x"));
    // A tag that stops the reading takes the size read before it to 0 (the engine's rule): only
    // then may the carried prefix give a size the first line lost.
    if (otra.Texto != QStringLiteral("x") || otra.Prefijo != e.Prefijo || otra.Fin != e.Fin ||
        otra.Color != e.Color || otra.Estilos != e.Estilos || (otra.Size != e.Size && e.Size != 0))
        fuzz::falla("las etiquetas llevadas a la línea siguiente dan otra fuente", Valor);
    FuenteImpresion fuente;
    AplicarEtiquetas(e, fuente);
    if (fuente.Size <= 0)
        fuzz::falla("una fuente sin tamaño", Valor);
}

void ComprobarPosiciones(const InstruccionLeida &I, const QString &Linea,
                         const DisenoPagina &Diseno, EstadoPosicion Estado)
{
    const long double X = NumeroFormato(Argumento(I, 0));
    const long double Y = NumeroFormato(Argumento(I, 1));
    const long double W = NumeroFormato(Argumento(I, 2));
    const long double H = NumeroFormato(Argumento(I, 3));
    for (const long double v : {X, Y, W, H}) {
        if (!std::isfinite(v))
            fuzz::falla("un número de la línea no es finito", Caso(Linea, Diseno));
    }
    // The line slots and the label slots a page has, first and last.
    const int ultimaLinea = qBound(1, Diseno.NumeroLineasMax, 9999);
    for (const int linea : {1, ultimaLinea}) {
        for (const int etiqueta : {1, qMax(1, Diseno.NumeroImpresosPorHoja)}) {
            Estado.NumeroLinea = linea;
            Estado.ContadorImpresosPorHoja = etiqueta;
            const long double px = PosicionX(Diseno, Estado, X);
            const long double py = PosicionY(Diseno, Estado, Y);
            const long double pw = PosicionX(Diseno, Estado, X + W);
            const long double ph = PosicionY(Diseno, Estado, Y + H);
            if (!std::isfinite(px) || !std::isfinite(py) || !std::isfinite(pw) ||
                !std::isfinite(ph))
                fuzz::falla("una posición que no es finita", Caso(Linea, Diseno));
            PantallaX(Diseno, Estado, px);
            PantallaY(Diseno, Estado, py);
            ImpresoraX(Diseno, Estado, pw);
            ImpresoraY(Diseno, Estado, ph);
        }
    }
}

// In graphic mode a page position inside the page (the elements' scale undone) lands inside
// the page image and inside the printer's page.
void ComprobarPagina(const DisenoPagina &Diseno, const QString &Texto)
{
    EstadoPosicion Estado;
    Estado.PantallaVisualWidth = MilimetrosAPixelesX(Diseno.PaginaWidth, Estado.DPI);
    Estado.PantallaVisualHeight = MilimetrosAPixelesY(Diseno.PaginaHeight, Estado.DPI);
    Estado.AnchuraPaginaImpresora = 4961;
    Estado.LongitudPaginaImpresora = 7016;
    if (Estado.PantallaVisualWidth < 0 || Estado.PantallaVisualHeight < 0)
        fuzz::falla("una imagen de página de tamaño negativo", Caso(Texto.left(200), Diseno));
    for (const long double f : {0.0L, 0.25L, 0.5L, 1.0L}) {
        const long double x = f * Diseno.PaginaWidth / Diseno.CompresionX;
        const long double y = f * Diseno.PaginaHeight / Diseno.CompresionY;
        const int sx = PantallaX(Diseno, Estado, x);
        const int sy = PantallaY(Diseno, Estado, y);
        const int ix = ImpresoraX(Diseno, Estado, x);
        const int iy = ImpresoraY(Diseno, Estado, y);
        if (sx < 0 || sx > Estado.PantallaVisualWidth || sy < 0 ||
            sy > Estado.PantallaVisualHeight || ix < 0 || ix > Estado.AnchuraPaginaImpresora ||
            iy < 0 || iy > Estado.LongitudPaginaImpresora)
            fuzz::falla("un punto de la página fuera de su imagen",
                        Caso(Texto.left(200), Diseno) +
                            QStringLiteral(" en %1, %2: %3, %4 / %5, %6")
                                .arg(double(x))
                                .arg(double(y))
                                .arg(sx)
                                .arg(sy)
                                .arg(ix)
                                .arg(iy));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString texto = fuzz::textoUtf8(data, size);
    const QString primera = texto.section(u'\n', 0, 0).trimmed();
    const QSize pagina = TamanoPaginaFormato(primera);
    if (pagina.width() <= 0 || pagina.height() <= 0)
        fuzz::falla("una página sin tamaño", primera);

    FormatoSeparado formato;
    try {
        formato = SepararInstrucciones(texto, primera.contains(u'#') ? primera : QString(),
                                       pagina.width());
    } catch (const plat::Error &error) {
        if (error.message().isEmpty())
            fuzz::falla("un error sin mensaje", texto);
        return 0;
    }
    if (texto.contains(formato.DelimitadorStdAlt))
        fuzz::falla("el carácter protegido está en el texto", texto);

    DisenoPagina diseno;
    diseno.PaginaWidth = pagina.width();
    diseno.PaginaHeight = pagina.height();
    ReiniciarDiseno(diseno);
    for (const QString &linea : formato.InstrucSis) {
        const InstruccionLeida instruccion = LeerInstruccion(linea, formato.DelimitadorStdAlt);
        ComprobarLinea(instruccion, linea);
        AplicarOpcionDiseno(instruccion, diseno);
    }
    if (formato.InicioFinLineas) {
        diseno.InicioLineas = formato.InicioFinLineas->first;
        diseno.FinLineas = formato.InicioFinLineas->second;
    }
    EstadoPosicion estado;
    CalcularDerivados(diseno, estado);
    // A line area whose end stands above its start has no slot (the engine then puts one row on
    // each page); a sheet always has a label slot.
    if (diseno.NumeroImpresosPorHoja < 1)
        fuzz::falla("una hoja sin etiquetas", Caso(texto.left(200), diseno));

    const bool aceptado = ComprobarGeometria(diseno, !formato.InstrucLin.isEmpty()).isEmpty();
    if (aceptado)
        ComprobarPagina(diseno, texto);
    estado.PantallaVisualWidth = MilimetrosAPixelesX(diseno.PaginaWidth, estado.DPI);
    estado.PantallaVisualHeight = MilimetrosAPixelesY(diseno.PaginaHeight, estado.DPI);
    const QStringList *secciones[] = {&formato.InstrucCab, &formato.InstrucLin,
                                      &formato.InstrucPieSumaYSigue, &formato.InstrucPie,
                                      &formato.InstrucPiePag};
    for (const QStringList *seccion : secciones) {
        estado.EstaProcesandoLineas = seccion == &formato.InstrucLin;
        estado.EstaProcesandoPie = seccion == &formato.InstrucPie;
        for (const QString &linea : *seccion) {
            const InstruccionLeida instruccion = LeerInstruccion(linea, formato.DelimitadorStdAlt);
            ComprobarLinea(instruccion, linea);
            for (const QString &valor : instruccion.Argumentos)
                ComprobarEtiquetas(valor);
            if (!aceptado)
                continue;
            for (const bool modoTexto : {false, true}) {
                estado.EsModoTexto = modoTexto;
                ComprobarPosiciones(instruccion, linea, diseno, estado);
            }
        }
    }
    return 0;
}
