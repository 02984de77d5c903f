// Temporary stand-in until the format page lands.
#include "formato_informe.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

namespace {
QList<AnchoColumnaInforme> g_columnas;
QString g_opciones;
bool g_formato = false;
} // namespace

TPaginaFormatoInforme::TPaginaFormatoInforme(QWidget *parent) : QWidget(parent) {}
double TPaginaFormatoInforme::PixelsPorMilimetro() const { return 3.0; }
void TPaginaFormatoInforme::LimpiarFormato() { g_columnas.clear(); g_opciones = QStringLiteral("FormatoColumnar,"); g_formato = false; }
QString TPaginaFormatoInforme::GetOpcionesFormato() const { return g_opciones.isEmpty() ? QStringLiteral("FormatoColumnar,") : g_opciones; }
void TPaginaFormatoInforme::AplicarOpciones(const QString &o) { g_opciones = OpcionesInforme::Leer(o).Texto(); }
QString TPaginaFormatoInforme::GetFormatoColumnas() const { return g_formato ? FormatoColumnasDeAnchos(g_columnas, false) : QString(); }
void TPaginaFormatoInforme::CargarFormatoColumnas(const QStringList &c, const QString &f, const QString &o)
{
    g_columnas.clear();
    const auto anchos = AnchosDeFormatoColumnas(f, int(c.size()), OpcionesInforme::Leer(o).Apaisada);
    for (qsizetype i = 0; i < c.size(); ++i)
        g_columnas.append({c.at(i), anchos ? anchos->at(i) : 64});
    g_formato = anchos.has_value();
}
void TPaginaFormatoInforme::ReconstruirRejilla(const DefinicionInforme &d)
{
    g_columnas = AnchosTrasCambio(d, g_columnas, [](const QString &t) { return int(t.size()) * 7; });
}
QList<AnchoColumnaInforme> TPaginaFormatoInforme::Columnas() const { return g_columnas; }
QString TPaginaFormatoInforme::TituloColumna(const QString &e) { return TituloColumnaInforme(e); }
void TPaginaFormatoInforme::FormatoClick() {}
void TPaginaFormatoInforme::OrientacionApaisadaClick() {}
void TPaginaFormatoInforme::pbAjustar_AutoClick() {}
