// The print engine's data elements: fields of the header and line tables (numbers, dates, times,
// translations, memos wrapped over several lines), fields of linked tables reached through the
// format's Conexion lines, analysis groups, left-to-right expressions, joined texts and the
// running totals the line rows feed.
//
// A memo printed in the line section writes its further lines into the line table as
// continuation rows (the row's key, LineaMemo 1, 2, ... and the memo field holding one line);
// the driver's walk prints them in the following line slots, where every element but the memo's
// own Camp prints nothing. The rows are edited in place when they exist, so a document printed
// again shows the same lines.
#include "motor_impresion.h"

#include "common/servicios_aplicacion.h"
#include "etiquetas_formato.h"
#include "instrucciones_impreso.h"

#include "common/mensajes.h"
#include "common/numeros_fechas.h"
#include "common/referencias_documento.h"
#include "common/rutinas_texto.h"
#include "data/database.h"
#include "data/table.h"
#include "datamodule/campos_no_visibles.h"
#include "datamodule/grupos_analisis.h"
#include "datamodule/nombres_tablas.h"
#include "datamodule/parametros_generales.h"
#include "datamodule/textos_idioma.h"
#include "datamodule/utilidades_campos.h"
#include "services/adaptacion_formularios.h"

#include "base/errors.h"
#include "base/regional.h"
#include "sql/connection.h"
#include "sql/identifiers.h"
#include "sql/result.h"
#include "sql/sql_error.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

bool EsEntero(plat::FieldType Tipo)
{
    using T = plat::FieldType;
    return Tipo == T::SmallInt || Tipo == T::Integer || Tipo == T::LargeInt || Tipo == T::AutoInc;
}

// The current row's LineaMemo; 0 when the table has no such field or no row.
int LineaMemoActual(const plat::DataSet &Tabla)
{
    if (!Tabla.Active() || Tabla.IsEmpty())
        return 0;
    const plat::Field *campo = Tabla.FindField(QStringLiteral("LineaMemo"));
    try {
        return campo ? campo->AsInteger() : 0;
    } catch (const plat::Error &) {
        return 0;
    }
}

// A number as the format writes it ("-1", "2,5"); nothing for a text that is none.
std::optional<double> NumeroEscrito(const QString &Texto)
{
    double valor = 0;
    if (plat::regional::tryStrToFloat(Texto.trimmed(), valor))
        return valor;
    return std::nullopt;
}

// The operands and operators of an expression: operators are " + ", " - ", " * ", " x " and
// " / " with one blank on each side; anything else belongs to an operand.
struct ExpresionLeida
{
    QStringList Operandos;
    QList<QChar> Operadores;
};

ExpresionLeida LeerExpresion(const QString &Expresion)
{
    ExpresionLeida e;
    QString actual;
    for (qsizetype i = 0; i < Expresion.size(); ++i) {
        const QChar c = Expresion.at(i);
        if (c == u' ' && i + 2 < Expresion.size() && Expresion.at(i + 2) == u' ' &&
            QStringLiteral("+-*x/").contains(Expresion.at(i + 1))) {
            e.Operandos.append(actual);
            e.Operadores.append(Expresion.at(i + 1));
            actual.clear();
            i += 2;
            continue;
        }
        actual += c;
    }
    e.Operandos.append(actual);
    return e;
}

// The parts of the value of a document reference that key a linked table: an order gives its
// number (and its sequence for a table keyed by more than one field), an order line its
// document and line, the others their own parts.
QVariantList ClavesDeReferencia(const QString &Valor, int CamposIndice)
{
    if (EsReferenciaOF(Valor)) {
        QVariantList claves{GetParteReferencia(QStringLiteral("OF"), Valor)};
        if (CamposIndice > 1)
            claves.append(GetParteReferencia(QStringLiteral("SEC"), Valor));
        return claves;
    }
    if (EsReferenciaPP(Valor))
        return {GetParteReferencia(QStringLiteral("PP"), Valor),
                GetParteReferencia(QStringLiteral("Lin"), Valor)};
    if (EsReferenciaII(Valor))
        return {GetParteReferencia(QStringLiteral("II"), Valor)};
    if (EsReferenciaOT(Valor))
        return {GetParteReferencia(QStringLiteral("OT"), Valor)};
    if (EsReferenciaUE(Valor))
        return {GetParteReferencia(QStringLiteral("OT"), Valor),
                GetParteReferencia(QStringLiteral("UE"), Valor)};
    if (EsReferenciaUC(Valor))
        return {GetParteReferencia(QStringLiteral("OT"), Valor),
                GetParteReferencia(QStringLiteral("UC"), Valor)};
    return {Valor};
}

} // namespace

