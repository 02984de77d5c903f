#include "common/valores_servicios.h"
#include "services/estructuras.h"
#include "services/geneinic.h"

#include "common/rutinas_texto.h"
#include "data/database.h"

#include "base/scripted_presenter.h"
#include "sql/sql_error.h"
#include "testing/sql_fixture.h"

#include <QFileInfo>

#include <memory>

using Kind = plat::Presenter::Kind;

namespace {

QStringList scriptsTablaLineas(std::initializer_list<const char *> lineas)
{
    QStringList resultado;
    for (const char *linea : lineas)
        resultado.append(QString::fromUtf8(linea));
    return resultado;
}

// A definition line as the catalog gives it back: elements 0 to 6 with the ordinal of its
// position, "*" only on key columns, no annotation; index lines up to their fields.
QString scriptsTablaComoCatalogo(const QString &linea, int ordinal)
{
    QStringList elementos;
    const int cuantos = ElementoDefinicion(linea, 1) == QLatin1String("C") ? 7 : 5;
    for (int i = 0; i < cuantos; ++i)
        elementos.append(ElementoDefinicion(linea, i));
    elementos[2] = QString::number(ordinal);
    if (cuantos == 7) {
        elementos[3] = NormalizarNombreColumna(elementos[3]);
        if (elementos[6] != QLatin1String("*"))
            elementos[6].clear();
    } else {
        elementos[4].replace(u',', u';');
    }
    return elementos.join(u'/');
}

} // namespace

// The services form on one test's catalogs: the company's and the general database's.
class ScriptsTablaDb : public testsupport::SqlTest
{
protected:
    void SetUp() override
    {
        SqlTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Servicios().AjustesConexionSQL = settings(QStringLiteral("master"));
        general = newCatalog(QStringLiteral("GEN"));
        Servicios().AliasBaseDatosGeneral = general;
        servicios = std::make_unique<AmbitoGENEINIC>();
        (*servicios)->Database->SetDatabaseName(catalogName);
        (*servicios)->DatabaseGeneral->SetDatabaseName(general);
    }
    void TearDown() override
    {
        servicios.reset(); // closes the form's connections before the catalogs are dropped
        SqlTest::TearDown();
    }

    TfGENEINIC &form() { return fGENEINIC(); }
    // Creates a table from its lines on a connection of the form, one statement at a time.
    void crear(TOKTDatabase *conexion, const QStringList &lineas)
    {
        const QString script =
            ArchivosEstructura::GetScriptTabla(lineas, QStringLiteral("Tablas,Indices"));
        for (const QString &sentencia : script.split(QStringLiteral("; "), Qt::SkipEmptyParts))
            conexion->Conexion().execute(sentencia);
    }

    GuardaValoresServicios valores;
    plat::ScopedScriptedPresenter guion;
    QString general;
    std::unique_ptr<AmbitoGENEINIC> servicios;
};
INSTANTIATE_FOR_ENGINES(ScriptsTablaDb);

