// The company's report look and the company logo in the main window and in reports.

#include "informe_rapido.h"

#include "common/valores_servicios.h"
#include "geneinic.h"

#include "data/table.h"
#include "datamodule/parametros_generales.h"

#include "dataset/field.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <cmath>

// Gives a report model the company's look and puts the company logo on a window label or a report
// picture. AplicarParametrosQuickReport reads the parameters into an AspectoListados, and
// AplicarAspecto then changes the report in place: margin, colours, compression. Both
// AsignarLogoEmpresa overloads load the file through ImagenLogotipo. AplicarAspecto switches
// stretching off for the picture named TituloLogotipoEmpresa and the report overload switches it
// on, so the later call decides. Elemento returns a pointer into the list, to be used before the
// list changes.
ElementoInforme *InformeRapido::Elemento(const QString &Nombre)
{
    for (ElementoInforme &elemento : Elementos) {
        if (elemento.Nombre.compare(Nombre, Qt::CaseInsensitive) == 0)
            return &elemento;
    }
    return nullptr;
}

namespace informe_rapido {

// A product truncated toward zero, as the listing's measures are whole pixels and points.
int truncado(double Valor)
{
    return int(std::trunc(Valor));
}

// Recolours in place, and the order matters, because later steps test colours that earlier ones
// have set. A scheme name that matches none of the three, an empty one included, still whitens
// silver bands and passes band colours on to labels.
void colores(InformeRapido &Informe, const QString &Tipo)
{
    if (Tipo == QLatin1String("Standard")) {
        for (ElementoInforme &e : Informe.Elementos) {
            if (e.EsEtiqueta() && e.Color == kBlanco)
                e.Color = kNegro;
        }
        return;
    }
    const bool blancoNegro = Tipo == QLatin1String("Blanco y Negro");
    const bool basica = Tipo == QLatin1String("Basica");
    // Bands go first in a loop of their own, because labels copy their band's colour below. A
    // yellow label on a silver band thus ends up white, wherever the two stand in the list.
    for (ElementoInforme &e : Informe.Elementos) {
        if (e.EsBanda() && e.Color == kPlata)
            e.Color = kBlanco;
    }
    for (ElementoInforme &e : Informe.Elementos) {
        if (e.EsEtiqueta()) {
            if (e.Color == kBlanco) {
                if (basica || blancoNegro) {
                    e.FuenteColor = kNegro;
                    e.Transparente = true;
                    e.Marco = true;
                } else {
                    e.Color = kNegro;
                }
            } else if (e.Banda >= 0 && e.Banda < Informe.Elementos.size()) {
                // The range check above lets a label with no band (-1) keep its own colour.
                e.Color = Informe.Elementos[e.Banda].Color;
            }
        }
        if (!blancoNegro)
            continue;
        switch (e.Clase) {
        case ClaseElementoInforme::Etiqueta:
        case ClaseElementoInforme::EtiquetaDerivada:
            // Tests the background as just changed: a yellow label on a blue band is now blue and
            // gets a black font, while one that took white from its band keeps its font colour.
            if (e.Color != kBlanco)
                e.FuenteColor = kNegro;
            break;
        case ClaseElementoInforme::DatoSistema:
        case ClaseElementoInforme::Expresion:
        case ClaseElementoInforme::Memo:
            e.FuenteColor = kNegro;
            break;
        case ClaseElementoInforme::Forma:
            e.ColorLapiz = kNegro;
            break;
        default:
            break;
        }
    }
}

// Scales the current measures, so a second call on the same report would shrink it again. With
// factors 0.8 and 0.75, a label at 100, 50 wide and in size 10 moves to 80 + 4 = 84, becomes 40
// wide and gets size 7, from 7.5.
void compresion(InformeRapido &Informe, const AspectoListados &A)
{
    const double fc = A.FCompresionListados;
    const double fl = A.FCompresionTLetraListados;
    const bool porDefecto = A.TipoLetraListados == QLatin1String("Por Defecto");
    // A zero factor would collapse widths or font sizes to nothing, so it turns off the whole
    // step, font name included. Factors of 1 with a named font do go on, and then elements also
    // shift by 4.
    if (fc == 0 || fl == 0 || (fc == 1 && fl == 1 && porDefecto))
        return;
    for (ElementoInforme &e : Informe.Elementos) {
        switch (e.Clase) {
        case ClaseElementoInforme::Banda:
        case ClaseElementoInforme::BandaHija:
        case ClaseElementoInforme::SubDetalle:
            e.FuenteTamano = truncado(e.FuenteTamano * fl);
            break;
        // Only labels of the plain class: a data text keeps its place.
        case ClaseElementoInforme::Etiqueta:
        case ClaseElementoInforme::Memo:
        case ClaseElementoInforme::Expresion:
        case ClaseElementoInforme::DatoSistema:
            e.Izquierda = truncado(e.Izquierda * fc) + 4;
            e.Ancho = truncado(e.Ancho * fc);
            e.FuenteTamano = truncado(e.FuenteTamano * fl);
            if (!porDefecto)
                e.FuenteNombre = A.TipoLetraListados;
            break;
        case ClaseElementoInforme::Forma:
        case ClaseElementoInforme::Imagen:
            e.Izquierda = truncado(e.Izquierda * fc) + 4;
            e.Ancho = truncado(e.Ancho * fc);
            break;
        case ClaseElementoInforme::EtiquetaDerivada:
            break;
        }
    }
}

void AplicarAspecto(InformeRapido &Informe, const AspectoListados &Aspecto)
{
    // Zero means no company margin, and the report keeps its own.
    if (Aspecto.MargenIzquierdoImpresora != 0)
        Informe.MargenIzquierdo = Aspecto.MargenIzquierdoImpresora;
    if (ElementoInforme *logo = Informe.Elemento(QStringLiteral("TituloLogotipoEmpresa"));
        logo && logo->Clase == ClaseElementoInforme::Imagen)
        logo->Estirar = false;
    colores(Informe, Aspecto.TipoCombinacionTramas);
    compresion(Informe, Aspecto);
}

QImage ImagenLogotipo(const QString &Path, bool ConJPEG)
{
    // A missing or unreadable file gives a null image, which both callers test for.
    const QImage leida(Path);
    if (leida.isNull())
        return leida;
    const QString extension = QFileInfo(Path).suffix().toUpper();
    const bool sobreBlanco =
        extension == QLatin1String("PNG") ||
        (ConJPEG && (extension == QLatin1String("JPG") || extension == QLatin1String("JPEG")));
    if (!sobreBlanco)
        return leida;
    // ARGB32 stores each pixel as one QRgb, which the cast in the pixel loop relies on. The white
    // fill replaces the file's own transparency, so afterwards only red pixels are see-through.
    QImage imagen(leida.size(), QImage::Format_ARGB32);
    imagen.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are edited directly.
        QPainter pintor(&imagen);
        pintor.drawImage(0, 0, leida);
    }
    // Red is the transparent colour of the logo's bitmap.
    const QRgb rojo = qRgb(255, 0, 0);
    for (int y = 0; y < imagen.height(); ++y) {
        auto *linea = reinterpret_cast<QRgb *>(imagen.scanLine(y));
        for (int x = 0; x < imagen.width(); ++x) {
            // Only exact, opaque 255,0,0 matches; a neighbouring shade such as 254,0,0 stays
            // visible.
            if (linea[x] == rojo)
                linea[x] = qRgba(0, 0, 0, 0);
        }
    }
    return imagen;
}

} // namespace informe_rapido

