#include "documentos_registro.h"

#include "common/valores_servicios.h"
#include "teclas_estandar.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/metodos_publicados.h"
#include "common/rutinas_maquina.h"
#include "common/rutinas_texto.h"
#include "data/query.h"
#include "data/table.h"
#include "datamodule/acceso_usuarios.h"
#include "datamodule/busquedas_registros.h"
#include "datamodule/nombres_tablas.h"
#include "datamodule/posiciones_tabla.h"
#include "datamodule/registros_asociados.h"
#include "datamodule/sentencias_sql.h"
#include "services/seleccion_opciones.h"

#include "base/presenter.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QUrl>

namespace documentos_registro {

// Separates the columns of a row read by the statement runner: a character no code or
// description holds, so a "|" inside a description cannot split its row.
constexpr char16_t kSeparadorColumnas = u'\x1f';

// The rows of a statement on the company database, each a list of its columns; none when it
// failed (the runner has said why).
QList<QStringList> filas(const QString &Sentencia)
{
    const QString separador(QChar{kSeparadorColumnas});
    const ResultadoSentenciaSQL resultado = DatosSentencias::EjecutarSentenciaSQL(
        Sentencia, QStringLiteral("Database"), QStringLiteral("DelimitadorStd=") + separador);
    QList<QStringList> lista;
    if (!resultado.Correcto || resultado.Texto.isEmpty())
        return lista;
    for (const QString &linea : resultado.Texto.split(QStringLiteral("\r\n")))
        lista.append(linea.split(separador));
    return lista;
}

std::optional<QString> dialogoImpresoraQt()
{
    QPrinter impresora;
    QPrintDialog dialogo(&impresora);
    dialogo.setWindowTitle(QStringLiteral("Imprimir"));
    if (plat::presenter().execModal(dialogo) != QDialog::Accepted)
        return std::nullopt;
    // "Print to file": the file chosen, as the print engines name a PDF target ("PDF:" and the
    // file), so the choice reaches the engine instead of an empty printer name.
    if (impresora.outputFormat() == QPrinter::PdfFormat && !impresora.outputFileName().isEmpty())
        return QStringLiteral("PDF:") + impresora.outputFileName();
    return impresora.printerName();
}

bool abrirDireccionEscritorio(const QString &Direccion)
{
    return QDesktopServices::openUrl(QUrl(Direccion));
}

// The table a data set works on: a table component's name, or the first table after FROM of a
// query's statement.
QString nombreTablaDe(plat::DataSet &DataSet)
{
    if (auto *tabla = dynamic_cast<TOKTTable *>(&DataSet))
        return tabla->TableName();
    if (auto *consulta = dynamic_cast<TOKTQuery *>(&DataSet))
        return GetTablaSentenciaSQL(consulta->SQL());
    return {};
}

} // namespace documentos_registro

FormulariosDocumentosRegistro &FormulariosDocumentos()
{
    static FormulariosDocumentosRegistro formularios = [] {
        FormulariosDocumentosRegistro f;
        f.DialogoImpresora = documentos_registro::dialogoImpresoraQt;
        f.AbrirDireccionWeb = documentos_registro::abrirDireccionEscritorio;
        return f;
    }();
    return formularios;
}

void TratamientoDocumentacionElectronica(const QString &NombreTabla, const QString &ClaveTabla)
{
    AccesoUsuarios *accesos = AccesoUsuarios::Instancia();
    if (!accesos || !FormulariosDocumentos().LlamarPrograma)
        return;
    if (!accesos->AccesoProgramaAutorizado(Servicios().UsuarioActual,
                                           QString::fromUtf16(kProgramaDocumentacionElectronica)))
        return;
    QObject *formulario = FormulariosDocumentos().LlamarPrograma(QStringLiteral("fGENEDOCE"));
    if (!formulario)
        return;
    SetValorPropiedad(formulario, QStringLiteral("NombreTabla"),
                      DatosNombresTablas::NombreTablaOriginal(NombreTabla));
    SetValorPropiedad(formulario, QStringLiteral("ClaveTabla"), ClaveTabla);
    EjecutarMetodoPublicadoSinParametros(formulario, QStringLiteral("MostrarListaDocumentos"));
}

