/*
 * Exercises sign-on and access rights of the general data module against a database, for the
 * engines the fixture is instantiated with. A test stores its USUARIO rows first and then creates
 * the module, because creation already looks at that table and asks for an administrator when it
 * is empty. Sign-ons mostly go through acceder, which queues the answers to the prompts, calls the
 * module and collects what was shown. Rights are asked of the module directly, and the messages
 * are then read from the presenter. Servicios() carries the command line, the configuration and
 * the current user between test and module, so a test sets or clears there what its checks depend
 * on.
 */
#include "common/parametros_aplicacion.h"
#include "configuracion_usuario.h"
#include "datamodule/modulo_datos.h"
#include "services/bases_datos_db_test_support.h"

#include "common/claves_usuario.h"
#include "data/table.h"

#include "base/presenter.h"

#include <functional>
#include <memory>

using Kind = plat::Presenter::Kind;
using Entry = plat::Presenter::Entry;

namespace {

// The hash of "secreto", made once for the whole program: each costs a fifth of a second.
const QString &hashSecreto()
{
    // A function static is set at the first call and returned unchanged afterwards. The
    // administrator test compares the stored column with this text, so it has to be the same
    // string at each call.
    static const QString hash = HashClaveUsuario(QStringLiteral("secreto"));
    return hash;
}

} // namespace

// The general database with its users, the general data module, and no command line.
class AccesoUsuariosDb : public BasesDatosDbTest
{
protected:
    // The base goes first, since form() and the database are used right after it. A skip or fatal
    // failure inside the base's SetUp only leaves that function, so it is checked here before
    // going on.
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The table starts without rows. A failed ASSERT in SetUp keeps the test body from running
        // against a missing table.
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("USUARIO"),
                                              QStringLiteral("DatabaseGeneral"), QString()));
        // These settings decide which prompts appear, so they get a known value before each test.
        // UsuarioActual and HashClaveAdministrador are not set here; a test whose result depends
        // on them sets or clears them itself.
        Servicios().UsuarioLineaComandos.clear();
        Servicios().ClaveLineaComandos.clear();
        Servicios().AutenticacionWindows = false;
        Servicios().CodigoAdministradorInicial = QStringLiteral("JEFE");
    }

    void TearDown() override
    {
        // The module has to go before the base takes down what it works on. Left to the member's
        // destructor, it would outlive the base's TearDown.
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    // Called by the test and not by SetUp, because the rows of USUARIO at this moment decide
    // whether an administrator is asked for. The new module is built before the assignment frees
    // an old one, so a test that makes a second one calls modulo.reset() first.
    void crearModulo() { modulo = std::make_unique<TModuloDatos>(&plat::Component::Application()); }

    // The password is stored exactly as given: a hash, a clear text, or empty for a user without
    // one. With an empty perfil the user's own row serves as his profile, as CONF shows in the
    // rights test.
    void usuario(const QString &codigo, const QString &clave,
                 const QString &categoria = QStringLiteral("Normal"),
                 const QString &perfil = QString(), const QString &configuracion = QString())
    {
        baseGeneral().execute(QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre, Categoria, "
                                             "ClaveAcceso, CodigoUsuarioPerfil, Configuracion) "
                                             "VALUES (?, ?, ?, ?, ?, ?)"),
                              {codigo, codigo, categoria, clave, perfil, configuracion});
    }

    // The column name goes into the SQL text, as a name cannot be a bound parameter, so callers
    // pass fixed names only. The code is bound. A missing row gives "<sin fila>", which tells it
    // from an empty column.
    QString columna(const QString &codigo, const char *nombre)
    {
        const plat::sql::Result r = baseGeneral().execute(
            QStringLiteral("SELECT %1 FROM USUARIO WHERE Codigo = ?").arg(QLatin1String(nombre)),
            {codigo});
        return r.rowCount() ? r.value(0, 0).toString() : QStringLiteral("<sin fila>");
    }

    // Counts the rows so that a test can show that a refused sign-on has created no user.
    int usuarios()
    {
        return baseGeneral()
            .execute(QStringLiteral("SELECT COUNT(*) FROM USUARIO"))
            .value(0, 0)
            .toInt();
    }

    // One sign-on: the answers to its prompts, the result, and what it showed.
    struct Acceso
    {
        bool aceptado = false;
        // Passed empty to AccesoAutorizado, so the code proposed at the prompt comes from the
        // command line or the system. Afterwards it holds what the module left in it.
        QString codigo;
        // Counts both kinds of prompt: 1 means that only the code was asked, 2 that the password
        // was asked too.
        int preguntas = 0;
        QStringList avisos;
    };
    // The answers are used in the order given, and a nullopt stands for a cancelled prompt. The
    // presenter is cleared only at the start, so after the call a test can still read this
    // sign-on's prompts from shown().
    Acceso acceder(std::initializer_list<std::optional<QString>> respuestas)
    {
        presentador->clear();
        for (const std::optional<QString> &respuesta : respuestas)
            presentador->answerPrompt(respuesta);
        Acceso acceso;
        acceso.aceptado = modulo->AccesoAutorizado(acceso.codigo);
        for (const auto &mostrado : presentador->shown()) {
            if (mostrado.kind == Kind::Prompt)
                ++acceso.preguntas;
        }
        acceso.avisos = presentador->texts(Kind::Warning);
        // An answer left over means that the sign-on stopped before a prompt the test expected.
        EXPECT_TRUE(presentador->allAnswersUsed());
        return acceso;
    }

    // The default "0" makes a user without a stored counter read like one whose counter was set
    // back.
    QString contador(const QString &codigo)
    {
        return DatosConfiguracionUsuario::LeerConfiguracionUsuario(
            codigo, QStringLiteral("ContadorAccesos"), QStringLiteral("0"));
    }

    std::unique_ptr<TModuloDatos> modulo;
};
INSTANTIATE_FOR_ENGINES(AccesoUsuariosDb);

