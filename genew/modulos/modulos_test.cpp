// The registry of the system's modules: creation in the order of registration, shutdown in the
// reverse order, each module's data module a real component of the owner it is given.
#include "modulos/modulos.h"

#include "common/valores_servicios.h"
#include "data/database.h"
#include "data/sesion_empresa.h"

#include "base/component.h"
#include "base/errors.h"

#include <QObject>
#include <QPointer>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace modulos_test {

// A module's data module: a component of its owner, as the real ones are.
class DatosModulo : public QObject, public plat::Component
{
public:
    DatosModulo(plat::Component &Propietario, const QString &Nombre)
        : plat::Component(&Propietario)
    {
        SetName(Nombre);
    }
};

// The names of what Propietario owns, in order, joined by ",".
QString componentes(const plat::Component &Propietario)
{
    QStringList nombres;
    for (int i = 0; i < Propietario.ComponentCount(); ++i)
        nombres.append(Propietario.Components(i)->Name());
    return nombres.join(u',');
}

// A module with one data module, "MD" and its name. Each call is written in the diary with what
// the owner holds at that moment: a module sees the data modules of those registered before it.
class ModuloPrueba : public ModuloSistema
{
public:
    ModuloPrueba(QString Nombre, QStringList &Diario, plat::Component &Propietario)
        : m_nombre(std::move(Nombre))
        , m_diario(Diario)
        , m_propietario(Propietario)
    {}

    QString Nombre() const override { return m_nombre; }

    void Crear(plat::Component &Propietario, SesionEmpresa &Sesion) override
    {
        SesionRecibida = &Sesion;
        m_diario.append(u"Crear "_s + m_nombre + u" ["_s + componentes(Propietario) + u']');
        if (!m_datos)
            m_datos = new DatosModulo(Propietario, u"MD"_s + m_nombre);
        if (FallaAlCrear)
            throw plat::Error(u"No se ha podido crear "_s + m_nombre);
    }

    void Finalizar() override
    {
        m_diario.append(u"Finalizar "_s + m_nombre + u" ["_s + componentes(m_propietario) + u']');
        delete m_datos.data();
        if (FallaAlFinalizar)
            throw plat::Error(u"No se ha podido finalizar "_s + m_nombre);
    }

    bool FallaAlCrear = false;
    bool FallaAlFinalizar = false;
    const SesionEmpresa *SesionRecibida = nullptr;

private:
    QString m_nombre;
    QStringList &m_diario;
    plat::Component &m_propietario;
    QPointer<DatosModulo> m_datos;
};

} // namespace modulos_test

class Modulos : public ::testing::Test
{
protected:
    // Registers a test module and keeps a pointer to it to make it fail.
    modulos_test::ModuloPrueba &registrar(const QString &Nombre)
    {
        auto modulo = std::make_unique<modulos_test::ModuloPrueba>(Nombre, diario, propietario);
        modulos_test::ModuloPrueba &referencia = *modulo;
        registro.Registrar(std::move(modulo));
        return referencia;
    }

    // The states of the modules A, B and C, joined by "," ("-" for one not registered).
    QString estados()
    {
        QStringList resultado;
        for (const QString &nombre : {u"A"_s, u"B"_s, u"C"_s}) {
            const std::optional<EstadoModulo> estado = registro.Estado(nombre);
            resultado.append(estado ? NombreEstadoModulo(*estado) : u"-"_s);
        }
        return resultado.join(u',');
    }

    // What the owner holds, as componentes() writes it.
    QString propios() { return modulos_test::componentes(propietario); }

    QStringList diario;
    plat::Component propietario;
    TOKTDatabase empresa, general;
    ValoresServicios ajustes;
    SesionEmpresa sesion{empresa, general, ajustes};
    RegistroModulos registro;
};