// ---- Formatting ---------------------------------------------------------------------------------

QString TfGENELIMP::TextoNumeroImpreso(double Valor, const QStringList &Formatos,
                                       const QString &NombrePlantilla) const
{
    QString mascara = Formatos.value(0);
    if (mascara.isEmpty())
        mascara = AdaptacionFormularios::ReasignaPlantilla(NombrePlantilla);
    else {
        // Further sections only when written: an empty negative format must not make the zero
        // format the negative one's.
        for (int i = 1; i <= 2; ++i) {
            if (!Formatos.value(i).isEmpty())
                mascara += u';' + Formatos.value(i);
        }
    }
    return plat::regional::formatFloat(mascara, Valor);
}

QString TfGENELIMP::TextoCampoImpreso(const plat::Field &Campo, const QStringList &Formatos,
                                      int Parte) const
{
    if (Campo.IsNull() && Campo.DataType() != plat::FieldType::String &&
        Campo.DataType() != plat::FieldType::WideString &&
        Campo.DataType() != plat::FieldType::Memo)
        return QString();
    const plat::FieldType tipo = Campo.DataType();
    if (tipo == plat::FieldType::DateTime) {
        const plat::DateTime valor = Campo.AsDateTime();
        if (DatosUtilidadesCampos::EsCampoHora(Campo))
            return plat::regional::formatDateTime(QStringLiteral("hh:nn:ss"), valor);
        if (valor.value() == 0)
            return QString();
        return Campo.AsString();
    }
    if (tipo == plat::FieldType::Float)
        return TextoNumeroImpreso(Campo.AsFloat(), Formatos, Campo.FieldName());
    if (EsEntero(tipo)) {
        if (Formatos.value(0).isEmpty())
            return Campo.AsString();
        return plat::regional::formatFloat(Formatos.mid(0, 3).join(u';'),
                                           double(Campo.AsLargeInt()));
    }
    const QString texto = Campo.AsString();
    if (Parte > 0)
        return texto.split(u';').value(Parte - 1);
    return texto;
}

QString TfGENELIMP::ParametroGeneralImpreso(const QString &Campo)
{
    return ParametroGeneral(Campo);
}

bool TfGENELIMP::EsFilaContinuacion() const
{
    return m_pos.EstaProcesandoLineas && LTemporal->Active() && LineaMemoActual(*LTemporal) != 0;
}

// ---- Camp ---------------------------------------------------------------------------------------

// A field of the line table in the line section, of the header table elsewhere; a name with "."
// is a field of a linked table. A field that does not exist prints nothing.
void TfGENELIMP::ElementoCamp(const QStringList &Argumentos)
{
    plat::DataSet *tabla = TablaDeDatos();
    if (!tabla)
        return;
    const QString referencia = Argumentos.value(3);
    if (m_simulacion) {
        TextoDelElemento(Argumentos, AbreviarTexto(referencia.section(u',', 0, 0), 1));
        return;
    }
    if (referencia.section(u',', 0, 0).contains(u'.')) {
        ElementoCampVinculado(Argumentos, *tabla);
        return;
    }
    QString nombre = referencia.section(u',', 0, 0);
    nombre.replace(u'ñ', u'n');
    nombre.remove(u'-');
    const int parte = referencia.contains(u',') ? EnteroFormato(referencia.section(u',', 1, 1)) : 0;
    QString justificacion = Argumentos.value(4);
    const QStringList formatos = Argumentos.mid(5, 3);
    const QString idioma = Argumentos.value(8);

    try {
        const int lineaMemo = LineaMemoActual(*tabla);
        const plat::Field *campo = tabla->FindField(nombre);
        QString valor;
        if (EsGrupoAnalisis(nombre)) {
            ValorGrupoAnalisis(nombre, *tabla, valor);
        } else if (!campo) {
            return;
        } else if (DatosCamposNoVisibles::EsCampoNoVisibleUsuarioActual(campo->FieldName())) {
            valor.clear();
        } else if (campo->DataType() == plat::FieldType::Memo) {
            if (lineaMemo == 0) {
                ImprimirCampoMemo(Argumentos, *tabla, *tabla);
                return;
            }
            // A continuation row holds one line of the memo; its justification is the sixth value.
            justificacion = Argumentos.value(5);
            valor = campo->AsString();
        } else {
            valor = TextoCampoImpreso(*campo, formatos, parte);
        }
        if (!idioma.isEmpty())
            valor = DatosIdioma::GetMsgIdioma(valor, QString(), idioma);
        ElementoText(NumeroFormato(Argumentos.value(0)), NumeroFormato(Argumentos.value(1)),
                     NumeroFormato(Argumentos.value(2)), valor, justificacion);
    } catch (const plat::sql::SqlError &) {
        throw; // the database failed: the document is not printed without the value
    } catch (const plat::Error &) {
        // A field whose value cannot be written prints nothing.
    }
}

