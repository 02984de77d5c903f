// Whether the symbols the print engine draws scan: for each symbology a label format (3 x 10
// labels a page) prints random valid data from the header rows to a PDF, pdftoppm rasterises it,
// and two independent readers decode each label.
//   BM_BarcodeDecodeRate  at 300 dpi, each label turned 0, 90, 180 and 270 degrees. Counter
//                         "rate": the smallest share of inputs read back exactly, over every
//                         symbology, reader and turn (goal 1.0); counter "false_reads": codes
//                         read on a page of text and rules without any symbol (goal 0).
//   BM_BarcodePDF203dpi   every symbology at the smallest module its element allows (Code 128
//                         and GS1-128 0.2 mm, the EAN family at 0.8 of its module), rasterised
//                         at 203 dpi, a thermal label printer's resolution. Counter "rate": the
//                         smallest share read back exactly over every symbology and reader
//                         (goal 1.0).
// Each reading starts a reader process per label: a sample of 60 inputs per symbology (two pages)
// by default keeps the run to minutes. DUVUROV_BENCH_SIMBOLOS sets another number (1000 for the
// full check).
#include "bench_servicios.h"
#include "printing/motor_impresion.h"

#include "common/valores_servicios.h"
#include "data/table.h"
#include "services/geneinic.h"

#include "barcode/lectores_codigos.h"
#include "base/errors.h"
#include "base/scripted_presenter.h"
#include "sql/connection.h"

#include <QApplication>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTransform>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using plat::lectores::Lector;
using plat::sql::Connection;
using plat::sql::ConnectionSettings;
using plat::sql::Engine;

struct Simbologia
{
    const char *nombre;
    const char *elemento; // the format line; its data is the header row's field Dato
    std::vector<Lector> lectores;
    // Random valid data, and the texts a reader may give for it.
    std::function<QString(QRandomGenerator &)> generar;
    std::function<QStringList(const QString &)> lecturas;
};

QString Digitos(QRandomGenerator &g, int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'0' + g.bounded(10));
    return s;
}

QString DeAlfabeto(QRandomGenerator &g, const QString &Alfabeto, int Minimo, int Maximo)
{
    QString s;
    const int n = Minimo + g.bounded(Maximo - Minimo + 1);
    for (int i = 0; i < n; ++i)
        s += Alfabeto.at(g.bounded(int(Alfabeto.size())));
    return s;
}

// The check digit of the EAN and UPC families: weights 3 and 1 from the right.
QString ConDigitoControl(const QString &Datos)
{
    int suma = 0;
    for (int i = 0; i < Datos.size(); ++i) {
        const int d = Datos.at(Datos.size() - 1 - i).digitValue();
        suma += i % 2 == 0 ? 3 * d : d;
    }
    return Datos + QString::number((10 - suma % 10) % 10);
}

// Where an element's line draws in its label: its first four values, millimetres.
QRectF CajaElemento(const char *Elemento)
{
    const QStringList v = QString::fromLatin1(Elemento).section(u'=', 1).split(u';');
    return QRectF(QPointF(v.value(0).toDouble(), v.value(1).toDouble()),
                  QPointF(v.value(2).toDouble(), v.value(3).toDouble()));
}

QString SinParentesis(QString Texto)
{
    Texto.remove(u'(').remove(u')').remove(QChar(29));
    if (Texto.startsWith(QLatin1String("]C1")))
        Texto.remove(0, 3);
    return Texto;
}

