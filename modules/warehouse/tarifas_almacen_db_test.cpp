// Operation prices and automatic tariffs on each engine: the outside operation's specification
// with the supplier's rows and ranges, the recalculation of tariffs from the article's cost
// with the proposal the user edits in the list maintenance (installed as the program installs
// it), and the unit cost of a costing.
#include "especificaciones_almacen_db_test_support.h"

#include "app/composicion.h"
#include "data/grid.h"
#include "data/grid_model.h"
#include "dialogs/mantenimiento_lista.h"

#include "datamodule/posiciones_tabla.h"
#include "dataset/field.h"

#include <QDialog>
#include <QImage>

#include <algorithm>

class TarifasAlmacenDb : public EspecificacionesDbTest
{
protected:
    QStringList tablasPropias() const override
    {
        return {QStringLiteral("ORDEN"),    QStringLiteral("OORDEN"),  QStringLiteral("OORDALT"),
                QStringLiteral("OPERCION"), QStringLiteral("OPERALT"), QStringLiteral("PROVOPE"),
                QStringLiteral("PROVOPER"), QStringLiteral("LOFERTA"), QStringLiteral("COMPOAUX"),
                QStringLiteral("OPERAUX"),  QStringLiteral("RUTAAUX"), QStringLiteral("MARGNAUX")};
    }

    void SetUp() override
    {
        EspecificacionesDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InstalarServicios();
        ejecutar({
            QStringLiteral("INSERT INTO PROVEEDR (Codigo, RazonSocial, CodigoMoneda) VALUES (2, "
                           "'Sin especificación', 2)"),
            QStringLiteral("INSERT INTO OPERCION (CodigoArticulo, CodigoRuta, NumeroOperacion, "
                           "Precio, TiempoPreparacionPrev, TiempoEjecucionPrev, "
                           "DescripcionAmpliada) VALUES ('A1', 'R1', 10, 20, 1, 0.5, 'Cortar')"),
            QStringLiteral("INSERT INTO OPERALT (CodigoArticulo, CodigoRuta, NumeroOperacion, "
                           "Linea, Precio) VALUES ('A1', 'R1', 10, 1, 25)"),
            QStringLiteral("INSERT INTO ORDEN (Numero, NumeroLote, Version) VALUES (100, 'L7', "
                           "'B')"),
            QStringLiteral("INSERT INTO ORDEN (Numero, NumeroLote) VALUES (101, 'Auto')"),
            QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, Tarifa, "
                           "CodigoComponente, DescripcionAmpliada, TiempoPreparacionPrev, "
                           "TiempoEjecucionPrev) VALUES (100, 10, 30, 'A1', 'Pintar', 2, 3)"),
            QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, Tarifa, "
                           "CodigoComponente, DescripcionAmpliada) VALUES (101, 10, 30, 'A1', "
                           "'Pintar')"),
        });
    }

    QVariantList operacion(int Proveedor, int Orden, const char *Campos, int Linea = 0)
    {
        return almacen
            ->MirarEspecificacionOperacion(Proveedor, QStringLiteral("A1"), QStringLiteral("R1"),
                                           10, Orden, Orden == 0 ? 0 : 10,
                                           QString::fromLatin1(Campos), Linea)
            .toList();
    }

    QStringList tarifas()
    {
        return filas(*db, QStringLiteral("SELECT NumeroTarifa, Precio, PorcentajeMargen FROM "
                                         "TARIFA WHERE CodigoArticulo = 'A1' ORDER BY "
                                         "NumeroTarifa"));
    }

    // Tariff n of A1: price, margin, with VAT, how it is recalculated, rounding step.
    void tarifa(int Numero, double Precio, double Margen, const char *IVA, const char *Recalculo,
                double Redondeo)
    {
        db->execute(QStringLiteral("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio, "
                                   "PorcentajeMargen, AplicarIVA, RecalculoTarifaAuto, RedondeoA) "
                                   "VALUES ('A1', ?, ?, ?, ?, ?, ?)"),
                    {Numero, Precio, Margen, QString::fromLatin1(IVA),
                     QString::fromLatin1(Recalculo), Redondeo});
    }

    // Moves the grid's current cell to the column of Campo on the current row, as the user does.
    static void irAColumna(TfGENEMLIS &f, const QString &Campo)
    {
        TOKTDBGrid &g = *f.DBGrid1;
        for (int c = 0; c < g.model()->columnCount(); ++c) {
            if (g.Modelo().Columna(c)->FieldName() == Campo) {
                g.setCurrentIndex(g.model()->index(std::max(0, g.currentIndex().row()), c));
                return;
            }
        }
        ADD_FAILURE() << "no column " << Campo.toStdString();
    }

    void recalculo(const char *Activo, const char *TipoPrecio)
    {
        db->execute(QStringLiteral("UPDATE PARAALMA SET RecalculoTarifaAuto = ?, "
                                   "TipoPrecioRecalculoTarifa = ?, PorcentajeMargenTarifa = 20"),
                    {QString::fromLatin1(Activo), QString::fromLatin1(TipoPrecio)});
        DatosPosicionesTabla::RefrescarTabla(almacen->Parametros);
    }
};
INSTANTIATE_FOR_ENGINES(TarifasAlmacenDb);