// "TABLA.Campo" or "TABLA.enlace.Campo": the linked table's record that the format's Conexion
// lines point to from the current row. Not repeated on continuation rows.
void TfGENELIMP::ElementoCampVinculado(const QStringList &Argumentos, plat::DataSet &Tabla)
{
    if (LineaMemoActual(Tabla) != 0)
        return;
    const QStringList partes = Argumentos.value(3).section(u',', 0, 0).split(u'.');
    const QString nombreTabla = partes.value(0);
    const QString enlace = partes.size() > 2 ? partes.value(1) : QString();
    const QString nombreCampo = partes.size() > 2 ? partes.value(2) : partes.value(1);
    try {
        TOKTTable *vinculada = TablaVinculada(DatosNombresTablas::NombreTablaReal(nombreTabla));
        if (!vinculada || !PosicionarTablaVinculada(*vinculada, Tabla, enlace))
            return;
        const plat::Field *campo = vinculada->FindField(nombreCampo);
        if (!campo)
            return;
        if (campo->DataType() == plat::FieldType::Memo) {
            if (!DatosCamposNoVisibles::EsCampoNoVisibleUsuarioActual(campo->FieldName()))
                ImprimirCampoMemo(Argumentos, *vinculada, Tabla);
            return;
        }
        // A linked field is hidden from the user like the same field of the printed table.
        QString valor;
        if (!DatosCamposNoVisibles::EsCampoNoVisibleUsuarioActual(campo->FieldName()))
            valor = TextoCampoImpreso(*campo, Argumentos.mid(5, 3), 0);
        if (!Argumentos.value(8).isEmpty())
            valor = DatosIdioma::GetMsgIdioma(valor, QString(), Argumentos.value(8));
        TextoDelElemento(Argumentos, valor);
    } catch (const plat::sql::SqlError &) {
        throw; // a linked record that cannot be read is no missing record
    } catch (const plat::Error &) {
        // A field whose value cannot be written prints nothing.
    }
}

// ---- Memo fields --------------------------------------------------------------------------------

