// The clocking terminals' protocol: frames, check characters, polls, commands and answers of the
// two makes, and the reading record.
#include "terminales_fichaje.h"

#include <QDate>

#include <gtest/gtest.h>

#include <optional>
#include <random>

using namespace terminales_fichaje;
using plat::DateTime;

namespace {

// One character as text. c(0) is a string of length one holding a NUL, not an empty string, which
// is how the table below tells a zero check character from no check at all.
QString c(char caracter)
{
    return QString(QChar(caracter));
}

// One comparison of texts. Both sides are worked out while the table is built; nombre only tells
// the cases apart in a failure's output.
struct CasoTexto
{
    const char *nombre;
    QString obtenido;
    QString esperado;
};

} // namespace

TEST(TerminalesFichaje, TramasYCaracteresDeControlDeAmbasMarcas)
{
    // Day, month, hour and minute have one digit each, so a lost leading zero would show: H0905,
    // 070327 for DORLET and 270307 for the other make. The date is a Sunday, which DORLET sends as
    // a final 6.
    const DateTime domingo = DateTime::fromDateTime(QDate(2027, 3, 7), QTime(9, 5));
    // The card number is filled with zeros to eight digits between fixed parts: 2 + 8 + 18 + 8 =
    // 36 characters, the length checked again after the table. A ninth digit would shift what
    // follows, so such a number gives an empty message, which AlmacenarTarjeta reports instead of
    // sending.
    const QString tarjeta = QStringLiteral("21") + QStringLiteral("00001234") + QString(18, u'0') +
                            QStringLiteral("10031003");
    // DORLET's check adds the one bits of each digit (0, 9, 0, 5 give 0+2+0+2 = "04"); the other
    // make's is the XOR of the character codes. The other make's poll carries the terminal as a
    // single character, 0 to 9 and then A to V, so 31 is the last one and a number out of range
    // gives an empty text. DORLET has no negative answer: its empty text makes
    // EnviarReconocimiento write nothing.
    const CasoTexto casos[] = {
        {"LCR otra de H0905 (72^48^57^48^53 = D)", CalcularLCR(Marca::Otra, "H0905"), "D"},
        {"LCR DORLET de H0905 (0+2+0+2 bits)", CalcularLCR(Marca::Dorlet, "H0905"), "04"},
        {"LCR DORLET cuenta los bits de cada cifra", CalcularLCR(Marca::Dorlet, "0123456789"),
         "15"},
        {"LCR DORLET ignora lo que no es cifra", CalcularLCR(Marca::Dorlet, "ABC;-"), "00"},
        {"LCR otra de un mensaje vacío", CalcularLCR(Marca::Otra, ""), c(0)},
        {"trama DORLET", ComponerTrama(Marca::Dorlet, "H0905"), "01MH090504FC"},
        {"trama otra", ComponerTrama(Marca::Otra, "H0905"),
         c(31) + "0" + c(2) + "H0905" + c(3) + "D"},
        {"petición DORLET", MensajePeticion(Marca::Dorlet, 12), "EXFC"},
        {"petición otra terminal 0", MensajePeticion(Marca::Otra, 0), c(5) + "0"},
        {"petición otra terminal 9", MensajePeticion(Marca::Otra, 9), c(5) + "9"},
        {"petición otra terminal 10", MensajePeticion(Marca::Otra, 10), c(5) + "A"},
        {"petición otra terminal 12", MensajePeticion(Marca::Otra, 12), c(5) + "C"},
        {"petición otra terminal 31", MensajePeticion(Marca::Otra, 31), c(5) + "V"},
        {"petición otra terminal 32", MensajePeticion(Marca::Otra, 32), ""},
        {"petición otra terminal -1", MensajePeticion(Marca::Otra, -1), ""},
        {"hora", MensajeHora(domingo), "H0905"},
        {"fecha DORLET (domingo = 6)", MensajeFecha(Marca::Dorlet, domingo),
         "160905070327"
         "6"},
        {"fecha otra", MensajeFecha(Marca::Otra, domingo), "J270307"},
        {"tarjeta 1234", MensajeTarjeta(1234), tarjeta},
        {"tarjeta de nueve cifras", MensajeTarjeta(123456789), ""},
        {"tarjeta negativa", MensajeTarjeta(-1), ""},
        {"ACK otra", Reconocimiento(Marca::Otra, true), c(6)},
        {"NAK otra", Reconocimiento(Marca::Otra, false), c(21)},
        {"ACK DORLET", Reconocimiento(Marca::Dorlet, true), "O"},
        {"NAK DORLET", Reconocimiento(Marca::Dorlet, false), ""},
    };
    for (const CasoTexto &caso : casos)
        EXPECT_EQ(caso.obtenido, caso.esperado) << caso.nombre;
    EXPECT_EQ(MensajeTarjeta(1234).size(), 36);
    // The make's name is matched without regard to case or surrounding spaces, and an empty
    // parameter falls to the other make.
    EXPECT_EQ(MarcaSegunParametro(" dorlet "), Marca::Dorlet);
    EXPECT_EQ(MarcaSegunParametro(""), Marca::Otra);
}

