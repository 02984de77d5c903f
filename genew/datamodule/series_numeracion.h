#pragma once

#include <QString>

// Number series of the documents, the company that accounts an invoice and the operator whose
// attendance calendars apply. Every value reaches the statements bound; nothing is reported:
// an answer that cannot be read gives the operation's default.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosSeriesNumeracion
{
public:
    // Number series (SERIE of the company): a series of code C and N digits numbers from C
    // followed by zeros to C followed by nines, N digits in all. Bounds are 32-bit numbers: one
    // that does not fit reads as 0. Nothing is reported: an answer that cannot be read gives
    // the default.
    //
    // The range of a series; 0 to 999999999 for the series 0, the code itself as both bounds
    // for a series SERIE lacks.
    static void GetRangoSerie(int CodigoSerie, int &MinValue, int &MaxValue);
    static QString GetFuncionSerie(int CodigoSerie);
    // The series of a document number for a function, as the database's function
    // dbo.fnBrelto_GetSerie decides; 0 when it gives nothing or the database has no such
    // function.
    static int GetSerie(int NumeroDocumento, const QString &FuncionSerie);
    // The codes of the other series whose ranges overlap the series' (compared as numbers),
    // joined by ","; empty when the series has no digits.
    static QString GetSerieSolapada(const QString &CodigoSerie);
    static QString GetSerieSolapada(const QString &CodigoSerie, int NumeroDigitos);
    // "CIF=...\r\nRazonSocial=..." of the company that accounts the invoice: its own general
    // parameters (the first row of PARAGENE of its database) when it is another company, the
    // current company's otherwise.
    static QString GetDatosEmpresaContable(int NumeroFactura);
    // The operator code under which a production operator clocks attendance (PERSONAL), or the
    // code itself.
    static int CodigoOperarioCalendarios(int CodigoOperario);
};