void VisualizarResponsabilidadDocumental(plat::DataSet &Tabla)
{
    if (!Servicios().ResponsabilidadDocumentalActivada)
        return;
    const QString nombreTabla = documentos_registro::nombreTablaDe(Tabla);
    if (nombreTabla.isEmpty())
        return;
    if (!DatosBusquedas::ExisteRegistroSinTabla(
            QStringLiteral("CONFRESP"), DatosNombresTablas::NombreTablaOriginal(nombreTabla)))
        return;
    auto *tabla = dynamic_cast<TOKTTable *>(&Tabla);
    const int campos = tabla ? DatosPosicionesTabla::NumeroCamposIndice(*tabla, tabla->IndexName())
                             : DatosPosicionesTabla::NumeroCamposIndice(nombreTabla, QString());
    Servicios().TablaResponsabilidadDocumental = nombreTabla;
    Servicios().ClaveResponsabilidadDocumental =
        DatosRegistrosAsociados::ClaveTextoRegistro(Tabla, campos);
    if (const auto &dialogo = FormulariosDocumentos().ResponsabilidadDocumental)
        dialogo();
}

QString SeleccionarImpreso(const QString &TipoDocumento)
{
    using namespace Qt::Literals::StringLiterals;
    const QString cancelar = u"Cancelar"_s;
    // Code and description come as two columns and are joined here: joined in SQL, a format
    // without a description would give a null line and could not be chosen.
    const QList<QStringList> formatos = documentos_registro::filas(
        u"SELECT Codigo, Descripcion FROM IMPRESO   WHERE TipoDocumento = "_s +
        TextoLiteralSQL(TipoDocumento) + u" ORDER BY Codigo"_s);
    QStringList lineas;
    for (const QStringList &formato : formatos) {
        const QString descripcion = formato.value(1);
        lineas.append(descripcion.isEmpty() ? formato.value(0)
                                            : formato.value(0) + u" - "_s + descripcion);
    }
    const QString elegida = SeleccionOpciones(
        u"Titulo=Seleccione el impreso\r\nFormato=0,0,300,0"_s, lineas.join(u"\r\n"_s));
    if (elegida.isEmpty() || elegida == cancelar)
        return cancelar;
    // The chosen line names its format; a line the picker changed (it drops a "*") is read up
    // to its first " - ".
    QString codigo;
    const qsizetype posicion = lineas.indexOf(elegida);
    if (posicion >= 0)
        codigo = formatos.at(posicion).value(0);
    else
        codigo = elegida.section(u" - "_s, 0, 0);

    const QList<QStringList> impresoras = documentos_registro::filas(
        u"SELECT IdImpresora FROM QMIMPRES   WHERE CodigoImpreso = "_s + TextoLiteralSQL(codigo) +
        u"    AND IdFromDevice = "_s + TextoLiteralSQL(Servicios().NombreEquipo));
    QString impresora;
    if (!impresoras.isEmpty()) {
        impresora = impresoras.first().value(0);
    } else {
        std::optional<QString> elegidaDialogo;
        if (const auto &dialogo = FormulariosDocumentos().DialogoImpresora)
            elegidaDialogo = dialogo();
        if (!elegidaDialogo)
            return cancelar;
        impresora = *elegidaDialogo;
    }
    return impresora.isEmpty() ? codigo : codigo + u'|' + impresora;
}

void AccesoSoporteRemotoClick()
{
    using namespace Qt::Literals::StringLiterals;
    const QFileInfo cliente(CarpetaProgramaEfectiva() + QString::fromUtf16(kSoporteRemotoPrograma));
    if (cliente.isFile() && cliente.isExecutable()) {
        QProcess proceso;
        proceso.setProgram(cliente.absoluteFilePath());
        proceso.setWorkingDirectory(cliente.absolutePath());
        if (!proceso.startDetached())
            MensajeAviso(u"¡No se puede iniciar el programa de soporte remoto!"_s);
        return;
    }
    const auto &abrir = FormulariosDocumentos().AbrirDireccionWeb;
    if (!abrir || !abrir(QString::fromUtf16(kSoporteRemotoDescarga)))
        MensajeAviso(u"¡No se puede abrir la página de descarga del soporte remoto!"_s);
}

void InstalarDocumentosRegistro()
{
    HerramientasTeclas().VisualizarResponsabilidadDocumental = [](plat::DataSet &DataSet) {
        VisualizarResponsabilidadDocumental(DataSet);
    };
}