// The right password signs on (the code typed in another case comes back as stored; the
// password is asked hidden); three wrong ones count 1, 2, 3, and then even the right one is
// refused before its prompt. A right password with the counter below 3 sets it back to 0.
TEST_P(AccesoUsuariosDb, ClaveCorrectaIncorrectaYRevocacion)
{
    // The doubled comma leaves an empty name in the list. It must drop out, and ClaveAcceso is put
    // in front: "Precio,,Coste" becomes "ClaveAcceso,Precio,Coste".
    usuario(QStringLiteral("ANA"), hashSecreto(), QStringLiteral("Normal"), QString(),
            QStringLiteral("CamposNoVisibles=Precio,,Coste"));
    crearModulo();
    // Cleared after the module's creation, so the value found later can only come from the
    // sign-on.
    Servicios().UsuarioActual.clear();

    Acceso a = acceder({QStringLiteral("ana"), QStringLiteral("secreto")});
    EXPECT_TRUE(a.aceptado);
    EXPECT_EQ(a.codigo, QStringLiteral("ANA"));
    EXPECT_EQ(Servicios().UsuarioActual, QStringLiteral("ANA"));
    EXPECT_EQ(Servicios().CamposNoVisiblesUsuario, QStringLiteral("ClaveAcceso,Precio,Coste"));
    // An ASSERT, because the lines below index both entries. Two entries also mean that nothing
    // but the two prompts was shown.
    ASSERT_EQ(presentador->shown().size(), 2u);
    EXPECT_EQ(presentador->shown()[0].text, QStringLiteral("Introduzca el Código de Usuario:"));
    // With no code passed in and none on the command line, the system's user is the one proposed.
    EXPECT_EQ(presentador->shown()[0].value, ObtenerUsuarioWindows());
    EXPECT_EQ(presentador->shown()[1].text, QStringLiteral("Introduzca la Clave de Acceso:"));
    EXPECT_EQ(presentador->shown()[1].entry, Entry::Secret);
    EXPECT_TRUE(a.avisos.isEmpty());

    Servicios().UsuarioActual.clear();
    for (int fallo = 1; fallo <= 3; ++fallo) {
        // Differs from the right password only in the case of its first letter. The third failure
        // still gives the wrong-password message; the revocation is told at the next attempt.
        a = acceder({QStringLiteral("ANA"), QStringLiteral("Secreto")});
        EXPECT_FALSE(a.aceptado);
        EXPECT_EQ(a.avisos, QStringList({"¡La Clave de Acceso es incorrecta!"}));
        EXPECT_EQ(contador(QStringLiteral("ANA")), QString::number(fallo));
    }
    // Only the code is answered. One prompt in total shows that the counter is checked before the
    // password is asked for.
    a = acceder({QStringLiteral("ANA")});
    EXPECT_FALSE(a.aceptado);
    EXPECT_EQ(a.preguntas, 1);
    EXPECT_EQ(a.avisos, QStringList({"¡Su derecho de acceso ha sido revocado!. Contacte con el "
                                     "administrador del sistema."}));
    EXPECT_TRUE(Servicios().UsuarioActual.isEmpty());

    // 2 is the highest count that still lets a user in, one below IntentosClaveAcceso. The right
    // password then brings it from 2 to 0.
    modulo->GrabarConfiguracionUsuario(QStringLiteral("ANA"), QStringLiteral("ContadorAccesos"),
                                       QStringLiteral("2"));
    a = acceder({QStringLiteral("ANA"), QStringLiteral("secreto")});
    EXPECT_TRUE(a.aceptado);
    EXPECT_EQ(contador(QStringLiteral("ANA")), QStringLiteral("0"));
}