// The table's key is not its first columns, and its columns are of every type a definition
// names: the catalog gives back the same lines, key marks on the key's own columns.
TEST_P(ScriptsTablaDb, ElCatalogoDevuelveLaDefinicion)
{
    const QStringList definicion = scriptsTablaLineas({
        "PARTEP/C/1/Fecha/ftDateTime/0/",
        "PARTEP/C/2/CodigoOperario/ftString/10/*",
        "PARTEP/C/3/Importe/ftFloat/0/",
        "PARTEP/C/4/Hora/ftDateTime/0/*",
        "PARTEP/C/5/Linea/ftSmallint/0/",
        "PARTEP/C/6/Nota/ftMemo/0/",
        "PARTEP/C/7/Titulo/ftWideString/40/",
        "PARTEP/C/8/Foto/ftBlob/0/",
        "PARTEP/C/9/Firma/ftBlob/200/",
        "PARTEP/C/10/Id/ftAutoInc/0/",
        "PARTEP/C/11/Cantidad/ftInteger/0/",
        "PARTEP/I/1/<Primary>/CodigoOperario;Hora",
        "PARTEP/I/2/Clave2/Fecha;Linea",
        "PARTEP/I/3/PorImporte/Importe;CodigoOperario",
    });
    // The whole script runs as one text too, the indexes after the table.
    form().Database->Conexion().execute(ArchivosEstructura::GetScriptTabla(definicion));
    EXPECT_EQ(form().GetScriptCfgTablaFromDB(QStringLiteral("PARTEP"), QString()),
              TextoDeLineas(definicion));

    // A column added later comes last, where the table has it.
    form().Database->Conexion().execute(
        QStringLiteral("ALTER TABLE PARTEP ADD Turno VARCHAR(2) DEFAULT '' NULL"));
    QStringList conTurno = definicion;
    conTurno.insert(11, QStringLiteral("PARTEP/C/12/Turno/ftString/2/"));
    EXPECT_EQ(form().GetScriptCfgTablaFromDB(QStringLiteral("PARTEP"), QString()),
              TextoDeLineas(conTurno));

    // Read through the table's database by name: the company's, and a catalog none of the
    // form's connections holds.
    EXPECT_EQ(form().GetScriptCfgTablaFromDB(QStringLiteral("PARTEP"), catalogName),
              TextoDeLineas(conTurno));
    const QString otra = newCatalog(QStringLiteral("OTRA"));
    connect(otra)->execute(ArchivosEstructura::GetScriptTabla(
        scriptsTablaLineas({"PARTEP/C/1/Clave/ftInteger/0/*"}), QStringLiteral("Tabla")));
    EXPECT_EQ(form().GetScriptCfgTablaFromDB(QStringLiteral("PARTEP"), otra),
              QStringLiteral("PARTEP/C/1/Clave/ftInteger/0/*\r\nPARTEP/I/1/<Primary>/Clave\r\n"));
    EXPECT_TRUE(guion->shown().empty());

    EXPECT_EQ(form().GetScriptCfgTablaFromDB(QStringLiteral("NOEXISTE"), QString()), QString());
    EXPECT_TRUE(guion->shown().empty());
    // A database that cannot be reached is no empty definition: the failure reaches the caller.
    EXPECT_THROW(form().GetScriptCfgTablaFromDB(QStringLiteral("PARTEP"),
                                                catalogName + QStringLiteral("NOEXISTE")),
                 plat::sql::SqlError);
    EXPECT_TRUE(guion->shown().empty());
}

TEST_P(ScriptsTablaDb, LasTablasGeneralesSeLeenEnLaBaseGeneral)
{
    const QStringList empresa = scriptsTablaLineas(
        {"EMPRESA/C/1/Codigo/ftInteger/0/*", "EMPRESA/C/2/Nombre/ftString/100/"});
    crear(form().DatabaseGeneral, empresa);
    EXPECT_EQ(form().GetScriptCfgTablaFromDB(QStringLiteral("EMPRESA"), QString()),
              TextoDeLineas(empresa) + QStringLiteral("EMPRESA/I/1/<Primary>/Codigo\r\n"));
    EXPECT_EQ(form().GetScriptCfgTablaFromDB(QStringLiteral("EMPRESA"), catalogName), QString());
}

TEST_P(ScriptsTablaDb, CamposDeUsuario)
{
    const QString texto = TextoDeLineas(scriptsTablaLineas(
        {"MARCAJE/C/1/Numero/ftInteger/0/*/|2026", "MARCAJE/I/1/<Primary>/Numero///|2026"}));
    // No CAMPOUSR yet: no user fields, and nothing to tell.
    EXPECT_EQ(ArchivosEstructura::GetScriptCfgTabla(QStringLiteral("MARCAJE"), texto, QString()),
              texto);
    EXPECT_TRUE(guion->shown().empty());

    crear(form().DatabaseGeneral,
          scriptsTablaLineas(
              {"CAMPOUSR/C/1/NombreTabla/ftString/30/*", "CAMPOUSR/C/2/NombreCampo/ftString/30/*",
               "CAMPOUSR/C/3/TipoCampo/ftString/15/", "CAMPOUSR/C/4/LongitudCampo/ftSmallint/0/",
               "CAMPOUSR/C/5/OrdenCampo/ftSmallint/0/"}));
    for (const char *fila :
         {"'MARCAJE', 'Turno', 'Alfanumerico', 2, 1", "'MARCAJE', 'Horas', 'Numerico', 0, 2",
          "'MARCAJE', 'Activo', 'Logico', 1, 3", "'MARCAJE', 'Notas', 'Texto', 0, 0",
          "'MARCAJE', 'Dia', 'Fecha', 0, 4", "'OPERARIO', 'Turno', 'Entero', 0, 1"}) {
        form().DatabaseGeneral->Conexion().execute(
            QStringLiteral("INSERT INTO CAMPOUSR (NombreTabla, NombreCampo, TipoCampo, "
                           "LongitudCampo, OrdenCampo) VALUES (%1)")
                .arg(QLatin1String(fila)));
    }
    const QString usuario = TextoDeLineas(scriptsTablaLineas({
        "MARCAJE/C/1000/Notas/ftMemo/0/",
        "MARCAJE/C/1001/Turno/ftString/2/",
        "MARCAJE/C/1002/Horas/ftFloat/0/",
        "MARCAJE/C/1004/Dia/ftDateTime/0/",
    }));
    EXPECT_EQ(ArchivosEstructura::GetScriptCfgTabla(QStringLiteral("MARCAJE"), texto,
                                                    QStringLiteral("CamposUsuario")),
              usuario);
    EXPECT_EQ(ArchivosEstructura::GetScriptCfgTabla(QStringLiteral("MARCAJE"), texto, QString()),
              QStringLiteral("MARCAJE/C/1/Numero/ftInteger/0/*/|2026\r\n") + usuario +
                  QStringLiteral("MARCAJE/I/1/<Primary>/Numero///|2026\r\n"));
    EXPECT_EQ(
        ArchivosEstructura::GetCamposTablaFromScript(
            QStringLiteral("MARCAJE"),
            ArchivosEstructura::GetScriptCfgTabla(QStringLiteral("MARCAJE"), texto, QString()),
            QString()),
        TextoDeLineas({QStringLiteral("Numero"), QStringLiteral("Notas"), QStringLiteral("Turno"),
                       QStringLiteral("Horas"), QStringLiteral("Dia")}));
    // The user fields make columns of the table's script.
    const QStringList lineas = LineasDeTexto(
        ArchivosEstructura::GetScriptCfgTabla(QStringLiteral("MARCAJE"), texto, QString()));
    crear(form().Database, lineas);
    EXPECT_EQ(form().GetScriptCfgTablaFromDB(QStringLiteral("MARCAJE"), QString()),
              TextoDeLineas(scriptsTablaLineas({
                  "MARCAJE/C/1/Numero/ftInteger/0/*",
                  "MARCAJE/C/2/Notas/ftMemo/0/",
                  "MARCAJE/C/3/Turno/ftString/2/",
                  "MARCAJE/C/4/Horas/ftFloat/0/",
                  "MARCAJE/C/5/Dia/ftDateTime/0/",
                  "MARCAJE/I/1/<Primary>/Numero",
              })));
    EXPECT_TRUE(guion->shown().empty());
}