TEST(TerminalesFichaje, ReconocimientoYTerminalesInactivos)
{
    // Only a lone character 6 counts. The "O" that Reconocimiento gives for DORLET is what this
    // program sends, and is not recognised here.
    EXPECT_TRUE(EsReconocimiento(c(6)));
    for (const QString &otro : {QString(), c(6) + c(6), c(21), QStringLiteral("O")})
        EXPECT_FALSE(EsReconocimiento(otro)) << otro.toStdString();

    // Spaces around a number are ignored and whole entries are compared: 12 in the list must not
    // make 1 or 2 inactive, as a search inside the text would.
    const QString lista = QStringLiteral("3, 5,12");
    for (int n : {3, 5, 12})
        EXPECT_TRUE(TerminalEnLista(lista, n)) << n;
    for (int n : {1, 2, 0, 53})
        EXPECT_FALSE(TerminalEnLista(lista, n)) << n;
    // An empty text converts to the number 0 in Qt, so without care an empty list would make
    // terminal 0 inactive.
    EXPECT_FALSE(TerminalEnLista(QString(), 0));
}

// Every answer is read through its check characters, whatever surrounds the frame.
TEST(TerminalesFichaje, RespuestasSeLeenPorSuCaracterDeControl)
{
    // One answer and what must be read from it. The message stays empty unless the type is
    // Mensaje.
    struct Caso
    {
        const char *nombre;
        Marca marca;
        QString texto;
        Respuesta::Tipo tipo;
        QString mensaje;
    };
    using T = Respuesta::Tipo;
    const QString registro = QStringLiteral("E;7;20250310080000");
    const QString otra = ComponerTrama(Marca::Otra, registro);
    const QString dorlet = ComponerTrama(Marca::Dorlet, registro);
    QString otraErronea = otra;
    // The check is the frame's last character; flipping its lowest bit is certain to make it a
    // different one.
    otraErronea[otraErronea.size() - 1] = QChar(otra.back().unicode() ^ 1);
    QString dorletErronea = dorlet;
    // The frame ends in two check digits and "FC", so the check starts four from the end. The
    // digits of this record have 11 one bits, so 99 cannot agree.
    dorletErronea.replace(dorlet.size() - 4, 2, QStringLiteral("99"));
    // A message that holds "FC" itself: the end is the "FC" whose digits agree.
    const QString conFC = QStringLiteral("F;7;20250310080000;;5001;;FC1");
    // One character over the limit. The frame itself is well formed, so its length is the only
    // ground for refusing it.
    const QString larga = QString(kLongitudMaximaMensaje + 1, u'1');

    // Nada and Vacia must stay apart: RecogerLecturas ends quietly on an empty answer but warns
    // that the terminal is silent on none. In the DORLET case with noise, reading from the first
    // "01M" would add the digits 9, 0 and 1 to the message, 14 bits against a check of 11, so the
    // reader has to go on to the second start.
    const Caso casos[] = {
        {"nada", Marca::Otra, "", T::Nada, ""},
        {"ACK solo: vacío", Marca::Otra, c(6), T::Vacia, ""},
        {"trama vacía otra", Marca::Otra, ComponerTrama(Marca::Otra, ""), T::Vacia, ""},
        {"trama vacía DORLET", Marca::Dorlet, "01M00FC", T::Vacia, ""},
        {"trama otra", Marca::Otra, otra, T::Mensaje, registro},
        {"trama DORLET", Marca::Dorlet, dorlet, T::Mensaje, registro},
        {"basura antes", Marca::Otra, "x\x01\xff" + c(31) + otra, T::Mensaje, registro},
        {"basura antes DORLET", Marca::Dorlet, "01M9" + dorlet, T::Mensaje, registro},
        {"carácter erróneo otra", Marca::Otra, otraErronea, T::Invalida, ""},
        {"carácter erróneo DORLET", Marca::Dorlet, dorletErronea, T::Invalida, ""},
        {"truncada otra", Marca::Otra, otra.left(otra.size() - 1), T::Invalida, ""},
        {"truncada DORLET", Marca::Dorlet, dorlet.left(dorlet.size() - 1), T::Invalida, ""},
        {"sin inicio", Marca::Otra, registro + c(3) + "x", T::Invalida, ""},
        {"basura sola", Marca::Dorlet, "\x7f\x10zzz", T::Invalida, ""},
        {"ACK con basura", Marca::Otra, c(6) + "x", T::Invalida, ""},
        {"FC dentro del mensaje", Marca::Dorlet, ComponerTrama(Marca::Dorlet, conFC), T::Mensaje,
         conFC},
        {"demasiado larga otra", Marca::Otra, ComponerTrama(Marca::Otra, larga), T::Invalida, ""},
        {"demasiado larga DORLET", Marca::Dorlet, ComponerTrama(Marca::Dorlet, larga), T::Invalida,
         ""},
        {"la otra marca no vale", Marca::Otra, dorlet, T::Invalida, ""},
    };
    for (const Caso &caso : casos) {
        const Respuesta r = InterpretarRespuesta(caso.marca, caso.texto);
        EXPECT_EQ(r.tipo, caso.tipo) << caso.nombre;
        EXPECT_EQ(r.mensaje, caso.mensaje) << caso.nombre;
        // RecogerLecturas shows this reason to the user when it gives up on a terminal, so a
        // refusal must bring one.
        if (r.tipo == T::Invalida) {
            EXPECT_FALSE(r.motivo.isEmpty()) << caso.nombre;
        }
        // LeerMarcaje stops listening as soon as this is true during a collection. It must hold
        // for an empty frame too, and be false for a truncated or wrong one, whose remaining
        // characters may still be on their way.
        EXPECT_EQ(RespuestaCompleta(caso.marca, caso.texto),
                  caso.tipo == T::Mensaje || caso.tipo == T::Vacia)
            << caso.nombre;
    }

    // Every prefix of a frame in noise, and a frame of 64 KiB, are read without a fault.
    const QString ruido = QStringLiteral("\x01\x02\x03") + otra + dorlet + c(6) + c(21);
    // The bound is inclusive, so both the empty text and the whole one are tried. The results are
    // dropped: what matters is that a cut at any point is read without going past the end.
    for (qsizetype n = 0; n <= ruido.size(); ++n) {
        InterpretarRespuesta(Marca::Otra, ruido.left(n));
        InterpretarRespuesta(Marca::Dorlet, ruido.left(n));
    }
    // The message has no digits, so its check is 00 although it ends in "FC" itself.
    const QString enorme = ComponerTrama(Marca::Dorlet, QString(65536, u'F') + QStringLiteral("C"));
    EXPECT_EQ(InterpretarRespuesta(Marca::Dorlet, enorme).tipo, T::Invalida);
}