// With the user and the password on the command line nothing is asked, and a wrong password
// counts as a typed one; a user alone on the command line is proposed at the prompt.
TEST_P(AccesoUsuariosDb, UsuarioYClaveDeLaLineaDeComandos)
{
    usuario(QStringLiteral("ANA"), hashSecreto());
    crearModulo();
    Servicios().UsuarioLineaComandos = QStringLiteral("ANA");
    Servicios().ClaveLineaComandos = QStringLiteral("secreto");
    // No answers are queued, so a sign-on that needed a prompt could not succeed here.
    Acceso a = acceder({});
    EXPECT_TRUE(a.aceptado);
    EXPECT_EQ(a.preguntas, 0);

    Servicios().ClaveLineaComandos = QStringLiteral("otra");
    a = acceder({});
    EXPECT_FALSE(a.aceptado);
    EXPECT_EQ(a.preguntas, 0);
    EXPECT_EQ(a.avisos, QStringList({"¡La Clave de Acceso es incorrecta!"}));
    // The sign-on before this one succeeded with the counter at zero, so one wrong password gives
    // exactly 1.
    EXPECT_EQ(contador(QStringLiteral("ANA")), QStringLiteral("1"));

    // The user stays on the command line. Without its password both prompts come back, and the
    // code still has to be answered although it is proposed.
    Servicios().ClaveLineaComandos.clear();
    a = acceder({QStringLiteral("ANA"), QStringLiteral("secreto")});
    EXPECT_TRUE(a.aceptado);
    EXPECT_EQ(presentador->shown()[0].value, QStringLiteral("ANA"));
}

// System authentication takes the operating system's user (never the environment's USER):
// a known one signs on without any prompt; an unknown one is refused and not created.
TEST_P(AccesoUsuariosDb, AutenticacionDelSistema)
{
    const QString sistema = ObtenerUsuarioWindows();
    // The row has a password, yet the sign-on below must succeed without asking for it.
    usuario(sistema, hashSecreto());
    // An administrator without a password: if the environment decided the user, both sign-ons
    // below would be accepted as INTRUSO. The row also keeps USUARIO from being empty once the
    // system's user is deleted, which would bring up the administrator's prompt.
    usuario(QStringLiteral("INTRUSO"), QString(), QStringLiteral("Administrador"));
    crearModulo();
    Servicios().AutenticacionWindows = true;
    const QByteArray user = qgetenv("USER");
    const QByteArray logname = qgetenv("LOGNAME");
    qputenv("USER", "INTRUSO");
    qputenv("LOGNAME", "INTRUSO");
    Acceso a = acceder({});
    EXPECT_TRUE(a.aceptado);
    EXPECT_EQ(a.codigo, sistema);
    EXPECT_EQ(a.preguntas, 0);

    baseGeneral().execute(QStringLiteral("DELETE FROM USUARIO WHERE Codigo = ?"), {sistema});
    a = acceder({});
    // Put back right after the last sign-on and before the checks, so later tests do not see the
    // changed environment.
    qputenv("USER", user);
    qputenv("LOGNAME", logname);
    EXPECT_FALSE(a.aceptado);
    EXPECT_EQ(a.avisos, QStringList({"¡El usuario no está definido!"}));
    // The one row left is INTRUSO; the refused system user was not added.
    EXPECT_EQ(usuarios(), 1);
}

