// INI records: the editor of a record's lines against its default lines, and the text of an INI
// file made readable.
#include "modulo_datos.h"

#include "common/opciones.h"
#include "common/rutinas_texto.h"
#include "dialogs/dialogos_generales.h"
#include "services/escala_pantalla.h"

#include "base/presenter.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace registros_ini {

// The lines of a record: CR LF or LF end a line; empty lines are none.
QStringList lineas(const QString &Registro)
{
    QStringList resultado;
    for (QString linea : Registro.split(u'\n')) {
        if (linea.endsWith(u'\r'))
            linea.chop(1);
        if (!linea.isEmpty())
            resultado.append(linea);
    }
    return resultado;
}

QString nombre(const QString &Linea)
{
    const qsizetype igual = Linea.indexOf(u'=');
    return igual < 0 ? Linea : Linea.left(igual);
}

QString valor(const QString &Linea)
{
    const qsizetype igual = Linea.indexOf(u'=');
    return igual < 0 ? QString() : Linea.mid(igual + 1);
}

// The value of the first line named Nombre (without regard to case); none when no line is.
std::optional<QString> valorDe(const QStringList &Lineas, const QString &Nombre)
{
    for (const QString &linea : Lineas) {
        if (nombre(linea).compare(Nombre, Qt::CaseInsensitive) == 0)
            return valor(linea);
    }
    return std::nullopt;
}

// The editor's position and size, remembered between uses.
struct Geometria
{
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};
Geometria &geometriaRecordada()
{
    static Geometria geometria;
    return geometria;
}

// The plain editor: names in the first column, values in the second; a line with a "," list
// edits its value in a drop-down list.
bool editorSencillo(TModuloDatos::EdicionRegistroINI &Edicion)
{
    QDialog dialogo;
    dialogo.setObjectName(QStringLiteral("fGENERINI"));
    dialogo.setWindowTitle(Edicion.Titulo);
    auto *capa = new QVBoxLayout(&dialogo);
    auto *descripcion = new QLabel(Edicion.Descripcion, &dialogo);
    descripcion->setObjectName(QStringLiteral("Descripcion"));
    descripcion->setVisible(!Edicion.Descripcion.isEmpty());
    capa->addWidget(descripcion);
    auto *rejilla = new QTableWidget(int(Edicion.Lineas.size()), 2, &dialogo);
    rejilla->setObjectName(QStringLiteral("StringGrid"));
    rejilla->setHorizontalHeaderLabels({Edicion.TituloNombres, Edicion.TituloValores});
    rejilla->verticalHeader()->hide();
    rejilla->horizontalHeader()->setStretchLastSection(true);
    // The name column as wide as the widest name and two blanks, plus 10 pixels.
    const QFontMetrics metricas(rejilla->font());
    int ancho = 0;
    for (const auto &linea : std::as_const(Edicion.Lineas))
        ancho = std::max(ancho, metricas.horizontalAdvance(linea.Nombre + QStringLiteral("  ")));
    rejilla->setColumnWidth(0, ancho + ScaleValue(10));
    for (int fila = 0; fila < Edicion.Lineas.size(); ++fila) {
        const auto &linea = Edicion.Lineas.at(fila);
        auto *celdaNombre = new QTableWidgetItem(linea.Nombre);
        celdaNombre->setFlags(celdaNombre->flags() & ~Qt::ItemIsEditable);
        rejilla->setItem(fila, 0, celdaNombre);
        rejilla->setItem(fila, 1, new QTableWidgetItem(linea.Valor));
        if (!linea.Opcion.isEmpty() && !linea.Opcion.contains(QLatin1String("ELLIPSIS"))) {
            auto *lista = new QComboBox(rejilla);
            lista->addItems(linea.Opcion.split(u','));
            lista->setCurrentIndex(lista->findText(linea.Valor));
            if (lista->currentIndex() < 0)
                lista->setCurrentText(linea.Valor);
            QObject::connect(
                lista, &QComboBox::currentTextChanged, rejilla,
                [rejilla, fila](const QString &texto) { rejilla->item(fila, 1)->setText(texto); });
            rejilla->setCellWidget(fila, 1, lista);
        }
    }
    capa->addWidget(rejilla, 1);
    auto *botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialogo);
    QObject::connect(botones, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    QObject::connect(botones, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    capa->addWidget(botones);

    dialogo.adjustSize();
    AplicarGeometriaDialogo(
        dialogo, GeometriaDialogo{Edicion.Left, Edicion.Top, Edicion.Width, Edicion.Height}, false);
    const bool aceptado = plat::presenter().execModal(dialogo) == QDialog::Accepted;
    const QRect geometria = dialogo.geometry();
    Edicion.Left = geometria.left();
    Edicion.Top = geometria.top();
    Edicion.Width = geometria.width();
    Edicion.Height = geometria.height();
    for (int fila = 0; fila < Edicion.Lineas.size(); ++fila)
        Edicion.Lineas[fila].Valor = rejilla->item(fila, 1)->text();
    return aceptado;
}

} // namespace registros_ini

