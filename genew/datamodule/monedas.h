#pragma once

#include <QString>

// Currencies of MONEDA, conversions at a rate, the decimals of prices and amounts in words.
//
// The class holds the routines of the general data module that need no instance of it
// (modulo_datos.h); the conversions that read the module's MONEDA and PARAGENE follow it.
class DatosMonedas
{
public:
    // An amount text shown again with the amounts template (3), its debit and credit marks
    // ("D", "H") moved to the end; a text that is no number counts as 0. Modo changes nothing.
    static QString ConversionAMonedaAlternativa(const QString &Valor,
                                                const QString &Modo = QString());
    // A currency's description in capitals, as the amounts in words write it: the singular as
    // given, or its Spanish plural. The plural changes every word up to the first "de" or
    // "del", except acronyms (words in capitals in a description that has small letters):
    // "Dólar estadounidense" gives "DÓLARES ESTADOUNIDENSES", "Dólar USA" "DÓLARES USA",
    // "Dólar de Hong Kong" "DÓLARES DE HONG KONG".
    static QString NombreMonedaEnLetras(const QString &Descripcion, bool Plural);
};

// The general data module's TModuloDatos::DecimalesMoneda and ValorAlCambio, for callers that need
// nothing else of the module. Throw plat::FatalError when the module does not exist.
int DecimalesMoneda(int CodigoMoneda);
double ValorAlCambio(double Valor, double Cambio, const QString &Opciones = QString());