// A password kept in clear by older data is compared exactly; once right, it is replaced by its
// hash, which the next sign-on checks.
TEST_P(AccesoUsuariosDb, ClaveEnClaroSeSustituyePorSuHash)
{
    usuario(QStringLiteral("ANA"), QStringLiteral("viejo"));
    crearModulo();
    // A wrong answer must leave the stored clear text untouched. Only a right one replaces it.
    EXPECT_FALSE(acceder({QStringLiteral("ANA"), QStringLiteral("Viejo")}).aceptado);
    EXPECT_EQ(columna(QStringLiteral("ANA"), "ClaveAcceso"), QStringLiteral("viejo"));
    EXPECT_TRUE(acceder({QStringLiteral("ANA"), QStringLiteral("viejo")}).aceptado);
    const QString almacenada = columna(QStringLiteral("ANA"), "ClaveAcceso");
    EXPECT_TRUE(almacenada.startsWith(QLatin1String("$argon2id$"))) << almacenada.toStdString();
    EXPECT_EQ(ComprobarClaveUsuario(QStringLiteral("viejo"), almacenada), ResultadoClave::Correcta);
    // The same password again, now checked against the hash that the previous sign-on stored.
    EXPECT_TRUE(acceder({QStringLiteral("ANA"), QStringLiteral("viejo")}).aceptado);
    EXPECT_FALSE(acceder({QStringLiteral("ANA"), QStringLiteral("$argon2id$")}).aceptado);
}

// Bad input is a refusal with its message (none for an empty code), never a sign-on.
TEST_P(AccesoUsuariosDb, EntradasQueSeRechazan)
{
    // One of the five rows counted at the end is made from this code and has no password, so a
    // lookup that accepted or shortened the code could sign on without a further prompt.
    const QString largo = QString(21, u'L');
    // Cutting the last four characters leaves text that still begins like a hash but can no longer
    // match its password.
    const QString danado = hashSecreto().left(hashSecreto().size() - 4);
    usuario(largo, QString());
    // The collation ignores control characters: this row is "BEA" to a lookup.
    usuario(QStringLiteral("BEA\x01"), QString());
    usuario(QStringLiteral("ANA"), hashSecreto());
    usuario(QStringLiteral("ROTO"), danado);
    // In an Argon2 hash m is the memory in KiB, so this one asks for about 954 GiB. It has to end
    // as a wrong password, not as an attempt to allocate that much.
    usuario(QStringLiteral("TEXTO"), QStringLiteral("$argon2id$v=19$m=999999999,t=1,p=1$a$b"));
    crearModulo();
    const QString noDefinido = QStringLiteral("¡El usuario no está definido!");
    const QString incorrecta = QStringLiteral("¡La Clave de Acceso es incorrecta!");
    struct Caso
    {
        QString descripcion;
        std::optional<QString> codigo;
        // Used only when the expected message is the wrong-password one; in the other cases the
        // sign-on ends at the code.
        std::optional<QString> clave;
        QString aviso;
    };
    // The cases share their rows. ANA collects two wrong passwords here, one below the three that
    // revoke access, so a further wrong-password case needs another user or it will get the
    // revocation message.
    const Caso casos[] = {
        {"código de 21 caracteres", largo, std::nullopt, noDefinido},
        {"carácter de control", QStringLiteral("BEA\x01"), std::nullopt, noDefinido},
        {"tabulador", QStringLiteral("AN\tA"), std::nullopt, noDefinido},
        {"usuario desconocido", QStringLiteral("NADIE"), std::nullopt, noDefinido},
        {"clave vacía", QStringLiteral("ANA"), QString(), incorrecta},
        {"clave cancelada", QStringLiteral("ANA"), std::nullopt, incorrecta},
        {"hash dañado", QStringLiteral("ROTO"), QStringLiteral("secreto"), incorrecta},
        {"hash de coste desmedido", QStringLiteral("TEXTO"), QStringLiteral("x"), incorrecta},
        {"código vacío", QString(), std::nullopt, QString()},
    };
    for (const Caso &caso : casos) {
        Servicios().UsuarioActual.clear();
        // A second answer is queued only where the password prompt is reached. Elsewhere it would
        // stay unused and fail the check in acceder.
        const bool pideClave = caso.aviso == incorrecta;
        const Acceso a = pideClave ? acceder({caso.codigo, caso.clave}) : acceder({caso.codigo});
        EXPECT_FALSE(a.aceptado) << caso.descripcion.toStdString();
        EXPECT_TRUE(Servicios().UsuarioActual.isEmpty()) << caso.descripcion.toStdString();
        EXPECT_EQ(a.avisos, caso.aviso.isEmpty() ? QStringList() : QStringList({caso.aviso}))
            << caso.descripcion.toStdString();
    }
    EXPECT_EQ(usuarios(), 5);
}