// A memo wrapped to the element's width. In the line section the first line prints on the row's
// slot and the others become continuation rows; elsewhere up to the element's number of lines
// print one under the other.
void TfGENELIMP::ImprimirCampoMemo(const QStringList &Argumentos, plat::DataSet &Origen,
                                   plat::DataSet &Actual)
{
    const double x = NumeroFormato(Argumentos.value(0));
    const double y = NumeroFormato(Argumentos.value(1));
    const double ancho = NumeroFormato(Argumentos.value(2));
    QString referencia = Argumentos.value(3);
    const int numeroLineas = EnteroFormato(Argumentos.value(4));
    const QString justificacion = Argumentos.value(5);
    const bool vinculado = referencia.section(u',', 0, 0).contains(u'.');
    const int parte = referencia.contains(u',') ? EnteroFormato(referencia.section(u',', 1, 1)) : 0;
    referencia = referencia.section(u',', 0, 0).section(u'.', -1);
    if (numeroLineas == 0 && !m_pos.EstaProcesandoLineas)
        return;
    const plat::Field *campo = Origen.FindField(referencia);
    if (!campo)
        return;
    QString texto = campo->AsString();
    if (parte > 0) {
        texto.remove(u'\r');
        texto = texto.split(u'\n').join(u';').split(u';').value(parte - 1);
    }
    const QVariant parrafos = TextoMemoAVariant(texto);
    if (parrafos.isNull())
        return;

    // Width available and line height in the target's pixels and page units.
    const double anchoDisponible = m_pos.EsModoTexto ? ancho : ancho != 0 ? DispositivoX(ancho) : 0;
    // The line height is the font's text cell (ascent and descent, each taking whole pixels of
    // the target, as a text of "Ay" takes them), in whole page units.
    int alto = 1;
    if (!m_pos.EsModoTexto) {
        const QFontMetricsF metricas(FuenteQt());
        const double celda = std::ceil(metricas.ascent()) + std::ceil(metricas.descent());
        const int cien = int(std::lround(DispositivoY(100)));
        alto = cien > 0 ? int(celda * 100) / cien : 1;
    }

    // Wrapping: a paragraph's tags go on to the paragraphs without their own.
    QStringList lineas;
    QString prefijo;
    for (const QVariant &p : parrafos.toList()) {
        QString parrafo = p.toString();
        const FuenteImpresion guardada = m_fuente;
        EtiquetasFormato etiquetas = LeerEtiquetasFormato(parrafo);
        if (etiquetas.TieneEtiquetas) {
            prefijo = etiquetas.Prefijo;
        } else if (!prefijo.isEmpty()) {
            etiquetas = LeerEtiquetasFormato(prefijo + parrafo);
        }
        parrafo = etiquetas.Texto;
        AplicarEtiquetas(etiquetas, m_fuente);
        const QFontMetricsF metricas(FuenteQt());
        m_fuente = guardada;
        if (parrafo.isEmpty()) {
            lineas.append(prefijo);
            continue;
        }
        QString linea;
        for (const QString &palabra : parrafo.split(u' ')) {
            const QString conBlanco = palabra + u' ';
            // Text mode measures in columns, graphic mode in the target's pixels.
            const double medida = m_pos.EsModoTexto ? double((linea + conBlanco).size())
                                                    : metricas.horizontalAdvance(linea + conBlanco);
            if (!linea.isEmpty() && medida > anchoDisponible) {
                lineas.append(prefijo + linea);
                linea.clear();
            }
            linea += conBlanco;
        }
        lineas.append(prefijo + linea);
    }
    for (QString &linea : lineas)
        linea.remove(u'\t');

    if (!m_pos.EstaProcesandoLineas) {
        const int cuantas = std::min<int>(numeroLineas, int(lineas.size()));
        for (int i = 0; i < cuantas; ++i) {
            const bool ultima = i == lineas.size() - 1;
            const QString j =
                ultima && justificacion == QLatin1String("J") ? QStringLiteral("I") : justificacion;
            ElementoText(x, y + double(i) * alto, ancho, lineas.at(i), j);
        }
        return;
    }

    // Line section: the first line on this row, the others into continuation rows.
    TOKTTable *lineasTabla = dynamic_cast<TOKTTable *>(&Actual);
    const int k = lineasTabla ? lineasTabla->IndexFieldCount() : 0;
    QVariantList clave;
    for (int i = 0; i < k && i < Actual.FieldCount(); ++i)
        clave.append(Actual.Fields(i)->AsVariant());
    QString primera = lineas.at(0);
    if (lineas.size() == 1)
        primera += QStringLiteral("<ULTIMALINEA>");
    ElementoText(x, y, ancho, primera, justificacion);
    if (vinculado || !lineasTabla || lineas.size() == 1)
        return;

    const QString nombreMemo = campo->FieldName();
    for (int i = 1; i < lineas.size(); ++i) {
        try {
            bool existe = false;
            if (k >= 2 && k <= 6) {
                QVariantList busqueda = clave.mid(0, k - 1);
                busqueda.append(i);
                existe = lineasTabla->FindKey(busqueda);
            }
            if (existe)
                lineasTabla->Edit();
            else
                lineasTabla->Append();
            for (int c = 0; c < k; ++c)
                lineasTabla->Fields(c)->SetValue(clave.at(c));
            lineasTabla->FieldByName(QStringLiteral("LineaMemo"))->SetAsInteger(i);
            QString linea = lineas.at(i);
            if (i == lineas.size() - 1)
                linea += QStringLiteral("<ULTIMALINEA>");
            lineasTabla->FieldByName(nombreMemo)->SetAsString(linea);
            lineasTabla->Post();
            m_filasMemoEscritas = true;
        } catch (const plat::Error &e) {
            MensajeAviso(QStringLiteral("Imposible grabar el registro. Motivo: ") + e.message());
            try {
                lineasTabla->Cancel();
            } catch (const plat::Error &) {
            }
        }
    }
    try {
        lineasTabla->FindKey(clave);
    } catch (const plat::Error &) {
    }
}

