/*
 * Exercises the creation of SQL tables from textual definitions, against real databases and once
 * per engine. A test takes the program's own structure files or writes others into a temporary
 * folder, calls the creating or opening methods of form(), and then compares the catalog, the rows
 * and the messages shown. The shared settings and presentador carry state from one step to the
 * next: the path of the general database has to name the folder before a creation, and the message
 * list is cleared between steps because the checks look at the whole of it. One test also runs a
 * second connection in a thread, to make two creations of a table overlap.
 */
#include "services/bases_datos_db_test_support.h"
#include "services/estructuras.h"

#include "common/literales_sql.h"

#include "data/table.h"

#include "base/presenter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <thread>

using Kind = plat::Presenter::Kind;

namespace {

// The lines that the catalog gives back for a table made from its definition: the columns in
// order, their names as SQL writes them and "*" on the key's; the primary key over the marked
// columns; then the other indexes with their fields.
QString creacionLineasCatalogo(const QString &tabla, const QStringList &definicion)
{
    // columnas is also the result: the index lines are added behind the last column at the end, so
    // columns come first however the definition mixes the two kinds.
    QStringList columnas;
    QStringList clave;
    QStringList indices;
    for (const QString &linea : definicion) {
        const QString nombre = NormalizarNombreColumna(ElementoDefinicion(linea, 3));
        if (ElementoDefinicion(linea, 1) == QLatin1String("C")) {
            const bool enClave = ElementoDefinicion(linea, 6) == QLatin1String("*");
            // The position is counted here and the number written in the definition is ignored,
            // because the catalog numbers the columns as it finds them.
            columnas.append(tabla + QStringLiteral("/C/") + QString::number(columnas.size() + 1) +
                            u'/' + nombre + u'/' + ElementoDefinicion(linea, 4) + u'/' +
                            ElementoDefinicion(linea, 5) + u'/' +
                            (enClave ? QStringLiteral("*") : QString()));
            // The key's order is that of the marked column lines; the field list of a <Primary>
            // line plays no part.
            if (enClave)
                clave.append(nombre);
        } else if (ElementoDefinicion(linea, 1) == QLatin1String("I") &&
                   nombre != QLatin1String("<Primary>")) {
            // For an index, element 4 holds its fields. The catalog separates them with ";", so
            // "Codigo,Fecha" is expected back as "Codigo;Fecha". Field names are not normalised
            // here, unlike column names.
            indices.append(nombre + u'/' + ElementoDefinicion(linea, 4).replace(u',', u';'));
        }
    }
    // Put in front, the primary key takes number 1. A definition without marked columns gets no
    // such line, and its first other index is number 1 instead.
    if (!clave.isEmpty())
        indices.prepend(QStringLiteral("<Primary>/") + clave.join(u';'));
    // Index numbers start again at 1, apart from the columns. With a key, a definition line
    // "I/2/Clave2" is expected as 2; without one it would be expected as 1, whatever the
    // definition says.
    for (qsizetype i = 0; i < indices.size(); ++i)
        columnas.append(tabla + QStringLiteral("/I/") + QString::number(i + 1) + u'/' +
                        indices.at(i));
    return TextoDeLineas(columnas);
}

// Opening for writing empties an existing file, so a second call replaces the text. The assertion
// needs a function that returns nothing, and its failure leaves only this function: the calling
// test goes on.
void creacionEscribir(const QString &archivo, const QString &texto)
{
    // The file is closed when this object goes at the end of the function, so the text is complete
    // on disk before a creation reads it.
    QFile salida(archivo);
    ASSERT_TRUE(salida.open(QIODevice::WriteOnly));
    salida.write(texto.toUtf8());
}

} // namespace

// Adds to the database fixture a folder for structure files and the modules that own temporary
// tables. GoogleTest builds a new object for each test and engine, so neither files nor modules
// pass from one test to another.
class CreacionTablasDb : public BasesDatosDbTest
{
protected:
    // Structure files of the test's own: DATABASE.TXT and its companions in a folder that the
    // general database's path names.
    void estructuras(const QString &principal, const QString &especial = {},
                     const QString &complementario = {})
    {
        // As in creacionEscribir, a failed assertion leaves this method only, not the test that
        // called it.
        ASSERT_TRUE(carpeta.isValid());
        // This setting is what leads the creation to the test's files, so it has to be in place
        // before the form is asked for a table.
        Servicios().PathBaseDatosGeneral = carpeta.path();
        creacionEscribir(carpeta.filePath(QStringLiteral("DATABASE.TXT")), principal);
        // Both companions are written even when empty: a second call within a test then leaves no
        // definition behind from the first.
        creacionEscribir(carpeta.filePath(QStringLiteral("DATABASE.ESP")), especial);
        creacionEscribir(carpeta.filePath(QStringLiteral("DATABASE.VRT")), complementario);
    }

    // A data module of the application that owns temporary tables.
    plat::Component &modulo(const QString &nombre)
    {
        // The vector holds pointers, so the reference returned stays valid when a later call makes
        // the vector grow.
        propietarios.push_back(std::make_unique<plat::Component>(&plat::Component::Application()));
        propietarios.back()->SetName(nombre);
        return *propietarios.back();
    }

    // A test's local tables go when its body ends, before this runs, so a module is not destroyed
    // under a table that a unique_ptr still holds. The modules in turn go before the base class
    // takes its own part down.
    void TearDown() override
    {
        propietarios.clear();
        BasesDatosDbTest::TearDown();
    }

