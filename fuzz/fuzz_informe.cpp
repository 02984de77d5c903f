// A custom report's exchange file, as the designer imports it: the file read, written back and
// read again to the same report; its definition read, written and read again to the same
// definition; and the SQL built from the definition, when the check that comes before every run
// passes it, in the form of the designer's test run and translated for SQLite, only reads: each
// statement either fails to prepare on a database that holds the usual tables or asks for nothing
// but reading tables and calling functions.
#include "fuzz_support.h"

#include "almacen_informes.h"
#include "definicion_informe.h"

#include "datamodule/parametros_sentencias.h"

#include "base/errors.h"
#include "sql/sql_error.h"
#include "sql/translator.h"

#include <sqlite3.h>

#include <QStringList>

#include <cmath>

namespace {

struct Autorizacion
{
    QStringList fuera; // what a statement asked for beyond reading
};

int autorizar(void *datos, int accion, const char *a, const char *b, const char *, const char *)
{
    switch (accion) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        break;
    }
    static_cast<Autorizacion *>(datos)->fuera.append(
        QStringLiteral("%1 %2 %3")
            .arg(accion)
            .arg(QString::fromUtf8(a ? a : ""), QString::fromUtf8(b ? b : "")));
    return SQLITE_OK;
}

sqlite3 *baseDatos()
{
    static sqlite3 *db = [] {
        sqlite3 *nueva = nullptr;
        sqlite3_open(":memory:", &nueva);
        sqlite3_exec(nueva,
                     "CREATE TABLE T (A INTEGER, B VARCHAR(20), Codigo INTEGER, Nombre "
                     "VARCHAR(20));"
                     "CREATE TABLE T1 (A INTEGER, B VARCHAR(20), Codigo INTEGER);"
                     "CREATE TABLE T2 (A INTEGER, B VARCHAR(20), Codigo INTEGER);"
                     "CREATE TABLE ARTICULO (Codigo VARCHAR(20), Descripcion VARCHAR(40), "
                     "Precio FLOAT, Familia VARCHAR(10));"
                     "CREATE TABLE CLIENTE (Codigo INTEGER, Nombre VARCHAR(40));",
                     nullptr, nullptr, nullptr);
        return nueva;
    }();
    return db;
}

void SoloLectura(const QString &SQL, const QString &Archivo)
{
    const SentenciaPruebaInforme prueba = SentenciaPrueba(SQL);
    const plat::sql::Translator traductor(plat::sql::Dialect::SQLite);
    plat::sql::Translation traduccion;
    try {
        traduccion = traductor.translate(prueba.SQL);
    } catch (const plat::sql::SqlError &) {
        return; // the connection refuses it before anything runs
    }
    sqlite3 *db = baseDatos();
    for (const plat::sql::TranslatedStatement &sentencia : traduccion.statements) {
        if (sentencia.kind != plat::sql::TranslatedStatement::Kind::Sql)
            fuzz::falla("el informe lleva una orden que no es una consulta",
                        Archivo + u'\n' + SQL + u'\n' + sentencia.text);
        Autorizacion autorizacion;
        sqlite3_set_authorizer(db, autorizar, &autorizacion);
        const QByteArray sql = sentencia.text.toUtf8();
        const char *resto = sql.constData();
        const char *fin = resto + sql.size();
        // Every statement of the text, as a batch would run them.
        while (resto && resto < fin) {
            sqlite3_stmt *preparada = nullptr;
            const int resultado =
                sqlite3_prepare_v2(db, resto, int(fin - resto), &preparada, &resto);
            sqlite3_finalize(preparada);
            if (resultado != SQLITE_OK)
                break;
        }
        sqlite3_set_authorizer(db, nullptr, nullptr);
        if (!autorizacion.fuera.isEmpty())
            fuzz::falla("el informe pide más que leer",
                        Archivo + u'\n' + SQL + u'\n' + autorizacion.fuera.join(u'\n'));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    InformeAlmacenado informe;
    try {
        informe = LeerIntercambioInforme(bytes);
    } catch (const plat::Error &error) {
        if (error.message().isEmpty())
            fuzz::falla("un error sin mensaje", QString::fromLatin1(bytes));
        return 0;
    }
    const QString archivo = QString::fromUtf8(bytes);

    const QByteArray escrito = TextoIntercambioInforme(informe);
    InformeAlmacenado leido;
    try {
        leido = LeerIntercambioInforme(escrito);
    } catch (const plat::Error &error) {
        fuzz::falla("el archivo escrito no se lee", error.message() + u'\n' + archivo);
    }
    if (!(leido == informe))
        fuzz::falla("el archivo escrito da otro informe",
                    archivo + u'\n' + QString::fromUtf8(escrito));

    const DefinicionInforme definicion = DefinicionInforme::Leer(informe.Definicion);
    const DefinicionInforme otra = DefinicionInforme::Leer(definicion.Texto());
    if (!(otra == definicion))
        fuzz::falla("la definición escrita da otra",
                    informe.Definicion + u'\n' + definicion.Texto());
    const OpcionesInforme opciones = OpcionesInforme::Leer(definicion.Opciones);
    if (!(OpcionesInforme::Leer(opciones.Texto()) == opciones) || opciones.ColumnasFicha < 1 ||
        opciones.ColumnasFicha > 10 || opciones.LineasMemoFicha < 1 ||
        opciones.LineasMemoFicha > 50)
        fuzz::falla("las opciones escritas dan otras", definicion.Opciones);
    // Widths are written to 15 significant digits: once written, the text stays.
    const QString anchos = TextoFormatoColumnas(LeerFormatoColumnas(definicion.FormatoColumnas));
    if (TextoFormatoColumnas(LeerFormatoColumnas(anchos)) != anchos)
        fuzz::falla("los anchos escritos dan otros", definicion.FormatoColumnas + u'\n' + anchos);
    for (const double ancho : LeerFormatoColumnas(definicion.FormatoColumnas)) {
        if (!std::isfinite(ancho))
            fuzz::falla("un ancho de columna que no es finito", definicion.FormatoColumnas);
    }

    QString sql;
    try {
        sql = ConstruirSentenciaSQL(definicion);
    } catch (const plat::Error &error) {
        if (error.message().isEmpty())
            fuzz::falla("un error sin mensaje", archivo);
        return 0;
    }
    // A run binds its variables only on one query that only reads (AsignaParametrosQuery), and
    // the designer's test runs the stored SQL, the user's, on the same condition: what passes
    // that condition must only read.
    if (DatosParametrosSentencias::EsConsultaDeLectura(sql))
        SoloLectura(sql, archivo);
    if (DatosParametrosSentencias::EsConsultaDeLectura(informe.SentenciaSQL))
        SoloLectura(informe.SentenciaSQL, archivo);
    return 0;
}
