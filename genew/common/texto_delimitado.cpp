// Delimited text: one writer and one reader of separated values, and the files' code pages.

#include "texto_delimitado.h"

#include "cp1252.h"

#include <QStringDecoder>

namespace texto_delimitado {

// What a spreadsheet takes for the start of a formula; an apostrophe in front keeps it a text.
constexpr QStringView kInicioFormula = u"=+-@\t\r'";

// The writer tests a value's ends with this and the reader trims with it, so a value that trimming
// would change is one the writer has quoted. Changing it for one side only would lose characters.
bool blancoOControl(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control;
}

QString recortado(const QString &Valor)
{
    qsizetype inicio = 0;
    qsizetype fin = Valor.size();
    while (inicio < fin && blancoOControl(Valor[inicio]))
        ++inicio;
    while (fin > inicio && blancoOControl(Valor[fin - 1]))
        --fin;
    return Valor.mid(inicio, fin - inicio);
}

bool tieneEspeciales(QStringView Valor, QChar Separador)
{
    for (const QChar c : Valor) {
        if (c == u'"' || c == Separador || c == u'\r' || c == u'\n')
            return true;
    }
    return false;
}

QString entreComillas(QString Valor)
{
    Valor.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + Valor + u'"';
}

} // namespace texto_delimitado

QString CampoDelimitado(const QString &Valor, const FormatoDelimitado &Formato, bool Texto)
{
    using namespace texto_delimitado;
    QString campo = Valor;
    // The apostrophe goes in before the tests for quoting, so it lands inside the quotes: =a;b
    // becomes "'=a;b". A text that begins with an apostrophe gets a second one, and the reader
    // removes just one.
    if (Formato.ProtegerFormulas && Texto && !campo.isEmpty() &&
        kInicioFormula.contains(campo.front()))
        campo.prepend(u'\'');
    const bool bordes = Formato.RecortarValores && !campo.isEmpty() &&
                        (blancoOControl(campo.front()) || blancoOControl(campo.back()));
    if (!Formato.SustitutoSaltoLinea.isNull()) {
        // A value whose only line breaks are CR LF pairs stays on its line, each pair as the
        // stand-in; any other that needs it is enclosed and keeps its breaks as they are.
        QString enLinea = campo;
        enLinea.replace(QLatin1String("\r\n"), QString(Formato.SustitutoSaltoLinea));
        if (!bordes && !campo.contains(Formato.SustitutoSaltoLinea) &&
            !tieneEspeciales(enLinea, Formato.Separador))
            return enLinea;
        return entreComillas(campo);
    }
    return bordes || tieneEspeciales(campo, Formato.Separador) ? entreComillas(campo) : campo;
}

QString LineaDelimitada(const QStringList &Valores, const FormatoDelimitado &Formato)
{
    QString linea;
    for (qsizetype i = 0; i < Valores.size(); ++i) {
        if (i > 0)
            linea += Formato.Separador;
        linea += CampoDelimitado(Valores[i], Formato);
    }
    if (Formato.SeparadorFinal)
        linea += Formato.Separador;
    return linea;
}

