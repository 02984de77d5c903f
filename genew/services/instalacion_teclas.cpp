#include "instalacion_teclas.h"

#include "geneinic.h"
#include "registro_relacionado.h"
#include "teclas_estandar.h"

#include "data/table.h"
#include "datamodule/modulo_datos.h"

#include "base/presenter.h"
#include "dataset/dataset.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>

namespace instalacion_teclas {

// Qt's font dialog labels its parts in English and no Qt translation is installed: its captions
// are put into Spanish by their texts (the mnemonic aside).
void traducirDialogoFuente(QFontDialog &dialogo)
{
    static const std::pair<const char *, const char *> textos[] = {
        {"Font", "&Fuente"},       {"Font style", "&Estilo"},
        {"Size", "&Tamaño"},       {"Effects", "Efectos"},
        {"Strikeout", "&Tachado"}, {"Underline", "&Subrayado"},
        {"Sample", "Muestra"},     {"Writing System", "Sistema de &escritura"},
        {"OK", "&Aceptar"},        {"Cancel", "&Cancelar"},
    };
    const auto traducido = [](QString texto) -> QString {
        texto.remove(u'&');
        for (const auto &[ingles, espanol] : textos) {
            if (texto == QLatin1String(ingles))
                return QString::fromUtf8(espanol);
        }
        return QString();
    };
    const QList<QLabel *> etiquetas = dialogo.findChildren<QLabel *>();
    for (QLabel *etiqueta : etiquetas) {
        if (const QString texto = traducido(etiqueta->text()); !texto.isEmpty())
            etiqueta->setText(texto);
    }
    const QList<QAbstractButton *> botones = dialogo.findChildren<QAbstractButton *>();
    for (QAbstractButton *boton : botones) {
        if (const QString texto = traducido(boton->text()); !texto.isEmpty())
            boton->setText(texto);
    }
    const QList<QGroupBox *> grupos = dialogo.findChildren<QGroupBox *>();
    for (QGroupBox *grupo : grupos) {
        if (const QString texto = traducido(grupo->title()); !texto.isEmpty())
            grupo->setTitle(texto);
    }
}

} // namespace instalacion_teclas

std::optional<QFont> DialogoFuente(const QFont &Actual)
{
    QFontDialog dialogo(Actual, QApplication::activeWindow());
    dialogo.setObjectName(QStringLiteral("FontDialog1"));
    dialogo.setWindowTitle(QStringLiteral("Fuente"));
    dialogo.setOption(QFontDialog::DontUseNativeDialog);
    instalacion_teclas::traducirDialogoFuente(dialogo);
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
        const QString posicion = TModuloDatos::PosicionUltima(*tabla);
        if (!posicion.isEmpty())
            TModuloDatos::DuplicarValorCampo(*tabla, NombreCampo, posicion);
    };
    teclas.DialogoFuente = DialogoFuente;
    teclas.GetBetterColor = [](const QColor &Color) {
        TfGENEINIC *servicios = TfGENEINIC::Instancia();
        return servicios ? servicios->GetBetterColor(Color) : Color;
    };
    teclas.GetTextoFromTEXTO = [](const QString &Codigo) {
        return TModuloDatos::GetTextoFromTEXTO(Codigo);
    };
    teclas.AccesoMensajeriaInterna = [](const QString &Opciones) {
        if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
            servicios->AccesoMensajeriaInterna(Opciones);
    };
    teclas.AbrirRegistroRelacionado = AbrirRegistroRelacionado;
}
