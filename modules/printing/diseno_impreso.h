#pragma once

#include "common/colores_fuentes.h"

#include <QString>
#include <QStringList>

// The page layout of a print format and the run state that decides where an element lands. The
// engine keeps one of each; the instruction reader fills the layout from the format's system
// section, the driver moves the run state, and the page mapping reads both.

// Page layout, set by the format's page size and its system section.
struct DisenoPagina
{
    // Page size in millimetres, from IMPRESO.Formato.
    int PaginaWidth = 210;
    int PaginaHeight = 297;
    // Offsets added to every position, in millimetres; not scaled by the compression.
    double MargenX = 0;
    double MargenY = 0;
    // Factors every element position and size is multiplied by (1: none).
    double CompresionX = 1;
    double CompresionY = 1;
    // Label sheet: columns, rows, and the pitch of one cell in millimetres.
    int NumColumnasX = 1;
    int NumColumnasY = 1;
    double MedidasX = 0;
    double MedidasY = 0;
    // The first label's position as the format writes it (FormatoEtiqueta's fifth value; empty:
    // ask, or 1).
    QString PrimeraEtiqueta;
    // The line area: distance between rows, y of the first row, end of the area (9999: endless
    // paper), end of the area on pages whose lines continue.
    int AlturaLinea = 0;
    int InicioLineas = 0;
    int FinLineas = 0;
    int FinLineasContinuo = 9999;
    // Derived once the system section has run.
    int NumeroLineasMax = 0;
    int NumeroLineasMaxContinuo = 0;
    int NumeroImpresosPorHoja = 1;
    // "source>target" of a file the format asks to copy; read, never carried out.
    QString DriverAlternativo;
    // Linked tables ("dbo.TABLA>key|key") and analysis groups ("GrupoAnalisisNN;definition").
    QStringList ListaConexion;
    QStringList ListaGruposAnalisis;
    // The system section's Directiva value ("TicketBAI" rules).
    QString Directiva;
};

// What decides where a position lands while a page is drawn.
struct EstadoPosicion
{
    bool EsModoTexto = false;
    bool EstaProcesandoLineas = false;
    bool EstaProcesandoPie = false;
    // Line slot on the page, from 1.
    int NumeroLinea = 0;
    // Print line reached by the last text-mode output.
    int PosYModoTexto = 0;
    // Label slot of the current document on its sheet, from 1.
    int ContadorImpresosPorHoja = 1;
    // The printer's physical page in device pixels.
    int AnchuraPaginaImpresora = 0;
    int LongitudPaginaImpresora = 0;
    // The page image in pixels.
    int PantallaVisualWidth = 0;
    int PantallaVisualHeight = 0;
    // Resolution of a PDF run, dots per inch.
    int DPI = 150;
};

// A font as the elements and the formatting tags set it: name, whole points, colour, styles.
struct FuenteImpresion
{
    QString Nombre = QStringLiteral("Arial");
    int Size = 10;
    ValorColor Color = 0;
    EstilosFuente Estilos = 0;
};
