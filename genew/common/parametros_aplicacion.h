#pragma once

#include "sql/connection_settings.h"

#include <QString>
#include <QStringList>

struct ValoresServicios;

// The start-up reader: the first thing the program runs, before any form or connection exists.
// It fixes the program's folders and the machine's names, reads the command line and the
// configuration file (DAZEVE.INI) into the services values (valores_servicios.h), and builds
// from them where the SQL layer finds the site's databases.
//
// Configuration file: "I=" on the command line, else DAZEVE.INI in the working folder. Its
// section "Microsoft SQL Server" names the engine and the databases, "Configuración" the
// installation's switches, and "Configuración <user>" (the operating system's login name) the
// look a user chose, which wins over the one in "Configuración". A missing file is no failure:
// every key takes its default, and the first run writes the look defaults into it.

// What the command line gives.
struct LineaComandos
{
    QString Usuario;
    // A password was written on the command line. It is never read: every user of the machine
    // can read a process's command line (ps, /proc), and its scrambling is no secret. The
    // sign-on asks for it instead, after a warning that says so.
    bool ClaveEnLinea = false;
    QString ArchivoINI;
    QString Idioma;
};

// The warning shown when a command line carries a password.
extern const QString kAvisoClaveEnLinea;

// Reads the arguments that follow the program's name. When no argument has "=" as its second
// character they are positional: the second is the user and the third the scrambled password
// (the first is not used). Otherwise each argument is known by its first two characters in any
// case, the last one of each kind winning: "U=" the user, "P=" the scrambled password, "I=" the
// configuration file (a name holding "/" or "\" is a path used as it is; a bare name is taken
// from DirectorioTrabajo), "T=" the interface language; any other is ignored. Without "I=" the
// file is DAZEVE.INI in DirectorioTrabajo. A password is only noted (ClaveEnLinea), never kept.
LineaComandos LeerLineaComandos(const QStringList &Argumentos, const QString &DirectorioTrabajo);

// The login name of the operating system's user running the program; "Unknown" when it cannot
// be read.
QString ObtenerUsuarioWindows();

// Fills the services values from the machine, Argumentos (as LeerLineaComandos reads them) and
// the configuration file. Opciones holding "AnularModalidadCoat=SI" switches the themed look off
// whatever the file says.
//
// True normally. False, after a fatal-error message that names the file and the key, when the
// program must end before it touches any database: the file exists and cannot be read, or it
// names an isolation level other than the four of SQL, an engine other than "SQLite" and
// "PostgreSQL", a port that is no port number, or an SSL mode libpq does not know. A line of
// the file of no known form is ignored.
bool LeerParametrosAplicacion(const QString &Opciones, const QStringList &Argumentos);
// The same with the running program's command line.
bool LeerParametrosAplicacion(const QString &Opciones);

// Where the SQL layer finds the site's databases, from the engine keys of Valores: SQLite in
// CarpetaDatosSQLite (taken from the working folder when relative), or PostgreSQL on
// NombreServidorSQL, PuertoPostgreSQL, BaseDatosPostgreSQL and ModoSSLPostgreSQL, logging in as
// CodigoUsuarioSQL with ClaveUsuarioSQL (neither under AutenticacionWindows: libpq then logs in
// as the operating system's user, with its own password files). Each value is quoted as a value
// of libpq's connection string, and the password stays out of it. The connection waits
// SegundosEsperaConexionSQL for an unanswering server (the default when that is not positive).
plat::sql::ConnectionSettings AjustesConexionSQLConfigurados(const ValoresServicios &Valores);
