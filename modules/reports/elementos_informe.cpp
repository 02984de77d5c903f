#include "elementos_informe.h"

#include "common/literales_sql.h"
#include "common/rutinas_texto.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace elementos_informe {

const QString kExpresionComo = QStringLiteral("_Expresion AS ");
const QString kDesc = QStringLiteral(" DESC");
const QString kComoTitulo = QStringLiteral(" AS '");

QString textoSQL(const QString &Texto)
{
    QString t = Texto;
    return u'\'' + t.replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString hastaBlanco(const QString &Texto)
{
    return Texto.trimmed().section(u' ', 0, 0);
}

bool esExpresion(const QString &Columna)
{
    return Columna.contains(u'(');
}

// What the order, group and sum lists hold for a column: an expression by its title.
QString referencia(const QString &Columna)
{
    return esExpresion(Columna) ? kExpresionComo + TituloElemento(Columna) : Columna;
}

// Removes from Lista every element for which Quitar is true.
template <typename F> void quitar(QStringList &Lista, F &&Quitar)
{
    Lista.erase(std::remove_if(Lista.begin(), Lista.end(), Quitar), Lista.end());
}

// The order, group and sum elements of a column: the same field (titled or not) or, for an
// expression, its "_Expresion AS " title; an order's " DESC" does not count.
bool esDeColumna(const QString &Elemento, const QString &Columna)
{
    QString nucleo = Elemento.trimmed();
    if (nucleo.endsWith(kDesc))
        nucleo.chop(kDesc.size());
    if (esExpresion(Columna))
        return nucleo == referencia(Columna);
    return hastaBlanco(nucleo) == hastaBlanco(Columna);
}

} // namespace elementos_informe

bool EsRelacionDeLista(const QString &Operador)
{
    return Operador == QLatin1String("IN") || Operador == QLatin1String("NOT IN");
}

QString ElementoExpresion(const QString &Expresion, const QString &Titulo)
{
    if (Expresion.trimmed().isEmpty())
        return QString();
    return u'(' + Expresion.trimmed() + QStringLiteral(") AS ") +
           elementos_informe::textoSQL(Titulo);
}

QString TituloElemento(const QString &Elemento)
{
    const qsizetype como = Elemento.lastIndexOf(elementos_informe::kComoTitulo);
    if (como < 0)
        return QString();
    QString titulo = Elemento.mid(como + 4).trimmed();
    if (titulo.endsWith(elementos_informe::kDesc))
        titulo.chop(elementos_informe::kDesc.size());
    return titulo;
}

QString BaseElemento(const QString &Elemento)
{
    const qsizetype como = Elemento.lastIndexOf(elementos_informe::kComoTitulo);
    return como < 0 ? Elemento.trimmed() : Elemento.left(como).trimmed();
}

QString OperandoConstante(const QString &Valor)
{
    return elementos_informe::textoSQL(Valor);
}

QString OperandoConstanteMultiple(const QString &Valores)
{
    return u'(' + EntrecomillarLista(Valores) + u')';
}

QString OperandoVariable(const QString &Nombre, const QString &TipoCampo, bool Multiple)
{
    QString nombre = Nombre;
    nombre.remove(QRegularExpression(QStringLiteral("\\s")));
    if (Multiple)
        return QStringLiteral("( :*") + nombre + QStringLiteral(" )");
    static const QStringList numericos = {QStringLiteral("ftInteger"), QStringLiteral("ftSmallint"),
                                          QStringLiteral("ftFloat"), QStringLiteral("ftBCD")};
    if (numericos.contains(TipoCampo))
        return QStringLiteral(":#") + nombre;
    if (TipoCampo == QLatin1String("ftDateTime"))
        return QStringLiteral(":&") + nombre;
    return QStringLiteral(":$") + nombre;
}

QString ElementoRestriccion(const QString &Campo, const QString &Operador, const QString &Operando)
{
    return Campo + u' ' + Operador + u' ' + Operando;
}

QString ElementoVinculo(const QString &Izquierda, const QString &Derecha, bool NoRestrictivo)
{
    return Izquierda + QStringLiteral(" = ") + Derecha +
           (NoRestrictivo ? QStringLiteral(" (No Restrictivo)") : QString());
}

QString AlternarDescendente(const QString &Orden)
{
    QString orden = Orden;
    const qsizetype desc = orden.indexOf(elementos_informe::kDesc);
    if (desc >= 0)
        return orden.remove(desc, elementos_informe::kDesc.size());
    return orden + elementos_informe::kDesc;
}

