#include "common/identificadores_espanoles.h"
#include "common/valores_servicios.h"
#include "identificadores_fiscales.h"
#include "services/geneinic.h"

#include "base/scripted_presenter.h"

#include <QFile>
#include <QTemporaryDir>

#include <limits>

#include <gtest/gtest.h>

// The check digits of published IBANs of four countries and of a creditor identifier; letters
// of either case; characters that no identifier holds give no digits.
TEST(IdentificadoresFiscales, DigitosControlEIBAN)
{
    struct Caso
    {
        const char *dato;
        const char *pais;
        const char *digitos;
    } casos[] = {
        {"21000418450200051332", "ES", "91"},
        {"20770024003102575766", "ES", "76"},
        {"00000000000000000000", "ES", "82"},
        {"370400440532013000", "DE", "89"},
        {"NWBK60161331926819", "GB", "29"},
        {"nwbk60161331926819", "gb", "29"},
        {"B12345674", "ES", "11"},
        {"G12345678", "ES", "26"},
        {"NWBK 6016", "GB", ""},
        {"2100-0418", "ES", ""},
        {"Ñ1", "ES", ""},
        // Letters outside ASCII whose capitals are ASCII ("SS", "I", "S", "FI") give none either.
        {"ß1", "ES", ""},
        {"ı1", "ES", ""},
        {"ſ1", "ES", ""},
        {"ﬁ1", "ES", ""},
        {"B12345674", "ＥS", ""},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(DatosIdentificadoresFiscales::DigitosControlSEPA(QString::fromUtf8(c.dato),
                                                                   QString::fromUtf8(c.pais)),
                  QString::fromUtf8(c.digitos))
            << c.dato;
    }
    // The value is always two digits, also below 10.
    for (int i = 0; i < 300; ++i) {
        const QString digitos = DatosIdentificadoresFiscales::DigitosControlSEPA(
            QString::number(i * 7919), QStringLiteral("ES"));
        ASSERT_EQ(digitos.size(), 2) << i;
        EXPECT_TRUE(digitos >= QLatin1String("02") && digitos <= QLatin1String("98")) << i;
    }

    EXPECT_EQ(DatosIdentificadoresFiscales::CalculaIBAN(QStringLiteral("21000418450200051332"),
                                                        QStringLiteral("ES")),
              QStringLiteral("ES9121000418450200051332"));
    for (const char *ccc :
         {"2100041845020005133", "210004184502000513321", "2100041845020005133A",
          "2100 418450200051332", "", " 2100041845020005133", "２1000418450200051332"}) {
        EXPECT_TRUE(
            DatosIdentificadoresFiscales::CalculaIBAN(QString::fromUtf8(ccc), QStringLiteral("ES"))
                .isEmpty())
            << ccc;
    }
    EXPECT_EQ(DatosIdentificadoresFiscales::CalculaIdentificadorAcreedorSEPA(
                  QStringLiteral("ES"), QStringLiteral("000"), QStringLiteral("B12345674")),
              QStringLiteral("ES11000B12345674"));
    // The business code is not part of the check.
    EXPECT_EQ(DatosIdentificadoresFiscales::CalculaIdentificadorAcreedorSEPA(
                  QStringLiteral("ES"), QStringLiteral("ZZZ"), QStringLiteral("B12345674")),
              QStringLiteral("ES11ZZZB12345674"));
}

// The DNI letter over the whole table, the same as the services form's rule; a negative number
// has none.
TEST(IdentificadoresFiscales, CalcularLetraNIF)
{
    EXPECT_EQ(DatosIdentificadoresFiscales::CalcularLetraNIF(0), QStringLiteral("T"));
    EXPECT_EQ(DatosIdentificadoresFiscales::CalcularLetraNIF(12345678), QStringLiteral("Z"));
    EXPECT_EQ(DatosIdentificadoresFiscales::CalcularLetraNIF(22), QStringLiteral("E"));
    EXPECT_EQ(DatosIdentificadoresFiscales::CalcularLetraNIF(23), QStringLiteral("T"));
    EXPECT_EQ(DatosIdentificadoresFiscales::CalcularLetraNIF(99999999), QStringLiteral("R"));
    for (qint64 numero : {qint64(1), qint64(7654321), qint64(2147483647), qint64(9999999999)}) {
        EXPECT_EQ(QString::number(numero) + DatosIdentificadoresFiscales::CalcularLetraNIF(numero),
                  CalcularNIF(QString::number(numero)))
            << numero;
    }
    for (qint64 numero :
         {qint64(-1), qint64(-23), qint64(-12345678), std::numeric_limits<qint64>::min()}) {
        EXPECT_TRUE(DatosIdentificadoresFiscales::CalcularLetraNIF(numero).isEmpty()) << numero;
    }
}

// The form of a personal identifier, without its control.
TEST(IdentificadoresFiscales, EsDocumentoNacionalValido)
{
    struct Caso
    {
        const char *id;
        bool valido;
    } casos[] = {
        {"12345678Z", true},
        {"12345678A", true}, // the letter is not checked
        {"12345678z", true},
        {"X1234567L", true},
        {"x1234567l", true},
        {"Y12345678", true},
        {"1234567Z", false}, // seven digits and a letter
        {"12345678", false}, // eight digits alone
        {"123456789", false},
        {"XX1234567", false},
        {"X123456L", false},
        {"12345678Z\n", false},
        {"\n12345678Z", false},
        {" 12345678Z", false},
        {"12345678 Z", false},
        {"12345678ZZ", false},
        {"12345678Ñ", false},
        {"１2345678Z", false}, // a digit of another width
        {"", false},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(DatosIdentificadoresFiscales::EsDocumentoNacionalValido(QString::fromUtf8(c.id)),
                  c.valido)
            << c.id;
    }
    EXPECT_FALSE(DatosIdentificadoresFiscales::EsDocumentoNacionalValido(QString(100, u'1')));
}

