// The databases that the program makes, opened with the engines' own shells as an administrator
// opens them: sqlite3 with the program's loadable extension, psql with the catalog's schema and
// duv_sys as search path. The tools read every table as the program does, and what they write the
// program reads as its own, contents index included.
#include "services/bases_datos_db_test_support.h"
#include "services/estructuras.h"

#include "busqueda/consulta_busqueda.h"
#include "common/literales_sql.h"

#include "base/datetime.h"
#include "sql/values.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace {

// The searchable columns of ARTICULO, as a search's field list gives them.
const QStringList kCamposBusqueda = {QStringLiteral("Codigo,ftString,30"),
                                     QStringLiteral("Descripcion,ftString,100")};

// The loadable extension where the build puts it: lib/duvurov/ at the top of the build, one folder
// above this program's, as an installation holds it beside bin/.
QString extension()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../lib/duvurov/duvurov.so"));
}

} // namespace

class HerramientasExternasDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(form().CreacionTablasEmpresaOK());
        // Rows whose order without regard to case and accents differs from their bytes' order.
        for (const char *sentencia : {
                 "INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A1', 'Camión grúa')",
                 "INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A2', 'ábaco de madera')",
                 "INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A3', 'Zapata')",
                 "INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A4', 'Bisagra')",
                 "INSERT INTO MARCAJE (Numero, CodigoOperario, Fecha, Hora, TipoMarcaje) VALUES "
                 "(1, 7, '2026-03-16', '1899-12-30 08:00:00', 'entrada')",
                 "INSERT INTO MARCAJE (Numero, CodigoOperario, Fecha, Hora, TipoMarcaje) VALUES "
                 "(2, 7, '2026-03-16', '1899-12-30 17:30:00', 'Salida')",
                 "INSERT INTO MARCAJE (Numero, CodigoOperario, Fecha, Hora, TipoMarcaje) VALUES "
                 "(3, 8, '2026-03-15', '1899-12-30 07:45:00', 'ÉXITO')",
             })
            db->execute(QString::fromUtf8(sentencia));
        // Enough rows that a search for a rare word reads the contents index on both engines.
        QStringList relleno;
        for (int k = 0; k < 3000; k += 100) {
            QStringList valores;
            for (int n = k; n < k + 100; ++n)
                valores << QStringLiteral("('R%1', 'Pieza de relleno')")
                               .arg(n, 4, 10, QLatin1Char('0'));
            relleno << QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ") +
                           valores.join(QStringLiteral(", "));
        }
        ejecutar(relleno);
        // The contents index as the search form's administrator makes it.
        ASSERT_TRUE(db->createContainsIndex(QStringLiteral("ARTICULO"),
                                            TextoFilaBusqueda(kCamposBusqueda)));
    }

    // Runs Guion on Catalogo with the engine's own shell, as an administrator would: sqlite3 on
    // the catalog's file with the extension loaded, psql with the catalog's schema and duv_sys
    // as search path. Both stop at the first statement that fails, which fails the test. The
    // lines the statements printed, values separated by "|".
    QStringList herramienta(const QString &Catalogo, const QString &Guion)
    {
        QString programa;
        QStringList argumentos;
        QString texto = Guion;
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        if (isPostgres()) {
            programa = QStandardPaths::findExecutable(QStringLiteral("psql"));
            argumentos = {QStringLiteral("-X"), QStringLiteral("-q"),
                          QStringLiteral("-A"), QStringLiteral("-t"),
                          QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                          QStringLiteral("-d"), testsupport::postgresConnInfo()};
            texto.prepend(
                QStringLiteral("SET search_path TO \"%1\", duv_sys;\n").arg(Catalogo.toLower()));
            entorno.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
        } else {
            programa = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
            if (!QFileInfo::exists(extension())) {
                ADD_FAILURE() << "no está la extensión " << extension().toStdString();
                return {};
            }
            argumentos = {
                QStringLiteral("-bail"), QStringLiteral("-batch"), QStringLiteral("-cmd"),
                QStringLiteral(".load '%1'").arg(extension()),
                QDir(settings(Catalogo).folder).filePath(Catalogo + QStringLiteral(".sqlite"))};
        }
        if (programa.isEmpty()) {
            ADD_FAILURE() << "no está instalado " << (isPostgres() ? "psql" : "sqlite3");
            return {};
        }
        QProcess proceso;
        proceso.setProcessEnvironment(entorno);
        proceso.start(programa, argumentos);
        proceso.write(texto.toUtf8());
        proceso.closeWriteChannel();
        if (!proceso.waitForFinished(-1) || proceso.exitStatus() != QProcess::NormalExit ||
            proceso.exitCode() != 0) {
            ADD_FAILURE() << programa.toStdString() << " ha fallado (" << proceso.exitCode()
                          << "): " << proceso.readAllStandardError().toStdString();
            return {};
        }
        const QString error = QString::fromUtf8(proceso.readAllStandardError());
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        QStringList lineas = QString::fromUtf8(proceso.readAllStandardOutput()).split(u'\n');
        if (!lineas.isEmpty() && lineas.last().isEmpty())
            lineas.removeLast();
        return lineas;
    }

    // The program's search for Palabras in ARTICULO over the searchable columns.
    static PeticionBusqueda peticion(const QString &Palabras)
    {
        PeticionBusqueda p;
        p.NombreTabla = QStringLiteral("ARTICULO");
        p.Texto = Palabras;
        p.ListaCampos = kCamposBusqueda;
        p.CamposVisibles = QStringLiteral("Codigo");
        p.CamposIndice = QStringLiteral("Codigo");
        p.Limite = QStringLiteral("Todos");
        return p;
    }
};
INSTANTIATE_FOR_ENGINES(HerramientasExternasDb);