    // The folder and its files are deleted with the fixture object, after TearDown.
    QTemporaryDir carpeta;
    std::vector<std::unique_ptr<plat::Component>> propietarios;
};
// The parameterised tests run only through this instantiation. Each body is repeated per engine,
// so its expectations have to hold on all of them unless it asks isPostgres().
INSTANTIATE_FOR_ENGINES(CreacionTablasDb);

// From empty databases, opening each table of the program's structure files creates it in its
// database, as the files define it; the table of companies starts with the first company.
TEST_P(CreacionTablasDb, AbrirCadaTablaLaCrea)
{
    // This gives the name of the first company's database and does not create it: LaPrimeraEmpresa
    // finds none after the same call.
    const QString primera = empresa(1);
    const QString definicion =
        ArchivosEstructura::GetArchivoCfg(GetArchivoDATABASETXT(), QString(), QString());
    const QStringList tablas =
        LineasDeTexto(ArchivosEstructura::GetTablasFromArchivoCfg(QString()));
    // Guards the loop: with an empty or shortened list it would pass while checking little or
    // nothing.
    ASSERT_GE(tablas.size(), 41);
    for (const QString &tabla : tablas) {
        TOKTTable componente(&form());
        componente.SetTableName(tabla);
        ASSERT_TRUE(form().AperturaTablaOK(componente)) << tabla.toStdString();
        EXPECT_TRUE(componente.Active());
        // The table was named without a schema; opening it leaves the name qualified with "dbo.".
        EXPECT_EQ(componente.TableName(), QStringLiteral("dbo.") + tabla);
        // A table belongs to one of two databases. The two existence checks below expect opposite
        // answers, so a table made in both, or in the wrong one, fails.
        const bool esGeneral = EsTablaBDGeneral(tabla);
        EXPECT_EQ(componente.DatabaseName(), esGeneral ? general : catalogName);
        EXPECT_EQ(baseGeneral().catalog().tableExists(tabla), esGeneral) << tabla.toStdString();
        EXPECT_EQ(empresaActual().catalog().tableExists(tabla), !esGeneral) << tabla.toStdString();
        // The left side is read back from the database and the right side is worked out from the
        // files, so a column, size, key or index lost on the way shows as a difference in text.
        // With no database named, the method has to find the right one for general and company
        // tables alike.
        EXPECT_EQ(form().GetScriptCfgTablaFromDB(tabla, QString()),
                  creacionLineasCatalogo(tabla,
                                         LineasDeTexto(ArchivosEstructura::GetScriptCfgTabla(
                                             tabla, definicion, QStringLiteral("Campos,Indices")))))
            << tabla.toStdString();
        // Opened again, it is there.
        componente.Close();
        // The second opening takes the other path, where the table exists and nothing has to be
        // created.
        EXPECT_TRUE(form().AperturaTablaOK(componente));
    }
    // Nothing in this test inserts a row: it comes from the creation of EMPRESA during the loop,
    // as does the database checked next.
    EXPECT_EQ(
        filas(baseGeneral(), QStringLiteral("SELECT Codigo, Nombre, Abreviatura FROM EMPRESA")),
        QStringList{QStringLiteral("1|Empresa 1|Empresa 1")});
    EXPECT_TRUE(baseGeneral().catalogExists(primera));
    // Creating a missing table on opening is silent; any message at all would fail here.
    EXPECT_TRUE(presentador->shown().empty());
}

// The company's tables made at once: each missing one as the files define it, in the company's
// database only; one already there is left as it is; a second call finds nothing to do.
TEST_P(CreacionTablasDb, LasTablasDeLaEmpresaSeCreanDeUnaVez)
{
    // Made by hand with a single column, unlike the definition, so that a replacement or a
    // completion of the table would show in the column count below.
    empresaActual().execute(QStringLiteral("CREATE TABLE MARCAJE (Numero INT DEFAULT 0, "
                                           "CONSTRAINT MARCAJE_Clave1 PRIMARY KEY (Numero))"));
    ASSERT_TRUE(form().CreacionTablasEmpresaOK());
    // A transaction left open would keep the new tables, and whatever this connection does next,
    // uncommitted.
    EXPECT_FALSE(empresaActual().inTransaction());
    const QString definicion =
        ArchivosEstructura::GetArchivoCfg(GetArchivoDATABASETXT(), QString(), QString());
    const QStringList tablas =
        LineasDeTexto(ArchivosEstructura::GetTablasFromArchivoCfg(QString()));
    ASSERT_GE(tablas.size(), 41);
    for (const QString &tabla : tablas) {
        SCOPED_TRACE(tabla.toStdString());
        const bool esGeneral = EsTablaBDGeneral(tabla);
        // For a general table both checks expect false: this call skips it altogether and does not
        // create it in the other database.
        EXPECT_EQ(empresaActual().catalog().tableExists(tabla), !esGeneral);
        EXPECT_FALSE(baseGeneral().catalog().tableExists(tabla));
        // General tables do not exist here, and MARCAJE is the one made by hand, so neither can
        // match its definition.
        if (esGeneral || tabla == QLatin1String("MARCAJE"))
            continue;
        EXPECT_EQ(form().GetScriptCfgTablaFromDB(tabla, QString()),
                  creacionLineasCatalogo(
                      tabla, LineasDeTexto(ArchivosEstructura::GetScriptCfgTabla(
                                 tabla, definicion, QStringLiteral("Campos,Indices")))));
    }
    // Still the single column Numero: the existing table was neither replaced nor extended.
    EXPECT_EQ(empresaActual().catalog().table(QStringLiteral("MARCAJE"))->columns.size(), 1u);
    // By now no company table is missing; the call has to answer true without a message and
    // without trying to create one again.
    EXPECT_TRUE(form().CreacionTablasEmpresaOK());
    EXPECT_TRUE(presentador->shown().empty());
}