// The base operation gives the price and "NO"; the supplier's row overrides what it states
// and says "SI" when a price was asked for. A trailing ";" does not add an element.
TEST_P(TarifasAlmacenDb, EspecificacionDeUnaOperacionDeRuta)
{
    EXPECT_EQ(operacion(1, 0, "Precio;"), (QVariantList{20.0, QStringLiteral("NO")}));
    EXPECT_EQ(operacion(1, 0, "Precio", 1), (QVariantList{25.0, QStringLiteral("NO")}));
    ejecutar({QStringLiteral("INSERT INTO PROVOPE (CodigoProveedor, CodigoArticulo, CodigoRuta, "
                             "NumeroOperacion, Precio, Descripcion) VALUES (1, 'A1', 'R1', 10, "
                             "18, 'Corte láser')")});
    EXPECT_EQ(operacion(1, 0, "Precio;TiempoEjecucionPrev"),
              (QVariantList{18.0, 0.5, QStringLiteral("SI")}));
    EXPECT_EQ(operacion(1, 0, "Descripcion"),
              (QVariantList{QStringLiteral("Corte láser"), QStringLiteral("NO")}));
    EXPECT_EQ(operacion(2, 0, "Precio"), (QVariantList{20.0, QStringLiteral("NO")}));
}

// A work order's operation: its tariff, and its extended description headed by the component
// with the order's version and lot (not "Auto"); a supplier's text beginning with "+" adds
// its lines to the operation's own.
TEST_P(TarifasAlmacenDb, EspecificacionDeUnaOperacionDeOrden)
{
    EXPECT_EQ(operacion(2, 100, "DescripcionAmpliada;Precio"),
              (QVariantList{QStringLiteral("Artículo: A1 - Tornillo, Ver: B, Lote: L7\r\nLargo\r\n"
                                           "Pintar"),
                            30.0, QStringLiteral("NO")}));
    EXPECT_EQ(operacion(2, 101, "DescripcionAmpliada").value(0),
              QVariant(QStringLiteral("Artículo: A1 - Tornillo\r\nLargo\r\nPintar")));
    ejecutar({QStringLiteral("INSERT INTO PROVOPE (CodigoProveedor, CodigoArticulo, CodigoRuta, "
                             "NumeroOperacion, DescripcionAmpliada) VALUES (1, 'A1', 'R1', 10, "
                             "'+En azul')")});
    EXPECT_EQ(operacion(1, 100, "DescripcionAmpliada;Precio"),
              (QVariantList{QStringLiteral("Artículo: A1 - Tornillo\r\nPintar\r\nEn azul"), 30.0,
                            QStringLiteral("NO")}));
}