void TfGENEINIC::AsignarLogoEmpresa(QLabel &Imagen, const QString &Path)
{
    if (Path.isEmpty() || !QFileInfo::exists(Path)) {
        Imagen.hide();
        return;
    }
    // Hidden before the checks, so that each early return leaves no logo showing.
    Imagen.hide();
    if (!Servicios().VisualizarLogoEmpresaEnMenu)
        return;
    const QString extension = QFileInfo(Path).suffix().toUpper();
    // With false, a JPEG keeps its red pixels here, unlike in reports.
    QImage imagen = informe_rapido::ImagenLogotipo(Path, false);
    if (imagen.isNull())
        return;
    const bool conocida = extension == QLatin1String("PNG") || extension == QLatin1String("BMP") ||
                          extension == QLatin1String("JPG") || extension == QLatin1String("JPEG");
    if (!conocida) {
        // Any other picture is framed in the style's text colour.
        imagen = imagen.convertToFormat(QImage::Format_ARGB32);
        QPainter pintor(&imagen);
        QPen lapiz(AColorQt(GetStyleSystemColor(clWindowText)));
        lapiz.setWidth(2);
        lapiz.setJoinStyle(Qt::MiterJoin);
        pintor.setPen(lapiz);
        pintor.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path, so insetting by 1 keeps the whole stroke
        // inside the picture.
        pintor.drawRect(QRectF(imagen.rect()).adjusted(1, 1, -1, -1));
    }
    Imagen.setPixmap(QPixmap::fromImage(imagen));
    Imagen.show();
}

