#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// The small text routines on which the framework builds and takes apart its data: rows joined by
// "|", lines of name and value, captions derived from field names, memo texts as arrays.
// Element indexes count from 0. Comparisons are exact and case-sensitive unless said otherwise.

inline const QString CRLF = QStringLiteral("\r\n");

// Element Indice of Texto cut at Separador ("|" when empty); empty pieces count as elements.
// An index outside the pieces gives the empty text.
QString GetElementoLista(int Indice, const QString &Texto, const QString &Separador = QString());
// The part of Texto after the first Inicio, up to the next Fin and no further than the next
// Inicio; empty when Texto holds no Inicio.
QString GetTextoEntre(const QString &Texto, const QString &Inicio, const QString &Fin);
// Replaces every Busca in Texto by Reemplazo; Texto is changed too and returned.
QString ReemplazarTexto(const QString &Busca, const QString &Reemplazo, QString &Texto);
// Replaces Busca until none is left ("  " by " " leaves no double blank). When Reemplazo holds
// Busca, which would never end, the text is reduced to a character it lacks instead, and that
// character is then replaced by Reemplazo once.
QString ReemplazarTextoRepetido(const QString &Busca, const QString &Reemplazo,
                                const QString &Texto);
// How many times Busca can be removed from Texto, one at a time (removals may join new ones).
int ContarOcurrencias(const QString &Busca, const QString &Texto);
int ContarCaracter(QChar C, const QString &Texto);
// The character with the highest code from 255 down to 0 that Texto lacks; empty when none.
QString CaracterNoUsado(const QString &Texto);

// Character classes with the Spanish letters. The argument is compared as a whole text, so
// callers pass one character.
bool EsMinuscula(const QString &C);
bool EsMayuscula(const QString &C);
bool EsDigito(const QString &C);

// "NumeroOrden" gives "Numero Orden"; runs of capitals and of digits stay together.
QString SepararPalabras(const QString &Texto);
// A caption of several words shortened to the first N letters of each word but the last:
// "Numero Orden Fabricacion" with N = 3 gives "Num.Ord.Fabricacion".
QString AbreviarTexto(const QString &Texto, int N);
// The lines of a memo text as a QVariantList of texts, or a null QVariant for no text.
QVariant TextoMemoAVariant(const QString &Texto);

QString Espacios(int N);
QString RepetirCaracter(QChar C, int N);
QString QuitarCRLFFinal(const QString &Texto);
// Texto without Sufijo at its end; an empty Sufijo drops the last character.
QString QuitarSufijo(const QString &Texto, const QString &Sufijo);
// Texto between single quotes, inner quotes left as they are. A text routine for captions and
// messages: it makes nothing safe for SQL, where the literal routines of literales_sql.h serve.
QString Entrecomillar(const QString &Texto);
// Texto holds nothing but CR LF pairs, tabs and blanks (a lone CR or LF is content).
bool EsTextoVacio(const QString &Texto);
QString SiNo(bool Valor);
// The texts between "(" and ")", one per line.
QString GetTextosEntreParentesis(const QString &Texto);
// The lines sorted without regard to case by the Spanish collation; each ends with CR LF.
QString OrdenarLineas(const QString &Texto);

// The lines of a text as a string list reads them: CR LF, a lone CR or a lone LF ends a line, and
// a final line break makes no empty last line.
QStringList LineasDeTexto(const QString &Texto);
// The lines joined back, each followed by CR LF, the last one included.
QString TextoDeLineas(const QStringList &Lineas);

// Texto in lower case without its accents (non-spacing marks), so that "camion" finds "Camión":
// what searches among captions compare.
QString TextoPlegado(const QString &Texto);