// What a frame is written with reads back equal, for every length a message may have: a long
// DORLET message of digits has a check of three or four digits. Answers of 64 KiB made of frame
// starts, ends and checks read as invalid (their reading takes time in proportion to their
// length).
TEST(TerminalesFichaje, TramasSeLeenComoSeEscribieron)
{
    for (const Marca marca : {Marca::Dorlet, Marca::Otra}) {
        // Digits of three, one and no bits make the check grow at different speeds; with zeros it
        // stays at 00 and looks like more of the message.
        for (const QChar cifra : {u'7', u'1', u'0'}) {
            // Two places are kept free for the semicolons added below. Steps of one up to 40 cover
            // the point where the check of sevens widens: 33 of them give 99, 34 give 102.
            for (qsizetype n = 1; n <= kLongitudMaximaMensaje - 2; n += n < 40 ? 1 : 17) {
                // Adds none, one or two semicolons. With none the digits run straight into the
                // check: three sevens are framed as 77709FC, and only the count tells where the
                // message ends.
                const QString texto = QString(n, cifra) + QStringLiteral(";;").left(n % 3);
                const Respuesta r = InterpretarRespuesta(marca, ComponerTrama(marca, texto));
                ASSERT_EQ(r.tipo, Respuesta::Tipo::Mensaje)
                    << texto.size() << ' ' << int(cifra.unicode());
                EXPECT_EQ(r.mensaje, texto);
            }
        }
    }
    for (const QString &texto : {QString(kLongitudMaximaMensaje, u'7'), QString(40, u'7')}) {
        EXPECT_EQ(InterpretarRespuesta(Marca::Dorlet, ComponerTrama(Marca::Dorlet, texto)).mensaje,
                  texto);
    }
    // Three bits for each 7: 40 of them give 120, and 512 give 1536. Two digits are the least
    // width of the check, not a fixed one.
    EXPECT_EQ(CalcularLCR(Marca::Dorlet, QString(40, u'7')), QStringLiteral("120"));
    EXPECT_EQ(CalcularLCR(Marca::Dorlet, QString(512, u'7')), QStringLiteral("1536"));

    // Every zero becomes "99FC", so the text is full of possible ends. After k blocks the message
    // would hold 4k bits, and 99 is not a multiple of 4, so no end ever agrees.
    const QString finales =
        QStringLiteral("01M") +
        QString(65536 / 4, u'0').replace(QStringLiteral("0"), QStringLiteral("99FC"));
    // These two hold only frame starts, for one make and the other, and never an end.
    const QStringList largas = {finales, QStringLiteral("01M").repeated(65536 / 3),
                                (c(31) + u'0' + c(2)).repeated(65536 / 3)};
    for (const QString &texto : largas) {
        for (const Marca marca : {Marca::Dorlet, Marca::Otra})
            EXPECT_NE(InterpretarRespuesta(marca, texto).tipo, Respuesta::Tipo::Mensaje);
    }
}

