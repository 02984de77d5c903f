// The stored search settings: values that hold the text's own separators read back whole, entries
// of other tables are kept, and the short keys are those the stored texts use.
#include "busqueda/configuracion_busqueda.h"

#include <gtest/gtest.h>

// The comparison runs element by element, so it fixes the order of the settings as well as their
// keys. Stored texts are read by these keys: a change in how a key is derived would leave settings
// already stored under the old key unfound.
TEST(ConfiguracionBusqueda, ClavesCortasDeLosAjustes)
{
    const QStringList esperadas = {QStringLiteral("NMRMostrar"), QStringLiteral("TEMáximo"),
                                   QStringLiteral("MBDefecto"), QStringLiteral("MRSiempre"),
                                   QStringLiteral("FRejilla")};
    QStringList claves;
    for (const AjusteBusqueda &a : AjustesBusqueda())
        claves.append(ClaveCortaAjuste(a.Nombre));
    EXPECT_EQ(claves, esperadas);
}

TEST(ConfiguracionBusqueda, ClaveDeTablaSinPropietarioNiArgumentos)
{
    EXPECT_EQ(ClaveTablaBusqueda(QStringLiteral("dbo.ARTICULO")), QStringLiteral("ARTICULO"));
    // The argument list holds a "," of its own, which is also the separator between entries, so a
    // key that kept it would cut the stored text in two.
    EXPECT_EQ(ClaveTablaBusqueda(QStringLiteral("dbo.FN_STOCK('A', 3)")),
              QStringLiteral("FN_STOCK"));
}

// Layouts and values holding ",", ":", ")", "(", "=", "%" and line breaks survive a store and a
// read, beside another table's entry, which stays as it was.
TEST(ConfiguracionBusqueda, ValoresConSeparadoresSobrevivenAlAlmacenamiento)
{
    // ARTICULO has no entry in this text, so storing it below takes the path that adds a new
    // entry.
    const QString otra = QStringLiteral("OTRA:(NMRMostrar:1000)(FRejilla:Auto)");
    // "x%41y" needs "%" itself to be encoded: left as typed, it would be decoded to "xAy".
    const QStringList valores = {
        QStringLiteral("Codigo 80;Descripcion 250"),
        QStringLiteral("Precio, Neto 80;Total:Bruto 60"),
        QStringLiteral("Importe (EUR) 70;Nota) 20"),
        QStringLiteral("A=B 10;100% 5;x%41y 3"),
        QStringLiteral("linea\r\notra 4"),
    };
    for (const QString &layout : valores) {
        // The layout stands between two other settings, so a ")" or "(" written plainly would also
        // spoil the reading of MBDefecto after it.
        const QString tabla = ValorTablaDeAjustes(
            {{QStringLiteral("NMRMostrar"), QStringLiteral("100")},
             {QStringLiteral("FRejilla"), layout},
             {QStringLiteral("MBDefecto"), QStringLiteral("Auto>>Limitada>>Familia")}});
        const QString almacenado =
            SustituirValorTablaBusqueda(otra, QStringLiteral("ARTICULO"), tabla);
        // The key is asked for in lower case though it was stored in capitals: the lookup ignores
        // case.
        const QString leido = ValorTablaBusqueda(almacenado, QStringLiteral("articulo"));
        QString valor;
        ASSERT_TRUE(LeerAjusteTabla(leido, QStringLiteral("FRejilla"), valor));
        EXPECT_EQ(valor, layout);
        ASSERT_TRUE(LeerAjusteTabla(leido, QStringLiteral("MBDefecto"), valor));
        EXPECT_EQ(valor, QStringLiteral("Auto>>Limitada>>Familia"));
        ASSERT_TRUE(LeerAjusteTabla(leido, QStringLiteral("NMRMostrar"), valor));
        EXPECT_EQ(valor, QStringLiteral("100"));
        // A setting that was not stored answers false, which a caller can tell from a setting
        // stored with an empty value.
        EXPECT_FALSE(LeerAjusteTabla(leido, QStringLiteral("MRSiempre"), valor));
        EXPECT_EQ(ValorTablaBusqueda(almacenado, QStringLiteral("OTRA")),
                  QStringLiteral("(NMRMostrar:1000)(FRejilla:Auto)"));
    }
}

// A text written before values were encoded reads the same; replacing an entry keeps the others
// in their order.
TEST(ConfiguracionBusqueda, TextosAnterioresYSustitucion)
{
    // The layout's ";" and blanks and the mode's ">>" stand here unencoded, and must be read as
    // they are.
    const QString almacenado = QStringLiteral(
        "ARTICULO:(NMRMostrar:100)(TEMáximo:5)(MBDefecto:Auto>>Comprehensiva)(MRSiempre:NO)"
        "(FRejilla:Codigo 80;Descripcion 250),CLIENTE:(NMRMostrar:Todos)");
    QString valor;
    ASSERT_TRUE(LeerAjusteTabla(ValorTablaBusqueda(almacenado, QStringLiteral("ARTICULO")),
                                QStringLiteral("FRejilla"), valor));
    EXPECT_EQ(valor, QStringLiteral("Codigo 80;Descripcion 250"));
    ASSERT_TRUE(LeerAjusteTabla(ValorTablaBusqueda(almacenado, QStringLiteral("CLIENTE")),
                                QStringLiteral("NMRMostrar"), valor));
    EXPECT_EQ(valor, QStringLiteral("Todos"));
    // The new value takes the place of the whole run of settings and is not merged with it:
    // TEMáximo, MBDefecto, MRSiempre and FRejilla are gone afterwards.
    EXPECT_EQ(SustituirValorTablaBusqueda(almacenado, QStringLiteral("ARTICULO"),
                                          QStringLiteral("(NMRMostrar:10)")),
              QStringLiteral("ARTICULO:(NMRMostrar:10),CLIENTE:(NMRMostrar:Todos)"));
    // With an empty column the entry is written without a leading ",".
    EXPECT_EQ(SustituirValorTablaBusqueda(QString(), QStringLiteral("NUEVA"),
                                          QStringLiteral("(MRSiempre:SI)")),
              QStringLiteral("NUEVA:(MRSiempre:SI)"));
}