std::vector<Simbologia> Simbologias()
{
    const QString c39 = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-.");
    QString ascii;
    for (char16_t c = 33; c < 127; ++c)
        ascii += QChar(c);
    const auto mismo = [](const QString &d) { return QStringList{d}; };
    return {
        {"Code39",
         "CBar=3;4;67;24;Camp:Dato;Code39;1;",
         {Lector::Zbar, Lector::ZXing},
         [c39](QRandomGenerator &g) { return DeAlfabeto(g, c39, 1, 8); },
         mismo},
        {"Interleaved2OF5",
         "CBar=3;4;67;24;Camp:Dato;Interleaved2OF5;1;",
         {Lector::Zbar, Lector::ZXing},
         [](QRandomGenerator &g) { return Digitos(g, 2 * (3 + g.bounded(4))); },
         mismo},
        {"Code128",
         "CBar=3;4;67;24;Camp:Dato;Code128;0,25;",
         {Lector::Zbar, Lector::ZXing},
         [ascii](QRandomGenerator &g) { return DeAlfabeto(g, ascii, 1, 10); },
         mismo},
        {"EAN128",
         "CBar=3;2;67;26;Camp:Dato;EAN128;0,25;",
         {Lector::Zbar, Lector::ZXing},
         [](QRandomGenerator &g) {
             return QStringLiteral("(01)") + ConDigitoControl(Digitos(g, 13));
         },
         [](const QString &d) {
             return QStringList{d, SinParentesis(d)};
         }},
        {"EAN13",
         "CBar=3;2;67;27;Camp:Dato;EAN13;1;",
         {Lector::Zbar, Lector::ZXing},
         [](QRandomGenerator &g) { return Digitos(g, 12); },
         [](const QString &d) {
             // A leading 0 is a UPC-A, which a reader may give in its 12 digits.
             const QString ean = ConDigitoControl(d);
             QStringList lecturas{ean};
             if (ean.startsWith(u'0'))
                 lecturas.append(ean.mid(1));
             return lecturas;
         }},
        {"EAN8",
         "CBar=10;2;60;27;Camp:Dato;EAN8;1;",
         {Lector::Zbar, Lector::ZXing},
         [](QRandomGenerator &g) { return Digitos(g, 7); },
         [](const QString &d) { return QStringList{ConDigitoControl(d)}; }},
        {"UPCA",
         "CBar=3;2;67;27;Camp:Dato;UPCA;1;",
         {Lector::Zbar, Lector::ZXing},
         [](QRandomGenerator &g) { return Digitos(g, 11); },
         [](const QString &d) {
             const QString upc = ConDigitoControl(d);
             return QStringList{upc, QStringLiteral("0") + upc};
         }},
        {"DataMatrix",
         "DMtx=10;2;35;27;Dato",
         {Lector::Dmtx, Lector::ZXing},
         [ascii](QRandomGenerator &g) { return DeAlfabeto(g, ascii, 1, 30); },
         mismo},
        {"QR",
         "QRCd=10;2;35;27;Dato",
         {Lector::Zbar, Lector::ZXing},
         [ascii](QRandomGenerator &g) { return DeAlfabeto(g, ascii, 1, 40); },
         mismo},
    };
}

struct SimbolosFixture
{
    // The engine's messages (a symbol it could not draw) are recorded and written to the
    // standard error, never left on screen waiting for a user.
    plat::ScopedScriptedPresenter presentador;
    QTemporaryDir folder;
    std::unique_ptr<AmbitoGENEINIC> servicios = std::make_unique<AmbitoGENEINIC>();
    ConnectionSettings settings;

    SimbolosFixture()
    {
        settings = bench::CatalogoImpresos(folder.path(), QStringLiteral("SIMBOLOS"));
        ProtocoloImpreso().OmitirDialogoImpresora = true;
    }

    ~SimbolosFixture()
    {
        fGENEINIC().Database->Close();
        servicios.reset();
    }

    // The labels of Datos printed with the format's line Elemento to Archivo.
    void imprimir(const QString &Codigo, const QString &Elemento, const QStringList &Datos,
                  const QString &Archivo)
    {
        Connection &c = fGENEINIC().Database->Conexion();
        c.execute(QStringLiteral("DELETE FROM IMPRESO WHERE Codigo = ?"), {Codigo});
        c.execute(QStringLiteral("INSERT INTO IMPRESO (Codigo, Modo, Formato, Instrucciones) "
                                 "VALUES (?, 'Grafico', 'A4', ?)"),
                  {Codigo, QStringLiteral("[SISTEMA]\nFormatoEtiqueta=3;10;70;29,7;1\n"
                                          "[CABECERA]\n") +
                               Elemento + u'\n'});
        ProtocoloImpreso().CodigoImpresoActual = Codigo;
        TfGENELIMP motor;
        fGENEINIC().CreacionTablaOK(*motor.Temporal,
                                    QStringLiteral("Tabla Temporal\r\n/C/1/Orden/ftInteger/0/*\r\n"
                                                   "/C/2/Dato/ftString/80/\r\n"
                                                   "/I/1/<Primary>/Orden"),
                                    -1);
        Connection &t = *motor.Temporal->Connection();
        t.beginTransaction();
        for (int i = 0; i < Datos.size(); ++i)
            t.execute(QStringLiteral("INSERT INTO ") + motor.Temporal->TableName() +
                          QStringLiteral(" (Orden, Dato) VALUES (?, ?)"),
                      {i, Datos.at(i)});
        t.commit();
        motor.Temporal->Open();
        motor.ImpresoraIncondicional = QStringLiteral("PDF:") + Archivo;
        motor.ImprimirDocumento();
        for (const QString &texto : presentador->texts())
            std::fprintf(stderr, "%s: %s\n", qPrintable(Codigo), qPrintable(texto));
        presentador->clear();
    }
};