TEST_F(Modulos, SeCreanEnElOrdenDeRegistroYSeFinalizanAlReves)
{
    registrar(u"A"_s);
    registrar(u"B"_s);
    registrar(u"C"_s);
    EXPECT_EQ(registro.Nombres(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(estados(), u"Registrado,Registrado,Registrado"_s);
    EXPECT_EQ(propios(), QString());

    registro.Crear(propietario, sesion);
    EXPECT_EQ(diario, (QStringList{"Crear A []", "Crear B [MDA]", "Crear C [MDA,MDB]"}));
    EXPECT_EQ(propios(), u"MDA,MDB,MDC"_s);
    EXPECT_EQ(estados(), u"Creado,Creado,Creado"_s);

    diario.clear();
    registro.Finalizar();
    EXPECT_EQ(diario, (QStringList{"Finalizar C [MDA,MDB,MDC]", "Finalizar B [MDA,MDB]",
                                   "Finalizar A [MDA]"}));
    EXPECT_EQ(propios(), QString());
    EXPECT_EQ(estados(), u"Finalizado,Finalizado,Finalizado"_s);

    // A change of company: created again, in the same order.
    diario.clear();
    registro.Crear(propietario, sesion);
    EXPECT_EQ(diario, (QStringList{"Crear A []", "Crear B [MDA]", "Crear C [MDA,MDB]"}));
    EXPECT_EQ(propios(), u"MDA,MDB,MDC"_s);
    EXPECT_EQ(estados(), u"Creado,Creado,Creado"_s);

    // Finishing what is already finished calls no module.
    registro.Finalizar();
    diario.clear();
    registro.Finalizar();
    EXPECT_TRUE(diario.isEmpty());
}

TEST_F(Modulos, CrearDeNuevoNoDuplicaYFinalizarNoLiberaDosVeces)
{
    registrar(u"A"_s);
    registrar(u"B"_s);
    registro.Crear(propietario, sesion);
    registro.Crear(propietario, sesion);
    EXPECT_EQ(propios(), u"MDA,MDB"_s);

    // Every data module of the owner freed behind the registry's back, as the services form
    // frees the application's: the modules still count as created, and finishing them frees
    // nothing twice.
    propietario.DestroyComponents();
    EXPECT_EQ(registro.Estado(u"A"_s), EstadoModulo::Creado);
    diario.clear();
    registro.Finalizar();
    EXPECT_EQ(diario, (QStringList{"Finalizar B []", "Finalizar A []"}));
    EXPECT_EQ(registro.Estado(u"B"_s), EstadoModulo::Finalizado);
}

TEST_F(Modulos, UnFalloAlCrearDejaSinCrearLosSiguientesYFinalizaLoHecho)
{
    registrar(u"A"_s);
    registrar(u"B"_s).FallaAlCrear = true;
    registrar(u"C"_s);
    EXPECT_THROW(registro.Crear(propietario, sesion), plat::Error);
    EXPECT_EQ(diario, (QStringList{"Crear A []", "Crear B [MDA]"}));
    EXPECT_EQ(propios(), u"MDA,MDB"_s);
    EXPECT_EQ(estados(), u"Creado,Creado,Registrado"_s);

    // What B made before it failed is freed with A's; C, never created, is not called.
    diario.clear();
    registro.Finalizar();
    EXPECT_EQ(diario, (QStringList{"Finalizar B [MDA,MDB]", "Finalizar A [MDA]"}));
    EXPECT_EQ(propios(), QString());
    EXPECT_EQ(registro.Estado(u"C"_s), EstadoModulo::Registrado);
}

TEST_F(Modulos, UnFalloAlFinalizarNoDetieneALosDemas)
{
    registrar(u"A"_s);
    registrar(u"B"_s).FallaAlFinalizar = true;
    registrar(u"C"_s);
    registro.Crear(propietario, sesion);
    diario.clear();
    try {
        registro.Finalizar();
        ADD_FAILURE() << "the failure of B is thrown";
    } catch (const plat::Error &error) {
        EXPECT_EQ(error.message(), u"No se ha podido finalizar B"_s);
    }
    EXPECT_EQ(diario, (QStringList{"Finalizar C [MDA,MDB,MDC]", "Finalizar B [MDA,MDB]",
                                   "Finalizar A [MDA]"}));
    EXPECT_EQ(propios(), QString());
    // The module that failed is tried again by the next shutdown.
    EXPECT_EQ(estados(), u"Finalizado,Creado,Finalizado"_s);
}

TEST_F(Modulos, UnNombreSeRegistraUnaVez)
{
    registrar(u"Almacen"_s);
    EXPECT_THROW(registrar(u"ALMACEN"_s), plat::Error);
    EXPECT_THROW(registro.Registrar(nullptr), plat::Error);
    EXPECT_EQ(registro.Nombres(), QStringList{"Almacen"});
    EXPECT_EQ(registro.Estado(u"almacen"_s), EstadoModulo::Registrado);
    EXPECT_FALSE(registro.Estado(u"Calidad"_s));
}

TEST_F(Modulos, VaciarFinalizaYOlvida)
{
    registrar(u"A"_s);
    registrar(u"B"_s);
    registro.Crear(propietario, sesion);
    diario.clear();
    registro.Vaciar();
    EXPECT_EQ(diario, (QStringList{"Finalizar B [MDA,MDB]", "Finalizar A [MDA]"}));
    EXPECT_TRUE(registro.Nombres().isEmpty());
    // The names are free again.
    registrar(u"A"_s);
    EXPECT_EQ(registro.Nombres(), QStringList{"A"});
}

TEST_F(Modulos, CadaModuloSeCreaEnLaSesionDada)
{
    modulos_test::ModuloPrueba &a = registrar(u"A"_s);
    modulos_test::ModuloPrueba &b = registrar(u"B"_s);
    registro.Crear(propietario, sesion);
    EXPECT_EQ(a.SesionRecibida, &sesion);
    EXPECT_EQ(b.SesionRecibida, &sesion);
    registro.Vaciar();
}

TEST_F(Modulos, ElRegistroDelProgramaAtiendeALasLlamadasDelArranque)
{
    RegistroModulos &programa = ModulosPrograma();
    programa.Vaciar();
    RegistrarModulo(std::make_unique<modulos_test::ModuloPrueba>(u"A"_s, diario, propietario));
    RegistrarModulo(std::make_unique<modulos_test::ModuloPrueba>(u"B"_s, diario, propietario));
    CrearModulos(propietario, sesion);
    FinalizarModulos();
    EXPECT_EQ(diario, (QStringList{"Crear A []", "Crear B [MDA]", "Finalizar B [MDA,MDB]",
                                   "Finalizar A [MDA]"}));
    EXPECT_EQ(programa.Nombres(), (QStringList{"A", "B"}));
    programa.Vaciar();
}
