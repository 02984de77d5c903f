#pragma once

#include <QString>

// Bank and tax identifiers: SEPA check digits, IBAN, creditor identifiers, BIC codes, the DNI
// letter, the form of Spanish personal identifiers, EU VAT numbers and ISO country codes.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosIdentificadoresFiscales
{
public:
    // The two check digits of ISO 7064 MOD 97-10 (ISO 13616) for Dato in country Pais: letters
    // count A = 10 ... Z = 35 (small letters as capitals), the remainder by 97 of Dato, Pais and
    // "00" gives 98 minus it, in two digits. Empty when Dato or Pais hold anything but ASCII
    // letters and digits.
    static QString DigitosControlSEPA(const QString &Dato, const QString &Pais);
    // The IBAN of a 20-digit Spanish account number: Pais, its check digits and CCC; empty for
    // anything but 20 decimal digits.
    static QString CalculaIBAN(const QString &CCC, const QString &Pais);
    // The SEPA creditor identifier: PaisISO, the check digits of CIF, Sufijo (the business code,
    // not part of the check) and CIF.
    static QString CalculaIdentificadorAcreedorSEPA(const QString &PaisISO, const QString &Sufijo,
                                                    const QString &CIF);
    // The IBAN of the Spanish account the four parts make, then "|" and the bank's BIC when the
    // entity is in "CodigosBIC.TXT" of the program's folder (lines of fields separated by ";":
    // the entity's code first, its BIC third). A list that cannot be read is warned about
    // ("¡No se puede abrir el fichero de Códigos BIC!") and the IBAN comes alone.
    static QString GetInternationalBankId(const QString &CodigoEntidad,
                                          const QString &CodigoSucursal,
                                          const QString &DigitosControl,
                                          const QString &NumeroCuenta);
    // The control letter of a DNI number; the empty text for a negative number.
    static QString CalcularLetraNIF(qint64 NumeroDNI);
    // The form of a Spanish personal identifier, no control checked: a letter, seven digits and
    // a letter; eight digits and a letter; or a letter and eight digits (ASCII letters of either
    // case and decimal digits only, nothing before or after).
    static bool EsDocumentoNacionalValido(const QString &Id);
    // The length and characters of an EU VAT number by its two-letter country prefix, once
    // trimmed, in capitals and without blanks, "-" and ".". A Spanish number ("ES") is not in
    // the table and always fails: Spanish identifiers are checked with EsCIFValido and the like.
    static bool ValidaNIFComunitarioPorLongitud(const QString &AVat);
    // The ISO code of a country of PAIS (company database), or Codigo when the table has none.
    static QString GetCodigoPaisISO(const QString &Codigo);
};