TEST(TerminalesFichaje, RegistroDeLectura)
{
    // Incidence, sequence and recoverable pieces are left unset, to see them written as empty
    // fields that keep the later ones in place. The record puts the process before the unit.
    Lectura l;
    l.CodigoOperario = 7;
    l.Fecha = DateTime::encodeDate(2025, 3, 10);
    l.Hora = DateTime::encodeTime(23, 59, 59);
    l.TipoMarcaje = QStringLiteral("Fabricacion");
    l.NumeroOrden = 5001;
    l.UnidadInterna = QStringLiteral("10");
    l.CodigoProceso = QStringLiteral("TORNO");
    l.PiezasBuenas = 12.5;
    l.PiezasDefectuosas = 1;
    l.GradoAvance = QStringLiteral("3");
    const QString registro = EscribirRegistroLectura(l);
    EXPECT_EQ(registro, "F;7;20250310235959;;5001;;TORNO;10;12.5;1;;3");
    const std::optional<Lectura> leida = LeerRegistroLectura(registro);
    ASSERT_TRUE(leida);
    EXPECT_EQ(leida->CodigoOperario, 7);
    EXPECT_EQ(leida->Fecha, l.Fecha);
    EXPECT_EQ(leida->Hora, l.Hora);
    EXPECT_EQ(leida->TipoMarcaje, l.TipoMarcaje);
    EXPECT_EQ(leida->NumeroOrden, QVariant(5001));
    // An empty field reads back as null, not as 0; RecogerLecturas passes it on to LECTURA as it
    // is.
    EXPECT_TRUE(leida->NumeroSecuencia.isNull());
    EXPECT_EQ(leida->UnidadInterna, l.UnidadInterna);
    EXPECT_EQ(leida->CodigoProceso, l.CodigoProceso);
    EXPECT_EQ(leida->PiezasBuenas.toDouble(), 12.5);
    EXPECT_EQ(leida->GradoAvance, l.GradoAvance);

    // Three fields are enough for a plain clocking. 32767 is the highest operator taken; 32768 is
    // refused below.
    const auto plana = LeerRegistroLectura("E;32767;20250310000000");
    ASSERT_TRUE(plana);
    EXPECT_EQ(plana->TipoMarcaje, "Indefinido");

    // Each record breaks one rule: among them a sign or space in a number, 31 February, hour 25, a
    // date and time of 13 digits, an order one above the 32-bit maximum, pieces with an exponent
    // or a bare point, a grade of two characters, a control character, and more than twelve
    // fields.
    const char *malos[] = {
        "",
        "E;7",
        "X;7;20250310080000",
        "E;0;20250310080000",
        "E;32768;20250310080000",
        "E;-7;20250310080000",
        "E; 7;20250310080000",
        "E;7;20250231080000",
        "E;7;20250310250000",
        "E;7;2025031008000",
        "I;7;20250310080000;40000",
        "P;7;20250310080000;;2147483648",
        "F;7;20250310080000;;1;;CENTROLARGO",
        "F;7;20250310080000;;1;;;U;1e5",
        "F;7;20250310080000;;1;;;U;1.",
        "F;7;20250310080000;;1;;;U;;;;33",
        "F;7;20250310080000;;1;;\x01",
        "E;7;20250310080000;;;;;;;;;;",
    };
    for (const char *malo : malos) {
        // Declared inside the loop, so a reason left by an earlier record cannot pass for this
        // one's.
        QString motivo;
        EXPECT_FALSE(LeerRegistroLectura(QString::fromLatin1(malo), &motivo)) << malo;
        EXPECT_FALSE(motivo.isEmpty()) << malo;
    }
}