// The first start on an empty USUARIO asks the administrator's password twice, hidden, before
// anything else: two different answers or an empty one ask again; a cancel creates nothing,
// and the sign-on then asks again. The configuration's hash is stored without asking.
TEST_P(AccesoUsuariosDb, PrimerAdministradorDeUsuarioVacio)
{
    // With a hash configured the administrator would be stored without a prompt, and the cancelled
    // case could not be reached.
    Servicios().HashClaveAdministrador.clear();
    Servicios().UsuarioActual.clear();
    // Cancelled: nobody is created, and the sign-on refuses.
    crearModulo();
    // No answer was queued for the creation, so its password prompt ended as cancelled and left
    // the table empty.
    EXPECT_EQ(usuarios(), 0);
    EXPECT_TRUE(Servicios().UsuarioActual.isEmpty());
    // The single cancel goes to the administrator's password prompt, which comes before the user's
    // code. The sign-on ends there.
    EXPECT_FALSE(acceder({std::nullopt}).aceptado);
    EXPECT_EQ(usuarios(), 0);

    // Asked again at the sign-on: a mismatch, an empty one, then twice alike.
    presentador->clear();
    // The answers group as "uno" and "dos", which differ, then "" alone, then "tres" twice. An
    // empty first answer starts over without a second prompt, so these five answers fill five
    // prompts.
    for (const char *respuesta : {"uno", "dos", "", "tres", "tres"})
        presentador->answerPrompt(QString::fromLatin1(respuesta));
    // Once the administrator exists the normal sign-on follows in the same call, with its code and
    // password prompts.
    presentador->answerPrompt(QStringLiteral("JEFE"));
    presentador->answerPrompt(QStringLiteral("tres"));
    QString codigo;
    EXPECT_TRUE(modulo->AccesoAutorizado(codigo));
    EXPECT_EQ(codigo, QStringLiteral("JEFE"));
    EXPECT_TRUE(presentador->allAnswersUsed());
    EXPECT_EQ(presentador->texts(Kind::Warning),
              QStringList({"¡Las dos claves no coinciden!",
                           "¡La Clave de Acceso del administrador no puede estar vacía!"}));
    std::vector<Entry> entradas;
    for (const auto &mostrado : presentador->shown()) {
        if (mostrado.kind == Kind::Prompt)
            entradas.push_back(mostrado.entry);
    }
    // Five hidden prompts for the new password, one plain prompt for the code and one hidden
    // prompt for the sign-on, seven in all.
    EXPECT_EQ(entradas,
              std::vector<Entry>({Entry::Secret, Entry::Secret, Entry::Secret, Entry::Secret,
                                  Entry::Secret, Entry::Plain, Entry::Secret}));
    EXPECT_EQ(columna(QStringLiteral("JEFE"), "Categoria"), QStringLiteral("Administrador"));
    EXPECT_EQ(ComprobarClaveUsuario(QStringLiteral("tres"),
                                    columna(QStringLiteral("JEFE"), "ClaveAcceso")),
              ResultadoClave::Correcta);

    // The configuration's hash: no prompt at the creation.
    modulo.reset();
    // Emptied while no module exists, so that the next creation finds no users and defines the
    // administrator again.
    baseGeneral().execute(QStringLiteral("DELETE FROM USUARIO"));
    Servicios().HashClaveAdministrador = hashSecreto();
    presentador->clear();
    crearModulo();
    EXPECT_TRUE(presentador->shown().empty());
    // The configured hash is stored as it stands, not hashed a second time.
    EXPECT_EQ(columna(QStringLiteral("JEFE"), "ClaveAcceso"), hashSecreto());
    EXPECT_EQ(Servicios().UsuarioActual, QStringLiteral("JEFE"));

    // A configured value that is no valid hash is said, and the password is asked for.
    modulo.reset();
    baseGeneral().execute(QStringLiteral("DELETE FROM USUARIO"));
    // A clear text in the setting is not taken as the password: the stored hash must match
    // "cuatro", the typed one, below.
    Servicios().HashClaveAdministrador = QStringLiteral("secreto");
    presentador->clear();
    // Queued before the module is made, because its creation is what asks.
    presentador->answerPrompt(QStringLiteral("cuatro"));
    presentador->answerPrompt(QStringLiteral("cuatro"));
    crearModulo();
    EXPECT_EQ(presentador->texts(Kind::Warning),
              QStringList({"¡La clave HashClaveAdministrador de la configuración no es válida!"}));
    EXPECT_EQ(ComprobarClaveUsuario(QStringLiteral("cuatro"),
                                    columna(QStringLiteral("JEFE"), "ClaveAcceso")),
              ResultadoClave::Correcta);
}