// Every table of the structure files, in the company's database and in the general one, read
// by the engine's shell: its count and its rows ordered by its first text and date-time columns
// are what the program reads with the same statement. A shell that lacked the collations that
// the columns and indexes name, or sorted text by its bytes, would fail here.
TEST_P(HerramientasExternasDb, CadaTablaSeLeeComoEnElPrograma)
{
    empresa(1); // made with the table of companies
    for (const QString &tabla : LineasDeTexto(ArchivosEstructura::GetTablasFromArchivoCfg(
             QStringLiteral("IncluirSoloTablasBDGeneral")))) {
        ASSERT_TRUE(form().CreacionTablaSQLOk(tabla, QStringLiteral("DatabaseGeneral"), QString()))
            << tabla.toStdString();
    }
    const QString definicion =
        ArchivosEstructura::GetArchivoCfg(GetArchivoDATABASETXT(), QString(), QString());
    const QStringList tablas =
        LineasDeTexto(ArchivosEstructura::GetTablasFromArchivoCfg(QString()));
    ASSERT_GE(tablas.size(), 41);

    // Per catalog, one script of statements, each table's output after a line naming it.
    QMap<QString, QString> guiones;
    QMap<QString, QStringList> esperado;
    for (const QString &tabla : tablas) {
        QString texto;
        QString fecha;
        for (const QString &linea : LineasDeTexto(ArchivosEstructura::GetScriptCfgTabla(
                 tabla, definicion, QStringLiteral("Campos")))) {
            const QString tipo = ElementoDefinicion(linea, 4);
            const QString columna = NormalizarNombreColumna(ElementoDefinicion(linea, 3));
            if (texto.isEmpty() &&
                tipo.compare(QLatin1String("ftString"), Qt::CaseInsensitive) == 0)
                texto = columna;
            if (fecha.isEmpty() &&
                tipo.compare(QLatin1String("ftDateTime"), Qt::CaseInsensitive) == 0)
                fecha = columna;
        }
        QStringList sentencias = {QStringLiteral("SELECT COUNT(*) FROM ") + tabla};
        if (!texto.isEmpty()) {
            QStringList orden = {texto};
            if (!fecha.isEmpty())
                orden.append(fecha);
            sentencias.append(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                  .arg(texto, tabla, orden.join(QStringLiteral(", "))));
        }
        plat::sql::Connection &conexion = EsTablaBDGeneral(tabla) ? baseGeneral() : *db;
        const QString catalogo = EsTablaBDGeneral(tabla) ? general : catalogName;
        const QString marca = QStringLiteral("#") + tabla;
        guiones[catalogo] += QStringLiteral("SELECT '%1';\n").arg(marca);
        esperado[catalogo].append(marca);
        for (const QString &sentencia : sentencias) {
            guiones[catalogo] += sentencia + QStringLiteral(";\n");
            esperado[catalogo] += filas(conexion, sentencia);
        }
    }
    for (const QString &catalogo : guiones.keys()) {
        SCOPED_TRACE(catalogo.toStdString());
        EXPECT_EQ(herramienta(catalogo, guiones.value(catalogo)), esperado.value(catalogo));
    }
    // The comparison tells the orders apart: the program sorts text without regard to case and
    // accents, where the bytes would put "Salida" first.
    const QStringList &empresaLeida = esperado.value(catalogName);
    const qsizetype marcaje = empresaLeida.indexOf(QStringLiteral("#MARCAJE"));
    ASSERT_GE(marcaje, 0);
    EXPECT_EQ(empresaLeida.mid(marcaje + 1, 4),
              (QStringList{QStringLiteral("3"), QStringLiteral("entrada"), QStringLiteral("ÉXITO"),
                           QStringLiteral("Salida")}));
}