// All or none: a table the server refuses leaves none of the others made before it, with a
// warning; a definition that is not valid stops it before any statement.
TEST_P(CreacionTablasDb, LasTablasDeLaEmpresaTodasONinguna)
{
    // BUENA is sound and comes first. MALINDICE passes the check of names and sizes, but its index
    // names a column that does not exist, which only the server finds out. The failure thus comes
    // when tables have already been made, and undoing them is what is tested.
    estructuras(QStringLiteral("BUENA/C/1/Codigo/ftInteger/0/*/|d\r\n"
                               "BUENA/I/2/Clave2/Codigo///|d\r\n"
                               "MALINDICE/C/1/Codigo/ftInteger/0/*/|d\r\n"
                               "MALINDICE/I/2/Clave2/NoExiste///|d\r\n"));
    // This call answers false where CreacionTablaOK, for the same definition, throws
    // plat::SilentAbort.
    EXPECT_FALSE(form().CreacionTablasEmpresaOK());
    EXPECT_FALSE(empresaActual().catalog().tableExists(QStringLiteral("BUENA")));
    EXPECT_FALSE(empresaActual().catalog().tableExists(QStringLiteral("MALINDICE")));
    EXPECT_FALSE(empresaActual().inTransaction());
    // The count is asserted first because first() on an empty list is not allowed. Only the
    // beginning is compared: what follows "Mensaje: " is the engine's own wording.
    ASSERT_EQ(presentador->texts(Kind::Warning).size(), 1);
    EXPECT_TRUE(presentador->texts(Kind::Warning)
                    .first()
                    .startsWith(QStringLiteral("No es posible crear el índice en SQL. Mensaje: ")));

    // Without this the warning of the first half would still be in the list that is compared whole
    // below.
    presentador->clear();
    // Now the fault is in the definition itself: "xx" is no size. BUENA comes before it and is
    // valid, yet it must not be created, since the definitions are checked before the first
    // statement runs.
    estructuras(QStringLiteral("BUENA/C/1/Codigo/ftInteger/0/*/|d\r\n"
                               "MALA/C/1/Codigo/ftString/xx/*/|d\r\n"));
    EXPECT_FALSE(form().CreacionTablasEmpresaOK());
    EXPECT_FALSE(empresaActual().catalog().tableExists(QStringLiteral("BUENA")));
    EXPECT_EQ(presentador->texts(Kind::Warning),
              QStringList{QStringLiteral("¡No es posible crear la tabla SQL MALA!. Motivo: el "
                                         "tamaño xx de la columna Codigo no es válido.")});
}

// Opening a missing MARCAJE creates it with its primary key and four further indexes. The open
// table then goes by the key's fields until another index is named.
TEST_P(CreacionTablasDb, MarcajeSeCreaConSusIndicesAlAbrirla)
{
    TOKTTable marcajes(&form());
    marcajes.SetTableName(QStringLiteral("MARCAJE"));
    ASSERT_TRUE(form().AperturaTablaOK(marcajes));
    const std::optional<plat::sql::TableDefinition> definicion =
        empresaActual().catalog().table(QStringLiteral("MARCAJE"));
    ASSERT_TRUE(definicion.has_value());
    // Each index becomes a line such as "MARCAJE_Clave2=CodigoOperario,Fecha,Hora". The lines are
    // sorted before the comparison, so the order in which an engine lists its indexes does not
    // matter, while the order of the fields within an index does.
    QStringList indices;
    for (const plat::sql::IndexDefinition &indice : definicion->indexes)
        indices.append(indice.name + u'=' + indice.columns.join(u',') +
                       (indice.primaryKey ? QStringLiteral(" (primaria)") : QString()));
    indices.sort();
    EXPECT_EQ(indices,
              (QStringList{QStringLiteral("MARCAJE_Clave1=Numero (primaria)"),
                           QStringLiteral("MARCAJE_Clave2=CodigoOperario,Fecha,Hora"),
                           QStringLiteral("MARCAJE_Clave3=CodigoProceso,Fecha,Hora"),
                           QStringLiteral("MARCAJE_Clave4=TipoMarcaje,Fecha"),
                           QStringLiteral("MARCAJE_Clave5=CodigoProceso,TipoMarcaje,Fecha,Hora")}));
    // No index has been chosen yet, so the fields are those of the primary key.
    EXPECT_EQ(marcajes.NombresCamposIndice(), QStringList{QStringLiteral("Numero")});
    // The index is named as in the structure files, without the table's prefix; in the database it
    // is MARCAJE_Clave2.
    marcajes.SetIndexName(QStringLiteral("Clave2"));
    EXPECT_EQ(marcajes.NombresCamposIndice(),
              (QStringList{QStringLiteral("CodigoOperario"), QStringLiteral("Fecha"),
                           QStringLiteral("Hora")}));
    EXPECT_TRUE(presentador->shown().empty());
}