// The rights, each read from the user's profile: programs (without "&", without regard to case,
// groups of ListaBreltoERPMAP), companies, tables (without regard to case or owner),
// categories, processes, programs opened at start and stored queries.
TEST_P(AccesoUsuariosDb, TablaDeDerechos)
{
    // The two settings are separated by "·", while the names inside one are separated by commas.
    // The space and the owner in ", dbo.CLIENTE" must not keep a question about "cliente" from
    // matching.
    usuario(QStringLiteral("PERFIL"), QString(), QStringLiteral("Normal"), QString(),
            QStringLiteral("TablasNoAccesibles=ARTICULO, dbo.CLIENTE·"
                           "ProcesosNoAutorizados=Borrar,Cerrar"));
    // ANA's own category and table list contradict those of PERFIL. She must be refused as
    // administrator and yet reach PROVEEDOR, which shows that only the profile's row counts.
    usuario(QStringLiteral("ANA"), QString(), QStringLiteral("Administrador"),
            QStringLiteral("PERFIL"), QStringLiteral("TablasNoAccesibles=PROVEEDOR"));
    // Without a profile CONF is judged by his own row. His list names ARTICULO, but as a
    // configurator he reaches it all the same.
    usuario(QStringLiteral("CONF"), QString(), QStringLiteral("Configurador"), QString(),
            QStringLiteral("TablasNoAccesibles=ARTICULO"));
    usuario(QStringLiteral("ADMINP"), QString(), QStringLiteral("Administrador"));
    // The reverse of ANA: a Normal user who is an administrator through his profile ADMINP.
    usuario(QStringLiteral("JEFE"), QString(), QStringLiteral("Normal"), QStringLiteral("ADMINP"));
    // The program list mixes both separators, "·" and a line break, and each must split it.
    // Company codes are compared whole, so "1·3" admits 1 and 3 but not 31.
    baseGeneral().execute(
        QStringLiteral("UPDATE USUARIO SET ProgramasNoAccesibles = ?, ProgramasSoloLectura = ?, "
                       "ProgramasActivos = ?, Empresas = ? WHERE Codigo = 'PERFIL'"),
        {QStringLiteral("Pedidos·Almacén\r\nFacturas"), QStringLiteral("Informes"),
         QStringLiteral("Terminal"), QStringLiteral("1·3")});
    ASSERT_TRUE(
        form().CreacionTablaSQLOk(QStringLiteral("FILTRO"), QStringLiteral("Database"), QString()));
    // The apostrophe checks that a description reaches the query intact. "OTRO, perfil" must match
    // PERFIL despite the space and the case, and "Libre" names nobody, so it is open.
    for (const auto &[descripcion, instrucciones] :
         {std::pair{"Ventas de O'Neil", "Orden=1\r\nUsuariosAutorizados=OTRO, perfil"},
          std::pair{"Solo jefes", "UsuariosAutorizados=ADMINP"}, std::pair{"Libre", "Orden=2"}}) {
        // Stored through db, the company's database, while the users are in the general one.
        db->execute(QStringLiteral("INSERT INTO FILTRO (NombreTabla, Descripcion, "
                                   "Instrucciones) VALUES ('SQL', ?, ?)"),
                    {QString::fromUtf8(descripcion), QString::fromUtf8(instrucciones)});
    }
    // Gestión is closed because both of its programs are. Ventas is "Total" because Informes can
    // still be opened, even if only to read. Simple maps to one name without a comma, which is no
    // group, so the closed Pedidos does not close it.
    form().ListaBreltoERPMAP = {QStringLiteral("Gestión=Pedidos,&Almacén"),
                                QStringLiteral("Ventas=Pedidos,Informes"),
                                QStringLiteral("Simple=Pedidos")};
    crearModulo();
    const QString ana = QStringLiteral("ANA");
    const auto texto = [](const char *t) { return QString::fromUtf8(t); };
    // Turns a yes or no into text, so that these questions and those about the type of access fit
    // the same table.
    const auto si = [](bool b) { return b ? QStringLiteral("SI") : QStringLiteral("NO"); };
    const QString sinAcceso = QStringLiteral("Vd. no tiene acceso al programa ");
    const QString noAdministrador = QStringLiteral(
        "¡Es necesario ser un usuario con categoría de Administrador para realizar este proceso!");
    const QString noConfigurador = QStringLiteral(
        "¡Es necesario ser un usuario con categoría de Configurador para realizar este proceso!");
    struct Caso
    {
        const char *descripcion;
        // Stored as a function so that the question is asked inside the loop, after the presenter
        // is cleared; its messages then belong to its own case.
        std::function<QString()> pregunta;
        const char *esperado;
        // Empty when the question must show nothing at all.
        QString mensaje;
    };
    TModuloDatos &m = *modulo;
    // An absent list does not mean the same everywhere: a user without Empresas reaches no
    // company, but a stored query without UsuariosAutorizados is open. Messages name the program
    // without "&" but in the case it was asked with, as in "facturas".
    const Caso casos[] = {
        {"programa con &", [&] { return m.TipoAccesoPrograma(ana, texto("&Pedidos")); }, "Ninguno",
         sinAcceso + "Pedidos"},
        {"programa en minúsculas", [&] { return m.TipoAccesoPrograma(ana, texto("facturas")); },
         "Ninguno", sinAcceso + "facturas"},
        {"programa tras ·", [&] { return m.TipoAccesoPrograma(ana, texto("Almacén")); }, "Ninguno",
         sinAcceso + "Almacén"},
        {"silenciosa",
         [&] { return m.TipoAccesoPrograma(ana, texto("Pedidos"), texto("Silenciosa")); },
         "Ninguno", QString()},
        {"solo lectura", [&] { return m.TipoAccesoPrograma(ana, texto("Inf&ormes")); },
         "Solo Lectura", QString()},
        {"programa abierto", [&] { return m.TipoAccesoPrograma(ana, texto("Otro")); }, "Total",
         QString()},
        {"grupo cerrado", [&] { return m.TipoAccesoPrograma(ana, texto("Gestión")); }, "Ninguno",
         sinAcceso + "Gestión"},
        {"grupo con uno abierto", [&] { return m.TipoAccesoPrograma(ana, texto("Ventas")); },
         "Total", QString()},
        {"nombre sin lista", [&] { return m.TipoAccesoPrograma(ana, texto("Simple")); }, "Total",
         QString()},
        {"acceso autorizado",
         [&] { return si(m.AccesoProgramaAutorizado(ana, texto("Informes"))); }, "SI", QString()},
        {"acceso denegado",
         [&] { return si(m.AccesoProgramaAutorizado(ana, texto("Pedidos"), texto("Silenciosa"))); },
         "NO", QString()},
        {"empresa 1", [&] { return si(m.AccesoEmpresaAutorizado(ana, 1)); }, "SI", QString()},
        {"empresa 3", [&] { return si(m.AccesoEmpresaAutorizado(ana, 3)); }, "SI", QString()},
        {"empresa 2", [&] { return si(m.AccesoEmpresaAutorizado(ana, 2)); }, "NO", QString()},
        {"empresa 31", [&] { return si(m.AccesoEmpresaAutorizado(ana, 31)); }, "NO", QString()},
        {"empresa sin lista", [&] { return si(m.AccesoEmpresaAutorizado(texto("CONF"), 1)); }, "NO",
         QString()},
        {"empresa de quien no existe",
         [&] { return si(m.AccesoEmpresaAutorizado(texto("NADIE"), 1)); }, "NO", QString()},
        {"tabla negada", [&] { return si(m.EsTablaAccesible(ana, texto("ARTICULO"))); }, "NO",
         QString()},
        {"tabla negada en minúsculas",
         [&] { return si(m.EsTablaAccesible(ana, texto("articulo"))); }, "NO", QString()},
        {"tabla negada con dueño",
         [&] { return si(m.EsTablaAccesible(ana, texto("dbo.Articulo"))); }, "NO", QString()},
        {"tabla negada con dueño en la lista",
         [&] { return si(m.EsTablaAccesible(ana, texto("cliente"))); }, "NO", QString()},
        {"tabla del usuario, no del perfil",
         [&] { return si(m.EsTablaAccesible(ana, texto("PROVEEDOR"))); }, "SI", QString()},
        {"tabla de configurador",
         [&] { return si(m.EsTablaAccesible(texto("CONF"), texto("ARTICULO"))); }, "SI", QString()},
        {"administrador por su perfil", [&] { return si(m.EsUsuarioAdministrador(texto("JEFE"))); },
         "SI", QString()},
        {"categoría propia no cuenta", [&] { return si(m.EsUsuarioAdministrador(ana)); }, "NO",
         noAdministrador},
        {"administrador en silencio",
         [&] { return si(m.EsUsuarioAdministrador(ana, texto("Silencio"))); }, "NO", QString()},
        {"configurador", [&] { return si(m.EsUsuarioConfigurador(texto("CONF"))); }, "SI",
         QString()},
        {"administrador es configurador",
         [&] { return si(m.EsUsuarioConfigurador(texto("JEFE"))); }, "SI", QString()},
        {"normal no es configurador", [&] { return si(m.EsUsuarioConfigurador(ana)); }, "NO",
         noConfigurador},
        {"proceso negado", [&] { return si(m.EsProcesoAutorizado(ana, texto("Borrar"))); }, "NO",
         QString()},
        {"proceso con otra caja", [&] { return si(m.EsProcesoAutorizado(ana, texto("borrar"))); },
         "SI", QString()},
        {"proceso libre", [&] { return si(m.EsProcesoAutorizado(ana, texto("Imprimir"))); }, "SI",
         QString()},
        {"programa inicial",
         [&] { return si(m.EsProgramaDeActivacionInicial(ana, texto("&terminal"))); }, "SI",
         QString()},
        {"programa no inicial",
         [&] { return si(m.EsProgramaDeActivacionInicial(ana, texto("Pedidos"))); }, "NO",
         QString()},
        {"consulta de su perfil",
         [&] { return si(m.EsConsultaSQLAutorizada(texto("Ventas de O'Neil"), ana)); }, "SI",
         QString()},
        {"consulta de otros",
         [&] { return si(m.EsConsultaSQLAutorizada(texto("Solo jefes"), ana)); }, "NO", QString()},
        {"consulta sin lista", [&] { return si(m.EsConsultaSQLAutorizada(texto("Libre"), ana)); },
         "SI", QString()},
        {"consulta que no existe",
         [&] { return si(m.EsConsultaSQLAutorizada(texto("' OR 1=1 --"), ana)); }, "SI", QString()},
        {"consulta de configurador",
         [&] { return si(m.EsConsultaSQLAutorizada(texto("Solo jefes"), texto("CONF"))); }, "SI",
         QString()},
    };
    for (const Caso &caso : casos) {
        presentador->clear();
        EXPECT_EQ(caso.pregunta(), QString::fromUtf8(caso.esperado)) << caso.descripcion;
        // Read without a kind, so an unexpected message of another kind fails the case as well.
        EXPECT_EQ(presentador->texts(),
                  caso.mensaje.isEmpty() ? QStringList() : QStringList({caso.mensaje}))
            << caso.descripcion;
    }
}

