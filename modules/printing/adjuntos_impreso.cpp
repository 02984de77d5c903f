// Printing every document of the header table alone, followed by the files stored for it in
// BLOBTAB (drawings attached to an order, say): on the printer the driver chose for the first
// document, or, for a "PDF:" target, joined in order into the one target file.
//
// The documents and their attachment keys come from one query of the header table ordered by
// its key (the header's index fields), so row i's key and row i's document are always the same
// record; each document is then printed alone through a range on that key. BLOBTAB is asked
// with bound values. Every file made on the way is private to the job and removed at its end.
#include "motor_impresion.h"

#include "destinos_impreso.h"
#include "salidas_impreso.h"

#include "common/mensajes.h"
#include "common/valores_servicios.h"
#include "data/table.h"
#include "datamodule/documentos_blob.h"
#include "datamodule/nombres_tablas.h"
#include "datamodule/posiciones_tabla.h"
#include "datamodule/transacciones_registros.h"
#include "services/conversion_libreoffice.h"
#include "services/documentos_oficina.h"

#include "base/errors.h"
#include "base/wait_cursor.h"
#include "dataset/field.h"
#include "pdf/pdf_union.h"
#include "pdf/pdf_vectorial_writer.h"
#include "sql/connection.h"
#include "sql/identifiers.h"
#include "sql/result.h"
#include "sql/sql_error.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace adjuntos_impreso {

// A range is set on at most this many key fields.
constexpr int kMaxCamposRango = 5;

QStringList Lista(const QString &Texto, QChar Separador)
{
    QStringList lista;
    for (const QString &parte : Texto.split(Separador)) {
        if (!parte.trimmed().isEmpty())
            lista.append(parte.trimmed());
    }
    return lista;
}

// One document of the header: its attachment key ("|"-joined values) and its key values.
struct DocumentoConAdjuntos
{
    QString ClaveAdjuntos;
    QVariantList ValoresIndice;
};

} // namespace adjuntos_impreso

using namespace adjuntos_impreso;

