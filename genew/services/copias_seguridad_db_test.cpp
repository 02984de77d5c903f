/*
 * Runs the services form's backup and restore against a real database, once for each engine. The
 * set-up writes a small table and two users, one with the right to restore and one without. The
 * tests then back up into a temporary folder, change the data, restore or try to, and compare the
 * table's rows before and after. The scripted presenter supplies the answers to questions and
 * keeps the messages shown, so it is cleared before a step whose messages are counted.
 */
#include "datamodule/registros_db_test_support.h"

#include "common/valores_servicios.h"

#include "base/clock.h"
#include "base/datetime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

class CopiasSeguridadDb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        // A skip or a fatal failure in the base set-up only leaves that function, so it has to be
        // asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ejecutar({QStringLiteral("CREATE TABLE COPIADOS (Codigo INT NOT NULL, Texto VARCHAR(40) "
                                 "NULL, CONSTRAINT COPIADOS_Clave1 PRIMARY KEY (Codigo))"),
                  QStringLiteral("INSERT INTO COPIADOS VALUES (1, 'antes de la copia')"),
                  QStringLiteral("INSERT INTO COPIADOS VALUES (2, 'Camión')")});
        baseGeneral().execute(
            QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre, Categoria) VALUES (?, ?, ?)"),
            {QStringLiteral("OPERARIO"), QStringLiteral("Operario"), QStringLiteral("Normal")});
        baseGeneral().execute(
            QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre, Categoria) VALUES (?, ?, ?)"),
            {QStringLiteral("CONFIG"), QStringLiteral("Configurador"),
             QStringLiteral("Configurador")});
        // The tests start with the user who may restore; a test of the refusal changes it.
        Servicios().UsuarioActual = QStringLiteral("CONFIG");
    }

    // The fixed order makes two readings comparable as lists.
    QStringList copiados()
    {
        return filas(QStringLiteral("SELECT * FROM COPIADOS ORDER BY Codigo"));
    }

    // A new folder for each test, deleted with it, so file counts start from zero.
    QTemporaryDir carpeta;
};
INSTANTIATE_FOR_ENGINES(CopiasSeguridadDb);

// A backup named by the database and the time, restored after more rows were written: the rows
// written after the backup are gone, those before it are back.
TEST_P(CopiasSeguridadDb, RestoreBringsBackTheDatabaseAsBackedUp)
{
    // The clock is fixed so that the file name can be foretold: 5 March 2024, 09:07:03 gives
    // 20240305090703, with the zeros kept.
    const plat::ScopedClock reloj(plat::DateTime::fromDateTime({2024, 3, 5}, {9, 7, 3}));
    ASSERT_TRUE(form().DoBackupBaseDatos(QString(), carpeta.path()));
    const QString copia =
        QDir(carpeta.path())
            .filePath(QStringLiteral("dbb_") + catalogName + QStringLiteral("_20240305090703.bak"));
    ASSERT_TRUE(QFile::exists(copia));
    // Hidden files are listed because the trial file's name starts with a dot; a count of 1 shows
    // that it was removed.
    EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    const QStringList antes = copiados();

    // An added row, a deleted row and a new table: a restore that only put rows back would leave
    // the first and the last.
    ejecutar({QStringLiteral("INSERT INTO COPIADOS VALUES (3, 'después de la copia')"),
              QStringLiteral("DELETE FROM COPIADOS WHERE Codigo = 2"),
              QStringLiteral("CREATE TABLE NUEVA (Codigo INT NULL)")});

    // The answer is queued beforehand, since the question comes up inside the call.
    presentador->answerQuestion(true);
    ASSERT_TRUE(form().DoRestoreBaseDatos(QString(), copia));
    const QStringList preguntas = presentador->texts(plat::Presenter::Kind::Question);
    ASSERT_EQ(preguntas.size(), 1);
    EXPECT_TRUE(preguntas.front().contains(QStringLiteral("se perderá")));

    // Read through a connection opened after the restore, so the check does not depend on one that
    // was open while the database was replaced.
    auto otra = connect(catalogName);
    EXPECT_EQ(BasesDatosDbTest::filas(*otra, QStringLiteral("SELECT * FROM COPIADOS ORDER BY "
                                                            "Codigo")),
              antes);
    EXPECT_FALSE(otra->catalog().tableExists(QStringLiteral("NUEVA")));
}