// With ranges: the base price in the document's currency (the supplier's rate when none is
// given) unless the supplier has a specification; a range row's price says "SI" and keeps the
// base times when it states none.
TEST_P(TarifasAlmacenDb, EspecificacionDeOperacionConRangos)
{
    const auto rango = [&](int Proveedor, int Orden, plat::DateTime Fecha, double Cantidad,
                           double Cambio) {
        const TMDAlmacen::OperacionExterior operacion{
            Proveedor, QStringLiteral("A1"), QStringLiteral("R1"), 10, Orden, Orden == 0 ? 0 : 10,
            0};
        return almacen->MirarEspecificacionRangoOperacion(operacion, Fecha, Cantidad, Cambio)
            .toList();
    };
    EXPECT_EQ(rango(2, 0, dia(2026, 3, 1), 5, 0),
              (QVariantList{10.0, QStringLiteral("NO"), 1.0, 0.5}));
    EXPECT_EQ(rango(2, 100, dia(2026, 3, 1), 5, 3),
              (QVariantList{10.0, QStringLiteral("NO"), 2.0, 3.0}));
    ejecutar({QStringLiteral("INSERT INTO PROVOPE (CodigoProveedor, CodigoArticulo, CodigoRuta, "
                             "NumeroOperacion, Precio) VALUES (1, 'A1', 'R1', 10, 18)"),
              QStringLiteral("INSERT INTO PROVOPER (CodigoProveedor, CodigoArticulo, CodigoRuta, "
                             "NumeroOperacion, Linea, DesdeFecha, HastaFecha, DesdeCantidad, "
                             "HastaCantidad, Precio) VALUES (1, 'A1', 'R1', 10, 1, '2026-03-01 "
                             "00:00:00.000', '2026-03-31 00:00:00.000', 1, 10, 16)")});
    EXPECT_EQ(rango(1, 0, dia(2026, 4, 1), 5, 0),
              (QVariantList{18.0, QStringLiteral("NO"), 1.0, 0.5}));
    EXPECT_EQ(rango(1, 0, dia(2026, 3, 1), 10, 0),
              (QVariantList{16.0, QStringLiteral("SI"), 1.0, 0.5}));
}

