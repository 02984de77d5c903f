/*
 * Exercises the identifier functions on plain strings, without a database connection. The first
 * test runs a table of names through both the plain and the qualified check, then tries lists and
 * catalog names. The second compares repaired, bracketed and quoted results with their exact
 * expected text.
 */
#include "sql/identifiers.h"
#include "sql/sql_error.h"

#include <gtest/gtest.h>

using namespace plat::sql;

namespace {

QString u8(const char *text)
{
    // Decoding as UTF-8 makes an accented letter a single QChar, which the one-for-one
    // replacements expected below depend on.
    return QString::fromUtf8(text);
}

} // namespace

// One rule for every name that stands in a statement as written; a table may carry its database
// and owner.
TEST(Identifiers, PlainAndQualifiedNames)
{
    // 127 letters plus the leading "_" make exactly 128 characters, the longest name accepted;
    // largo129 is one over.
    const QString largo128 = QString(127, u'a').prepend(u'_');
    const QString largo129 = largo128 + u'b';
    // A plain name is also a qualified name of one part, so the two flags differ only for dotted
    // names.
    const struct
    {
        QString nombre;
        bool plano, calificado;
    } casos[] = {
        {u8("USUARIO"), true, true},
        {u8("_tmp1"), true, true},
        {u8("Campo_2"), true, true},
        {largo128, true, true},
        {largo129, false, false},
        {u8("1Campo"), false, false},     // a leading digit
        {u8("Año"), false, false},        // letters outside ASCII: the structure files' names are
        {u8("Cod-Postal"), false, false}, // normalised before they are created or checked
        {u8("Mal campo"), false, false},
        {u8("a;DROP"), false, false},
        {u8("a'b"), false, false},
        {u8("[USUARIO]"), false, false},
        {u8("a--"), false, false},
        {u8("../x"), false, false},
        {u8(""), false, false},
        {u8("dbo.USUARIO"), false, true},
        {u8("GENERAL.dbo.USUARIO"), false, true},
        {u8("A.B.C.D"), false, false}, // four parts
        {u8("GENERAL..USUARIO"), false, false},
        {u8(".USUARIO"), false, false},
        {u8("USUARIO."), false, false},
        {u8("GENERAL.dbo.1X"), false, false},
        {u8("GENERAL.dbo.X Y"), false, false},
        {u8("Modern_Spanish_CI_AS"), true, true},
        {u8("1252_CI"), false, false}, // a collation is a name like any other
    };
    for (const auto &c : casos) {
        EXPECT_EQ(isPlainIdentifier(c.nombre), c.plano) << c.nombre.toStdString();
        EXPECT_EQ(isQualifiedName(c.nombre), c.calificado) << c.nombre.toStdString();
    }
    EXPECT_TRUE(arePlainIdentifiers({}));
    EXPECT_TRUE(arePlainIdentifiers({u8("a"), u8("B_2")}));
    EXPECT_FALSE(arePlainIdentifiers({u8("a"), u8("b c")}));
    // A null QString counts as an empty name, so one such entry makes the whole list fail.
    EXPECT_FALSE(arePlainIdentifiers({u8("a"), QString()}));
    // This name passes isQualifiedName, but a catalog must be a single part.
    EXPECT_THROW(checkCatalogName(u8("GENERAL.dbo")), SqlError);
    EXPECT_NO_THROW(checkCatalogName(u8("GENERAL")));
}

TEST(Identifiers, NamesMadePlainBracketedAndTextsQuoted)
{
    // The digit, the blank and the "é" each turn into one "_", so the length stays at five.
    EXPECT_EQ(plainIdentifierFrom(u8("1a bé"), 25), u8("_a_b_"));
    EXPECT_EQ(plainIdentifierFrom(u8("Año-Fiscal"), 25), u8("A_o_Fiscal"));
    EXPECT_EQ(plainIdentifierFrom(u8("ABCDEF"), 3), u8("ABC"));
    EXPECT_EQ(plainIdentifierFrom(u8("ABC"), -1), QString());
    // The limit of 128 wins over a larger requested length.
    EXPECT_EQ(plainIdentifierFrom(QString(300, u'x'), 1000).size(), 128);
    // The result here is "__DROP_TABLE_x__".
    EXPECT_TRUE(isPlainIdentifier(plainIdentifierFrom(u8("9;DROP TABLE x--"), 128)));

    EXPECT_EQ(bracketedName(u8("Codigo")), u8("Codigo"));
    EXPECT_EQ(bracketedName(u8("Año")), u8("[Año]"));
    EXPECT_EQ(bracketedName(u8("Cod-Postal")), u8("[Cod-Postal]"));
    EXPECT_EQ(bracketedName(u8("a]b")), u8("[a]]b]"));
    // All its characters are allowed, but the leading digit alone makes the name need brackets.
    EXPECT_EQ(bracketedName(u8("1x")), u8("[1x]"));

    EXPECT_EQ(textLiteral(u8("O'Neil")), u8("'O''Neil'"));
    // Two quotes double to four, and the enclosing pair makes six.
    EXPECT_EQ(textLiteral(u8("''")), u8("''''''"));
    EXPECT_EQ(textLiteral(QString()), u8("''"));
    // The backslash passes through unchanged and does not shield the quote after it, which is
    // still doubled.
    EXPECT_EQ(textLiteral(u8("a\\' OR 1=1 --")), u8("'a\\'' OR 1=1 --'"));
}
