#pragma once

#include "base/component.h"
#include "base/datetime.h"

#include <QObject>
#include <QString>
#include <QVariantList>

class TOKTTable;

// The manufacturing data module: the progress, dates and situation of work-order units. One
// instance for the active company. Its constructor opens the manufacturing parameters
// (PARAFABR) and keeps them open; statements run on the company's database.
class TMDFabricacion : public QObject, public plat::Component
{
    Q_OBJECT

public:
    explicit TMDFabricacion(plat::Component *owner);
    ~TMDFabricacion() override;

    static TMDFabricacion *Instancia() { return s_instancia; }

    // Configures the module through the framework and opens Parametros.
    void ModuloDatosCreate();

    // What the work reports (PARTEF) of an order's internal unit add up to between two dates
    // (Fecha; the whole range 01/01/1980-31/12/2100 when not given): the list of time, amount,
    // good pieces, defective pieces (numbers) and the highest progress code (text, "0" for
    // none). An empty Unidad covers the whole order. With "TipoOperacion=Control" in Opciones,
    // Unidad is a control unit and its dependent units are added up instead. The amount holds
    // the reports' expenses when the parameter IncluirGastosEnCostes is "SI".
    QVariantList SituacionUnidadINT(int NumeroOrden, const QString &Unidad);
    QVariantList SituacionUnidadINT(int NumeroOrden, const QString &Unidad,
                                    plat::DateTime DesdeFecha, plat::DateTime HastaFecha,
                                    const QString &Opciones);
    // The ordinary internal units between a control unit and the next control unit of the
    // order, one a line.
    QString GetUnidadesDependientes(int NumeroOrden, const QString &UnidadControl);
    // The progress code of an internal unit: the highest GradoAvance of its work reports ("0"
    // for none); for a control unit, the lowest of its dependent units' codes (empty, so "0",
    // when one has no report or it has none).
    QString GradoAvanceUnidadINT(int NumeroOrden, const QString &Unidad);
    // The situation (as SituacionUnidadINT, whole range) of the internal unit before Unidad in
    // the order, control units included; zeros and "0" when Unidad is the order's first.
    QVariantList SituacionUnidadINTAnterior(int NumeroOrden, const QString &Unidad);
    // Whether no ordinary (not control) internal unit of the order comes before Unidad.
    bool EsPrimeraUnidadINT(int NumeroOrden, const QString &Unidad);

    TOKTTable *const UnidadINT;  // UDADINT: internal units
    TOKTTable *const Parametros; // PARAFABR: the manufacturing parameters

private:
    static TMDFabricacion *s_instancia;
};

// The one instance; throws plat::Error when it does not exist.
TMDFabricacion &MDFabricacion();
