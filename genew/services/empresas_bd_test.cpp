#include "services/geneinic.h"
#include "services/valores_servicios.h"

#include "data/database.h"

#include "base/scripted_presenter.h"
#include "dataset/dataset.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(EmpresasBd, NombresDeLasBasesDeDatos)
{
    GuardaValoresServicios guarda;
    AmbitoGENEINIC servicios;
    Servicios().AliasBaseDatosModelo = QStringLiteral("BD");
    Servicios().AliasBaseDatosGeneral = QStringLiteral("GENERAL");
    servicios->Database->SetDatabaseName(QStringLiteral("BD3"));
    servicios->DatabaseGeneral->SetDatabaseName(QStringLiteral("GENERAL"));
    EXPECT_EQ(servicios->DatabaseNameEmpresa(7), QStringLiteral("BD7"));
    EXPECT_EQ(servicios->DatabaseNameEmpresa(0), QStringLiteral("BD"));
    EXPECT_EQ(servicios->DatabaseNameTabla(QStringLiteral("dbo.USUARIO")),
              QStringLiteral("GENERAL"));
    EXPECT_EQ(servicios->DatabaseNameTabla(QStringLiteral("MARCAJE")), QStringLiteral("BD3"));
    EXPECT_EQ(servicios->GetFullAPPLICATIONNAME(QString()),
              QStringLiteral("BreltoERP_") +
                  QFileInfo(QCoreApplication::applicationFilePath()).fileName());

    // Any other data set stays where it was.
    plat::DataSet otro;
    servicios->AsignarDatabaseNameAlternativo(otro, 4);
    EXPECT_FALSE(servicios->DatabaseAlt->Connected());
    EXPECT_EQ(servicios->DatabaseAlt->DatabaseName(), QString());
}

TEST(EmpresasBd, ParametrosDeConexion)
{
    GuardaValoresServicios guarda;
    AmbitoGENEINIC servicios;
    Servicios().NombreServidorSQL = QStringLiteral("SERVIDOR");
    Servicios().CodigoUsuarioSQL = QStringLiteral("sa");
    Servicios().ClaveUsuarioSQL = QStringLiteral("clave");
    Servicios().UsuarioActual = QStringLiteral("ANA");
    const QString aplicacion = servicios->GetFullAPPLICATIONNAME() + QStringLiteral("|ANA");
    EXPECT_EQ(
        servicios->ParametrosConexion(QStringLiteral("BD1")),
        (QStringList{QStringLiteral("SERVER NAME=SERVIDOR"), QStringLiteral("DATABASE NAME=BD1"),
                     QStringLiteral("USER NAME=sa"), QStringLiteral("HOST NAME=sa"),
                     QStringLiteral("APPLICATION NAME=") + aplicacion,
                     QStringLiteral("OPEN MODE=READ/WRITE"), QStringLiteral("SCHEMA CACHE SIZE=8"),
                     QStringLiteral("LANGDRIVER="), QStringLiteral("SQLQRYMODE="),
                     QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
                     QStringLiteral("SCHEMA CACHE TIME=-1"), QStringLiteral("PASSWORD=clave"),
                     QStringLiteral("DRIVER NAME=SQLOLEDB.1"),
                     QStringLiteral("AUTENTICACION WINDOWS=NO")}));
    // Under Windows authentication the connection carries no login.
    Servicios().AutenticacionWindows = true;
    const QStringList integrada = servicios->ParametrosConexion(QStringLiteral("BD1"));
    EXPECT_TRUE(integrada.contains(QStringLiteral("USER NAME=")));
    EXPECT_TRUE(integrada.contains(QStringLiteral("PASSWORD=")));
    EXPECT_TRUE(integrada.contains(QStringLiteral("AUTENTICACION WINDOWS=SI")));
}

// ShowMessage falls silent on its own grade, "Silencioso": the message routines' "Silenciosa"
// still shows its box. What it shows or collects is masked.
TEST(EmpresasBd, ShowMessageEnModoSilencioso)
{
    AmbitoGENEINIC servicios;
    plat::ScopedScriptedPresenter presentador;
    servicios->ShowMessage(QStringLiteral("uno"));
    servicios->SetGradoSilencioProceso(QStringLiteral("Silenciosa"));
    servicios->ShowMessage(QStringLiteral("dos PWD=clave"));
    servicios->SetGradoSilencioProceso(QStringLiteral("Silencioso"));
    servicios->ShowMessage(QStringLiteral("tres PWD=clave"));
    EXPECT_EQ(presentador->texts(),
              QStringList({QStringLiteral("uno"), QStringLiteral("dos PWD=*****")}));
    EXPECT_EQ(servicios->MensajeProceso, QStringLiteral("\r\ntres PWD=*****"));
}