// Every table of the program's own structure files is created from its lines, and the catalog
// gives back its columns, key and indexes as the files define them.
TEST_P(ScriptsTablaDb, LasTablasDelProgramaSeCreanComoSeDefinen)
{
    Servicios().PathBaseDatosGeneral.clear();
    ASSERT_TRUE(QFileInfo::exists(GetArchivoDATABASETXT()))
        << GetArchivoDATABASETXT().toStdString();
    const QString texto =
        ArchivosEstructura::GetArchivoCfg(GetArchivoDATABASETXT(), QString(), QString());
    const QStringList tablas =
        LineasDeTexto(ArchivosEstructura::GetTablasArchivoCfg(texto, QString()));
    ASSERT_FALSE(tablas.isEmpty());
    for (const QString &tabla : tablas) {
        const QStringList lineas = LineasDeTexto(
            ArchivosEstructura::GetScriptCfgTabla(tabla, texto, QStringLiteral("Campos,Indices")));
        crear(form().Database, lineas);

        // The catalog's lines: columns in order with their key marks; the primary key's fields
        // in the columns' order, which is how the key is written.
        QStringList esperadas;
        QStringList clave;
        int columna = 0;
        for (const QString &linea : lineas) {
            if (ElementoDefinicion(linea, 1) != QLatin1String("C"))
                continue;
            esperadas.append(scriptsTablaComoCatalogo(linea, ++columna));
            if (ElementoDefinicion(linea, 6) == QLatin1String("*"))
                clave.append(NormalizarNombreColumna(ElementoDefinicion(linea, 3)));
        }
        for (const QString &linea : lineas) {
            if (ElementoDefinicion(linea, 3) != QLatin1String("<Primary>"))
                continue;
            QStringList primaria = ElementoDefinicion(linea, 4).split(u';');
            QStringList marcada = clave;
            primaria.sort();
            marcada.sort();
            EXPECT_EQ(primaria, marcada) << "la clave de " << tabla.toStdString();
        }
        int indice = 0;
        if (!clave.isEmpty())
            esperadas.append(tabla + QStringLiteral("/I/") + QString::number(++indice) +
                             QStringLiteral("/<Primary>/") + clave.join(u';'));
        for (const QString &linea : lineas) {
            if (ElementoDefinicion(linea, 1) == QLatin1String("I") &&
                ElementoDefinicion(linea, 3) != QLatin1String("<Primary>")) {
                esperadas.append(scriptsTablaComoCatalogo(linea, ++indice));
            }
        }
        EXPECT_EQ(form().GetScriptCfgTablaFromDB(tabla, catalogName), TextoDeLineas(esperadas))
            << tabla.toStdString();
    }
    EXPECT_TRUE(guion->shown().empty());
}