void TfGENELIMP::ImprimirDocumentoConAdjuntos()
{
    m_listaArchivosPDF.clear();
    const auto limpieza = qScopeGuard([this] { LiberarArchivosTrabajo(); });
    bool pdf = ImpresoraIncondicional.startsWith(destinos_impreso::kPrefijoPDF);
    QString destino = ImpresoraIncondicional.mid(destinos_impreso::kPrefijoPDF.size()).trimmed();

    // The record key the attachments are stored under: "TABLA>Campo;Campo".
    const QString conexion = OpcionImpresoActual(QStringLiteral("ConexionDocumentosAdjuntos"));
    const QString tablaAdjuntos = conexion.section(u'>', 0, 0).trimmed();
    const QStringList camposAdjuntos = Lista(conexion.section(u'>', 1), u';');
    QStringList indice;
    try {
        if (!Temporal->Active())
            Temporal->Open();
        indice = Lista(DatosPosicionesTabla::NombreCamposIndice(*Temporal, QString()), u';');
    } catch (const plat::Error &e) {
        MensajeAviso(QStringLiteral("No se pueden leer los documentos que se deben imprimir: ") +
                     e.message());
        return;
    }
    const auto camposValidos = [this](const QStringList &Campos) {
        for (const QString &campo : Campos) {
            if (!plat::sql::isPlainIdentifier(campo) || !Temporal->FindField(campo))
                return false;
        }
        return !Campos.isEmpty();
    };
    if (tablaAdjuntos.isEmpty() || !camposValidos(camposAdjuntos)) {
        MensajeAviso(QStringLiteral("La opción ConexionDocumentosAdjuntos del impreso ") +
                     ProtocoloImpreso().CodigoImpresoActual +
                     QStringLiteral(" debe indicar la tabla, \">\" y los campos de los documentos "
                                    "que forman la clave de sus adjuntos (\"") +
                     conexion + QStringLiteral("\")."));
        return;
    }
    if (!camposValidos(indice)) {
        MensajeAviso(QStringLiteral("Los documentos que se deben imprimir no tienen clave: no se "
                                    "pueden imprimir con sus documentos adjuntos."));
        return;
    }

    // Every document's attachment key and key values, from one query in key order.
    std::vector<DocumentoConAdjuntos> documentos;
    try {
        const plat::sql::Result filas = Temporal->Connection()->execute(
            QStringLiteral("SELECT ") + camposAdjuntos.join(QStringLiteral(", ")) +
            QStringLiteral(", ") + indice.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
            Temporal->TableName() + QStringLiteral(" ORDER BY ") +
            indice.join(QStringLiteral(", ")));
        for (int f = 0; f < filas.rowCount(); ++f) {
            DocumentoConAdjuntos d;
            QStringList clave;
            for (int c = 0; c < camposAdjuntos.size(); ++c)
                clave.append(filas.value(f, c).toString());
            d.ClaveAdjuntos = clave.join(u'|');
            for (int c = 0; c < indice.size(); ++c)
                d.ValoresIndice.append(filas.value(f, int(camposAdjuntos.size()) + c));
            documentos.push_back(std::move(d));
        }
    } catch (const plat::Error &e) {
        MensajeAviso(QStringLiteral("No se pueden leer los documentos que se deben imprimir: ") +
                     e.message());
        return;
    }
    if (documentos.empty()) {
        MensajeInformacion(QStringLiteral("¡No hay datos para procesar!"));
        return;
    }

    int adjunto = 0;
    for (size_t i = 0; i < documentos.size(); ++i) {
        if (Servicios().ListadoCancelado)
            break;
        const DocumentoConAdjuntos &documento = documentos[i];
        m_posicionPrimeraEtiqueta = 1;
        if (indice.size() <= kMaxCamposRango)
            Temporal->SetRange(documento.ValoresIndice, documento.ValoresIndice);
        if (pdf) {
            m_dispositivo = QStringLiteral("Pantalla");
            m_pdf = std::make_unique<plat::TPdfVectorialWriter>();
        } else {
            m_dispositivo = QStringLiteral("Impresora");
        }
        VaciarPaginas();
        ProcesarImpreso();
        if (m_formatoInvalido)
            break;
        // The print dialog's "to file": the first document went to that file through the
        // printer; the rest of the job (its attachments, the next documents) is joined to it
        // as a PDF run's documents are, so that the file ends up holding all of them.
        const bool aArchivo = !pdf && m_impresoraAdjuntos.startsWith(destinos_impreso::kPrefijoPDF);
        if (aArchivo) {
            pdf = true;
            destino = m_impresoraAdjuntos.mid(destinos_impreso::kPrefijoPDF.size()).trimmed();
            ImpresoraIncondicional = m_impresoraAdjuntos;
            const QString primero = QDir(CarpetaTrabajoImpreso())
                                        .filePath(QStringLiteral("OKTPDFCreatorTempImpresora.pdf"));
            if (QFileInfo::exists(destino) && QFile::copy(destino, primero))
                m_listaArchivosPDF.append(primero);
        } else if (pdf) {
            m_impresoraAdjuntos = ImpresoraIncondicional;
            if (m_contadorPaginas > 0)
                RecogerPDFPropio(QStringLiteral("OKTPDFCreatorTemp") + QString::number(i) +
                                 QStringLiteral(".pdf"));
            m_pdf.reset();
            VaciarPaginas();
        }
        if (m_impresoraAdjuntos == QLatin1String("Ninguna"))
            continue;

        // Attachments that cannot be listed stop the job: the document never goes out as if
        // it had none.
        QStringList objetos;
        const plat::sql::Result filas = transacciones_registros::conexionEmpresa().execute(
            QStringLiteral("SELECT IdObjeto FROM BLOBTAB WHERE NombreTabla = ? AND "
                           "ClaveTabla = ? ORDER BY IdObjeto"),
            {DatosNombresTablas::NombreTablaOriginal(tablaAdjuntos), documento.ClaveAdjuntos});
        for (int f = 0; f < filas.rowCount(); ++f)
            objetos.append(filas.value(f, 0).toString());
        for (const QString &objeto : std::as_const(objetos)) {
            const QString numero = QString::number(adjunto++);
            QString tipo, archivo;
            try {
                tipo = DatosDocumentosBlob::GetTipoObjetoEnBLOBTAB(tablaAdjuntos,
                                                                   documento.ClaveAdjuntos, objeto);
                archivo = DatosDocumentosBlob::GetArchivoEnBLOBTAB(
                    tablaAdjuntos, documento.ClaveAdjuntos, objeto,
                    QDir(CarpetaTrabajoImpreso())
                        .filePath(QStringLiteral("Adjunto") + numero + u'.' +
                                  (tipo == QLatin1String("DOC") ? QStringLiteral("docx")
                                                                : tipo.toLower())));
            } catch (const plat::sql::SqlError &) {
                throw; // as for the list: a stored attachment is never left out unsaid
            } catch (const plat::Error &) {
                continue; // an attachment that cannot be written out is skipped
            }
            if (archivo.isEmpty())
                continue;
            if (!pdf) {
                ImprimirDocumentoExt(archivo, m_impresoraAdjuntos, tipo);
                continue;
            }
            const QString convertido = QDir(CarpetaTrabajoImpreso())
                                           .filePath(QStringLiteral("OKTPDFCreatorTempAdj") +
                                                     numero + QStringLiteral(".pdf"));
            try {
                plat::WaitCursor reloj;
                if (tipo == QLatin1String("DOC")) {
                    const QString carpeta =
                        QDir(CarpetaTrabajoImpreso()).filePath(QStringLiteral("adjunto") + numero);
                    QDir().mkpath(carpeta);
                    m_listaArchivosPDF.append(documentos_oficina::convertirConLibreOffice(
                        archivo, QStringLiteral("pdf"), carpeta));
                } else if (tipo == QLatin1String("PDF")) {
                    // Read through the PDF library now: a damaged attachment is told by its
                    // name and left out, and the rest of the document still reaches the target.
                    plat::UnirArchivosPDF({archivo}, convertido);
                    m_listaArchivosPDF.append(convertido);
                }
            } catch (const plat::Error &e) {
                MensajeAviso(salidas_impreso::kErrorPDF +
                             QStringLiteral("el documento adjunto \"") +
                             QFileInfo(archivo).fileName() + QStringLiteral("\" de ") +
                             documento.ClaveAdjuntos + QStringLiteral(" no se puede incluir: ") +
                             e.message());
            }
            QFile::remove(archivo);
        }
        // The following documents go to the same printer (or PDF) without asking again.
        ProtocoloImpreso().OmitirDialogoImpresora = true;
        if (!pdf)
            ImpresoraIncondicional = m_impresoraAdjuntos;
    }
    if (pdf && !m_formatoInvalido)
        FinalizarPDF(destino);
}