// The shell inserts, changes and deletes rows of MARCAJE and of ARTICULO, whose contents index
// the writes keep; the program then reads them as its own: the new rows by key, date and text
// compared as it compares them, the changed values, the deleted rows gone, and its search by
// contents, through the index, finds the new words and no longer the old ones. The shell
// compares and folds text as the program does.
TEST_P(HerramientasExternasDb, LoQueEscribeLaHerramientaLoLeeElPrograma)
{
    const QStringList escritura = herramienta(
        catalogName,
        QStringLiteral(
            "INSERT INTO MARCAJE (Numero, CodigoOperario, Fecha, Hora, TipoMarcaje, Observaciones) "
            "VALUES (10, 7, '2026-03-17 00:00:00.000', '1899-12-30 08:15', 'Entrada', "
            "'Añadido a mano');\n"
            "UPDATE MARCAJE SET TipoMarcaje = 'Salida', Observaciones = 'Corregido' WHERE Numero = "
            "1;\n"
            "DELETE FROM MARCAJE WHERE Numero = 3;\n"
            "INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('B1', 'Tornillería inoxidable');\n"
            "UPDATE ARTICULO SET Descripcion = 'Arandela dentada' WHERE Codigo = 'A3';\n"
            "DELETE FROM ARTICULO WHERE Codigo = 'A4';\n"));
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(escritura.isEmpty()) << escritura.join(u'\n').toStdString();

    EXPECT_EQ(filas(*db, QStringLiteral("SELECT Numero, CodigoOperario, TipoMarcaje, "
                                        "Observaciones FROM MARCAJE ORDER BY Numero")),
              (QStringList{QStringLiteral("1|7|Salida|Corregido"), QStringLiteral("2|7|Salida|"),
                           QStringLiteral("10|7|Entrada|Añadido a mano")}));
    const plat::sql::Result nueva =
        db->execute(QStringLiteral("SELECT Fecha, Hora FROM MARCAJE WHERE Numero = 10"));
    ASSERT_EQ(nueva.rowCount(), 1);
    plat::DateTime fecha;
    plat::DateTime hora;
    ASSERT_TRUE(plat::sql::dateTimeOf(nueva.value(0, 0), fecha));
    ASSERT_TRUE(plat::sql::dateTimeOf(nueva.value(0, 1), hora));
    EXPECT_EQ(fecha, plat::DateTime::fromDateTime(QDate(2026, 3, 17), QTime(0, 0)));
    EXPECT_EQ(hora.time(), QTime(8, 15));
    // Found as the program finds its own rows: text without regard to case, accents and
    // trailing blanks, a date against the day's midnight, through the table's indexes.
    EXPECT_EQ(filas(*db, QStringLiteral("SELECT Numero FROM MARCAJE WHERE CodigoOperario = 7 AND "
                                        "Fecha = '2026-03-17' AND TipoMarcaje = 'ENTRADA  '")),
              QStringList{QStringLiteral("10")});
    EXPECT_EQ(filas(*db, QStringLiteral("SELECT Codigo, Descripcion FROM ARTICULO WHERE "
                                        "Descripcion <> 'Pieza de relleno' ORDER BY Codigo")),
              (QStringList{QStringLiteral("A1|Camión grúa"), QStringLiteral("A2|ábaco de madera"),
                           QStringLiteral("A3|Arandela dentada"),
                           QStringLiteral("B1|Tornillería inoxidable")}));

    // The program's search by contents goes through the index that the shell's writes kept.
    const struct
    {
        const char *palabras;
        QStringList codigos;
    } casos[] = {
        {"TORNILLERIA", {QStringLiteral("B1")}},
        {"inoxid", {QStringLiteral("B1")}},
        {"dentada", {QStringLiteral("A3")}},
        {"grua", {QStringLiteral("A1")}},
        {"zapata", {}},
        {"bisagra", {}},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.palabras);
        EXPECT_EQ(filas(*db, SentenciaBusqueda(peticion(QString::fromUtf8(caso.palabras)))),
                  caso.codigos);
    }
    const QString plan = db->plan(SentenciaBusqueda(peticion(QStringLiteral("tornilleria"))));
    EXPECT_TRUE(plan.contains(QLatin1String(isPostgres() ? "articulo_duv_contiene" : "VIRTUAL")))
        << plan.toStdString();

    // The shell compares, sorts and folds as the program: the same statements give the same
    // rows. PostgreSQL refuses LIKE on a column of its case- and accent-blind collation, so psql
    // matches the folded texts, as the program's translation does.
    const struct
    {
        QString programa;
        QString herramienta; // when it differs from the program's
    } comparaciones[] = {
        {QStringLiteral("SELECT Numero FROM MARCAJE WHERE TipoMarcaje = 'salida  ' ORDER BY "
                        "Numero"),
         {}},
        {QStringLiteral("SELECT Numero FROM MARCAJE WHERE Fecha >= '2026-03-16' AND Fecha <= "
                        "'2026-03-17' ORDER BY Fecha, Hora"),
         {}},
        {QStringLiteral("SELECT Codigo FROM ARTICULO WHERE Descripcion > 'ARANDELA' AND "
                        "Descripcion <> 'pieza de relleno' ORDER BY Descripcion"),
         {}},
        {QStringLiteral("SELECT Codigo FROM ARTICULO WHERE Descripcion LIKE '%GRUA%' ORDER BY "
                        "Codigo"),
         isPostgres() ? QStringLiteral("SELECT Codigo FROM ARTICULO WHERE duv_fold(Descripcion) "
                                       "COLLATE \"default\" LIKE duv_fold('%GRUA%') ORDER BY "
                                       "Codigo")
                      : QString()},
        {QStringLiteral("SELECT Codigo FROM ARTICULO WHERE Codigo = 'b1'"), {}},
    };
    QString guion;
    QStringList esperado;
    for (const auto &comparacion : comparaciones) {
        guion +=
            QStringLiteral("SELECT '#';\n") +
            (comparacion.herramienta.isEmpty() ? comparacion.programa : comparacion.herramienta) +
            QStringLiteral(";\n");
        esperado += QStringLiteral("#");
        esperado += filas(*db, comparacion.programa);
    }
    EXPECT_EQ(herramienta(catalogName, guion), esperado);
    EXPECT_EQ(esperado.join(u','), QStringLiteral("#,1,2,#,1,2,10,#,A3,A1,B1,#,A1,#,B1"));
}

// A load that fails inside the registration (SQLite refuses to replace functions that a running
// statement may call: here the second row loads it again) ends as an error of the statement,
// with the reason in Spanish; no exception reaches the shell.
TEST(ExtensionSqlite, UnaCargaFallidaEsUnErrorConSuMotivo)
{
    const QString programa = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    ASSERT_FALSE(programa.isEmpty()) << "no está instalado sqlite3";
    QProcess shell;
    shell.start(
        programa,
        {QStringLiteral(":memory:"),
         QStringLiteral("SELECT load_extension('%1') FROM (VALUES (1), (2))").arg(extension())});
    ASSERT_TRUE(shell.waitForFinished(-1));
    EXPECT_EQ(shell.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(shell.exitCode(), 1);
    const QString error = QString::fromUtf8(shell.readAllStandardError());
    EXPECT_TRUE(
        error.contains(QLatin1String("No se pudieron registrar las funciones SQL en la base "
                                     "de datos SQLite.")))
        << error.toStdString();
}
