#pragma once

#include <QList>
#include <QString>

class TOKTQuery;
class TOKTTable;

// A document (a header row and its lines) copied under a new header key, and the values of one
// record copied into the record being edited.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosDuplicacion
{
public:
    // Copies the document TablaCabecera stands on, with its lines, under a new header key: the
    // ";" values of ValorPorDefecto, or asked field by field (proposing the next counter
    // value). "$ValorEnBlanco$" stands for an empty key value. The header and every line of
    // each line data set (its first fields the header's key, then the line number, which is
    // kept) are written with bound values in one transaction, with their document
    // responsibility when ResponsabilidadDocumentalActivada. Answers "" when copied (the
    // header table then stands on the copy), "Cancelada" when a key value was refused or
    // cancelled (nothing written), or "Error: " and the reason when any row failed (nothing
    // written). A value that is no whole number for an integer key field throws a
    // plat::ConversionError. The query forms take the header's table from its statement; a
    // missing (null) line data set is passed over.
    static QString DuplicarCabecerasLineas(TOKTTable &TablaCabecera, TOKTTable *TablaLineas,
                                           const QString &ValorPorDefecto = QString());
    static QString DuplicarCabecerasLineasX(TOKTTable &TablaCabecera,
                                            const QList<TOKTTable *> &TablaLineas,
                                            const QString &ValorPorDefecto = QString());
    static QString DuplicarCabecerasLineas(TOKTQuery &TablaCabecera, TOKTQuery *TablaLineas,
                                           const QString &ValorPorDefecto = QString());
    static QString DuplicarCabecerasLineasX(TOKTQuery &TablaCabecera,
                                            const QList<TOKTQuery *> &TablaLineas,
                                            const QString &ValorPorDefecto = QString());
    // Fills the non-key fields of the record being inserted or edited in Tabla with those of
    // the record at PosicionRegistroDuplicacion (keys of one to six fields). Says nothing.
    static void AgregarConDuplicacion(TOKTTable &Tabla, const QString &PosicionRegistroDuplicacion);
    static void AgregarConDuplicacion(TOKTQuery &Tabla, const QString &PosicionRegistroDuplicacion);
    // Field Campo of Tabla's current record takes its value in the record at the position
    // (keys of one to six fields); unchanged when there is none. Says nothing.
    static void DuplicarValorCampo(TOKTTable &Tabla, const QString &Campo,
                                   const QString &PosicionRegistroDuplicacion);
};