QString TModuloDatos::FusionarRegistroINI(const QString &LineasRegistroINIPorDefecto,
                                          const QString &LineasRegistroINI)
{
    using namespace registros_ini;
    const QStringList actuales = lineas(LineasRegistroINI);
    QString resultado;
    QStringList vistos;
    for (const QString &linea : lineas(LineasRegistroINIPorDefecto)) {
        const QString clave = nombre(linea);
        // A default line's name counts once, as a reader would find it.
        if (vistos.contains(clave, Qt::CaseInsensitive))
            continue;
        vistos.append(clave);
        const std::optional<QString> actual = valorDe(actuales, clave);
        resultado += clave + u'=' + (actual ? *actual : valor(linea)) + CRLF;
    }
    return resultado;
}

std::function<bool(TModuloDatos::EdicionRegistroINI &)> &TModuloDatos::FormularioRegistroINI()
{
    static std::function<bool(EdicionRegistroINI &)> formulario = registros_ini::editorSencillo;
    return formulario;
}

QString TModuloDatos::EditarRegistroINI(const QString &LineasRegistroINIPorDefecto,
                                        const QString &LineasRegistroINI, const QString &Titulo,
                                        const QString &TituloColumnas,
                                        const QString &OpcionesLineas, const QString &Parametros)
{
    using namespace registros_ini;
    const QString fusionado = FusionarRegistroINI(LineasRegistroINIPorDefecto, LineasRegistroINI);

    Geometria &recordada = geometriaRecordada();
    const QString formato = GetValorOpcion(QStringLiteral("Formato"), Parametros);
    if (!formato.isEmpty()) {
        const QStringList numeros = formato.split(u',');
        const auto numero = [&numeros](int i) {
            bool ok = false;
            const int n = numeros.value(i).trimmed().toInt(&ok);
            return ok ? n : 0;
        };
        recordada = Geometria{numero(0), numero(1), numero(2), numero(3)};
    }

    EdicionRegistroINI edicion;
    edicion.Titulo = Titulo.isEmpty() ? QStringLiteral("Editor de Registro INI") : Titulo;
    const QStringList titulos = TituloColumnas.split(u';');
    edicion.TituloNombres = titulos.value(0);
    edicion.TituloValores = titulos.value(1);
    edicion.Descripcion = GetValorOpcion(QStringLiteral("Descripcion"), Parametros);
    edicion.Left = recordada.Left;
    edicion.Top = recordada.Top;
    edicion.Width = recordada.Width;
    edicion.Height = recordada.Height;
    const QStringList opciones = lineas(OpcionesLineas);
    for (const QString &linea : lineas(fusionado)) {
        EdicionRegistroINI::Linea editada{nombre(linea), valor(linea),
                                          valorDe(opciones, nombre(linea)).value_or(QString())};
        const QString marca = QStringLiteral("ELLIPSIS_VALORES:");
        if (const qsizetype inicio = editada.Opcion.indexOf(marca); inicio >= 0) {
            // The values the record holds already are marked as chosen.
            const QStringList elegidos = editada.Valor.split(u',');
            QStringList valores = editada.Opcion.mid(inicio + marca.size()).split(u',');
            for (QString &posible : valores) {
                if (!posible.isEmpty() && elegidos.contains(posible))
                    posible += u'*';
            }
            editada.Opcion = editada.Opcion.left(inicio + marca.size()) + valores.join(u',');
        }
        edicion.Lineas.append(editada);
    }

    const bool aceptado = FormularioRegistroINI() && FormularioRegistroINI()(edicion);
    recordada = Geometria{edicion.Left, edicion.Top, edicion.Width, edicion.Height};
    if (aceptado) {
        QString resultado;
        for (const auto &linea : std::as_const(edicion.Lineas))
            resultado += linea.Nombre + u'=' + linea.Valor + CRLF;
        return resultado;
    }
    if (GetValorOpcion(QStringLiteral("Accion"), Parametros) ==
        QLatin1String("CancelacionEfectiva"))
        return QStringLiteral("Cancelada") + CRLF;
    return fusionado;
}

QString TModuloDatos::NormalizarArchivoINI(const QString &Datos)
{
    QString texto = Datos;
    texto.replace(QStringLiteral("["), CRLF + u'[');
    texto.replace(CRLF + CRLF + CRLF, CRLF + CRLF);
    if (texto.startsWith(CRLF))
        texto.remove(0, CRLF.size());
    return texto;
}