void TfGENEINIC::AsignarLogoEmpresa(ElementoInforme &Imagen, const QString &Path)
{
    if (Path.isEmpty() || !QFileInfo::exists(Path))
        return;
    const QImage logo = informe_rapido::ImagenLogotipo(Path, true);
    if (logo.isNull())
        return;
    // The bitmap grows to the element's proportions and the logo is centred along the grown
    // side, so that a stretched picture keeps the logo's shape.
    int ancho = logo.width();
    int alto = logo.height();
    // Both measures must be positive, since either may be the divisor. The qint64 product keeps
    // the multiplication from overflowing int.
    if (Imagen.Ancho > 0 && Imagen.Alto > 0) {
        if (ancho < alto)
            ancho = int(qint64(alto) * Imagen.Ancho / Imagen.Alto);
        else
            alto = int(qint64(ancho) * Imagen.Alto / Imagen.Ancho);
    }
    QImage lienzo(ancho, alto, QImage::Format_ARGB32);
    // The logo's transparent pixels will show this white.
    lienzo.fill(Qt::white);
    {
        QPainter pintor(&lienzo);
        pintor.drawImage((ancho - logo.width()) / 2, (alto - logo.height()) / 2, logo);
    }
    Imagen.Imagen = lienzo;
    Imagen.Estirar = true;
}

void TfGENEINIC::AplicarParametrosQuickReport(InformeRapido &QuickReport)
{
    // The look is an embellishment: a report prints even when the parameters cannot be read.
    try {
        TOKTTable &parametros = ParamGenerales();
        // Rereads the row, so that changes made since the table was opened take effect.
        parametros.Refresh();
        informe_rapido::AspectoListados aspecto;
        const auto campo = [&](const char *nombre) {
            return parametros.FindField(QLatin1String(nombre));
        };
        // A column that isn't found leaves the field's default. For either factor that is 0, which
        // makes compresion do nothing.
        if (plat::Field *f = campo("MargenIzquierdoImpresora"))
            aspecto.MargenIzquierdoImpresora = f->AsInteger();
        if (plat::Field *f = campo("TipoCombinacionTramas"))
            aspecto.TipoCombinacionTramas = f->AsString();
        if (plat::Field *f = campo("FCompresionListados"))
            aspecto.FCompresionListados = f->AsFloat();
        if (plat::Field *f = campo("FCompresionTLetraListados"))
            aspecto.FCompresionTLetraListados = f->AsFloat();
        if (plat::Field *f = campo("TipoLetraListados"))
            aspecto.TipoLetraListados = f->AsString();
        // Runs only after all the reads, so an exception in one of them leaves the report
        // untouched.
        informe_rapido::AplicarAspecto(QuickReport, aspecto);
    } catch (const std::exception &) {
    }
}
