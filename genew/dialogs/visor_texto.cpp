/*
 * Shows a text in a read-only modal window of 480 by 480 and returns once it is closed; the local
 * dialog owns the memo and layout.
 */
#include "dialogs/visor_texto.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QVBoxLayout>

void VisualizarDetalle(const QString &Texto, const QString &Titulo, const QString &Opciones)
{
    Q_UNUSED(Opciones);
    if (Texto.trimmed().isEmpty())
        return;
    QDialog ventana;
    ventana.setWindowTitle(Titulo);
    auto *memo = new QPlainTextEdit(Texto, &ventana);
    memo->setReadOnly(true);
    auto *capa = new QVBoxLayout(&ventana);
    capa->addWidget(memo);
    ventana.resize(480, 480);
    ventana.exec();
}
