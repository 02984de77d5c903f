#include "instalacion_teclas.h"

#include "marco_formularios.h"
#include "registro_relacionado.h"
#include "servicios_estandar.h"
#include "teclas_estandar.h"

#include "data/table.h"
#include "datamodule/documentos_blob.h"
#include "datamodule/duplicacion_registros.h"
#include "datamodule/posiciones_tabla.h"

#include "base/presenter.h"
#include "dataset/dataset.h"

#include <QApplication>
#include <QFontDialog>

std::optional<QFont> DialogoFuente(const QFont &Actual)
{
    QFontDialog dialogo(Actual, QApplication::activeWindow());
    dialogo.setObjectName(QStringLiteral("FontDialog1"));
    dialogo.setWindowTitle(QStringLiteral("Fuente"));
    // Its captions and buttons are in Spanish through Qt's translation, which the program's
    // composition loads.
    dialogo.setOption(QFontDialog::DontUseNativeDialog);
    if (plat::presenter().execModal(dialogo) != QDialog::Accepted)
        return std::nullopt;
    return dialogo.currentFont();
}

void InstalarHerramientasTeclas()
{
    HerramientasTeclasEstandar &teclas = HerramientasTeclas();
    // Shift+F5: the value the field has in the last record of the current record's group (for
    // lines, the document's last line). Only tables know their key.
    teclas.DuplicarValorUltimo = [](plat::DataSet &DataSet, const QString &NombreCampo) {
        auto *tabla = dynamic_cast<TOKTTable *>(&DataSet);
        if (!tabla)
            return;
        const QString posicion = DatosPosicionesTabla::PosicionUltima(*tabla);
        if (!posicion.isEmpty())
            DatosDuplicacion::DuplicarValorCampo(*tabla, NombreCampo, posicion);
    };
    teclas.DialogoFuente = DialogoFuente;
    teclas.GetBetterColor = [](const QColor &Color) {
        MarcoFormularios *servicios = MarcoInstalado();
        return servicios ? servicios->GetBetterColor(Color) : Color;
    };
    teclas.GetTextoFromTEXTO = [](const QString &Codigo) {
        return DatosDocumentosBlob::GetTextoFromTEXTO(Codigo);
    };
    teclas.AccesoMensajeriaInterna = [](const QString &Opciones) {
        if (MarcoInstalado())
            ServiciosEstandar::AccesoMensajeriaInterna(Opciones);
    };
    teclas.AbrirRegistroRelacionado = AbrirRegistroRelacionado;
}
