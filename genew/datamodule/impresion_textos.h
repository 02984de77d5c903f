#pragma once

#include <QString>

class QTreeWidget;

// Plain-text printing of the general data module: a tree, a text and an RTF file, written on
// the module's printer a line at a time as on a text device.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosImpresionTextos
{
public:
    // Text printing on ImpresoraModulo(), a line at a time in a fixed-pitch font, pages broken
    // as they fill. ListarOutline prints the tree's items (10 blanks per level) under
    // "LISTADO DE " and the title in capitals, once the print dialog is confirmed; a failure is
    // warned about ("Error de impresión. Motivo: ..."). ImprimirTexto prints with no dialog:
    // "Margen=" M (Opciones) gives M empty lines, then the title in capitals and the lines of
    // Texto, all with M blanks on each side; a failure is warned "¡Error Imprimiendo el texto!".
    static void ListarOutline(QTreeWidget &Outline, const QString &Titulo);
    static void ImprimirTexto(const QString &Texto, const QString &Titulo, const QString &Opciones);
    // The text of an RTF file with one-inch margins, after the print dialog, titled with the
    // file's name. Always true. ImprimirDocumentoMSWord does nothing.
    static bool ImprimirDocumentoRTF(const QString &FullPathDocumento, const QString &Opciones);
    static void ImprimirDocumentoMSWord(const QString &Documento);
    // The highest level of the tree's items (0 for an empty tree, 1 for top-level items).
    static int MaxNivelOutline(const QTreeWidget &Outline);
    // Removes every item that has no children (the leaves as they are when called).
    static void EliminaHojasOutline(QTreeWidget &Outline);
};