bool EsColumnaDeGrupo(const DefinicionInforme &Definicion, const QString &Columna)
{
    return Definicion.Grupos.contains(Columna) ||
           Definicion.Grupos.contains(elementos_informe::kExpresionComo + TituloElemento(Columna));
}

QStringList CandidatosOrden(const DefinicionInforme &Definicion)
{
    QStringList candidatos;
    for (const QString &columna : Definicion.Columnas)
        candidatos.append(elementos_informe::referencia(columna));
    candidatos.removeDuplicates();
    return candidatos;
}

QStringList CandidatosGrupo(const DefinicionInforme &Definicion, const TipoDeCampo &TipoCampo)
{
    static const QStringList tipos = {QStringLiteral("ftString"), QStringLiteral("ftInteger"),
                                      QStringLiteral("ftSmallint"), QStringLiteral("ftDateTime")};
    QStringList candidatos;
    for (const QString &columna : Definicion.Columnas) {
        if (elementos_informe::esExpresion(columna))
            candidatos.append(elementos_informe::referencia(columna));
        else if (tipos.contains(TipoCampo(elementos_informe::hastaBlanco(columna))))
            candidatos.append(columna);
    }
    candidatos.removeDuplicates();
    return candidatos;
}

QStringList CandidatosSumatorio(const DefinicionInforme &Definicion, const TipoDeCampo &TipoCampo)
{
    static const QStringList tipos = {QStringLiteral("ftFloat"), QStringLiteral("ftBCD")};
    QStringList candidatos;
    for (const QString &columna : Definicion.Columnas) {
        if (!elementos_informe::esExpresion(columna) &&
            tipos.contains(TipoCampo(elementos_informe::hastaBlanco(columna))))
            candidatos.append(columna);
    }
    for (const QString &columna : Definicion.Columnas) {
        if (columna.startsWith(u'(') && !TituloElemento(columna).isEmpty())
            candidatos.append(elementos_informe::referencia(columna));
    }
    candidatos.removeDuplicates();
    return candidatos;
}

void RetitularColumna(DefinicionInforme &Definicion, int Indice, const QString &Titulo)
{
    if (Indice < 0 || Indice >= Definicion.Columnas.size())
        return;
    const QString anterior = Definicion.Columnas.at(Indice);
    const QString base = BaseElemento(anterior);
    QString nueva;
    if (elementos_informe::esExpresion(anterior)) {
        nueva = base + QStringLiteral(" AS ") + elementos_informe::textoSQL(Titulo);
    } else {
        const QString campo = base.section(u'.', 1);
        nueva = base;
        if (!Titulo.isEmpty() && Titulo != AbreviarTexto(campo, 1) && Titulo != campo)
            nueva += QStringLiteral(" AS ") + elementos_informe::textoSQL(Titulo);
    }
    Definicion.Columnas[Indice] = nueva;
    // The column's orders, groups and sums follow it; an order keeps its direction.
    for (QStringList *lista :
         {&Definicion.Ordenacion, &Definicion.Grupos, &Definicion.Sumatorios}) {
        for (QString &elemento : *lista) {
            if (!elementos_informe::esDeColumna(elemento, anterior))
                continue;
            const bool desc = elemento.trimmed().endsWith(elementos_informe::kDesc);
            elemento = elementos_informe::referencia(nueva) +
                       (desc ? elementos_informe::kDesc : QString());
        }
    }
}

void EliminarTabla(DefinicionInforme &Definicion, const QString &Tabla)
{
    // A field of the table anywhere in an element: "TABLE." not preceded by a name's character.
    const QRegularExpression campoDeTabla(
        QStringLiteral("(?<![\\w.])") + QRegularExpression::escape(Tabla) + QStringLiteral("\\."),
        QRegularExpression::CaseInsensitiveOption);
    const auto nombraTabla = [&](const QString &Elemento) {
        return campoDeTabla.match(Elemento).hasMatch();
    };
    QStringList quitadas;
    for (const QString &columna : std::as_const(Definicion.Columnas)) {
        if (nombraTabla(columna))
            quitadas.append(columna);
    }
    for (QStringList *lista :
         {&Definicion.Columnas, &Definicion.Restricciones, &Definicion.Ordenacion,
          &Definicion.Vinculos, &Definicion.Grupos, &Definicion.Sumatorios}) {
        elementos_informe::quitar(*lista, nombraTabla);
    }
    // The orders, groups and sums of the expression columns that went with it.
    for (const QString &columna : std::as_const(quitadas)) {
        for (QStringList *lista :
             {&Definicion.Ordenacion, &Definicion.Grupos, &Definicion.Sumatorios}) {
            elementos_informe::quitar(*lista, [&](const QString &e) {
                return elementos_informe::esDeColumna(e, columna);
            });
        }
    }
    elementos_informe::quitar(Definicion.Tablas, [&](const QString &t) {
        return t.compare(Tabla, Qt::CaseInsensitive) == 0;
    });
}

