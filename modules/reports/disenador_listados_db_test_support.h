#pragma once

// What a test does with the listing designer as a user would: choose fields, type a range.
#include "reports/disenador_listados.h"

#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace disenador_listados_prueba {

// Marks the named fields of the available list and presses "Añadir >".
inline void elegir(TfGENECPRO &D, const QStringList &Campos)
{
    D.pbNingunCampo->click();
    for (const QString &campo : Campos) {
        D.LBDisponible->clearSelection();
        const auto items = D.LBDisponible->findItems(campo, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << campo.toStdString();
        items.first()->setSelected(true);
        D.pbAnadirCampos->click();
    }
}

// Types a from/to range into the "Desde-Hasta" grid, as the cell editor commits it.
inline void rango(TfGENECPRO &D, const QString &Campo, const QString &Desde, const QString &Hasta)
{
    for (int f = 0; f < D.StringGrid->rowCount(); ++f) {
        if (D.StringGrid->item(f, 0)->text() == Campo) {
            D.StringGrid->item(f, 1)->setText(Desde);
            D.StringGrid->item(f, 2)->setText(Hasta);
            return;
        }
    }
    ADD_FAILURE() << "sin fila " << Campo.toStdString();
}

} // namespace disenador_listados_prueba