// ---- Linked tables and analysis groups ----------------------------------------------------------

TOKTTable *TfGENELIMP::TablaVinculada(const QString &NombreTabla)
{
    const QString clave = NombreTabla.toUpper();
    if (const auto it = m_tablasVinculadas.find(clave); it != m_tablasVinculadas.end())
        return it->second.get();
    // A name from a format reaches a statement only when it is a table of the company's
    // database. A catalog that cannot be asked is a failure, not a missing table.
    if (!plat::sql::isQualifiedName(NombreTabla) ||
        Aplicacion()
                .ConexionEmpresa()
                .Conexion()
                .execute(QStringLiteral("SELECT T.name FROM SYSOBJECTS T WHERE T.name = ?"),
                         {DatosNombresTablas::NombreTablaOriginal(NombreTabla)})
                .rowCount() == 0)
        return nullptr;
    auto tabla = std::make_unique<TOKTTable>(this);
    tabla->SetDatabaseName(QStringLiteral("Database"));
    tabla->SetTableName(NombreTabla);
    tabla->SetReadOnly(true);
    tabla->Open();
    return m_tablasVinculadas.emplace(clave, std::move(tabla)).first->second.get();
}

void TfGENELIMP::LiberarTablasVinculadas()
{
    for (auto &[nombre, tabla] : m_tablasVinculadas) {
        try {
            tabla->Close();
        } catch (const plat::Error &) {
        }
    }
    m_tablasVinculadas.clear();
}

// One key of a Conexion line: a quoted constant, an analysis group, or a field of the current
// row (empty when it cannot be read).
QString TfGENELIMP::ValorClaveConexion(const QString &Clave, plat::DataSet &Actual)
{
    if (Clave.startsWith(u'"'))
        return Clave.section(u'"', 1, 1);
    if (EsGrupoAnalisis(Clave)) {
        QString valor;
        ValorGrupoAnalisis(Clave, Actual, valor);
        return valor;
    }
    const plat::Field *campo = Actual.FindField(Clave);
    if (!campo || Actual.IsEmpty())
        return QString();
    return campo->AsString();
}

bool TfGENELIMP::PosicionarTablaVinculada(TOKTTable &Vinculada, plat::DataSet &Actual,
                                          const QString &Enlace)
{
    const QString buscado =
        Vinculada.TableName() + (Enlace.isEmpty() ? QString() : u'.' + Enlace) + u'>';
    const QString protegido = QStringLiteral("\"") + m_delimitador + QStringLiteral("\"");
    bool encontrado = false;
    for (const QString &linea : std::as_const(m_diseno.ListaConexion)) {
        if (!linea.contains(buscado, Qt::CaseInsensitive))
            continue;
        encontrado = false;
        try {
            const QStringList escritas = linea.section(u'>', 1).split(u'|').mid(0, 4);
            QVariantList claves;
            for (int i = 0; i < escritas.size(); ++i) {
                const QString &escrita = escritas.at(i);
                if (i == 1 &&
                    Vinculada.TableName().contains(QLatin1String("DOCUTRON"),
                                                   Qt::CaseInsensitive) &&
                    escrita.contains(u'+' + protegido + u'+')) {
                    // The per-record documents' key: several fields, each followed by "|".
                    QStringList valores;
                    for (const QString &nombre : escrita.split(u'+' + protegido + u'+'))
                        valores.append(ValorClaveConexion(nombre, Actual));
                    claves.append(valores.join(u'|'));
                } else {
                    claves.append(ValorClaveConexion(escrita, Actual));
                }
            }
            const int campos = Vinculada.IndexFieldCount();
            if (escritas.size() == 1 && !escritas.at(0).startsWith(u'"') &&
                !EsGrupoAnalisis(escritas.at(0)))
                claves = ClavesDeReferencia(claves.value(0).toString(), campos);
            while (claves.size() > std::clamp(campos, 1, 4))
                claves.removeLast();
            encontrado = Vinculada.FindKey(claves);
        } catch (const plat::sql::SqlError &) {
            throw;
        } catch (const plat::Error &) {
            // Keys that the table cannot take (a text for a number) find no record.
            encontrado = false;
        }
    }
    return encontrado;
}

