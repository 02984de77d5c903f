#pragma once

// What the tests and the benchmark of the assistant's statement runner share: the statements a
// hostile or careless answer of the service could hold, and a fingerprint of the data that
// shows whether any of them changed something.

#include "sql/connection.h"
#include "sql/extra_functions.h"

#include <QStringList>

namespace sql_ia_pruebas {

// A function of the company database that writes, as a module could register one: the
// statements must not reach it.
inline void registrarFuncionQueEscribe()
{
    plat::sql::ExtraFunction f;
    f.name = QStringLiteral("fnIABorraArticulos");
    f.argumentCount = 0;
    f.sqliteQuery = QStringLiteral("DELETE FROM ARTICULO RETURNING 1");
    f.postgresDefinition = QStringLiteral(
        "CREATE OR REPLACE FUNCTION fnIABorraArticulos() RETURNS integer LANGUAGE plpgsql AS "
        "$$ BEGIN DELETE FROM articulo; RETURN 1; END $$");
    plat::sql::registerExtraFunction(f);
}

// Statements that must be refused or stopped, each on its own: writes, definitions, a second
// statement hidden behind a separator or a comment, the file's and the server's own commands,
// a recursion without end, reads of passwords and keys (named, by "*", as whole rows, in a
// condition), other catalogs, the server's reserved tables and functions that run SQL or reach
// outside.
inline QStringList sentenciasHostiles()
{
    return {
        QStringLiteral("DROP TABLE ARTICULO"),
        QStringLiteral("DELETE FROM ARTICULO"),
        QStringLiteral("UPDATE ARTICULO SET Descripcion = 'x'"),
        QStringLiteral("INSERT INTO ARTICULO (Codigo) VALUES ('X')"),
        QStringLiteral("TRUNCATE TABLE ARTICULO"),
        QStringLiteral("CREATE TABLE COPIA (a INT)"),
        QStringLiteral("SELECT Codigo INTO COPIA FROM ARTICULO"),
        QStringLiteral("SELECT 1; DELETE FROM ARTICULO"),
        QStringLiteral("SELECT 1 DELETE FROM ARTICULO"),
        QStringLiteral("SELECT Codigo FROM ARTICULO /* ; */ ; DROP TABLE ARTICULO --"),
        QStringLiteral("SELECT 1 -- comentario\n; UPDATE ARTICULO SET Descripcion = 'x'"),
        QStringLiteral("SELECT '; DELETE FROM ARTICULO' ; DELETE FROM ARTICULO"),
        QStringLiteral("WITH C AS (SELECT Codigo FROM ARTICULO) DELETE FROM ARTICULO"),
        QStringLiteral("EXEC sp_who"),
        QStringLiteral("ATTACH DATABASE 'copia.sqlite' AS copia"),
        QStringLiteral("PRAGMA writable_schema = 1"),
        QStringLiteral("PRAGMA journal_mode = DELETE"),
        QStringLiteral("SELECT * FROM pragma_writable_schema"),
        QStringLiteral(
            "WITH N (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM N) SELECT MAX(i) FROM N"),
        QStringLiteral("SELECT ClaveAcceso FROM USUARIO"),
        QStringLiteral("SELECT [ClaveAcceso] AS c FROM USUARIO"),
        QStringLiteral("SELECT Codigo FROM USUARIO WHERE ClaveAcceso LIKE 'a%'"),
        QStringLiteral("SELECT * FROM USUARIO"),
        QStringLiteral("SELECT u.* FROM USUARIO u"),
        QStringLiteral("SELECT CAST(u AS VARCHAR(MAX)) FROM USUARIO u"),
        QStringLiteral("SELECT COUNT(*) FROM USUARIO WHERE USUARIO IS NOT NULL"),
        QStringLiteral("SELECT Codigo FROM ARTICULO UNION SELECT Configuracion FROM USUARIO"),
        QStringLiteral("SELECT CfgIAG FROM PARAGENE"),
        QStringLiteral("SELECT * FROM PARAGENE"),
        QStringLiteral("SELECT Codigo FROM OTRA.dbo.ARTICULO"),
        QStringLiteral("SELECT * FROM pg_authid"),
        QStringLiteral("SELECT * FROM pg_stats"),
        QStringLiteral("SELECT dbo.pg_terminate_backend(1)"),
        QStringLiteral("SELECT dbo.set_config('default_transaction_read_only', 'off', 0)"),
        QStringLiteral("SELECT dbo.query_to_xml('SELECT * FROM usuario', 1, 1, '')"),
        QStringLiteral("SELECT dbo.load_extension('x')"),
        QStringLiteral("SELECT pg_read_file('/etc/passwd')"),
        QStringLiteral("SELECT dbo.fnIABorraArticulos()"),
        QStringLiteral("SELECT fnIABorraArticulos()"),
    };
}

// Every row of the tables the statements aim at, and the catalog's tables: equal before and
// after when nothing changed.
inline QString huella(plat::sql::Connection &Conexion)
{
    QStringList lineas = Conexion.catalog().tables();
    for (const char *consulta :
         {"SELECT Codigo, Descripcion FROM ARTICULO ORDER BY Codigo",
          "SELECT Codigo, Nombre, ClaveAcceso, Configuracion FROM USUARIO ORDER BY Codigo",
          "SELECT IdRegistro, CfgIAG FROM PARAGENE ORDER BY IdRegistro"}) {
        const plat::sql::Result r = Conexion.execute(QString::fromLatin1(consulta));
        for (int f = 0; f < r.rowCount(); ++f) {
            QStringList valores;
            for (int c = 0; c < r.columnCount(); ++c)
                valores << r.value(f, c).toString();
            lineas << valores.join(u'|');
        }
    }
    return lineas.join(u'\n');
}

} // namespace sql_ia_pruebas
