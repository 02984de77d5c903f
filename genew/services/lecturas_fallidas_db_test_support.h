#pragma once

// Tables put out of reach under a database test of the modules, to see what a read that fails
// does: the test's fixture (a BasesDatosDbTest, on each engine) gains apartar().
#include "services/bases_datos_db_test_support.h"

#include "base/errors.h"
#include "sql/connection.h"
#include "sql/sql_error.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <ostream>

// How a read that failed reached its caller: the database's own error; an error of the module
// that carries the reason; or the end of the action (plat::SilentAbort) once a message has said
// why. Never an answer.
enum class Llega { ErrorSQL, ErrorConMotivo, FinDeLaAccion };

inline std::ostream &operator<<(std::ostream &os, Llega l)
{
    return os << (l == Llega::ErrorSQL         ? "ErrorSQL"
                  : l == Llega::ErrorConMotivo ? "ErrorConMotivo"
                                               : "FinDeLaAccion");
}

// How Llamar's failure reached the caller; none when it answered. Mensaje gets the error's text.
inline std::optional<Llega> comoLlega(const std::function<void()> &Llamar,
                                      QString *Mensaje = nullptr)
{
    try {
        Llamar();
    } catch (const plat::sql::SqlError &error) {
        if (Mensaje)
            *Mensaje = error.message();
        return Llega::ErrorSQL;
    } catch (const plat::SilentAbort &) {
        return Llega::FinDeLaAccion;
    } catch (const plat::Error &error) {
        if (Mensaje)
            *Mensaje = error.message();
        return Llega::ErrorConMotivo;
    }
    return std::nullopt;
}

template <class Fixture> class ConLecturasFallidas : public Fixture
{
protected:
    // Puts Tabla of the company's database out of reach, its rows kept aside: a read of it
    // fails as for a table that is not there. Ilegible puts in its place a view whose rows the
    // engine cannot give (made through the engine itself: the SQL layer writes no views), so
    // that the framework's opening, which makes a missing table anew, fails too. The returned
    // step puts the table back, made from the structure files, with its rows.
    std::function<void()> apartar(const char *Tabla, bool Ilegible)
    {
        const QString tabla = QString::fromLatin1(Tabla);
        const QByteArray vista(Tabla);
        plat::sql::Connection &empresa = this->empresaActual();
        empresa.execute(QStringLiteral("SELECT * INTO %1_APARTE FROM %1").arg(tabla));
        empresa.execute(QStringLiteral("DROP TABLE %1").arg(tabla));
        if (Ilegible) {
            this->runNative("CREATE VIEW " + vista + " AS SELECT funcion_inexistente(1) AS Codigo",
                            "CREATE VIEW $S." + vista.toLower() +
                                " AS SELECT CAST(1/0 AS smallint) AS codigo");
        }
        return [this, tabla, vista, Ilegible] {
            if (Ilegible)
                this->runNative("DROP VIEW " + vista, "DROP VIEW $S." + vista.toLower());
            ASSERT_TRUE(
                this->form().CreacionTablaSQLOk(tabla, QStringLiteral("Database"), QString()));
            plat::sql::Connection &empresa = this->empresaActual();
            empresa.execute(QStringLiteral("INSERT INTO %1 SELECT * FROM %1_APARTE").arg(tabla));
            empresa.execute(QStringLiteral("DROP TABLE %1_APARTE").arg(tabla));
        };
    }
};