// EU VAT numbers by country: lengths and characters, cleaning, and Spain, which the table does
// not hold.
TEST(IdentificadoresFiscales, ValidaNIFComunitarioPorLongitud)
{
    struct Caso
    {
        const char *vat;
        bool valido;
    } casos[] = {
        {"DE123456789", true},
        {"de 123.456-789", true},
        {"fr 12.345-678 90x", true}, // cleaned: "FR" and eleven characters
        {"FR1234567890", false},
        {"NL123456789B01", true},
        {"NL12345678901", false},
        {"AT U12345678", true}, // digits and capitals: nine characters
        {"ATU1234567", false},  // eight
        {"DE12345678", false},
        {"DE12345678A", false}, // digits only
        {"BE0123456789", true},
        {"BE123456789", true},
        {"BE12345678", false},
        {"CZ12345678", true},
        {"CZ12345678901", false},
        {"GB123456789", true},
        {"GBGD001", true},
        {"XI123456789012", true},
        {"EL123456789", true},
        {"GR123456789", false}, // Greece is "EL"
        {"RO12", true},
        {"RO1", false},
        {"RO12345678901", false},
        {"SE123456789012", true},
        {"IE1234567WA", true},
        {"IE1234567WAB", false},
        {"IE1234567W", true},
        {"  pt123456789  ", true},
        // Spain is not in the table: every Spanish number fails.
        {"ESB12345674", false},
        {"ES12345678Z", false},
        {"ESX1234567L", false},
        {"ES", false},
        {"DE", false},
        {"D", false},
        {"", false},
        {"XX123456789", false},
        {"DE12345678Ñ", false},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(
            DatosIdentificadoresFiscales::ValidaNIFComunitarioPorLongitud(QString::fromUtf8(c.vat)),
            c.valido)
            << c.vat;
    }
    EXPECT_FALSE(DatosIdentificadoresFiscales::ValidaNIFComunitarioPorLongitud(
        QStringLiteral("DE") + QString(98, u'1')));
}

// The IBAN with the BIC of the entity from the program's list; without the list, a warning and
// the IBAN alone.
TEST(IdentificadoresFiscales, GetInternationalBankId)
{
    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios; // the warning goes through the services form
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    Servicios().DirectorioPrograma = carpeta.path();

    const QString iban = QStringLiteral("ES9121000418450200051332");
    EXPECT_EQ(DatosIdentificadoresFiscales::GetInternationalBankId(
                  QStringLiteral("2100"), QStringLiteral("0418"), QStringLiteral("45"),
                  QStringLiteral("0200051332")),
              iban);
    ASSERT_EQ(presentador->texts().size(), 1);
    EXPECT_TRUE(presentador->texts().first().contains(
        QStringLiteral("¡No se puede abrir el fichero de Códigos BIC!")));

    QFile lista(carpeta.filePath(QStringLiteral("CodigosBIC.TXT")));
    ASSERT_TRUE(lista.open(QIODevice::WriteOnly));
    lista.write("0049;Banco Uno;BSCHESMMXXX\r\n2100;Caixa \xE1;CAIXESBBXXX;otro\r\n"
                "2100;Repetida;NOESESTEXXX\r\n0182;Sin BIC\r\n");
    lista.close();
    presentador->clear();
    EXPECT_EQ(DatosIdentificadoresFiscales::GetInternationalBankId(
                  QStringLiteral("2100"), QStringLiteral("0418"), QStringLiteral("45"),
                  QStringLiteral("0200051332")),
              iban + QStringLiteral("|CAIXESBBXXX"));
    // An entity without a BIC field, and one not listed.
    EXPECT_EQ(DatosIdentificadoresFiscales::GetInternationalBankId(
                  QStringLiteral("0182"), QStringLiteral("0418"), QStringLiteral("45"),
                  QStringLiteral("0200051332")),
              DatosIdentificadoresFiscales::CalculaIBAN(QStringLiteral("01820418450200051332"),
                                                        QStringLiteral("ES")) +
                  u'|');
    EXPECT_EQ(DatosIdentificadoresFiscales::GetInternationalBankId(
                  QStringLiteral("9999"), QStringLiteral("0418"), QStringLiteral("45"),
                  QStringLiteral("0200051332")),
              DatosIdentificadoresFiscales::CalculaIBAN(QStringLiteral("99990418450200051332"),
                                                        QStringLiteral("ES")));
    // A wrong account: no IBAN, but the BIC of a listed entity.
    EXPECT_EQ(DatosIdentificadoresFiscales::GetInternationalBankId(
                  QStringLiteral("0049"), QStringLiteral("04"), QStringLiteral("45"),
                  QStringLiteral("x")),
              QStringLiteral("|BSCHESMMXXX"));
    EXPECT_TRUE(presentador->texts().isEmpty());
}
