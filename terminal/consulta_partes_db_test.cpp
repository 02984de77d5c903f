#include "consulta_partes.h"
#include "terminal_db_test_support.h"

#include "common/tipos_campo.h"
#include "data/grid.h"
#include "data/grid_model.h"
#include "dialogs/mantenimiento_lista.h"

#include <QApplication>
#include <QHeaderView>

class ConsultaPartesDb : public TerminalDbTest
{
protected:
    // A work report of operator Operario on 17 March 2026.
    void parte(int Operario, const char *Hora, const char *HoraFinal, int Orden, const char *Centro,
               double Tiempo, int NumeroMarcaje)
    {
        const auto momento = [](const char *texto) {
            return QVariant::fromValue(plat::DateTime::fromDateTime(
                QDate(1899, 12, 30), QTime::fromString(QString::fromLatin1(texto), u"HH:mm:ss")));
        };
        const QVariant fecha =
            QVariant::fromValue(plat::DateTime::fromDateTime(QDate(2026, 3, 17), QTime(0, 0)));
        db->execute(QStringLiteral("INSERT INTO PARTEF (CodigoOperario, Fecha, Hora, FechaFinal, "
                                   "HoraFinal, NumeroOrden, CodigoProceso, Tiempo, "
                                   "NumeroMarcaje) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {Operario, fecha, momento(Hora), fecha, momento(HoraFinal), Orden,
                     QString::fromLatin1(Centro), Tiempo, NumeroMarcaje});
    }

    // A day of reports with values as long as the list's fields allow.
    void jornada()
    {
        for (const char *sentencia :
             {"INSERT INTO PROCESO (Codigo, Descripcion) VALUES ('PINTURA', 'Cabina de pintura')",
              "INSERT INTO ORDENF (NumeroOrden, Descripcion, Situacion) VALUES (1002, "
              "'Soporte de motor', 'Abierta')",
              "INSERT INTO ORDENF (NumeroOrden, Descripcion, Situacion) VALUES (1003, "
              "'Eje de transmisión', 'Abierta')"})
            db->execute(QString::fromUtf8(sentencia));
        parte(7, "06:05:00", "07:55:00", 5001, "SOLD", 1.83, 2);
        parte(7, "08:00:00", "10:30:00", 1002, "PINTURA", 2.5, 4);
        parte(7, "10:45:00", "13:59:59", 1003, "CORTE", 3.25, 6);
    }
};
INSTANTIATE_FOR_ENGINES(ConsultaPartesDb);

// F12 by operator: the list's columns are as wide as their fields' characters at the grid's
// font, fitted to the window, so that no value is cut (a field's size is characters, not
// pixels: "HoraInicio,ftString,8" is eight characters).
TEST_P(ConsultaPartesDb, ColumnasDelAnchoDeSusCaracteres)
{
    jornada();
    QStringList filas;
    presentador->answerModal([&](QDialog &dialogo) {
        auto &lista = dynamic_cast<TfGENEMLIS &>(dialogo);
        lista.show();
        QCoreApplication::processEvents();
        TOKTDBGrid &rejilla = *lista.DBGrid1;
        ModeloRejilla &modelo = rejilla.Modelo();
        const QFontMetrics metricas(rejilla.font());
        const int caracter = metricas.averageCharWidth();
        EXPECT_EQ(modelo.columnCount(), 8);
        EXPECT_EQ(modelo.rowCount(), 3);
        int total = 0;
        for (int c = 0; c < modelo.columnCount(); ++c) {
            const ColumnaRejilla *columna = modelo.Columna(c);
            const QString campo = columna->FieldName();
            SCOPED_TRACE(campo.toStdString());
            const int ancho = rejilla.columnWidth(c);
            total += ancho;
            // As wide as most of its characters (the fitting shares the window's width).
            EXPECT_GE(ancho, AnchoCampo(columna->Field()) * caracter * 3 / 4);
            for (int f = 0; f < modelo.rowCount(); ++f) {
                const QString texto = modelo.data(modelo.index(f, c)).toString();
                EXPECT_GE(ancho, metricas.horizontalAdvance(texto) + 6) << texto.toStdString();
            }
        }
        // The columns fill the grid; a window too narrow for their characters was widened, up
        // to the screen's width.
        EXPECT_GE(total, rejilla.viewport()->width() * 9 / 10);
        const int pantalla = lista.screen()->availableGeometry().width();
        EXPECT_GE(lista.width(), std::min(total, pantalla));
        for (lista.Temporal->First(); !lista.Temporal->Eof(); lista.Temporal->Next())
            filas.append(lista.TextoFilaActual());
        if (qEnvironmentVariableIsSet("DUVUROV_CAPTURAS"))
            lista.grab().save(QStringLiteral("/tmp/consulta-partes.png"));
        return int(QDialog::Accepted);
    });
    accion("12:00:00", "F12", {QStringLiteral("17/03/2026"), QStringLiteral("7")}, {true});
    EXPECT_EQ(filas,
              QStringList({QStringLiteral("7|6:05:00|7:55:00|SOLD|Soldadura|5001|Bastidor|1,83"),
                           QStringLiteral("7|8:00:00|10:30:00|PINTURA|Cabina de pintura|1002|"
                                          "Soporte de motor|2,5"),
                           QStringLiteral("7|10:45:00|13:59:59|CORTE|Corte láser|1003|"
                                          "Eje de transmisión|3,25")}));
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(u'\n').toStdString();
}
