// INI records: the editor of a record's lines against its default lines, and the text of an INI
// file made readable.

#include "registros_ini.h"

#include "common/mensajes.h"
#include "common/opciones.h"
#include "common/rutinas_texto.h"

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

// The lines of the current record the editor cannot take as rows of its defaults: names the
// defaults lack, a name given again (the first line of a name is its value) and lines without
// "=". Kept in their order.
QList<DatosRegistrosINI::EdicionRegistroINI::Linea> lineasDesconocidas(const QStringList &Defectos,
                                                                       const QStringList &Actuales)
{
    QStringList conocidos;
    for (const QString &linea : Defectos)
        conocidos.append(nombre(linea));
    QList<DatosRegistrosINI::EdicionRegistroINI::Linea> desconocidas;
    QStringList vistos;
    for (const QString &linea : Actuales) {
        DatosRegistrosINI::EdicionRegistroINI::Linea extra{nombre(linea), valor(linea), QString()};
        extra.Desconocida = true;
        extra.SinIgual = !linea.contains(u'=');
        const bool repetido = vistos.contains(extra.Nombre, Qt::CaseInsensitive);
        if (!extra.SinIgual)
            vistos.append(extra.Nombre);
        if (extra.SinIgual || repetido || !conocidos.contains(extra.Nombre, Qt::CaseInsensitive))
            desconocidas.append(extra);
    }
    return desconocidas;
}

// The user is told which lines the editor keeps without knowing them, before it opens.
void avisarDesconocidas(const QList<DatosRegistrosINI::EdicionRegistroINI::Linea> &Desconocidas)
{
    if (Desconocidas.isEmpty())
        return;
    QString nombres;
    for (const auto &linea : Desconocidas)
        nombres += CRLF + QStringLiteral("    ") + linea.Nombre;
    MensajeAviso(QStringLiteral("El registro tiene líneas que no son de las que este editor "
                                "conoce. No se pierden: se muestran al final y se conservan "
                                "tal como estén:") +
                 nombres);
}

// A line as the record keeps it.
QString lineaRegistro(const DatosRegistrosINI::EdicionRegistroINI::Linea &Linea)
{
    return Linea.SinIgual ? Linea.Nombre : Linea.Nombre + u'=' + Linea.Valor;
}

} // namespace registros_ini

QString DatosRegistrosINI::FusionarRegistroINI(const QString &LineasRegistroINIPorDefecto,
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

std::function<bool(DatosRegistrosINI::EdicionRegistroINI &)> &
DatosRegistrosINI::FormularioRegistroINI()
{
    // The record editor of the dialogs, installed at start-up.
    static std::function<bool(EdicionRegistroINI &)> formulario;
    return formulario;
}

QString DatosRegistrosINI::EditarRegistroINI(const QString &LineasRegistroINIPorDefecto,
                                             const QString &LineasRegistroINI,
                                             const QString &Titulo, const QString &TituloColumnas,
                                             const QString &OpcionesLineas,
                                             const QString &Parametros)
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
    const QList<EdicionRegistroINI::Linea> desconocidas =
        lineasDesconocidas(lineas(LineasRegistroINIPorDefecto), lineas(LineasRegistroINI));
    edicion.Lineas.append(desconocidas);
    avisarDesconocidas(desconocidas);

    const bool aceptado = FormularioRegistroINI() && FormularioRegistroINI()(edicion);
    recordada = Geometria{edicion.Left, edicion.Top, edicion.Width, edicion.Height};
    if (aceptado) {
        QString resultado;
        for (const auto &linea : std::as_const(edicion.Lineas))
            resultado += lineaRegistro(linea) + CRLF;
        return resultado;
    }
    if (GetValorOpcion(QStringLiteral("Accion"), Parametros) ==
        QLatin1String("CancelacionEfectiva"))
        return QStringLiteral("Cancelada") + CRLF;
    QString resultado = fusionado;
    for (const auto &linea : desconocidas)
        resultado += lineaRegistro(linea) + CRLF;
    return resultado;
}

QString DatosRegistrosINI::NormalizarArchivoINI(const QString &Datos)
{
    QString texto = Datos;
    texto.replace(QStringLiteral("["), CRLF + u'[');
    texto.replace(CRLF + CRLF + CRLF, CRLF + CRLF);
    if (texto.startsWith(CRLF))
        texto.remove(0, CRLF.size());
    return texto;
}
