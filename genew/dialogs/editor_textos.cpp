/*
 * Builds a modal text editor in code and runs it for one call. EditarTexto merges the "Formato" it
 * is given into a geometry shared by all calls, makes the dialog, fills it and returns either the
 * edited text or the caller's own, according to the dialog's result. The buttons only close the
 * dialog; the text is read afterwards, while the dialog still exists.
 */
#include "editor_textos.h"

#include "common/escala_pantalla.h"
#include "dialogos_generales.h"
#include "services/marco_formularios.h"

#include "common/opciones.h"

#include "base/presenter.h"
#include "forms/controls.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace editor_textos {

// The geometry of the last "Formato", kept for the run.
GeometriaDialogo s_geometria;

} // namespace editor_textos

TfGENETEXT::TfGENETEXT(plat::Component *owner, QWidget *parent)
    : QDialog(parent)
    , plat::Component(owner)
{
    SetName(QStringLiteral("fGENETEXT"));
    setWindowTitle(QStringLiteral("Editor de Textos"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    capa->addWidget(Memo1, 1);
    PanelControl = new plat::Panel(this, this, QStringLiteral("PanelControl"));
    auto *botones = new QHBoxLayout(PanelControl);
    botones->addStretch(1);
    pbAceptar = new plat::SpeedButton(this, PanelControl, QStringLiteral("pbAceptar"));
    pbAceptar->setText(QStringLiteral("&Aceptar"));
    pbAceptar->setToolTip(QStringLiteral("Aceptar los datos actuales"));
    pbCancelar = new plat::SpeedButton(this, PanelControl, QStringLiteral("pbCancelar"));
    pbCancelar->setText(QStringLiteral("&Cancelar"));
    pbCancelar->setToolTip(QStringLiteral("Abandonar sin asignar los datos"));
    for (plat::SpeedButton *boton : {pbAceptar, pbCancelar}) {
        boton->setMinimumSize(ScaleValue(90), ScaleValue(27));
        botones->addWidget(boton);
    }
    botones->addStretch(1);
    capa->addWidget(PanelControl);
    pbAceptar->SetOnClick([this](QWidget &) { accept(); });
    pbCancelar->SetOnClick([this](QWidget &) { reject(); });
    resize(ScaleValue(249), ScaleValue(282));
    // Comes last, when all the controls exist, because the frame is handed the whole dialog.
    if (MarcoFormularios *servicios = MarcoInstalado()) {
        servicios->ConfigurarForm(*this);
        servicios->ConfigurarAspecto(*this);
        servicios->SetInternacionalizacion(*this);
    }
}

QString EditarTexto(const QString &Parametros, const QString &Texto)
{
    // Updates the shared geometry before it is applied: after "0,0,400,500" a call with no
    // "Formato" still opens 400 wide.
    LeerFormatoDialogo(GetValorOpcion(QStringLiteral("Formato"), Parametros),
                       editor_textos::s_geometria);
    TfGENETEXT editor(&plat::Component::Application());
    editor.setWindowTitle(GetValorOpcion(QStringLiteral("Titulo"), Parametros));
    AplicarGeometriaDialogo(editor, editor_textos::s_geometria, true);
    editor.Memo1->setPlainText(Texto);
    editor.pbAceptar->setFocus();
    if (plat::presenter().execModal(editor) != QDialog::Accepted)
        return Texto;
    // The editor works with LF; the text goes back with the line breaks it came with.
    QString editado = editor.Memo1->toPlainText();
    // A single CRLF in the original decides for the whole text: "A\r\nB\nC" comes back with CRLF
    // at both breaks. An original without one, such as a single line, gets plain LF for the lines
    // added.
    if (Texto.contains(QLatin1String("\r\n")))
        editado.replace(u'\n', QLatin1String("\r\n"));
    return editado;
}