// What a reader finds; a reader that fails on an image finds nothing.
QStringList LeerSinFallo(const QImage &Imagen, Lector Quien)
{
    try {
        return plat::lectores::Leer(Imagen, Quien);
    } catch (const plat::Error &) {
        return {};
    }
}

// The number of inputs per symbology: the sample, or the number DUVUROV_BENCH_SIMBOLOS sets.
int Entradas()
{
    constexpr int kMuestra = 60;
    return qEnvironmentVariableIsSet("DUVUROV_BENCH_SIMBOLOS")
               ? std::max(1, qEnvironmentVariableIntValue("DUVUROV_BENCH_SIMBOLOS"))
               : kMuestra;
}

constexpr int kPorPagina = 30;

// Prints Cantidad random inputs of the symbology with its format line Elemento, rasterises the
// PDF at Dpi and reads each label turned by each of Giros with each reader. Sets a counter per
// reader and turn (prefixed with Prefijo) and returns the smallest share read exactly.
double TasaLectura(benchmark::State &state, SimbolosFixture &fixture, const Simbologia &s,
                   const QString &Elemento, int Cantidad, int Dpi, const std::vector<int> &Giros,
                   const std::string &Prefijo)
{
    QRandomGenerator g(20261215);
    QStringList datos;
    for (int i = 0; i < Cantidad; ++i)
        datos.append(s.generar(g));
    const QString pdf = fixture.folder.filePath(QString::fromLatin1(s.nombre) + ".pdf");
    fixture.imprimir(QString::fromLatin1(s.nombre).left(20), Elemento, datos, pdf);
    const int paginas = (Cantidad + kPorPagina - 1) / kPorPagina;
    const QRectF cajaElemento = CajaElemento(Elemento.toLatin1().constData());
    // The pages rasterised once, then the labels in parallel (a sample fills few pages), each
    // read turned by every reader.
    std::vector<QImage> imagenes(static_cast<size_t>(paginas));
    for (int p = 0; p < paginas; ++p)
        imagenes[size_t(p)] = plat::lectores::RasterizarPDF(pdf, p + 1, Dpi);
    const size_t combinaciones = Giros.size() * s.lectores.size();
    std::vector<int> leidas(combinaciones, 0);
    std::mutex cerrojo;
    std::atomic<int> siguiente{0};
    const auto trabajar = [&] {
        for (int d; (d = siguiente++) < Cantidad;) {
            const int celda = d % kPorPagina;
            // Each label alone, as a scanner sees it.
            const QRectF caja = cajaElemento.translated((celda % 3) * 70.0, (celda / 3) * 29.7);
            const QImage etiqueta =
                plat::lectores::Recortar(imagenes[size_t(d / kPorPagina)], caja, Dpi, 3);
            const QStringList validas = s.lecturas(datos.at(d));
            for (size_t c = 0; c < combinaciones; ++c) {
                const int giro = Giros[c / s.lectores.size()];
                const Lector lector = s.lectores[c % s.lectores.size()];
                const QStringList codigos =
                    LeerSinFallo(etiqueta.transformed(QTransform().rotate(giro)), lector);
                if (codigos.size() == 1 && validas.contains(codigos.first())) {
                    const std::lock_guard<std::mutex> guarda(cerrojo);
                    ++leidas[c];
                }
            }
        }
    };
    std::vector<std::thread> hilos;
    for (unsigned h = 0; h < std::max(1u, std::thread::hardware_concurrency()); ++h)
        hilos.emplace_back(trabajar);
    for (std::thread &h : hilos)
        h.join();
    double menor = 1.0;
    for (size_t c = 0; c < combinaciones; ++c) {
        const int giro = Giros[c / s.lectores.size()];
        const Lector l = s.lectores[c % s.lectores.size()];
        const double parte = double(leidas[c]) / Cantidad;
        menor = std::min(menor, parte);
        const std::string nombre = Prefijo + s.nombre + "_" +
                                   (l == Lector::Zbar    ? "zbar"
                                    : l == Lector::ZXing ? "zxing"
                                                         : "dmtx") +
                                   "_" + std::to_string(giro);
        state.counters[nombre] = parte;
    }
    return menor;
}