// The special file's block comes before the main file's; a complementary file adds lines to a
// table and brings tables of its own; the site's user fields follow the table's columns.
TEST_P(CreacionTablasDb, ArchivosEspecialYComplementarioYCamposDeUsuario)
{
    // OTRA stands in both the main and the special file with different columns, so the result
    // tells which block was used. TERCERA exists only in the complementary file. CUARTA and QUINTA
    // are sound here and are spoiled only by their user fields below.
    estructuras(QStringLiteral("PRUEBA/C/1/Codigo/ftInteger/0/*/|d\r\n"
                               "PRUEBA/C/2/Nombre/ftString/20//|d\r\n"
                               "PRUEBA/C/3/Año/ftSmallint/0/*/|d\r\n"
                               "PRUEBA/I/1/<Primary>/Codigo;Año///|d\r\n"
                               "OTRA/C/1/Id/ftInteger/0/*/|d\r\n"
                               "CUARTA/C/1/Id/ftInteger/0/*/|d\r\n"
                               "QUINTA/C/1/Id/ftInteger/0/*/|d\r\n"),
                QStringLiteral("OTRA/C/1/Id/ftInteger/0/*/|e\r\n"
                               "OTRA/C/2/Especial/ftString/5//|e\r\n"),
                QStringLiteral("[Definiciones Complementarias]\r\n"
                               "PRUEBA/C/4/Cod-Postal/ftString/5//|v\r\n"
                               "PRUEBA/I/2/Clave2/Nombre;Cod-Postal///|v\r\n"
                               "[Definiciones Nuevas o Sustitutivas]\r\n"
                               "TERCERA/C/1/Clave/ftString/10/*/|v\r\n"));
    // The table of user fields is made in the general database from a definition of its own, not
    // from the files above. The 30 characters of NombreCampo just hold the longest name inserted
    // below, which has exactly 30.
    baseGeneral().execute(ArchivosEstructura::GetScriptTabla(LineasDeTexto(QStringLiteral(
        "CAMPOUSR/C/1/NombreTabla/ftString/30/*\r\nCAMPOUSR/C/2/NombreCampo/ftString/30/*\r\n"
        "CAMPOUSR/C/3/TipoCampo/ftString/15/\r\nCAMPOUSR/C/4/LongitudCampo/ftSmallint/0/\r\n"
        "CAMPOUSR/C/5/OrdenCampo/ftSmallint/0/\r\n"))));
    // Values in order: table, field, type, length and position. Notas is inserted first with
    // position 2 and Turno second with position 1, so the expected order shows that the position
    // decides and not the insertion.
    for (const char *fila : {"'PRUEBA', 'Notas', 'Texto', 0, 2",
                             "'PRUEBA', 'Turno', "
                             "'Alfanumerico', 2, 1",
                             "'CUARTA', 'Mal campo', 'Entero', 0, 1",
                             // An empty name first, then one that carries a statement.
                             "'QUINTA', '', 'Entero', 0, 1",
                             "'QUINTA', 'Id INT); DROP TABLE PRUEBA; --', 'Entero', 0, 2"}) {
        baseGeneral().execute(QStringLiteral("INSERT INTO CAMPOUSR (NombreTabla, NombreCampo, "
                                             "TipoCampo, LongitudCampo, OrdenCampo) VALUES (%1)")
                                  .arg(QLatin1String(fila)));
    }

    EXPECT_TRUE(
        form().CreacionTablaSQLOk(QStringLiteral("PRUEBA"), QStringLiteral("Database"), QString()));
    // Three columns come from the main file, the fourth from the complementary one, then Turno and
    // Notas. "Año" becomes A_o and "Cod-Postal" becomes CodPostal, in the index fields as well as
    // in the columns. The type Alfanumerico gives ftString with its length, Texto gives ftMemo.
    EXPECT_EQ(form().GetScriptCfgTablaFromDB(QStringLiteral("PRUEBA"), QString()),
              TextoDeLineas({QStringLiteral("PRUEBA/C/1/Codigo/ftInteger/0/*"),
                             QStringLiteral("PRUEBA/C/2/Nombre/ftString/20/"),
                             QStringLiteral("PRUEBA/C/3/A_o/ftSmallint/0/*"),
                             QStringLiteral("PRUEBA/C/4/CodPostal/ftString/5/"),
                             QStringLiteral("PRUEBA/C/5/Turno/ftString/2/"),
                             QStringLiteral("PRUEBA/C/6/Notas/ftMemo/0/"),
                             QStringLiteral("PRUEBA/I/1/<Primary>/Codigo;A_o"),
                             QStringLiteral("PRUEBA/I/2/Clave2/Nombre;CodPostal")}));
    // A user field of text may be left empty.
    empresaActual().execute(
        QStringLiteral("INSERT INTO PRUEBA (Codigo, A_o, Notas) VALUES (1, 2024, NULL)"));
    EXPECT_EQ(
        filas(empresaActual(), QStringLiteral("SELECT Codigo FROM PRUEBA WHERE Notas IS NULL")),
        QStringList{QStringLiteral("1")});

    EXPECT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("OTRA"), QString(), QString()));
    // The second column proves that the special file's block was taken. Neither block has a
    // <Primary> line: the key comes from the "*" on Id.
    EXPECT_EQ(form().GetScriptCfgTablaFromDB(QStringLiteral("OTRA"), QString()),
              QStringLiteral("OTRA/C/1/Id/ftInteger/0/*\r\nOTRA/C/2/Especial/ftString/5/\r\n"
                             "OTRA/I/1/<Primary>/Id\r\n"));
    EXPECT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("TERCERA"), QString(), QString()));
    EXPECT_TRUE(empresaActual().catalog().tableExists(QStringLiteral("TERCERA")));
    EXPECT_TRUE(presentador->shown().empty());

    // A name that is no plain identifier never reaches a statement.
    EXPECT_FALSE(form().CreacionTablaSQLOk(QStringLiteral("CUARTA"), QString(), QString()));
    // The refusal covers the whole table: it is not created without the offending field.
    EXPECT_FALSE(empresaActual().catalog().tableExists(QStringLiteral("CUARTA")));
    EXPECT_EQ(presentador->texts(Kind::Warning),
              QStringList{QStringLiteral("¡No es posible crear la tabla SQL CUARTA!. Motivo: el "
                                         "nombre Mal campo no es válido.")});
    presentador->clear();
    // Both user fields of QUINTA are unusable. The one with position 1, the empty name, is
    // reported, and the check stops there with a single warning.
    EXPECT_FALSE(form().CreacionTablaSQLOk(QStringLiteral("QUINTA"), QString(), QString()));
    EXPECT_FALSE(empresaActual().catalog().tableExists(QStringLiteral("QUINTA")));
    // PRUEBA, which the second field's text names in a DROP, is still there.
    EXPECT_TRUE(empresaActual().catalog().tableExists(QStringLiteral("PRUEBA")));
    EXPECT_EQ(presentador->texts(Kind::Warning),
              QStringList{QStringLiteral("¡No es posible crear la tabla SQL QUINTA!. Motivo: el "
                                         "nombre vacío no es válido.")});
    presentador->clear();
    // Here the table name itself is no identifier. Only the number of warnings is fixed, not the
    // text.
    EXPECT_FALSE(form().CreacionTablaSQLOk(QStringLiteral("PRUEBA;DROP"), QString(), QString()));
    EXPECT_EQ(presentador->texts(Kind::Warning).size(), 1);

    // The main file and a special file named by the caller: no complementary file then.
    const QString sitio = carpeta.filePath(QStringLiteral("SITIO.ESP"));
    // This file defines PRUEBA with the single column Sitio, so its block is easy to tell from the
    // one in DATABASE.TXT.
    creacionEscribir(sitio, QStringLiteral("PRUEBA/C/1/Sitio/ftString/4/*/|s\r\n"));
    TOKTTable enGeneral(&form());
    // The company's database already has a PRUEBA. Naming the general database puts this one
    // beside it, without a clash.
    enGeneral.SetDatabaseName(general);
    enGeneral.SetTableName(QStringLiteral("PRUEBA"));
    EXPECT_TRUE(form().CreacionTablaOK(
        enGeneral, carpeta.filePath(QStringLiteral("DATABASE.TXT")) + u';' + sitio, -1));
    EXPECT_EQ(enGeneral.TableName(), QStringLiteral("dbo.PRUEBA"));
    // Sitio alone comes from the files: the caller's special file wins over the main one, and
    // CodPostal is missing because the complementary file was not read. The user fields Turno and
    // Notas are still added.
    EXPECT_EQ(form().GetScriptCfgTablaFromDB(QStringLiteral("PRUEBA"), general),
              QStringLiteral("PRUEBA/C/1/Sitio/ftString/4/*\r\nPRUEBA/C/2/Turno/ftString/2/\r\n"
                             "PRUEBA/C/3/Notas/ftMemo/0/\r\nPRUEBA/I/1/<Primary>/Sitio\r\n"));
}

