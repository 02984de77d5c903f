#pragma once

// What the barcode tests share: a destination that records what is drawn, and the outside
// tools (zint, zbarimg) run as processes.

#include "barcode/codigo_barras.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QVector>

#include <gtest/gtest.h>

namespace codigo_barras_prueba {

// Records every rectangle and text drawn, in order.
class DestinoGrabado : public plat::DestinoCodigoBarras
{
public:
    struct Rect
    {
        QRect Area;
        QColor Color;
    };
    struct Txt
    {
        QPoint Origen;
        QString Texto;
        QFont Fuente;
    };

    void Rectangulo(const QRect &Area, const QColor &Color) override
    {
        Rects.append({Area, Color});
    }
    void Texto(const QPoint &Origen, const QString &Texto, const QFont &Fuente,
               const QColor &) override
    {
        Textos.append({Origen, Texto, Fuente});
    }
    QRect Recorte() const override { return Clip; }

    // The rectangles of this colour.
    QVector<QRect> De(const QColor &Color) const
    {
        QVector<QRect> out;
        for (const Rect &r : Rects) {
            if (r.Color == Color)
                out.append(r.Area);
        }
        return out;
    }

    QVector<Rect> Rects;
    QVector<Txt> Textos;
    QRect Clip = QRect(0, 0, 2480, 3508);
};

// The tool's path, or a skip (a failure inside CI, where the project installs it).
#define REQUIRE_TOOL(nombre)                                                                       \
    do {                                                                                           \
        if (QStandardPaths::findExecutable(QStringLiteral(nombre)).isEmpty()) {                    \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                               \
                FAIL() << nombre " no está instalado y CI=true";                                   \
            GTEST_SKIP() << nombre " no está instalado";                                           \
        }                                                                                          \
    } while (false)

// Runs a program to its end and gives its standard output; a failure to start or a non-zero
// exit adds a test failure.
inline QByteArray ejecutar(const QString &programa, const QStringList &argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(30000)) {
        ADD_FAILURE() << programa.toStdString() << " no terminó";
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << programa.toStdString() << " acabó con " << p.exitCode() << ": "
                      << p.readAllStandardError().toStdString();
    }
    return p.readAllStandardOutput();
}

} // namespace codigo_barras_prueba