// A refused program or company, as the terminal asks after the sign-on.
TEST_P(AccesoUsuariosDb, ProgramaYEmpresaRechazadosTrasElAcceso)
{
    usuario(QStringLiteral("ANA"), hashSecreto());
    baseGeneral().execute(QStringLiteral("UPDATE USUARIO SET ProgramasNoAccesibles = 'Terminal', "
                                         "Empresas = '2' WHERE Codigo = 'ANA'"));
    crearModulo();
    Acceso a = acceder({QStringLiteral("ANA"), QStringLiteral("secreto")});
    ASSERT_TRUE(a.aceptado);
    // Drops the sign-on's prompts, so that what is read next belongs to the program's refusal.
    presentador->clear();
    // The "&" of the title is ignored against the stored "Terminal" and is left out of the
    // message, which is shown as information and not as a warning.
    EXPECT_FALSE(modulo->AccesoProgramaAutorizado(a.codigo, QStringLiteral("&Terminal")));
    EXPECT_EQ(presentador->texts(Kind::Information),
              QStringList({"Vd. no tiene acceso al programa Terminal"}));
    // The rights are asked with the code the sign-on gave back. A refused company shows no message
    // of its own, as the rights table checks, so the caller has only the result to go by.
    EXPECT_FALSE(modulo->AccesoEmpresaAutorizado(a.codigo, 1));
    EXPECT_TRUE(modulo->AccesoEmpresaAutorizado(a.codigo, 2));
}