// A definition given inline makes the calling module's own work table on this station, in the
// general database, built anew on each call; other stations and instances get tables of their
// own.
TEST_P(CreacionTablasDb, TablasTemporalesDeCadaPuesto)
{
    // The first line marks the text as an inline definition. The table element of the lines below
    // is left empty, since the program gives the table its name.
    const QString definicion = QStringLiteral("Tabla Temporal\r\n"
                                              "/C/1/Linea/ftInteger/0/*\r\n"
                                              "/C/2/NumeroOrden/ftString/29/\r\n"
                                              "/I/1/<Primary>/Linea\r\n"
                                              "/I/2/PorOrden/NumeroOrden\r\n");
    plat::Component &propietario = modulo(QStringLiteral("MDPrueba"));
    // Each table gets the module as its owner, which is where the name's ending comes from. The
    // checks are EXPECT because a lambda that returns a value cannot use ASSERT.
    auto crear = [&](const QString &texto) {
        auto tabla = std::make_unique<TOKTTable>(&propietario);
        EXPECT_TRUE(form().CreacionTablaOK(*tabla, texto, -1));
        EXPECT_TRUE(tabla->Active());
        EXPECT_TRUE(tabla->Exclusive());
        EXPECT_EQ(tabla->DatabaseName(), general);
        return tabla;
    };
    const auto primera = crear(definicion);
    // The name joins a number, which depends on the station and the instance, to the owner's name.
    EXPECT_EQ(primera->TableName(), QStringLiteral("dbo.TEMP000001_MDPrueba"));
    const std::optional<plat::sql::TableDefinition> creada =
        baseGeneral().catalog().table(QStringLiteral("TEMP000001_MDPrueba"));
    ASSERT_TRUE(creada.has_value());
    // The primary key and PorOrden.
    EXPECT_EQ(creada->indexes.size(), 2u);
    // A marker row: it has to outlive the creations for another station and disappear when this
    // same table is built anew.
    baseGeneral().execute(
        QStringLiteral("INSERT INTO TEMP000001_MDPrueba (Linea, NumeroOrden) VALUES (1, 'OF1')"));

    // From here the program takes itself for another station, with the same module and the same
    // definition.
    FijarIdentificadorPuesto(QStringLiteral("PUESTO2"));
    const auto otroPuesto = crear(definicion);
    EXPECT_EQ(otroPuesto->TableName(), QStringLiteral("dbo.TEMP000002_MDPrueba"));
    // The first station's table still holds its row, so the creation for PUESTO2 did not touch it.
    EXPECT_EQ(filas(baseGeneral(), QStringLiteral("SELECT Linea FROM TEMP000001_MDPrueba")),
              QStringList{QStringLiteral("1")});

    // Back to the station the test started as; the last creation below returns to TEMP000001
    // because of it.
    FijarIdentificadorPuesto(QStringLiteral("PUESTO1"));
    // "Tabla Temporal" has 14 characters, so mid(14) keeps everything from the first line break on
    // and only the heading changes. The different heading asks for a second instance, which takes
    // number 3: the numbers run on across stations.
    const auto otraInstancia = crear(QStringLiteral("Tabla Temporal 2") + definicion.mid(14));
    EXPECT_EQ(otraInstancia->TableName(), QStringLiteral("dbo.TEMP000003_MDPrueba"));
    // Station, module and heading are those of the first call, so the same name comes back. The
    // row is gone, which shows that the table was made again and not reused.
    const auto deNuevo = crear(definicion);
    EXPECT_EQ(deNuevo->TableName(), QStringLiteral("dbo.TEMP000001_MDPrueba"));
    EXPECT_TRUE(
        filas(baseGeneral(), QStringLiteral("SELECT Linea FROM TEMP000001_MDPrueba")).isEmpty());
    EXPECT_TRUE(presentador->shown().empty());
}