// Restoring is refused to a user who is neither configurator nor administrator, and to one who
// does not confirm: the database stays as it is.
TEST_P(CopiasSeguridadDb, RestoreNeedsTheRightAndAConfirmation)
{
    ASSERT_TRUE(form().DoBackupBaseDatos(QString(), carpeta.path()));
    // The clock is not fixed here, so the file's name is taken from the folder.
    const QStringList copias = QDir(carpeta.path()).entryList(QDir::Files);
    ASSERT_EQ(copias.size(), 1);
    const QString copia = QDir(carpeta.path()).filePath(copias.front());
    // This row is not in the backup: it would vanish if either restore below went ahead.
    ejecutar({QStringLiteral("INSERT INTO COPIADOS VALUES (3, 'se queda')")});
    const QStringList ahora = copiados();

    Servicios().UsuarioActual = QStringLiteral("OPERARIO");
    presentador->clear();
    EXPECT_FALSE(form().DoRestoreBaseDatos(QString(), copia));
    // No question was asked, which shows that the right is checked before the confirmation.
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Question).size(), 0);
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning).size(), 1);
    EXPECT_EQ(copiados(), ahora);

    Servicios().UsuarioActual = QStringLiteral("CONFIG");
    presentador->clear();
    presentador->answerQuestion(false);
    EXPECT_FALSE(form().DoRestoreBaseDatos(QString(), copia));
    EXPECT_EQ(copiados(), ahora);
}

// A folder that cannot be written, and a database name that is no plain identifier: a clear
// warning, nothing written, nothing run.
TEST_P(CopiasSeguridadDb, BadTargetsAreRefusedAndNothingIsWritten)
{
    // Permissions do not stop the superuser: a folder of the system's stands in then.
    const bool superusuario = ::geteuid() == 0;
    // /proc/self exists but takes no new files even from the superuser, so the trial fails on
    // writing and not on a missing folder.
    const QString soloLectura = superusuario ? QStringLiteral("/proc/self")
                                             : carpeta.filePath(QStringLiteral("solo_lectura"));
    if (!superusuario) {
        ASSERT_TRUE(QDir().mkpath(soloLectura));
        // Reading and entering stay allowed, so the folder can still be listed at the end.
        QFile::setPermissions(soloLectura, QFile::ReadOwner | QFile::ExeOwner);
    }
    struct Caso
    {
        QString base;
        QString carpeta;
        // A piece of the expected warning. The first two cases get the same message, which holds
        // both pieces, so the text does not tell them apart.
        const char *aviso;
    };
    const Caso casos[] = {
        {QString(), soloLectura, "no se puede escribir"},
        {QString(), carpeta.filePath(QStringLiteral("no_existe")), "no existe"},
        {QStringLiteral("DEMO'; DROP TABLE COPIADOS; --"), carpeta.path(), "no es válido"},
        {QStringLiteral("../otra"), carpeta.path(), "no es válido"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.aviso);
        presentador->clear();
        EXPECT_FALSE(form().DoBackupBaseDatos(caso.base, caso.carpeta));
        const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
        ASSERT_EQ(avisos.size(), 1);
        EXPECT_TRUE(avisos.front().contains(QString::fromUtf8(caso.aviso)))
            << avisos.front().toStdString();
    }
    // /proc/self is left out because it has files of its own; only the folder made by the test
    // must be empty.
    if (!superusuario) {
        QFile::setPermissions(soloLectura, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_TRUE(QDir(soloLectura).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    // Only files are listed, so the subfolder solo_lectura does not count.
    EXPECT_TRUE(QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // The two rows of the set-up are still there: the DROP TABLE inside the name was not run.
    EXPECT_EQ(copiados().size(), 2);
}