void EliminarColumna(DefinicionInforme &Definicion, int Indice)
{
    if (Indice < 0 || Indice >= Definicion.Columnas.size())
        return;
    const QString columna = Definicion.Columnas.takeAt(Indice);
    for (QStringList *lista :
         {&Definicion.Ordenacion, &Definicion.Grupos, &Definicion.Sumatorios}) {
        elementos_informe::quitar(
            *lista, [&](const QString &e) { return elementos_informe::esDeColumna(e, columna); });
    }
}

QList<AnchoColumnaInforme> AnchosTrasCambio(const DefinicionInforme &Definicion,
                                            const QList<AnchoColumnaInforme> &Anterior,
                                            const std::function<int(const QString &)> &AnchoTitulo)
{
    QList<AnchoColumnaInforme> columnas;
    for (const QString &elemento : Definicion.Columnas) {
        const auto previa = std::find_if(Anterior.begin(), Anterior.end(), [&](const auto &c) {
            return BaseElemento(c.Elemento) == BaseElemento(elemento);
        });
        const int anchoTitulo = AnchoTitulo(elemento) + 8;
        int ancho = 0;
        if (previa == Anterior.end())
            ancho = anchoTitulo;
        else if (EsColumnaDeGrupo(Definicion, elemento))
            ancho = -1;
        else if (previa->Ancho == -1)
            ancho = anchoTitulo;
        else
            ancho = previa->Ancho;
        columnas.append({elemento, ancho});
    }
    return columnas;
}

QString FormatoColumnasDeAnchos(const QList<AnchoColumnaInforme> &Columnas, bool Apaisada,
                                double PixelesPorMilimetro)
{
    QList<double> anchos;
    for (const AnchoColumnaInforme &columna : Columnas) {
        anchos.append(columna.Ancho < 0
                          ? -1.0
                          : PorcentajeAnchoColumna(columna.Ancho, Apaisada, PixelesPorMilimetro));
    }
    return TextoFormatoColumnas(anchos);
}

std::optional<QList<int>> AnchosDeFormatoColumnas(const QString &FormatoColumnas, int Columnas,
                                                  bool Apaisada, double PixelesPorMilimetro)
{
    const QList<double> porcentajes = LeerFormatoColumnas(FormatoColumnas);
    if (porcentajes.isEmpty() || porcentajes.size() != Columnas)
        return std::nullopt;
    QList<int> anchos;
    const double pagina = (Apaisada ? 297.0 : 210.0) * PixelesPorMilimetro;
    for (double porcentaje : porcentajes) {
        anchos.append(porcentaje == -1.0 ? -1 : int(std::nearbyint(porcentaje * pagina / 100.0)));
    }
    return anchos;
}

void AjustarAnchos(QList<AnchoColumnaInforme> &Columnas, int Milimetros, double PixelesPorMilimetro)
{
    int suma = 0;
    for (const AnchoColumnaInforme &columna : std::as_const(Columnas)) {
        if (columna.Ancho >= 0)
            suma += columna.Ancho + 1;
    }
    if (suma < 2)
        return;
    const double objetivo = Milimetros * PixelesPorMilimetro;
    for (AnchoColumnaInforme &columna : Columnas) {
        if (columna.Ancho >= 0)
            columna.Ancho = int(objetivo * columna.Ancho / (suma - 1));
    }
    if (!Columnas.isEmpty() && Columnas.last().Ancho >= 0) {
        int nueva = -1;
        for (const AnchoColumnaInforme &columna : std::as_const(Columnas)) {
            if (columna.Ancho >= 0)
                nueva += columna.Ancho + 1;
        }
        Columnas.last().Ancho += int(std::lround(objetivo)) - nueva;
    }
}
