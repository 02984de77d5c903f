// The search table of a control in BUSQUEDA.TXT of the working folder, and whether a form is
// open, without a database.
#include "common/valores_servicios.h"
#include "data/table.h"
#include "services/geneinic.h"
#include "servicios_formularios.h"

#include "base/scripted_presenter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace servicios_formularios_test {

// Reads the bytes without text conversion, so the tests also check the "\r\n" line ends. A missing
// file gives an empty array, the same as an empty file.
QByteArray contenidoBusquedas(const QString &archivo)
{
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace servicios_formularios_test

TEST(TablaBusqueda, SeGuardaPorControlEnElArchivoDeTrabajo)
{
    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    QTemporaryDir trabajo;
    ASSERT_TRUE(trabajo.isValid());
    // Has to come before the first call: with an empty DirectorioTrabajo the routines would read
    // and write BUSQUEDA.TXT in the current folder.
    Servicios().DirectorioTrabajo = trabajo.path();
    const QString archivo = QDir(trabajo.path()).filePath(QStringLiteral("BUSQUEDA.TXT"));

    // The file does not exist yet, which reads as a list without lines and not as an error.
    EXPECT_EQ(DatosServiciosFormularios::GetTablaBusqueda(QStringLiteral("EditCliente")),
              QString());
    EXPECT_EQ(DatosServiciosFormularios::SetTablaBusqueda(QStringLiteral("EditCliente"),
                                                          QStringLiteral("CLIENTE")),
              QString());
    // The answer of SetTablaBusqueda is empty whether or not it wrote, so the file itself is
    // checked.
    EXPECT_EQ(servicios_formularios_test::contenidoBusquedas(archivo),
              QByteArray("EditCliente=CLIENTE\r\n"));
    DatosServiciosFormularios::SetTablaBusqueda(QStringLiteral("DUVUROV.EditOperario"),
                                                QStringLiteral("OPERARIO"));
    // Differs from the first name only in case, so it replaces that line: the line keeps its place
    // at the top but takes the new spelling of the name.
    DatosServiciosFormularios::SetTablaBusqueda(QStringLiteral("EDITCLIENTE"),
                                                QStringLiteral("TEXTO"));
    EXPECT_EQ(servicios_formularios_test::contenidoBusquedas(archivo),
              QByteArray("EDITCLIENTE=TEXTO\r\nDUVUROV.EditOperario=OPERARIO\r\n"));
    EXPECT_EQ(DatosServiciosFormularios::GetTablaBusqueda(QStringLiteral("editcliente")),
              QStringLiteral("TEXTO"));
    EXPECT_EQ(DatosServiciosFormularios::GetTablaBusqueda(QStringLiteral("DUVUROV.EditOperario")),
              QStringLiteral("OPERARIO"));
    // Names are compared whole: the line of "DUVUROV.EditOperario" does not answer for
    // "EditOperario".
    EXPECT_EQ(DatosServiciosFormularios::GetTablaBusqueda(QStringLiteral("EditOperario")),
              QString());
    // Neither the missing file nor the successful writes showed a message.
    EXPECT_TRUE(presentador->shown().empty());
}

// A file that cannot be written is warned about and nothing is raised.
TEST(TablaBusqueda, UnArchivoQueNoSePuedeGrabarSoloAvisa)
{
    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    QTemporaryDir trabajo;
    ASSERT_TRUE(trabajo.isValid());
    AmbitoGENEINIC servicios; // the messages' routines
    // The folder is never created, so QSaveFile cannot open its file there and SetTablaBusqueda
    // takes the branch that warns.
    Servicios().DirectorioTrabajo = QDir(trabajo.path()).filePath(QStringLiteral("no/existe"));
    EXPECT_NO_THROW(DatosServiciosFormularios::SetTablaBusqueda(QStringLiteral("EditCliente"),
                                                                QStringLiteral("CLIENTE")));
    const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
    // Fatal on purpose: at(0) below needs the list to have an element.
    ASSERT_EQ(avisos.size(), 1);
    // Only the start is compared, since the reason after it is the system's own error text.
    EXPECT_TRUE(avisos.at(0).startsWith(
        QStringLiteral("No ha sido posible grabar los datos en la tabla de búsquedas. Motivo: ")));
}

TEST(TablaBusqueda, SinVentanaPrincipalNoHayFormulariosAbiertos)
{
    // FormActivado is false both when no services are installed and when they find no form of that
    // name, so it can be asked before there is a main window.
    EXPECT_FALSE(DatosServiciosFormularios::FormActivado(QStringLiteral("fGENEDOCE")));
}
