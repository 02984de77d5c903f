#pragma once

#include "forms/form.h"

#include <QPicture>
#include <QString>

#include <memory>

#include <vector>

class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TOKTDataSource;
class TOKTDBGrid;
class TOKTTable;
namespace plat {
class DBComboBox;
class DBEdit;
class FieldDataLink;
} // namespace plat

// "Contexto" while the editor was opened from a form's print-format field (Ctrl+P); cleared
// when the editor closes.
QString &ModoLlamadaGENEIMPR();

// The maintenance form of the print formats (IMPRESO), "Configuración de Impresos": one format
// at a time with the framework's record-form behaviour, the print history of the format from
// CTRLIMPR, the instruction text imported and exported as a file in code page 1252, and the
// engine run on the format in simulation (F9).
//
// States: browsing (the code read-only; add, delete, search, filter, copy and close enabled),
// editing an existing format (the code read-only; save and cancel enabled, the rest disabled)
// and inserting (the code editable). A save that fails keeps the record in edit or insert with
// what the user typed and says why.
class TfGENEIMPR : public plat::Form
{
    Q_OBJECT

public:
    explicit TfGENEIMPR(plat::Component *owner = nullptr, QWidget *parent = nullptr);
    ~TfGENEIMPR() override;

    // Opens the tables (company chosen first in multi-company mode, outside context mode);
    // false when the form cannot be used and was closed.
    bool Abrir();
    // Stands the format table on Codigo (nothing when it does not exist).
    void Posicionar(const QString &Codigo);

    TOKTTable *const Table1;
    TOKTDataSource *const DataSource1;
    TOKTTable *const Historial;
    TOKTDataSource *const DataSourceHistorial;

    // Actions of the buttons and menu items (also the names the standard keys call).
    Q_INVOKABLE void pbConformeClick();
    Q_INVOKABLE void pbCancelarClick();
    Q_INVOKABLE void pbPrimeroClick();
    Q_INVOKABLE void pbAnteriorClick();
    Q_INVOKABLE void pbSiguienteClick();
    Q_INVOKABLE void pbUltimoClick();
    Q_INVOKABLE void pbRefrescarClick();
    Q_INVOKABLE void Eliminar1Click();
    Q_INVOKABLE void AgregarClick();
    Q_INVOKABLE void pbImportarClick();
    Q_INVOKABLE void pbExportarClick();
    Q_INVOKABLE void pbFontClick();
    Q_INVOKABLE void pbPrevisualizar_SimularClick();
    Q_INVOKABLE void Buscar1Click();
    Q_INVOKABLE void FiltrarRegistros1Click();
    Q_INVOKABLE void EliminacionMultiple1Click();
    Q_INVOKABLE void CopiarRegistros1Click();
    Q_INVOKABLE void ListadoProgramable1Click();
    Q_INVOKABLE void BuscarDatosDBEdit() {}

    // Leaving the code field: an empty code cancels; a code already in IMPRESO is refused.
    void CodigoExit();

    QPlainTextEdit *MemoInstrucciones() const { return m_memo; }
    QTabWidget *Pestanas() const { return m_pestanas; }
    plat::DBEdit *CampoClave() const { return m_codigo; }

    // The document types offered, the empty one first.
    static QStringList TiposDocumento();

private:
    void Construir();
    void EstadoCambiado();
    void ValidarAntesDeGrabar();
    // Saves the record in edit or insert; false (after a message naming the reason) when it
    // could not be saved: the record then stays as the user left it.
    bool Grabar(bool AntesDeSimular);
    void MemoCambiado();
    void MostrarMemo();

    plat::DBEdit *m_codigo = nullptr;
    plat::DBEdit *m_descripcion = nullptr;
    plat::DBComboBox *m_tipoDocumento = nullptr;
    plat::DBComboBox *m_modo = nullptr;
    plat::DBComboBox *m_formato = nullptr;
    plat::DBComboBox *m_impresora = nullptr;
    plat::DBComboBox *m_control = nullptr;
    plat::DBComboBox *m_tablaControl = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    std::unique_ptr<plat::FieldDataLink> m_enlaceMemo;
    bool m_mostrandoMemo = false;
    QString m_finLineaMemo = QStringLiteral("\r\n");
    QTabWidget *m_pestanas = nullptr;
    TOKTDBGrid *m_rejilla = nullptr;
    QPushButton *m_pbConforme = nullptr;
    QPushButton *m_pbCancelar = nullptr;
    QPushButton *m_pbRefrescar = nullptr;
    QPushButton *m_pbEliminar = nullptr;
    QPushButton *m_pbAgregar = nullptr;
    QPushButton *m_pbSalir = nullptr;
    QAction *m_agregar = nullptr;
    QAction *m_eliminar = nullptr;
    QAction *m_eliminacionMultiple = nullptr;
    QAction *m_buscar = nullptr;
    QAction *m_filtrar = nullptr;
    QAction *m_copiar = nullptr;
    QAction *m_cancelar = nullptr;
    QAction *m_cerrar = nullptr;
    QAction *m_listado = nullptr;
    // The key field was changed while an existing record was edited.
    bool m_claveCambiada = false;
};

// Opens the editor modally on the format Codigo ("Contexto"); the form is freed when it closes.
void AbrirEditorFormatosImpresos(const QString &Codigo);
