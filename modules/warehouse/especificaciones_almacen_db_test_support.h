#pragma once

// The price look-ups on each engine: the tables they read made from the structure files, a
// company whose general parameters are open (discount priorities and counts, the currency of
// tariffs, the analysis-group profiles), the warehouse module and a scripted presenter.
//
// Article A1 "Tornillo" (discounts 1, 2, 3, commission 4, purchase price 8) in the family F1;
// customer 1 (English, tariff 2, currency 2 at rate 2) in the zone Z1; customer 2 (tariff 1,
// discounts 5, 6, 7); supplier 1 (English, currency 2); tariffs 1 at 10 and 2 at 12.
#include "modulo_almacen.h"
#include "modulo_sistema_almacen.h"

#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/modulo_datos.h"
#include "services/bases_datos_db_test_support.h"

#include "base/scripted_presenter.h"

#include <memory>

class EspecificacionesDbTest : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QStringList nombres = {
            QStringLiteral("PARAGENE"), QStringLiteral("PARAALMA"), QStringLiteral("ARTICULO"),
            QStringLiteral("CLIENTE"),  QStringLiteral("PROVEEDR"), QStringLiteral("MONEDA"),
            QStringLiteral("DESARTIC"), QStringLiteral("TARIFA"),   QStringLiteral("GRANTAB"),
            QStringLiteral("GRANALIS"), QStringLiteral("MOVIMTO"),  QStringLiteral("ENTRADA"),
            QStringLiteral("LENTRADA")};
        nombres += tablasPropias();
        for (const QString &tabla : std::as_const(nombres)) {
            ASSERT_TRUE(form().CreacionTablaSQLOk(tabla, QStringLiteral("Database"), QString()))
                << tabla.toStdString();
        }
        ejecutar({
            QStringLiteral("INSERT INTO PARAALMA (IdRegistro) VALUES (1)"),
            QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Decimales, Cambio) VALUES "
                           "(1, 'Euro', 2, 1)"),
            QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Decimales, Cambio) VALUES "
                           "(2, 'Dólar', 2, 2)"),
            QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Decimales, Cambio) VALUES "
                           "(3, 'Yen', 0, 150)"),
            QStringLiteral("INSERT INTO CLIENTE (Codigo, RazonSocial, Idioma, Tarifa, DtoLinea1, "
                           "DtoLinea2, DtoLinea3, CodigoMoneda) VALUES (1, 'Uno', 'EN', 2, 0, "
                           "0, 0, 2)"),
            QStringLiteral("INSERT INTO CLIENTE (Codigo, RazonSocial, Tarifa, DtoLinea1, "
                           "DtoLinea2, DtoLinea3, CodigoMoneda) VALUES (2, 'Dos', 1, 5, 6, 7, "
                           "1)"),
            QStringLiteral("INSERT INTO PROVEEDR (Codigo, RazonSocial, Idioma, CodigoMoneda) "
                           "VALUES (1, 'Proveedor', 'EN', 2)"),
            QStringLiteral("INSERT INTO DESARTIC (CodigoArticulo, Idioma, Descripcion, "
                           "DescripcionAmpliada) VALUES ('A1', 'EN', 'Screw', 'Long')"),
            QStringLiteral("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES "
                           "('A1', 1, 10)"),
            QStringLiteral("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES "
                           "('A1', 2, 12)"),
            QStringLiteral("INSERT INTO GRANALIS (Codigo, CategoriaGrupo, Descripcion) VALUES "
                           "('Z1', 'ZONA', 'Norte')"),
            QStringLiteral("INSERT INTO GRANALIS (Codigo, CategoriaGrupo, Descripcion) VALUES "
                           "('F1', 'FAMILIA', 'Tornillería')"),
            QStringLiteral("INSERT INTO GRANTAB (NombreTabla, ClaveTabla, GrupoAnalisis) VALUES "
                           "('CLIENTE', '1', 'Z1')"),
            QStringLiteral("INSERT INTO GRANTAB (NombreTabla, ClaveTabla, GrupoAnalisis) VALUES "
                           "('ARTICULO', 'A1', 'F1')"),
        });
        db->execute(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, PerfilesCategoriasGA, "
                                   "PrioridadDtosLineaVenta, NumeroDtosLineaVenta, "
                                   "TarifaEnMonedaOriginal, PrioridadDtosLineaCompra, "
                                   "NumeroDtosLineaCompra) VALUES (1, ?, 'Cliente', 3, 'SI', "
                                   "'Proveedor', 3)"),
                    {QStringLiteral("Cliente=ZONA\r\nArticulo=FAMILIA")});
        db->execute(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, "
                                   "DescripcionAmpliada, DtoLinea1, DtoLinea2, DtoLinea3, "
                                   "Comision, CodigoEAN, TextoAviso, PrecioCompra, TipoIVA, "
                                   "PrecioStandard) VALUES ('A1', 'Tornillo', 'Largo', 1, 2, 3, "
                                   "4, '841', ?, 8, 1, 5)"),
                    {QStringLiteral("Color=Rojo\r\nTalla=M")});
        // A company is active (the company connection is not the model database), so the
        // general data module opens its parameters.
        empresa(1);
        Servicios().EmpresaActual = 1;
        Servicios().AliasBaseDatosModelo = QStringLiteral("MODELO");
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        ASSERT_TRUE(modulo->ParamGenerales->Active())
            << presentador->texts().join(u'\n').toStdString();
        modulo->PorcentajeIVA = {0, 21, 10, 4, 2, 1};
        ModuloSistemaAlmacen().InstalarServicios();
        almacen = std::make_unique<TMDAlmacen>(&plat::Component::Application(), Sesion());
        presentador->clear();
    }

    // The further tables a suite reads (each table made costs time on a busy server).
    virtual QStringList tablasPropias() const = 0;

    void TearDown() override
    {
        almacen.reset();
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    // Changes the general parameters and reads them again.
    void parametros(const QString &Asignaciones)
    {
        ejecutar({QStringLiteral("UPDATE PARAGENE SET ") + Asignaciones});
        modulo->ParamGenerales->Close();
        modulo->ParamGenerales->Open();
    }

    QStringList avisos() { return presentador->texts(plat::Presenter::Kind::Warning); }

    static plat::DateTime dia(int Anio, int Mes, int Dia)
    {
        return plat::DateTime::encodeDate(Anio, Mes, Dia);
    }

    // The elements of a look-up as numbers.
    static std::vector<double> numeros(const QVariant &Resultado)
    {
        std::vector<double> v;
        for (const QVariant &e : Resultado.toList())
            v.push_back(e.toDouble());
        return v;
    }

    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TMDAlmacen> almacen;
};
