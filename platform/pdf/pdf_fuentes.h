#pragma once

#include <QByteArray>
#include <QRawFont>
#include <QString>
#include <QVector>

#include <vector>

// The TrueType faces the vector writer embeds for texts that the standard fonts cannot carry:
// each becomes a Type 0 font (Identity-H, two bytes a character) over a CIDFontType2 whose
// program holds only the glyphs the document uses, renumbered in the order of their first use,
// so a character's code is its glyph's number in the subset (CIDToGIDMap /Identity). Widths come
// from the face's own horizontal metrics and a ToUnicode map makes the text searchable.
namespace plat::pdf {

class CaraIncrustada
{
public:
    // Reads the tables of the face Qt resolved. A face without TrueType outlines (no "glyf"
    // table) is not embeddable: Embebible() then says false and nothing else may be asked.
    // plat::Error naming the face when a table it needs is missing or cut short.
    explicit CaraIncrustada(const QRawFont &Fuente);

    bool Embebible() const { return m_embebible; }
    // The face's PostScript-like name without blanks, "DejaVuSans-Bold".
    const QByteArray &Nombre() const { return m_nombre; }

    // The face's glyph for the character, 0 when the face has none.
    quint16 GlifoDe(char32_t Caracter) const;
    // The glyph's code in the subset, given on its first use; 0 stays 0 (.notdef). Caracter is
    // the character it shows, for the ToUnicode map (the first one given for a glyph stays).
    quint16 Usar(quint16 Glifo, char32_t Caracter);
    // Whether any glyph besides .notdef has been used.
    bool Usada() const { return m_usados.size() > 1; }
    // Advance of the face's glyph in thousandths of the em.
    int Ancho(quint16 Glifo) const;

    // The five objects of the font, numbered from Primero: the Type 0 font (Primero itself,
    // which the pages name), its CIDFontType2, the font descriptor, the subset program and the
    // ToUnicode map. Etiqueta is the six capital letters that name the subset. Glyphs that the
    // used composite glyphs are made of join the subset here.
    QVector<QByteArray> Objetos(int Primero, const QByteArray &Etiqueta);

    // The subset as a TrueType file (tables cvt, fpgm, glyf, head, hhea, hmtx, loca, maxp,
    // prep), the glyphs in subset order.
    QByteArray Programa();

private:
    QByteArray glifo(quint16 Glifo) const;

    QRawFont m_fuente;
    bool m_embebible = false;
    QByteArray m_nombre;
    QByteArray m_head, m_hhea, m_maxp, m_hmtx, m_loca, m_glyf, m_cvt, m_fpgm, m_prep, m_os2, m_post;
    int m_unidades = 1000; // units per em
    int m_glifos = 0;      // glyphs in the face
    int m_metricas = 0;    // long horizontal metrics
    bool m_locaLarga = false;

    std::vector<quint16> m_subconjunto; // face glyph -> subset code, 0 = not used
    QVector<quint16> m_usados;          // subset code -> face glyph
    QVector<char32_t> m_caracteres;     // subset code -> character, 0 = none
};

} // namespace plat::pdf
