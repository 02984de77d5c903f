/*
 * Turns a print format's text into data the engine can run. SepararInstrucciones sorts the lines
 * into sections and picks the character that protects a written "|"; LeerInstruccion needs that
 * same character to cut each line into key and arguments. Layout state lives in the caller's
 * DisenoPagina: ReiniciarDiseno clears it, AplicarOpcionDiseno fills it one instruction at a time,
 * and CalcularDerivados must come last because it computes from the finished values. Unreadable
 * whole numbers become 0 instead of stopping the format, while too many accumulators throw.
 */
#include "instrucciones_impreso.h"

#include "common/numeros_fechas.h"
#include "common/rutinas_texto.h"
#include "datamodule/nombres_tablas.h"

#include "base/errors.h"
#include "base/regional.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace {

const QString kSistema = QStringLiteral("[SISTEMA]");
const QString kCabecera = QStringLiteral("[CABECERA]");
const QString kLineas = QStringLiteral("[LINEAS]");
const QString kPieSumaYSigue = QStringLiteral("[PIESUMAYSIGUE]");
const QString kPie = QStringLiteral("[PIE]");
const QString kPiePagina = QStringLiteral("[PIEPAGINA]");

// The line-area end that stands for endless paper.
constexpr int kSinFin = 9999;

// The text before the first "=", or the whole line when it has none.
QString claveDeLinea(const QString &Linea)
{
    const qsizetype igual = Linea.indexOf(u'=');
    return igual < 0 ? Linea : Linea.left(igual);
}

// The lines of a text as a list of lines holds them: a final line break opens no further line.
QStringList lineasDeTexto(const QString &Texto)
{
    // Splitting an empty text would give one empty line, not none.
    if (Texto.isEmpty())
        return {};
    // CR LF comes first in the pattern so that the pair counts as one break; otherwise each
    // Windows line end would add an empty line.
    static const QRegularExpression saltos(QStringLiteral("\r\n|\r|\n"));
    QStringList lineas = Texto.split(saltos);
    // "a\nb\n" splits into "a", "b" and an empty piece, and only that last piece is removed; blank
    // lines before it stay.
    if (Texto.endsWith(u'\n') || Texto.endsWith(u'\r'))
        lineas.removeLast();
    return lineas;
}

// The section list a header line opens; nullptr when the line is no header.
QStringList *seccionDeCabecera(const QString &Clave, FormatoSeparado &Formato)
{
    // The comparison is exact, and the pointer returned aims into Formato, so it is valid only
    // while that object stays in place.
    if (Clave == kSistema)
        return &Formato.InstrucSis;
    if (Clave == kCabecera)
        return &Formato.InstrucCab;
    if (Clave == kLineas)
        return &Formato.InstrucLin;
    if (Clave == kPieSumaYSigue)
        return &Formato.InstrucPieSumaYSigue;
    if (Clave == kPie)
        return &Formato.InstrucPie;
    if (Clave == kPiePagina)
        return &Formato.InstrucPiePag;
    return nullptr;
}

