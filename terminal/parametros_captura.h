#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QTableWidget;
class TfZULTPRIN;

// The site's capture parameters: the text column CfgCapturaDatos of PARAPRES, lines of a key,
// "=" and a value. Eight keys exist; a Boolean key is on exactly when its value is "SI".

// The eight keys with the editor's default values, one "Clave=Valor" a line, in editor order.
QStringList LineasParametrosCapturaPorDefecto();
// The choices the editor offers per key ("Clave=A,B"); an empty list is free text.
QStringList OpcionesParametrosCaptura();

// A condition on PROCESO for the list of process centres (FiltroCentroProceso). Only a small
// grammar is accepted, never raw SQL:
//
//   condicion   := termino { OR termino }
//   termino     := factor { AND factor }
//   factor      := NOT factor | "(" condicion ")" | comparacion
//   comparacion := columna ( op valor | [NOT] LIKE texto | IS [NOT] NULL
//                          | [NOT] IN "(" valor { "," valor } ")" | [NOT] BETWEEN valor AND valor )
//   op          := "=" | "<>" | "!=" | "<" | "<=" | ">" | ">="
//   valor       := 'texto' (a quote doubled inside) | number
//
// A column is one of Columnas (PROCESO's, without regard to case), optionally written
// "PROCESO.Columna" or "[Columna]". The answer is the condition written anew from what was read
// (columns as Columnas spell them, texts quoted again), or nullopt with Motivo saying, in
// Spanish, what was refused. An empty condition is accepted as empty.
std::optional<QString> CondicionFiltroCentroProceso(const QString &Filtro,
                                                    const QStringList &Columnas, QString &Motivo);
// PROCESO's columns as the company's catalog has them (the structure's when the table is
// missing).
QStringList ColumnasProceso();
// The statement of the list of process centres under the filter, or nullopt after a warning that
// names the fault (nothing runs).
std::optional<QString> SentenciaListaCentrosProceso(const QString &Filtro);

// Checks a capture-parameter text: only the eight keys, a listed choice for each key that has
// choices, and a filter the grammar accepts. Empty Motivo when it is sound.
bool ParametrosCapturaValidos(const QString &Texto, QString &Motivo);

// The editor of the capture parameters (menu "Parámetros de Captura" of the Terminal): only a
// configurator or an administrator may open it (anybody else is told so by the rights check).
// PARAPRES's row is put in edit mode (a failure skips the editor silently), the editor runs, and
// its text is stored when it is sound; a text with unknown keys, a value outside its choices or
// a filter the grammar refuses is told and nothing is written. True when a text was stored.
bool EditarParametrosCaptura(TfZULTPRIN &Terminal);

// The name and value editor of a record of lines (key "=" value) that the capture parameters use:
// the default lines with the current values merged in, one row per default key, a drop-down list
// for a key with choices. Accepted: the edited lines; cancelled: the defaults with the current
// values. Lines are joined with CR LF.
class EditorRegistroLineas : public QDialog
{
    Q_OBJECT

public:
    EditorRegistroLineas(const QStringList &LineasPorDefecto, const QString &Lineas,
                         const QString &Titulo, const QString &TituloColumnas,
                         const QStringList &OpcionesLineas, QWidget *parent = nullptr);

    QTableWidget *Rejilla = nullptr;

    // The value shown for a key; setting it is what typing or choosing in the cell does.
    QString Valor(const QString &Clave) const;
    void FijarValor(const QString &Clave, const QString &Valor);
    // The lines as the table shows them now.
    QString LineasEditadas() const;
    // The defaults with the values given when the editor was opened.
    const QString &LineasIniciales() const { return m_iniciales; }

private:
    int fila(const QString &Clave) const;
    QString m_iniciales;
};
