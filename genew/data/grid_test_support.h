#pragma once

#include "data/data_db_test_support.h"
#include "data/data_source.h"
#include "data/grid.h"
#include "data/table.h"

#include "dataset/field.h"

#include <QCoreApplication>
#include <QHeaderView>

// A grid on a form over a table of parts (PIEZA) on each engine: a form (`formulario`) owns the
// table, its data source and the grid, as a form built in code does; the grid is shown on the
// offscreen screen once `mostrar` runs.
//
// PIEZA: Numero (key, 1..n), Nombre ("Pieza n", some with quotes, ";" and line breaks when
// `textosDificiles`), Cantidad (n / 4, a decimal), Alta (a date from 2024-01-01 on; 0 for every
// tenth row), HoraInicio (a time of day), Notas (a memo), Foto (an image, Null).
class RejillaDbTest : public ComponentesDbTest
{
protected:
    void TearDown() override
    {
        formulario.DestroyComponents(); // before the connections go
        ComponentesDbTest::TearDown();
    }

    // The table with `filas` rows, made with a few statements of many rows each.
    void crearPiezas(int filas)
    {
        db->execute(QStringLiteral(
            "CREATE TABLE PIEZA (Numero INT DEFAULT 0, Nombre VARCHAR(60) DEFAULT '', "
            "Cantidad DECIMAL(28,8) DEFAULT 0, Alta DATETIME DEFAULT '1899-12-30 00:00:00', "
            "HoraInicio DATETIME DEFAULT '1899-12-30 00:00:00', Notas TEXT NULL, "
            "Foto IMAGE NULL, CONSTRAINT PIEZA_Clave1 PRIMARY KEY (Numero))"));
        constexpr int kLote = 500;
        db->beginTransaction();
        for (int desde = 1; desde <= filas; desde += kLote) {
            QStringList valores;
            for (int n = desde; n < desde + kLote && n <= filas; ++n) {
                const QString alta =
                    n % 10 == 0 ? QStringLiteral("1899-12-30 00:00:00")
                                : QDate(2024, 1, 1).addDays(n % 700).toString(Qt::ISODate) +
                                      QStringLiteral(" 00:00:00");
                const QString hora = QStringLiteral("1899-12-30 %1:%2:%3")
                                         .arg(n % 24, 2, 10, QLatin1Char('0'))
                                         .arg(n % 60, 2, 10, QLatin1Char('0'))
                                         .arg((n * 7) % 60, 2, 10, QLatin1Char('0'));
                valores << QStringLiteral("(%1, 'Pieza %1', %2, '%3', '%4', 'Nota %1')")
                               .arg(n)
                               .arg(n / 4.0, 0, 'f', 2)
                               .arg(alta, hora);
            }
            db->execute(QStringLiteral("INSERT INTO PIEZA (Numero, Nombre, Cantidad, Alta, "
                                       "HoraInicio, Notas) VALUES ") +
                        valores.join(QStringLiteral(", ")));
        }
        db->commit();
    }

    // The table, its data source and the grid on the form; the table is not opened.
    void montar()
    {
        tabla = new TOKTTable(&formulario);
        tabla->SetName(QStringLiteral("Piezas"));
        tabla->SetDatabaseName(QStringLiteral("OKTPDX"));
        tabla->SetTableName(QStringLiteral("PIEZA"));
        fuente = new TOKTDataSource(&formulario);
        fuente->SetName(QStringLiteral("dsPiezas"));
        fuente->SetDataSet(tabla);
        rejilla = new TOKTDBGrid(&formulario);
        rejilla->SetName(QStringLiteral("RejillaPiezas"));
        rejilla->SetDataSource(fuente);
    }

    void mostrar()
    {
        rejilla->resize(640, 360);
        rejilla->show();
        QCoreApplication::processEvents();
    }

    int numero() { return tabla->FieldByName(QStringLiteral("Numero"))->AsInteger(); }
    // The row the grid marks as current.
    int filaVista() { return rejilla->currentIndex().row(); }

    plat::Component formulario;
    TOKTTable *tabla = nullptr;
    TOKTDataSource *fuente = nullptr;
    TOKTDBGrid *rejilla = nullptr;
};