void BM_BarcodeDecodeRate(benchmark::State &state)
{
    const int entradas = Entradas();
    SimbolosFixture fixture;
    double menor = 1.0;
    int falsas = 0;
    for (auto _ : state) {
        for (const Simbologia &s : Simbologias())
            menor = std::min(menor, TasaLectura(state, fixture, s, QString::fromLatin1(s.elemento),
                                                entradas, 300, {0, 90, 180, 270}, std::string()));
        // A page of text and rules without any symbol.
        const QString vacia = fixture.folder.filePath(QStringLiteral("vacia.pdf"));
        fixture.imprimir(QStringLiteral("VACIA"),
                         QStringLiteral("Camp=3;4;0;Dato;I\nLine=3;10;67;10;2;Negro;\n"
                                        "Rect=3;12;67;26;1;Negro;;Gris;Solido"),
                         QStringList(kPorPagina, QStringLiteral("Orden 0123456789 |||| IIII")),
                         vacia);
        const QImage pagina = plat::lectores::RasterizarPDF(vacia, 1, 300);
        // Every label by the barcode readers; dmtxread takes seconds on a label of text, three
        // labels are enough for it. In parallel.
        std::vector<std::pair<int, Lector>> lecturas;
        for (int celda = 0; celda < kPorPagina; ++celda) {
            for (Lector l : {Lector::Zbar, Lector::ZXing, Lector::Dmtx}) {
                if (l != Lector::Dmtx || celda < 3)
                    lecturas.emplace_back(celda, l);
            }
        }
        std::atomic<size_t> siguiente{0};
        std::atomic<int> leidas{0};
        std::vector<std::thread> hilos;
        for (unsigned h = 0; h < std::max(1u, std::thread::hardware_concurrency()); ++h) {
            hilos.emplace_back([&] {
                for (size_t i; (i = siguiente++) < lecturas.size();) {
                    const int celda = lecturas[i].first;
                    const QRectF caja((celda % 3) * 70.0, (celda / 3) * 29.7, 70, 29.7);
                    leidas += int(LeerSinFallo(plat::lectores::Recortar(pagina, caja, 300, 0),
                                               lecturas[i].second)
                                      .size());
                }
            });
        }
        for (std::thread &h : hilos)
            h.join();
        falsas += leidas;
    }
    state.counters["rate"] = menor;
    state.counters["false_reads"] = falsas;
}
BENCHMARK(BM_BarcodeDecodeRate)->Iterations(1)->Unit(benchmark::kSecond);

// The element's line at its smallest module: the magnification (seventh value) replaced where
// the symbology takes one.
QString ModuloMinimo(const Simbologia &s)
{
    QStringList valores = QString::fromLatin1(s.elemento).split(u';');
    const QString nombre = QString::fromLatin1(s.nombre);
    if (valores.size() > 6) {
        if (nombre == QLatin1String("Code128") || nombre == QLatin1String("EAN128"))
            valores[6] = QStringLiteral("0,2");
        else if (nombre.startsWith(QLatin1String("EAN")) || nombre == QLatin1String("UPCA"))
            valores[6] = QStringLiteral("0,8");
    }
    return valores.join(u';');
}

void BM_BarcodePDF203dpi(benchmark::State &state)
{
    const int entradas = Entradas();
    SimbolosFixture fixture;
    double menor = 1.0;
    for (auto _ : state) {
        for (const Simbologia &s : Simbologias())
            menor = std::min(menor, TasaLectura(state, fixture, s, ModuloMinimo(s), entradas, 203,
                                                {0}, "203dpi_"));
    }
    state.counters["rate"] = menor;
}
BENCHMARK(BM_BarcodePDF203dpi)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