// Automatic tariffs follow the article's standard cost with their margin (or the default
// one), VAT when they apply it, rounded to their step; the others are left alone. Nothing
// happens with the switch off or an unknown kind of base price.
TEST_P(TarifasAlmacenDb, RecalculoAutomaticoDeTarifas)
{
    ejecutar({QStringLiteral("DELETE FROM TARIFA")});
    tarifa(1, 1, 102.4, "NO", "SI", 0.05); // 5 x 2,024 = 10,12 -> 10,10
    tarifa(2, 1, 102.6, "NO", "SI", 0.05); // 10,13 -> 10,15
    tarifa(3, 1, 0, "SI", "SI", 0);        // 5 x 1,20 x 1,21 = 7,26
    tarifa(4, 1, 0, "NO", "NO", 0);
    const QStringList antes = tarifas();
    recalculo("NO", "Precio Standard");
    almacen->RecalculaTarifaAuto(QStringLiteral("A1"));
    recalculo("SI", "Precio Raro");
    almacen->RecalculaTarifaAuto(QStringLiteral("A1"));
    EXPECT_EQ(tarifas(), antes);

    recalculo("SI", "Precio Standard");
    almacen->RecalculaTarifaAuto(QStringLiteral("A1"));
    const QStringList despues = tarifas();
    ASSERT_EQ(despues.size(), 4);
    const double esperados[] = {10.10, 10.15, 7.26, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(despues.at(i).section(u'|', 1, 1).toDouble(), esperados[i], 1e-9) << i;
    EXPECT_TRUE(presentador->texts().isEmpty());
}

// Tariffs marked "I" are proposed in the list maintenance, one row each with its purchase
// price, discount, tariff, VAT, margin and proposed price; every row's rule is read whole
// (the rounding step is a number), and what comes back is written rounded to each row's own
// step.
TEST_P(TarifasAlmacenDb, TarifasPropuestasAlUsuario)
{
    ejecutar({QStringLiteral("DELETE FROM TARIFA")});
    tarifa(1, 4, 10, "NO", "I", 0.5);
    tarifa(2, 4, 10, "SI", "I", 0.05);
    recalculo("SI", "Precio Standard");
    QStringList filasVistas;
    double precioRecalculado = 0;
    presentador->answerModal([&](QDialog &d) {
        auto &f = dynamic_cast<TfGENEMLIS &>(d);
        for (f.Temporal->First(); !f.Temporal->Eof(); f.Temporal->Next()) {
            QStringList valores;
            for (const char *nombre : {"NumeroTarifa", "PrecioCompra", "Descuento", "PrecioTarifa",
                                       "IVA", "PorcentajeMargen", "PrecioNuevo"}) {
                const plat::Field *campo = f.Temporal->FindField(QString::fromLatin1(nombre));
                valores.append(campo ? campo->AsString() : QStringLiteral("?"));
            }
            filasVistas.append(valores.join(u'|'));
        }
        f.resize(1280, 400);
        f.show();
        f.grab().save(QStringLiteral("/tmp/tarifas_propuestas.png"));
        f.Temporal->First();
        f.Temporal->Edit();
        f.Temporal->FieldByName(QStringLiteral("PrecioNuevo"))->SetAsFloat(7.3);
        f.Temporal->Post();
        // A new margin recomputes the new price, rounded to the step of the rule.
        f.Temporal->Next();
        irAColumna(f, QStringLiteral("PorcentajeMargen"));
        f.Temporal->Edit();
        f.Temporal->FieldByName(QStringLiteral("PorcentajeMargen"))->SetAsFloat(20);
        irAColumna(f, QStringLiteral("PrecioNuevo"));
        precioRecalculado = f.Temporal->FieldByName(QStringLiteral("PrecioNuevo"))->AsFloat();
        f.Temporal->Post();
        return int(QDialog::Accepted);
    });
    almacen->RecalculaTarifaAuto(QStringLiteral("A1"));
    EXPECT_TRUE(presentador->allAnswersUsed());
    EXPECT_EQ(filasVistas, (QStringList{QStringLiteral("1|5|0|4|0|10|5,5"),
                                        QStringLiteral("2|5|0|4|21|10|6,65")}));
    // 5 x 1,20 x 1,21 = 7,26, to the step 0,05 of the last proposed tariff.
    EXPECT_NEAR(precioRecalculado, 7.25, 1e-9);
    const QStringList escritas = tarifas();
    ASSERT_EQ(escritas.size(), 2);
    EXPECT_DOUBLE_EQ(escritas.at(0).section(u'|', 1, 1).toDouble(), 7.5);
    EXPECT_NEAR(escritas.at(1).section(u'|', 1, 1).toDouble(), 7.25, 1e-9);
    // The margin follows the rounded price back: 7,25 / 1,21 / 5 = 1,1983.
    EXPECT_NEAR(escritas.at(1).section(u'|', 2, 2).toDouble(), 19.83, 1e-9);
}

// The unit cost of a costing: materials, internal operations (preparation share of the lot,
// execution per piece or from pieces per hour), outside operations and margins. Document
// values go bound: a text that is not "offer/line" finds nothing.
TEST_P(TarifasAlmacenDb, CosteUnitarioDeUnEscandallo)
{
    ejecutar({
        QStringLiteral("INSERT INTO LOFERTA (NumeroOferta, Linea, Cantidad) VALUES (7, 1, 4)"),
        QStringLiteral("INSERT INTO COMPOAUX (NumeroDocumento, Linea, Importe) VALUES ('7/1', 1, "
                       "12)"),
        QStringLiteral("INSERT INTO COMPOAUX (NumeroDocumento, Linea, Importe) VALUES ('7/1', 2, "
                       "3)"),
        QStringLiteral("INSERT INTO RUTAAUX (NumeroDocumento, CantidadLote) VALUES ('7/1', 10)"),
        QStringLiteral("INSERT INTO OPERAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, "
                       "NumeroOperacion, TipoOperacion, Precio, PorcentajeMargen, "
                       "TiempoPreparacionPrev, TiempoEjecucionPrev, UnidadTiempo) VALUES ('7/1', "
                       "'A1', 'R1', 10, 'Interna', 30, 0, 2, 60, 'P/Hora')"),
        QStringLiteral("INSERT INTO OPERAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, "
                       "NumeroOperacion, TipoOperacion, Precio, PorcentajeMargen, "
                       "TiempoPreparacionPrev, TiempoEjecucionPrev, UnidadTiempo) VALUES ('7/1', "
                       "'A1', 'R1', 20, 'Interna', 10, 50, 1, 0.2, 'Horas')"),
        QStringLiteral("INSERT INTO OPERAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, "
                       "NumeroOperacion, TipoOperacion, Precio, PorcentajeMargen, "
                       "TiempoPreparacionPrev, TiempoEjecucionPrev, UnidadTiempo) VALUES ('7/1', "
                       "'A1', 'R1', 30, 'Externa', 8, 25, 0, 0, '')"),
        QStringLiteral("INSERT INTO MARGNAUX (NumeroDocumento, Linea, Resultado) VALUES ('7/1', "
                       "1, 2.5)"),
    });
    double materiales = -1;
    double internas = -1;
    double externas = -1;
    // Preparation 2 x 30/10 = 6 and 60 pieces an hour at 30 = 0,5; preparation 1 x 15/10 = 1,5
    // and 0,2 x 15 = 3; outside 8 x 1,25 = 10.
    EXPECT_DOUBLE_EQ(
        almacen->PrecioCostoUnitario(QStringLiteral("7/1"), 0, materiales, internas, externas),
        38.5);
    EXPECT_DOUBLE_EQ(materiales, 15);
    EXPECT_DOUBLE_EQ(internas, 11);
    EXPECT_DOUBLE_EQ(externas, 10);
    for (const char *documento : {"7/1' OR '1'='1", "x/y", ""}) {
        EXPECT_DOUBLE_EQ(almacen->PrecioCostoUnitario(QString::fromLatin1(documento), 0, materiales,
                                                      internas, externas),
                         0)
            << documento;
        EXPECT_DOUBLE_EQ(materiales + internas + externas, 0);
    }
}

// From the last purchase: automatic tariffs follow its net price; the proposal shows the
// receipt line's price and discount.
TEST_P(TarifasAlmacenDb, TarifasDesdeElUltimoPrecioDeCompra)
{
    ejecutar({
        QStringLiteral("DELETE FROM TARIFA"),
        QStringLiteral("INSERT INTO MOVIMTO (Numero, CodigoArticulo, TipoMovimiento, Fecha, Hora, "
                       "Cantidad, Precio, CodigoCuenta, NumeroDocumento, LineaDocumento) VALUES "
                       "(1, 'A1', 'EC', '2026-03-01 00:00:00.000', '1899-12-30 08:00:00.000', 1, "
                       "6, 1, 50, 1)"),
        QStringLiteral("INSERT INTO ENTRADA (NumeroRegistro, Cambio) VALUES (50, 1)"),
        QStringLiteral("INSERT INTO LENTRADA (NumeroRegistro, Linea, CodigoArticulo, Cantidad, "
                       "Precio, Dto1) VALUES (50, 1, 'A1', 1, 6, 10)"),
    });
    tarifa(1, 4, 0, "NO", "SI", 0);
    tarifa(2, 4, 10, "NO", "I", 0);
    recalculo("SI", "Precio Compra");
    QStringList filasVistas;
    presentador->answerModal([&](QDialog &d) {
        auto &f = dynamic_cast<TfGENEMLIS &>(d);
        for (f.Temporal->First(); !f.Temporal->Eof(); f.Temporal->Next()) {
            QStringList valores;
            for (const char *nombre : {"NumeroTarifa", "PrecioCompra", "Descuento", "PrecioTarifa",
                                       "IVA", "PorcentajeMargen", "PrecioNuevo"})
                valores.append(f.Temporal->FieldByName(QString::fromLatin1(nombre))->AsString());
            filasVistas.append(valores.join(u'|'));
        }
        return int(QDialog::Accepted);
    });
    almacen->RecalculaTarifaAuto(QStringLiteral("A1"));
    EXPECT_TRUE(presentador->allAnswersUsed());
    EXPECT_EQ(filasVistas, QStringList{QStringLiteral("2|6|10|4|0|10|5,94")});
    const QStringList escritas = tarifas();
    ASSERT_EQ(escritas.size(), 2);
    // 6 less 10 % = 5,4 with the default margin of 20 %.
    EXPECT_NEAR(escritas.at(0).section(u'|', 1, 1).toDouble(), 6.48, 1e-9);
    EXPECT_NEAR(escritas.at(1).section(u'|', 1, 1).toDouble(), 5.94, 1e-9);
    EXPECT_TRUE(avisos().isEmpty());
}