// Two stations create the same missing table at once: both go on with the table.
TEST_P(CreacionTablasDb, DosPuestosCreanLaMismaTabla)
{
    // The other station has made it already: it is taken as it is.
    const QString incidencias = ArchivosEstructura::GetScriptTabla(
        LineasDeTexto(ArchivosEstructura::GetScriptCfgTabla(
            QStringLiteral("INCIDENC"),
            ArchivosEstructura::GetArchivoCfg(GetArchivoDATABASETXT(), {}, {}), {})),
        QStringLiteral("Tabla"));
    // The table is made and filled through db, outside form(), as another station would do it.
    db->execute(incidencias);
    db->execute(QStringLiteral("INSERT INTO INCIDENC (Codigo, Descripcion) VALUES (3, 'Avería')"));
    // The answer is true although nothing had to be created, and the row checked next shows that
    // the existing table was not replaced.
    EXPECT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("INCIDENC"), QString(), QString()));
    EXPECT_EQ(filas(*db, QStringLiteral("SELECT Descripcion FROM INCIDENC")),
              QStringList{QStringLiteral("Avería")});

    // The other station's CREATE is under way, not committed, while this station finds the
    // table missing and creates it too. On PostgreSQL the other station commits once this
    // one waits for it; SQLite has no such sign, so there it commits a moment later.
    const QStringList script =
        ArchivosEstructura::GetScriptTabla(
            LineasDeTexto(ArchivosEstructura::GetScriptCfgTabla(
                QStringLiteral("MARCAJE"),
                ArchivosEstructura::GetArchivoCfg(GetArchivoDATABASETXT(), {}, {}), {})),
            QStringLiteral("Tablas,Indices"))
            .split(QStringLiteral("; "), Qt::SkipEmptyParts);
    // The server process of the company's connection, which the thread looks for among those
    // waiting. It is read before the thread starts, because that connection is busy once the
    // opening begins.
    const QString puesto = filas(empresaActual(), QStringLiteral("SELECT @@SPID")).value(0);
    std::unique_ptr<plat::sql::Connection> otro = connect(catalogName);
    otro->open();
    // The transaction stays open on purpose: its tables are not visible to other connections until
    // the commit, so the opening below finds MARCAJE missing.
    otro->beginTransaction();
    // The script was split at "; " above and runs one statement at a time; the split relies on no
    // statement holding that sequence inside it.
    for (const QString &sentencia : script)
        otro->execute(sentencia);
    // The thread works on otro and this test leaves that connection alone until the join, so no
    // connection is used from both sides at once.
    std::thread otroPuesto([&] {
        if (isPostgres()) {
            // The watcher needs a connection of its own: otro is inside its transaction and the
            // station's connection is the one expected to wait.
            std::unique_ptr<plat::sql::Connection> vigia = connect(catalogName);
            vigia->open();
            // At most 3000 rounds of 10 ms, about 30 seconds. After that the commit is made
            // anyway, so the test ends even if no wait is seen.
            for (int intento = 0; intento < 3000; ++intento) {
                if (!filas(*vigia, QStringLiteral("SELECT pid FROM pg_locks WHERE NOT granted "
                                                  "AND pid = ") +
                                       puesto)
                         .isEmpty()) {
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        } else {
            // A fixed delay stands in for the sign: it gives the opening time to reach its own
            // CREATE while the other is still uncommitted.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        otro->commit();
    });
    TOKTTable marcajes(&form());
    marcajes.SetTableName(QStringLiteral("MARCAJE"));
    // The answer is kept and checked after the join. An assertion that left the test here would
    // destroy a running thread, which ends the whole program.
    const bool abierta = form().AperturaTablaOK(marcajes);
    otroPuesto.join();
    EXPECT_TRUE(abierta);
    EXPECT_TRUE(marcajes.Active());
    EXPECT_TRUE(presentador->shown().empty());
}

// A statement that the server refuses undoes the creation and ends it without a further report.
TEST_P(CreacionTablasDb, UnaCreacionQueFallaSeDeshace)
{
    // Both definitions pass the check of names and sizes and fail at the server, at different
    // steps: MALINDICE when its index is created, MALTIPO already in CREATE TABLE, because it has
    // two columns called Codigo.
    estructuras(QStringLiteral("MALINDICE/C/1/Codigo/ftInteger/0/*/|d\r\n"
                               "MALINDICE/I/2/Clave2/NoExiste///|d\r\n"
                               "MALTIPO/C/1/Codigo/ftString/10/*/|d\r\n"
                               "MALTIPO/C/2/Codigo/ftInteger/0//|d\r\n"));
    TOKTTable tabla(&form());
    tabla.SetTableName(QStringLiteral("MALINDICE"));
    // The creation shows its warning and then throws plat::SilentAbort, so the caller gives up
    // without reporting the same failure again.
    EXPECT_THROW(form().CreacionTablaOK(tabla), plat::SilentAbort);
    // The table had been made before its index failed, so its absence shows that the creation was
    // undone.
    EXPECT_FALSE(empresaActual().catalog().tableExists(QStringLiteral("MALINDICE")));
    ASSERT_EQ(presentador->texts(Kind::Warning).size(), 1);
    EXPECT_TRUE(presentador->texts(Kind::Warning)
                    .first()
                    .startsWith(QStringLiteral("No es posible crear el índice en SQL. Mensaje: ")));
    EXPECT_FALSE(empresaActual().inTransaction());

    presentador->clear();
    // The same component serves again: a failed creation must leave it usable for another table.
    tabla.SetTableName(QStringLiteral("MALTIPO"));
    EXPECT_THROW(form().CreacionTablaOK(tabla), plat::SilentAbort);
    ASSERT_EQ(presentador->texts(Kind::Warning).size(), 1);
    EXPECT_TRUE(
        presentador->texts(Kind::Warning)
            .first()
            .startsWith(QStringLiteral("¡No es posible crear la tabla SQL (Paso 1)!. Motivo: ")));
    // One box: the statement is for the error log and an administrator's details.
    EXPECT_EQ(presentador->shown().size(), 1u);
    EXPECT_FALSE(presentador->texts().first().contains(QStringLiteral("CREATE TABLE")));

    // Opening reports it once and answers false.
    presentador->clear();
    tabla.SetTableName(QStringLiteral("MALINDICE"));
    // AperturaTablaOK turns the exception into false. The single warning shows that it adds none
    // of its own, and the failure must not ask the program to end.
    EXPECT_FALSE(form().AperturaTablaOK(tabla));
    EXPECT_EQ(presentador->texts(Kind::Warning).size(), 1);
    EXPECT_FALSE(form().TerminacionSolicitada());
}

// A line of a structure file or a user field of the site that is no plain name or size stops the
// creation before any statement, and the warning says which; nothing of it ever runs.
TEST_P(CreacionTablasDb, LineasHostilesNoCreanNada)
{
    // Each H table carries one kind of unusable value: sizes in H1 to H5, names in H6, an index
    // field in H7 and a reserved word as a column in H8. INSERT is a reserved word as a table.
    // CAMPOS is sound in itself and is spoiled by its user field.
    estructuras(
        QStringLiteral("PRUEBA/C/1/Codigo/ftInteger/0/*/|d\r\n"
                       "H1/C/1/Codigo/ftString/10) DEFAULT ''; DROP TABLE PRUEBA; --/*/|d\r\n"
                       "H2/C/1/Codigo/ftString/xx/*/|d\r\n"
                       "H3/C/1/Codigo/ftString/0/*/|d\r\n"
                       "H4/C/1/Codigo/ftWideString/4001/*/|d\r\n"
                       "H5/C/1/Codigo/ftBlob/-1/|d\r\n"
                       "H6/C/1/Codigo/ftInteger/0/*/|d\r\nH6/C/2//ftInteger/0//|d\r\n"
                       "H6/C/3/X INT); DROP TABLE PRUEBA; --/ftInteger/0//|d\r\n"
                       "H7/C/1/Codigo/ftInteger/0/*/|d\r\n"
                       "H7/I/2/Clave2/Codigo); DROP TABLE PRUEBA; --///|d\r\n"
                       "INSERT/C/1/Codigo/ftString/10/*/|d\r\n"
                       "H8/C/1/Codigo/ftInteger/0/*/|d\r\nH8/C/2/Select/ftInteger/0//|d\r\n"
                       "CAMPOS/C/1/Codigo/ftInteger/0/*/|d\r\n"));
    // NombreCampo has 80 characters here, against 30 in the earlier test, because the name
    // inserted below for CAMPOS is 42 characters long.
    baseGeneral().execute(ArchivosEstructura::GetScriptTabla(LineasDeTexto(QStringLiteral(
        "CAMPOUSR/C/1/NombreTabla/ftString/30/*\r\nCAMPOUSR/C/2/NombreCampo/ftString/80/*\r\n"
        "CAMPOUSR/C/3/TipoCampo/ftString/15/\r\nCAMPOUSR/C/4/LongitudCampo/ftSmallint/0/\r\n"
        "CAMPOUSR/C/5/OrdenCampo/ftSmallint/0/\r\n"))));
    // PRUEBA is the witness: several of the lines try to drop it, and its row is looked for again
    // after the last case.
    ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("PRUEBA"), QString(), QString()));
    empresaActual().execute(QStringLiteral("INSERT INTO PRUEBA (Codigo) VALUES (1)"));

    // Table and expected reason. The reasons hold accented letters and are read as UTF-8; the
    // table names are plain ASCII.
    const struct
    {
        const char *tabla;
        const char *motivo;
    } casos[] = {
        {"H1",
         "el tamaño 10) DEFAULT ''; DROP TABLE PRUEBA; -- de la columna Codigo no es válido."},
        {"H2", "el tamaño xx de la columna Codigo no es válido."},
        {"H3", "el tamaño 0 de la columna Codigo no es válido."},
        {"H4", "el tamaño 4001 de la columna Codigo no es válido."},
        {"H5", "el tamaño -1 de la columna Codigo no es válido."},
        {"H6", "el nombre vacío no es válido."},
        // Names as SQL would write them: an index's fields split at ";", "-" left out.
        {"H7", "el nombre Codigo) no es válido."},
        // Words the dialect reserves: refused by the definition, not by the engine's syntax.
        {"INSERT", "el nombre INSERT es una palabra reservada de SQL y no puede nombrar una "
                   "tabla, una columna ni un índice."},
        {"H8", "el nombre Select es una palabra reservada de SQL y no puede nombrar una tabla, "
               "una columna ni un índice."},
        // From the site's user fields: a name that would end its element, and a size of none.
        {"CAMPOS", "el nombre X ftString 5) NULL); DROP TABLE PRUEBA;  no es válido."},
        {"CAMPOS2", "el tamaño 0 de la columna Texto no es válido."},
    };
    // In the CAMPOS name each "/" turns into a space, so it cannot begin another element, and the
    // "--" is left out. A space remains at its end, hence the two spaces before "no es válido" in
    // the expected text. CAMPOS2 asks for a text field of length 0.
    for (const char *fila :
         {"'CAMPOS', 'X/ftString/5) NULL); DROP TABLE PRUEBA; --', 'Entero', 0, 1",
          "'CAMPOS2', 'Texto', 'Alfanumerico', 0, 1"}) {
        baseGeneral().execute(QStringLiteral("INSERT INTO CAMPOUSR (NombreTabla, NombreCampo, "
                                             "TipoCampo, LongitudCampo, OrdenCampo) VALUES (%1)")
                                  .arg(QLatin1String(fila)));
    }
    // CAMPOS2 is defined only now, after PRUEBA was created, so the files have to be read again by
    // the calls that follow.
    creacionEscribir(carpeta.filePath(QStringLiteral("DATABASE.ESP")),
                     QStringLiteral("CAMPOS2/C/1/Codigo/ftInteger/0/*/|e\r\n"));
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.tabla);
        // Each case expects exactly one warning, and the list is compared whole, so the previous
        // case's has to go.
        presentador->clear();
        const QString tabla = QString::fromLatin1(caso.tabla);
        EXPECT_FALSE(form().CreacionTablaSQLOk(tabla, QString(), QString()));
        EXPECT_FALSE(empresaActual().catalog().tableExists(tabla));
        EXPECT_EQ(presentador->texts(Kind::Warning),
                  QStringList{QStringLiteral("¡No es posible crear la tabla SQL ") + tabla +
                              QStringLiteral("!. Motivo: ") + QString::fromUtf8(caso.motivo)});
    }
    // The row is still there: PRUEBA was neither dropped nor dropped and made again, which its
    // mere existence would not tell.
    EXPECT_EQ(filas(empresaActual(), QStringLiteral("SELECT Codigo FROM PRUEBA")),
              QStringList{QStringLiteral("1")});
    EXPECT_FALSE(empresaActual().inTransaction());
}