// Goes through the text once, character by character, collecting the current value in campo;
// cerrarCampo moves it to fila and cerrarFila moves fila to the result. A fault does not stop the
// reading, so rows come back even then and the caller has to look at LineaError.
LecturaDelimitada LeerDelimitado(const QString &Contenido, const FormatoDelimitado &Formato)
{
    using namespace texto_delimitado;
    LecturaDelimitada lectura;
    QStringView texto(Contenido);
    if (texto.startsWith(u'\xFEFF'))
        texto = texto.mid(1);

    QStringList fila;
    // Runs parallel to fila, so that cerrarFila can tell an empty value written as "" from the
    // nothing left behind by a final separator: a|""| keeps two values and a| one.
    QList<bool> filaEntreComillas;
    QString campo;
    bool campoConComillas = false; // the value opened with a quote
    bool dentroComillas = false;
    bool trasComillas = false; // a closing quote was the last thing read
    bool hayFila = false;
    int linea = 1;
    int inicioFila = 1;

    // Keeps the first fault only, and gives the line where its record begins, not the line of the
    // character at fault.
    const auto fallo = [&](const QString &motivo) {
        if (lectura.LineaError == 0) {
            lectura.LineaError = inicioFila;
            lectura.Error = motivo;
        }
    };
    const auto cerrarCampo = [&] {
        QString valor = campo;
        if (!campoConComillas) {
            if (Formato.RecortarValores)
                valor = recortado(valor);
            if (!Formato.SustitutoSaltoLinea.isNull())
                valor.replace(Formato.SustitutoSaltoLinea, QLatin1String("\r\n"));
        }
        // Applies to quoted values too, as the writer guards before it quotes. The apostrophe goes
        // only when a formula character follows it: '=1 becomes =1, while 'abc stays as it is.
        if (Formato.ProtegerFormulas && valor.size() > 1 && valor.front() == u'\'' &&
            kInicioFormula.contains(valor[1]))
            valor.remove(0, 1);
        fila.append(valor);
        filaEntreComillas.append(campoConComillas);
        campo.clear();
        campoConComillas = false;
        trasComillas = false;
    };
    const auto cerrarFila = [&] {
        if (Formato.SeparadorFinal) {
            // The separator after the last value leaves an empty value behind it; a line with
            // nothing on it is no record.
            if (fila.size() == 1 && fila.front().isEmpty() && !filaEntreComillas.front()) {
                fila.clear();
            } else if (fila.size() > 1 && fila.back().isEmpty() && !filaEntreComillas.back()) {
                fila.removeLast();
            }
            if (!fila.isEmpty()) {
                lectura.Filas.append(fila);
                lectura.Lineas.append(inicioFila);
            }
        } else {
            lectura.Filas.append(fila);
            lectura.Lineas.append(inicioFila);
        }
        fila.clear();
        filaEntreComillas.clear();
        hayFila = false;
    };

    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        // Set by each character and cleared by cerrarFila, so a text that ends with a line end
        // gets no extra row, while a last line without one is still closed after the loop.
        hayFila = true;
        if (dentroComillas) {
            if (c == u'"') {
                if (i + 1 < texto.size() && texto[i + 1] == u'"') {
                    campo += u'"';
                    ++i;
                } else {
                    dentroComillas = false;
                    trasComillas = true;
                }
            } else {
                // A CR LF inside quotes counts as one line, at its LF; a CR alone counts by
                // itself.
                if (c == u'\n' || (c == u'\r' && (i + 1 >= texto.size() || texto[i + 1] != u'\n')))
                    ++linea;
                campo += c;
            }
        } else if (c == u'"') {
            // Blanks count as part of the value here, so a quote after a leading blank is already
            // a fault. Reading goes on inside the quotes, and the value then counts as quoted and
            // is not trimmed.
            if (!campo.isEmpty() || campoConComillas)
                fallo(QStringLiteral("hay unas comillas en medio de un valor"));
            dentroComillas = true;
            campoConComillas = true;
        } else if (c == Formato.Separador) {
            cerrarCampo();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < texto.size() && texto[i + 1] == u'\n')
                ++i;
            cerrarCampo();
            cerrarFila();
            ++linea;
            inicioFila = linea;
        } else {
            if (trasComillas)
                fallo(QStringLiteral("hay texto detrás de las comillas que cierran un valor"));
            campo += c;
        }
    }
    // An unclosed quote takes in the rest of the text, line ends included, so inicioFila still
    // names the record that opened it.
    if (dentroComillas)
        fallo(QStringLiteral("unas comillas abiertas no se cierran"));
    if (hayFila) {
        cerrarCampo();
        cerrarFila();
    }
    return lectura;
}

QByteArray CodificarTextoDelimitado(const QString &Texto)
{
    if (EsTextoAnsi(Texto))
        return TextoAAnsi(Texto);
    return QByteArray("\xEF\xBB\xBF") + Texto.toUtf8();
}

bool DecodificarTextoDelimitado(const QByteArray &Bytes, QString &Texto, int &LineaError)
{
    Texto.clear();
    LineaError = 0;
    const bool utf8 = Bytes.startsWith("\xEF\xBB\xBF");
    const QByteArrayView cuerpo = QByteArrayView(Bytes).sliced(utf8 ? 3 : 0);
    // Line by line, so that the line of a bad byte can be told: a LF never stands inside a
    // UTF-8 sequence.
    qsizetype inicio = 0;
    int linea = 1;
    // With an empty body the loop runs once on an empty piece and the result is an empty text, not
    // a failure.
    while (inicio <= cuerpo.size()) {
        qsizetype fin = cuerpo.indexOf('\n', inicio);
        if (fin < 0)
            fin = cuerpo.size();
        else
            ++fin;
        const QByteArrayView trozo = cuerpo.sliced(inicio, fin - inicio);
        if (trozo.contains('\0')) {
            LineaError = linea;
            Texto.clear();
            return false;
        }
        if (utf8) {
            // Stateless makes a sequence cut short at the end of the piece an error instead of
            // keeping it for a later call. The conversion happens when the result is put into a
            // QString, so hasError is asked after that.
            QStringDecoder decodificador(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QString parte = decodificador(trozo);
            if (decodificador.hasError()) {
                LineaError = linea;
                Texto.clear();
                return false;
            }
            Texto += parte;
        } else {
            Texto += TextoDeAnsi(trozo);
        }
        if (fin == cuerpo.size())
            break;
        inicio = fin;
        ++linea;
    }
    return true;
}