// Records that the fuzzer found not reading back as they were written: pieces with more than
// six decimals were rounded when written, and read back as another quantity.
TEST(TerminalesFichaje, RegistrosQueSeEscribenComoSeLeyeron)
{
    // Whole records, with their twelve fields.
    const char *const registros[] = {
        "P;7;20261216140502;;12345;10;RTCOE;U-1;25.6121615;;;",
        "F;7;20261216140502;;1;;;;1234567890123.4;0.000000001;99999999999999;",
    };
    for (const char *registro : registros) {
        const std::optional<Lectura> lectura = LeerRegistroLectura(QString::fromLatin1(registro));
        ASSERT_TRUE(lectura) << registro;
        // Compared as text, which also shows that very large and very small quantities are written
        // without an exponent, a form the reader refuses.
        EXPECT_EQ(EscribirRegistroLectura(*lectura), QString::fromLatin1(registro));
    }
}

// Round trips over random values (a fixed seed, so a failure repeats): every reading a terminal
// may send is written as a record that reads back equal, and every message that holds nothing
// that ends a frame reads back from its frame, for both makes.
TEST(TerminalesFichaje, LecturasYTramasAlAzarSeLeenComoSeEscribieron)
{
    std::mt19937 azar(20261216);
    // Both ends are included. The standard fixes the generator's numbers but not how the
    // distribution uses them, so the values may differ between standard libraries.
    const auto entre = [&azar](qint64 desde, qint64 hasta) {
        return std::uniform_int_distribution<qint64>(desde, hasta)(azar);
    };
    const auto cifras = [&](int maximo) {
        QString texto;
        // The length is drawn once, when the loop starts; the text may begin with zeros.
        for (qint64 n = entre(1, maximo); n > 0; --n)
            texto += QChar(u'0' + int(entre(0, 9)));
        return texto;
    };
    const auto codigo = [&](int maximo) {
        QString texto;
        for (qint64 n = entre(0, maximo); n > 0; --n) {
            // Printable characters of the code page but the field separator.
            QChar c(ushort(entre(32, 255)));
            if (c == u';' || (c.unicode() >= 127 && c.unicode() < 160))
                c = u'x';
            texto += c;
        }
        return texto;
    };
    // Null about one time in four, so that empty fields turn up in many combinations.
    const auto opcional = [&](QVariant valor) { return entre(0, 3) == 0 ? QVariant() : valor; };
    const auto piezas = [&]() -> QVariant {
        if (entre(0, 3) == 0)
            return QVariant();
        QString texto = cifras(8);
        // At most 14 digits in all, for example 8 before the point and 6 after: a double keeps 15
        // significant decimal digits, so the quantity survives being written and read.
        if (entre(0, 1) == 1)
            texto += u'.' + cifras(14 - int(texto.size()));
        return texto.toDouble();
    };
    const QString tipos[] = {"Indefinido", "Produccion", "Fabricacion", "Incidencia"};

    for (int caso = 0; caso < 400; ++caso) {
        Lectura l;
        l.TipoMarcaje = tipos[entre(0, 3)];
        l.CodigoOperario = int(entre(1, 32767));
        // Days stop at 28 so that every month and year drawn gives a valid date.
        l.Fecha =
            DateTime::fromDate(QDate(int(entre(1900, 2099)), int(entre(1, 12)), int(entre(1, 28))));
        l.Hora = DateTime::encodeTime(int(entre(0, 23)), int(entre(0, 59)), int(entre(0, 59)));
        l.CodigoIncidencia = opcional(int(entre(0, 32767)));
        l.NumeroOrden = opcional(int(entre(0, 2147483647)));
        l.NumeroSecuencia = opcional(int(entre(0, 32767)));
        // The lengths are the longest drawn for each field: 8 for the process, 20 for the unit and
        // 1 for the grade. Empty codes are drawn too.
        l.CodigoProceso = codigo(8);
        l.UnidadInterna = codigo(20);
        l.PiezasBuenas = piezas();
        l.PiezasDefectuosas = piezas();
        l.PiezasRecuperables = piezas();
        l.GradoAvance = codigo(1);
        const QString registro = EscribirRegistroLectura(l);
        QString motivo;
        const std::optional<Lectura> leida = LeerRegistroLectura(registro, &motivo);
        ASSERT_TRUE(leida) << registro.toStdString() << ": " << motivo.toStdString();
        // Comparing the rewritten text also covers the fields not compared one by one below, such
        // as the order and the recoverable pieces.
        EXPECT_EQ(EscribirRegistroLectura(*leida), registro);
        EXPECT_EQ(leida->PiezasBuenas, l.PiezasBuenas) << registro.toStdString();
        EXPECT_EQ(leida->PiezasDefectuosas, l.PiezasDefectuosas) << registro.toStdString();
        EXPECT_EQ(leida->Fecha, l.Fecha);
        EXPECT_EQ(leida->Hora, l.Hora);
        EXPECT_EQ(leida->UnidadInterna, l.UnidadInterna);

        for (const Marca marca : {Marca::Dorlet, Marca::Otra}) {
            QString mensaje = entre(0, 1) == 0 ? registro : codigo(kLongitudMaximaMensaje);
            mensaje.replace(QStringLiteral("FC"), QStringLiteral("F"));
            // An empty message would read back as Vacia, not as Mensaje.
            if (mensaje.isEmpty())
                continue;
            const Respuesta r = InterpretarRespuesta(marca, ComponerTrama(marca, mensaje));
            ASSERT_EQ(r.tipo, Respuesta::Tipo::Mensaje) << mensaje.toStdString();
            EXPECT_EQ(r.mensaje, mensaje);
        }
    }
}
