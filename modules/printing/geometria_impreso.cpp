#include "geometria_impreso.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace geometria_impreso {

// The end of the line area that means endless paper: the footer follows the lines.
constexpr int SinFinLineas = 9999;
// Millimetres per text column (ten to the inch) and per text line on the page image (six to
// the inch).
constexpr long double MilimetrosColumna = 2.54L;
constexpr long double MilimetrosLineaTexto = 25.4L / 6.0L;

// A / B, or 0 when B is 0: callers pass divisors that only a refused layout leaves at 0.
long double Cociente(long double A, long double B)
{
    return B == 0 ? 0 : A / B;
}

long double DesplazamientoSeccion(const DisenoPagina &Diseno, const EstadoPosicion &Estado)
{
    const long double Margen = Cociente(Diseno.MargenY, Diseno.CompresionY);
    const long double Linea =
        Diseno.InicioLineas +
        (static_cast<long double>(Estado.NumeroLinea) - 1) * Diseno.AlturaLinea;
    if (Estado.EstaProcesandoLineas) {
        return Margen + Linea;
    }
    if (Estado.EstaProcesandoPie && Diseno.FinLineas == SinFinLineas) {
        // With endless paper the footer follows the lines: in text mode from the print line the
        // last output reached, in graphic mode from the current line slot.
        if (Estado.EsModoTexto) {
            return Margen + Estado.PosYModoTexto;
        }
        return Margen + Linea;
    }
    return Margen;
}

int MilimetrosAPixeles(int Milimetros, int DPI)
{
    // Inches per millimetre to ten digits, the product taken in double before the resolution
    // multiplies it: an A4 page image at 150 dots per inch is 1240 x 1754 pixels.
    const double Pulgadas = Milimetros * 0.0393700787;
    return RedondearPar(static_cast<long double>(DPI) * Pulgadas);
}

} // namespace geometria_impreso

int RedondearPar(long double Valor)
{
    if (std::isnan(Valor)) {
        return 0;
    }
    constexpr long double Minimo = std::numeric_limits<int>::min();
    constexpr long double Maximo = std::numeric_limits<int>::max();
    if (Valor <= Minimo) {
        return std::numeric_limits<int>::min();
    }
    if (Valor >= Maximo) {
        return std::numeric_limits<int>::max();
    }
    long double Entero = std::floor(Valor);
    const long double Resto = Valor - Entero;
    if (Resto > 0.5L || (Resto == 0.5L && std::fmod(Entero, 2.0L) != 0)) {
        Entero += 1;
    }
    return static_cast<int>(Entero);
}

QString ComprobarGeometria(const DisenoPagina &Diseno, bool TieneLineas)
{
    QStringList Faltas;
    if (Diseno.PaginaWidth <= 0 || Diseno.PaginaHeight <= 0) {
        Faltas << QStringLiteral("el tamaño de página (%1 x %2 mm) debe tener anchura y altura "
                                 "mayores que 0")
                      .arg(Diseno.PaginaWidth)
                      .arg(Diseno.PaginaHeight);
    }
    if (Diseno.CompresionX == 0 || Diseno.CompresionY == 0) {
        Faltas << QStringLiteral("la compresión no puede ser 0 (Compresion=%1;%2)")
                      .arg(QString::number(Diseno.CompresionX).replace(u'.', u','),
                           QString::number(Diseno.CompresionY).replace(u'.', u','));
    }
    if (Diseno.NumColumnasX <= 0 || Diseno.NumColumnasY <= 0) {
        Faltas << QStringLiteral("la hoja de etiquetas debe tener al menos una columna y una fila "
                                 "(FormatoEtiqueta=%1;%2)")
                      .arg(Diseno.NumColumnasX)
                      .arg(Diseno.NumColumnasY);
    }
    if (TieneLineas && Diseno.FinLineas != geometria_impreso::SinFinLineas &&
        Diseno.AlturaLinea <= 0) {
        Faltas << QStringLiteral("la altura de línea debe ser mayor que 0 en un formato con "
                                 "líneas (AlturaLinea=%1)")
                      .arg(Diseno.AlturaLinea);
    }
    if (Faltas.isEmpty()) {
        return {};
    }
    return QStringLiteral("El formato de impresión no se puede imprimir: %1.")
        .arg(Faltas.join(QStringLiteral("; ")));
}