// Narrows a 64-bit result to int by stopping at the nearest limit instead of wrapping, since the
// positions come straight from the format's text.
int saturado(qint64 Valor)
{
    return int(std::clamp<qint64>(Valor, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

// The body text's three lines: its font, the text centred across the page at y, and the header's
// last font again (an empty line when the header sets none).
void agregarTextoCuerpo(FormatoSeparado &Formato, const QString &TextoCuerpoImpreso,
                        int PaginaWidth)
{
    // Both ends are read from the section's raw lines, because its instructions have only been
    // split at this point, not applied to a layout.
    const int inicio =
        EnteroFormato(ValorOpcionSistema(Formato.InstrucSis, QStringLiteral("InicioLineas")));
    const int fin =
        EnteroFormato(ValorOpcionSistema(Formato.InstrucSis, QStringLiteral("FinLineas")));
    Formato.InicioFinLineas = std::make_pair(inicio, fin);
    // The fiscal block takes 40 mm at the foot of the line area: centre on what is left above.
    const qint64 alto =
        qint64(fin) - inicio - (Formato.Directiva.contains(QLatin1String("TicketBAI")) ? 40 : 0);
    // Lines from 100 to 250 give 100 + 150 / 2 = 175; with the fiscal block the height is 110 and
    // y is 155.
    const int y = saturado(inicio + alto / 2);

    QString fuenteCabecera;
    // Searched from the end, so the first match is the header's last font.
    for (qsizetype i = Formato.InstrucCab.size() - 1; i >= 0; --i) {
        if (Formato.InstrucCab.at(i).startsWith(QLatin1String("Font="))) {
            fuenteCabecera = Formato.InstrucCab.at(i);
            break;
        }
    }
    // The body text is substituted last, so a "%1" inside it is printed as written and not taken
    // for a placeholder.
    const QStringList lineas = {
        QStringLiteral("Font=Arial;40;Plateado;Negrita"),
        QStringLiteral("Text=0;%1;%2;%3;C").arg(y).arg(PaginaWidth).arg(TextoCuerpoImpreso),
        fuenteCabecera,
    };
    const qsizetype marca = Formato.InstrucCab.indexOf(QStringLiteral("//Formato del Cuerpo"));
    if (marca < 0) {
        Formato.InstrucCab.append(lineas);
        return;
    }
    // Each insertion pushes the marker down by one, so marca + i keeps the three lines in order
    // and ahead of it.
    for (qsizetype i = 0; i < lineas.size(); ++i)
        Formato.InstrucCab.insert(marca + i, lineas.at(i));
}

} // namespace

QSize TamanoPaginaFormato(const QString &Formato)
{
    const QSize a4(210, 297);
    if (Formato == QLatin1String("A4"))
        return a4;
    if (Formato == QLatin1String("A4-Apaisado"))
        return a4.transposed();
    if (Formato == QLatin1String("A5"))
        return QSize(149, 210);
    if (Formato == QLatin1String("A5-Apaisado"))
        return QSize(210, 149);

    // A custom size "<width>x<height>"; a page needs both to be whole numbers above 0.
    const auto medida = [](const QString &Texto) -> std::optional<QSize> {
        // Parts beyond the second are ignored, so "100x50x3" reads as 100 by 50.
        const QStringList partes = Texto.split(u'x');
        if (partes.size() < 2)
            return std::nullopt;
        const int ancho = EnteroFormato(partes.at(0));
        const int alto = EnteroFormato(partes.at(1));
        if (ancho <= 0 || alto <= 0)
            return std::nullopt;
        return QSize(ancho, alto);
    };
    // "100x50-Apaisado" becomes 50 by 100. A name whose first part is no size falls through to A4
    // landscape.
    if (Formato.contains(QLatin1String("Apaisado"))) {
        // A custom size turned to landscape is written "<width>x<height>-Apaisado": the paper's
        // two measures swap, as the printer's orientation does.
        if (const auto custom = medida(Formato.section(u'-', 0, 0));
            custom && Formato.section(u'-', 1, 1) == QLatin1String("Apaisado"))
            return custom->transposed();
        return a4.transposed();
    }
    return medida(Formato).value_or(a4);
}

double NumeroFormato(const QString &Texto)
{
    return TextoAFloat(Texto);
}

int EnteroFormato(const QString &Texto)
{
    // Parsed in 64 bits first, so that 3000000000 is seen to be out of range and gives 0 instead
    // of a wrapped int.
    qint64 valor = 0;
    if (!plat::regional::tryStrToInt(Texto, valor) || valor < std::numeric_limits<int>::min() ||
        valor > std::numeric_limits<int>::max())
        return 0;
    return int(valor);
}

QChar CaracterProtegido(const QString &Instrucciones)
{
    const QString libre = CaracterNoUsado(Instrucciones);
    if (!libre.isEmpty())
        return libre.at(0);
    // Every code up to 255 is in the text (a binary paste): take a private-use character instead,
    // which no format writes on purpose.
    for (char16_t codigo = 0xE000; codigo <= 0xF8FF; ++codigo) {
        if (!Instrucciones.contains(QChar(codigo)))
            return QChar(codigo);
    }
    return QChar(0xFFFF);
}

InstruccionLeida LeerInstruccion(const QString &Linea, QChar DelimitadorStdAlt)
{
    QString texto = Linea;
    // This replacement must come before the next one: the other way round, the separators just
    // made from ";" would be turned into the protected character too. With "#" as that character,
    // "Text=1|2;3" becomes "Text=1#2|3".
    texto.replace(u'|', DelimitadorStdAlt);
    texto.replace(u';', u'|');

    InstruccionLeida leida;
    const qsizetype primero = texto.indexOf(u'=');
    if (primero < 0) {
        leida.Clave = texto;
        return leida;
    }
    leida.Clave = texto.left(primero);
    const qsizetype segundo = texto.indexOf(u'=', primero + 1);
    leida.Valores =
        segundo < 0 ? texto.mid(primero + 1) : texto.mid(primero + 1, segundo - primero - 1);
    // Splitting an empty string would give one empty argument; the list has to stay empty for a
    // line such as "Pie=".
    if (!leida.Valores.isEmpty())
        leida.Argumentos = leida.Valores.split(u'|');
    return leida;
}

QString Argumento(const InstruccionLeida &Instruccion, int Indice)
{
    // QStringList::value answers an empty string for an index out of range, so callers need not
    // check how many arguments a line has.
    return Instruccion.Argumentos.value(Indice);
}

FormatoSeparado SepararInstrucciones(const QString &Instrucciones,
                                     const QString &TextoCuerpoImpreso, int PaginaWidth)
{
    FormatoSeparado formato;
    // Chosen over the whole text before it is split, so the one character is absent from all of
    // the format's lines.
    formato.DelimitadorStdAlt = CaracterProtegido(Instrucciones);

    QStringList *seccion = nullptr; // none before the first header: those lines are dropped
    for (const QString &linea : lineasDeTexto(Instrucciones)) {
        // A header line switches the section first and is then stored as that section's own first
        // line; an ordinary line leaves the open section unchanged.
        if (QStringList *abierta = seccionDeCabecera(claveDeLinea(linea), formato))
            seccion = abierta;
        if (!seccion)
            continue;
        seccion->append(linea);
        const bool esPie = seccion == &formato.InstrucPieSumaYSigue ||
                           seccion == &formato.InstrucPie || seccion == &formato.InstrucPiePag;
        if (esPie && linea.startsWith(QLatin1String("Suma"))) {
            // Checked before appending: the hundredth name is accepted and the next one throws.
            if (formato.NombresAcumuladores.size() >= MaximoAcumuladores)
                throw plat::Error(
                    QStringLiteral("El formato del impreso suma más de %1 campos en sus pies: "
                                   "quite las líneas Suma que sobren.")
                        .arg(MaximoAcumuladores));
            // "Suma=10;20;0;Importe" gives "Importe". A line with fewer parts adds an empty name
            // and still takes a place, which keeps the accumulator numbers in step with the order
            // of the lines.
            formato.NombresAcumuladores.append(linea.section(u';', 3, 3));
        }
    }
    // Has to be set before the body text is placed, since agregarTextoCuerpo reads it to find the
    // height left.
    formato.Directiva = ValorOpcionSistema(formato.InstrucSis, QStringLiteral("Directiva"));

    if (!TextoCuerpoImpreso.isEmpty() && TextoCuerpoImpreso != QLatin1String("Ninguna"))
        agregarTextoCuerpo(formato, TextoCuerpoImpreso, PaginaWidth);

    // Evaluated after the body text is added, so a format with nothing but a system section counts
    // as having instructions once that text is in its header.
    formato.TieneInstrucciones = !formato.InstrucCab.isEmpty() || !formato.InstrucLin.isEmpty() ||
                                 !formato.InstrucPieSumaYSigue.isEmpty() ||
                                 !formato.InstrucPie.isEmpty() || !formato.InstrucPiePag.isEmpty();
    return formato;
}

void ReiniciarDiseno(DisenoPagina &Diseno)
{
    Diseno.MargenX = 0;
    Diseno.MargenY = 0;
    Diseno.CompresionX = 1;
    Diseno.CompresionY = 1;
    Diseno.NumColumnasX = 1;
    Diseno.NumColumnasY = 1;
    Diseno.MedidasX = 0;
    Diseno.MedidasY = 0;
    Diseno.PrimeraEtiqueta.clear();
    Diseno.AlturaLinea = 0;
    Diseno.DriverAlternativo.clear();
    // AplicarOpcionDiseno appends to this list and the next, so without clearing them the entries
    // of the previous format would remain.
    Diseno.ListaConexion.clear();
    Diseno.ListaGruposAnalisis.clear();
    Diseno.Directiva.clear();
}

bool EsGrupoAnalisis(const QString &Clave)
{
    static const QString prefijo = QStringLiteral("GrupoAnalisis");
    // The size test fixes the number at exactly two characters: "GrupoAnalisis01" is a group,
    // while "GrupoAnalisis1" and "GrupoAnalisis00" are not.
    return Clave.size() == prefijo.size() + 2 && Clave.startsWith(prefijo) &&
           EnteroFormato(Clave.right(2)) != 0;
}

bool AplicarOpcionDiseno(const InstruccionLeida &Instruccion, DisenoPagina &Diseno)
{
    const QString &clave = Instruccion.Clave;
    // Both readers turn a missing argument into 0, so "Margenes=5,5" sets MargenX to 5.5 and
    // MargenY to 0.
    const auto real = [&](int i) { return NumeroFormato(Argumento(Instruccion, i)); };
    const auto entero = [&](int i) { return EnteroFormato(Argumento(Instruccion, i)); };

    if (clave == QLatin1String("Margenes")) {
        Diseno.MargenX = real(0);
        Diseno.MargenY = real(1);
    } else if (clave == QLatin1String("FormatoEtiqueta")) {
        Diseno.NumColumnasX = std::max(1, entero(0));
        Diseno.NumColumnasY = std::max(1, entero(1));
        Diseno.MedidasX = real(2);
        Diseno.MedidasY = real(3);
        Diseno.PrimeraEtiqueta = Argumento(Instruccion, 4);
    } else if (clave == QLatin1String("Compresion")) {
        Diseno.CompresionX = real(0);
        Diseno.CompresionY = real(1);
    } else if (clave == QLatin1String("AlturaLinea")) {
        Diseno.AlturaLinea = entero(0);
    } else if (clave == QLatin1String("InicioLineas")) {
        Diseno.InicioLineas = entero(0);
    } else if (clave == QLatin1String("FinLineas")) {
        Diseno.FinLineas = entero(0);
    } else if (clave == QLatin1String("FinLineasContinuo")) {
        Diseno.FinLineasContinuo = entero(0);
    } else if (clave == QLatin1String("DriverAlternativo")) {
        Diseno.DriverAlternativo = Instruccion.Valores;
    } else if (clave == QLatin1String("Conexion")) {
        // "TABLA[.enlace]>clave|clave": the table as SQL names it, then its keys as written.
        const qsizetype flecha = Instruccion.Valores.indexOf(u'>');
        // "Conexion=TABLA>Serie;Numero" arrives here as "TABLA>Serie|Numero". Without an arrow the
        // whole value is the table and the stored entry ends in ">"; with no table nothing is
        // stored, yet the key still counts as handled.
        const QString tabla = flecha < 0 ? Instruccion.Valores : Instruccion.Valores.left(flecha);
        const QString claves = flecha < 0 ? QString() : Instruccion.Valores.mid(flecha + 1);
        if (!tabla.isEmpty())
            Diseno.ListaConexion.append(DatosNombresTablas::NombreTablaReal(tabla) + u'>' + claves);
    } else if (EsGrupoAnalisis(clave)) {
        // The key is joined with ";", which Valores can no longer contain after LeerInstruccion,
        // so the first ";" of the entry ends the key.
        Diseno.ListaGruposAnalisis.append(clave + u';' + Instruccion.Valores);
    } else if (clave == QLatin1String("Directiva")) {
        // Read from the system section by SepararInstrucciones; running the line does nothing.
    } else {
        // Reached with Diseno untouched, which lets the caller offer the instruction to other
        // handlers.
        return false;
    }
    return true;
}

QString ValorOpcionSistema(const QStringList &InstrucSis, const QString &Clave)
{
    for (const QString &linea : InstrucSis) {
        const qsizetype igual = linea.indexOf(u'=');
        // The key must match exactly, spaces included, and the first match wins. The value comes
        // from the raw line, so its ";" and any later "=" are kept.
        if (igual >= 0 && QStringView(linea).left(igual) == Clave)
            return linea.mid(igual + 1);
    }
    return QString();
}

void CalcularDerivados(DisenoPagina &Diseno)
{
    const auto lineas = [&](int Fin) -> int {
        // The endless mark is passed on before any arithmetic, so neither the start nor the line
        // height alters it.
        if (Fin == kSinFin)
            return kSinFin;
        if (Diseno.AlturaLinea == 0)
            return 0;
        // Lines from 100 to 250 at a height of 8 give 18 slots: the division drops the part line
        // left at the foot. Subtracting in 64 bits keeps extreme values from overflowing.
        return saturado((qint64(Fin) - Diseno.InicioLineas) / Diseno.AlturaLinea);
    };
    Diseno.NumeroLineasMax = lineas(Diseno.FinLineas);
    Diseno.NumeroLineasMaxContinuo = lineas(Diseno.FinLineasContinuo);
    // One below the largest int, so that the run's slot can still pass the sheet's last label.
    Diseno.NumeroImpresosPorHoja = int(std::min<qint64>(
        qint64(Diseno.NumColumnasX) * Diseno.NumColumnasY, std::numeric_limits<int>::max() - 1));
}

void CalcularDerivados(DisenoPagina &Diseno, EstadoPosicion &Estado)
{
    // Must run first, because the slot below is taken from the label count it computes: a grid of
    // 2 x 4 holds 8 labels, so the slot starts at 9.
    CalcularDerivados(Diseno);
    Estado.ContadorImpresosPorHoja = Diseno.NumeroImpresosPorHoja + 1;
}

QString ReconstruirLineaFormato(QStringList Partes)
{
    // The result has exactly sixteen ";": "a" and "b" give "a;b;" followed by fourteen more, and
    // parts after the sixteenth are dropped. The list is a by-value copy, so the padding does not
    // reach the caller.
    while (Partes.size() < 16)
        Partes.append(QString());
    QString linea;
    for (int i = 0; i < 16; ++i)
        linea += Partes.at(i) + u';';
    return linea;
}