// The first company is entered when the table of companies itself is created, with its
// database; a table that only holds "EMPRESA" in its name brings no company.
TEST_P(CreacionTablasDb, LaPrimeraEmpresa)
{
    const QString primera = empresa(1);
    // EMPRESAS_GRUPO begins with the name of the companies' table, so a comparison by prefix or by
    // content would take it for that table.
    estructuras(QStringLiteral("EMPRESAS_GRUPO/C/1/Codigo/ftInteger/0/*/|d\r\n"
                               "EMPRESA/C/1/Codigo/ftInteger/0/*/|d\r\n"
                               "EMPRESA/C/2/Nombre/ftString/100//|d\r\n"
                               "EMPRESA/C/3/Abreviatura/ftString/100//|d\r\n"));
    // The apostrophe has to reach the row as written; put unescaped into an INSERT it would end
    // the text too early.
    Servicios().NombreEmpresaInstalacion = QStringLiteral("Talleres O'Brien");
    EXPECT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("EMPRESAS_GRUPO"),
                                          QStringLiteral("DatabaseGeneral"), QString()));
    // Only the table asked for was made, and no company database came with it.
    EXPECT_FALSE(baseGeneral().catalog().tableExists(QStringLiteral("EMPRESA")));
    EXPECT_FALSE(baseGeneral().catalogExists(primera));

    TOKTTable empresas(&form());
    empresas.SetTableName(QStringLiteral("EMPRESA"));
    ASSERT_TRUE(form().AperturaTablaOK(empresas));
    // The row is already visible in the component that caused the creation, without opening it
    // again.
    EXPECT_EQ(empresas.RecordCount(), 1);
    EXPECT_EQ(
        filas(baseGeneral(), QStringLiteral("SELECT Codigo, Nombre, Abreviatura FROM EMPRESA")),
        QStringList{QStringLiteral("1|Talleres O'Brien|Talleres O'Brien")});
    EXPECT_TRUE(baseGeneral().catalogExists(primera));
    // A database that exists is only configured.
    EXPECT_TRUE(form().CreacionBDEmpresaOK(1));
    EXPECT_TRUE(presentador->shown().empty());

    // Names placed in DDL are plain identifiers.
    EXPECT_FALSE(form().CreacionBaseDatosOK(QStringLiteral("X; DROP DATABASE ") + general));
    EXPECT_EQ(presentador->texts(Kind::Error).size(), 1);
    EXPECT_TRUE(baseGeneral().catalogExists(general));
}