long double PosicionX(const DisenoPagina &Diseno, const EstadoPosicion &Estado, long double X)
{
    const long double P = X + geometria_impreso::Cociente(Diseno.MargenX, Diseno.CompresionX);
    if (Diseno.NumColumnasX == 1 || Diseno.NumColumnasX == 0) {
        return P;
    }
    // Labels fill a row of NumColumnasX cells before the next row; the column counts from 1.
    const qint64 Columna = (qint64(Estado.ContadorImpresosPorHoja) - 1) % Diseno.NumColumnasX + 1;
    return P + (Columna - 1) * geometria_impreso::Cociente(Diseno.MedidasX, Diseno.CompresionX);
}

long double PosicionY(const DisenoPagina &Diseno, const EstadoPosicion &Estado, long double Y)
{
    const long double P = Y + geometria_impreso::DesplazamientoSeccion(Diseno, Estado);
    if (Diseno.NumColumnasY == 1 || Diseno.NumColumnasX == 0) {
        return P;
    }
    // The row counts from 0.
    const qint64 Fila = (qint64(Estado.ContadorImpresosPorHoja) - 1) / Diseno.NumColumnasX;
    return P + geometria_impreso::Cociente(static_cast<long double>(Diseno.MedidasY) * Fila,
                                           Diseno.CompresionY);
}

int ImpresoraX(const DisenoPagina &Diseno, const EstadoPosicion &Estado, long double P)
{
    const long double Escala =
        geometria_impreso::Cociente(Estado.AnchuraPaginaImpresora, Diseno.PaginaWidth);
    if (Estado.EsModoTexto) {
        return RedondearPar(P * Escala * geometria_impreso::MilimetrosColumna);
    }
    return RedondearPar(Escala * (P * Diseno.CompresionX));
}

int ImpresoraY(const DisenoPagina &Diseno, const EstadoPosicion &Estado, long double P)
{
    if (Estado.EsModoTexto) {
        // A text-mode y on the printer is a line number.
        return RedondearPar(P);
    }
    const long double Escala =
        geometria_impreso::Cociente(Estado.LongitudPaginaImpresora, Diseno.PaginaHeight);
    return RedondearPar(Escala * (P * Diseno.CompresionY));
}

int PantallaX(const DisenoPagina &Diseno, const EstadoPosicion &Estado, long double P)
{
    const long double Escala =
        geometria_impreso::Cociente(Estado.PantallaVisualWidth, Diseno.PaginaWidth);
    if (Estado.EsModoTexto) {
        return RedondearPar(P * Escala * geometria_impreso::MilimetrosColumna);
    }
    return RedondearPar(Escala * (P * Diseno.CompresionX));
}

int PantallaY(const DisenoPagina &Diseno, const EstadoPosicion &Estado, long double P)
{
    const long double Escala =
        geometria_impreso::Cociente(Estado.PantallaVisualHeight, Diseno.PaginaHeight);
    if (Estado.EsModoTexto) {
        return RedondearPar(P * Escala * geometria_impreso::MilimetrosLineaTexto);
    }
    return RedondearPar(Escala * (P * Diseno.CompresionY));
}

int MilimetrosAPixelesX(int Milimetros, int DPI)
{
    return geometria_impreso::MilimetrosAPixeles(Milimetros, DPI);
}

int MilimetrosAPixelesY(int Milimetros, int DPI)
{
    return geometria_impreso::MilimetrosAPixeles(Milimetros, DPI);
}