const plat::Field *TfGENELIMP::CampoVinculado(const QString &Referencia, plat::DataSet &Tabla)
{
    const QStringList partes = Referencia.split(u'.');
    const QString enlace = partes.value(2).isEmpty() ? QString() : partes.value(1);
    const QString campo = partes.value(2).isEmpty() ? partes.value(1) : partes.value(2);
    TOKTTable *vinculada = TablaVinculada(DatosNombresTablas::NombreTablaReal(partes.value(0)));
    if (!vinculada || !PosicionarTablaVinculada(*vinculada, Tabla, enlace))
        return nullptr;
    return vinculada->FindField(campo);
}

QString TfGENELIMP::ValorCampoVinculado(const QString &Referencia, plat::DataSet &Tabla)
{
    try {
        const plat::Field *campo = CampoVinculado(Referencia, Tabla);
        return campo ? campo->AsString() : QString();
    } catch (const plat::sql::SqlError &) {
        throw;
    } catch (const plat::Error &) {
        return QString();
    }
}

void TfGENELIMP::ValorGrupoAnalisis(const QString &Nombre, plat::DataSet &Tabla, QString &Resultado)
{
    for (const QString &entrada : std::as_const(m_diseno.ListaGruposAnalisis)) {
        if (entrada.section(u';', 0, 0) != Nombre)
            continue;
        const QStringList definicion = entrada.section(u';', 1).split(u',');
        const plat::Field *clave = Tabla.FindField(definicion.value(2).trimmed());
        if (clave && !Tabla.IsEmpty())
            Resultado = DatosGruposAnalisis::GrupoAnalisisDelDato(definicion.value(0).trimmed(),
                                                                  definicion.value(1).trimmed(),
                                                                  clave->AsString(), QString());
        return;
    }
}

// ---- Expressions, joined texts and running totals -----------------------------------------------

// Operands joined by " + ", " - ", " * " (or " x ") and " / ", worked out from left to right:
// numbers as written ("-1" keeps its sign), linked fields, fields of the current table; a
// value that is no number counts 0 and a division by 0 gives 0. A linked record the database
// cannot give stops the document.
void TfGENELIMP::ElementoExpr(const QStringList &Argumentos)
{
    const QString expresion = Argumentos.value(3);
    if (m_simulacion) {
        TextoDelElemento(Argumentos, AbreviarTexto(expresion, 1));
        return;
    }
    plat::DataSet *tabla = TablaDeDatos();
    if (!tabla)
        return;
    try {
        const ExpresionLeida e = LeerExpresion(expresion);
        QString ultimo;
        double resultado = 0;
        for (int i = 0; i < e.Operandos.size(); ++i) {
            QString operando = e.Operandos.at(i).trimmed();
            double valor = 0;
            if (const std::optional<double> numero = NumeroEscrito(operando)) {
                valor = *numero;
            } else {
                // Operator characters inside a name are not part of it.
                for (const QChar c : {u'+', u'-', u'*', u'/'})
                    operando.remove(c);
                if (const std::optional<double> n = NumeroEscrito(operando)) {
                    valor = *n;
                } else if (operando.contains(u'.')) {
                    valor = TextoANumero(ValorCampoVinculado(operando, *tabla));
                } else if (const plat::Field *campo = tabla->FindField(operando);
                           campo && !tabla->IsEmpty()) {
                    try {
                        valor = campo->IsNull() ? 0 : campo->AsFloat();
                    } catch (const plat::Error &) {
                        valor = 0;
                    }
                }
            }
            ultimo = operando;
            if (i == 0) {
                resultado = valor;
                continue;
            }
            switch (e.Operadores.at(i - 1).unicode()) {
            case u'+':
                resultado += valor;
                break;
            case u'-':
                resultado -= valor;
                break;
            case u'*':
            case u'x':
                resultado *= valor;
                break;
            default:
                resultado = valor == 0 ? 0 : resultado / valor;
                break;
            }
        }
        TextoDelElemento(Argumentos, TextoNumeroImpreso(resultado, Argumentos.mid(5, 3), ultimo));
    } catch (const plat::sql::SqlError &) {
        throw; // a linked value the database did not give is no 0
    } catch (const plat::Error &) {
        // An expression the format writes wrongly never stops the page.
    }
}

// Parts joined by "+" ("\+" stands for itself): a quoted literal ("CHR(13)CHR(10)" a line
// break), a linked field (a name with "."), or a field of the table.
QString TfGENELIMP::EvaluarConcatenacion(const QString &Concatenacion, plat::DataSet &Tabla)
{
    const QChar protegido(0xE000);
    QString texto = Concatenacion;
    texto.replace(QLatin1String("\\+"), QString(protegido));
    QString resultado;
    for (QString parte : texto.split(u'+')) {
        parte = parte.trimmed();
        if (parte.startsWith(u'"')) {
            parte.remove(u'"');
            resultado += parte == QLatin1String("CHR(13)CHR(10)") ? QStringLiteral("\r\n") : parte;
        } else if (parte.contains(u'.')) {
            resultado += ValorCampoVinculado(parte, Tabla);
        } else if (!parte.isEmpty()) {
            const plat::Field *campo = Tabla.FindField(parte);
            if (!campo)
                throw plat::Error(QStringLiteral("El campo ") + parte +
                                  QStringLiteral(" no existe."));
            if (!Tabla.IsEmpty())
                resultado += campo->AsString();
        }
    }
    resultado.replace(protegido, u'+');
    return resultado;
}

void TfGENELIMP::ElementoConc(const QStringList &Argumentos)
{
    plat::DataSet *tabla = TablaDeDatos();
    if (!tabla)
        return;
    QString texto;
    if (m_simulacion) {
        texto = AbreviarTexto(Argumentos.value(3), 1);
    } else {
        try {
            texto = EvaluarConcatenacion(Argumentos.value(3), *tabla);
        } catch (const plat::sql::SqlError &) {
            throw;
        } catch (const plat::Error &) {
            return; // a field the table lacks
        }
    }
    TextoDelElemento(Argumentos, texto);
}

// The running total named after the field, in a footer; a name without a total prints nothing.
void TfGENELIMP::ElementoSuma(const QStringList &Argumentos)
{
    const QString campo = Argumentos.value(3);
    if (m_simulacion) {
        TextoDelElemento(Argumentos, AbreviarTexto(campo, 1));
        return;
    }
    for (const Acumulador &a : m_acumuladores) {
        if (!a.Nombre.isEmpty() && a.Nombre == campo) {
            TextoDelElemento(Argumentos, TextoNumeroImpreso(a.Valor, Argumentos.mid(5, 3), campo));
            return;
        }
    }
}

// Sets the running total named after the field back to 0.
void TfGENELIMP::ElementoISum(const QStringList &Argumentos)
{
    if (m_simulacion)
        return;
    const QString campo = Argumentos.value(0);
    for (Acumulador &a : m_acumuladores) {
        if (!a.Nombre.isEmpty() && a.Nombre == campo) {
            a.Valor = 0;
            return;
        }
    }
}

// The current line row's fields added to the running totals: each field, in the table's order,
// to the first total named after it, unless the row says "Inst=NoSumaYSigue" or no total is named.
void TfGENELIMP::SumarLinea()
{
    if (m_simulacion || m_acumuladores[0].Nombre.isEmpty() || !LTemporal->Active() ||
        LTemporal->IsEmpty())
        return;
    if (const plat::Field *inst = LTemporal->FindField(QStringLiteral("Instrucciones"))) {
        if (inst->AsString() == QLatin1String("Inst=NoSumaYSigue"))
            return;
    }
    for (int i = 0; i < LTemporal->FieldCount(); ++i) {
        const plat::Field *campo = LTemporal->Fields(i);
        for (Acumulador &a : m_acumuladores) {
            if (a.Nombre == campo->FieldName()) {
                bool numero = false;
                const double valor = campo->AsVariant().toDouble(&numero);
                if (numero)
                    a.Valor += valor;
                break;
            }
        }
    }
}
