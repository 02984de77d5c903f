/*
 * Concatenates several PDF files into one through qpdf, going through a temporary file that
 * replaces the target in a single rename. Each source is opened, checked and its pages appended to
 * an in-memory document, which is then written out and the sources are checked once more. The
 * failures handled here leave as plat::Error, worded according to whether a source was being read
 * or the target written.
 */
#include "pdf_union.h"

#include "base/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

namespace plat {

namespace {

// Being noreturn, it can end a branch without a return; when called inside the try block below,
// its Error passes through the first handler unchanged.
[[noreturn]] void fallo(const QString &Motivo)
{
    throw Error(Motivo);
}

} // namespace

void UnirArchivosPDF(const QStringList &Origenes, const QString &Destino)
{
    if (Origenes.isEmpty())
        fallo(QStringLiteral("No hay archivos PDF que unir en ") + Destino + QStringLiteral("."));
    const QFileInfo destino(Destino);
    // For a target "out.pdf" the name is ".out.pdf." plus six generated characters. Sharing the
    // target's folder keeps the final rename within one file system.
    QTemporaryFile temporal(destino.absolutePath() + QStringLiteral("/.") + destino.fileName() +
                            QStringLiteral(".XXXXXX"));
    if (!temporal.open())
        fallo(QStringLiteral("No se puede crear el archivo PDF ") + Destino + QStringLiteral(": ") +
              temporal.errorString());
    // Closing keeps the file and its unique name, which qpdf opens again by path; until
    // auto-removal is switched off, the destructor deletes it on every throw.
    temporal.close();

    // The sources stay open until the target is written: their pages are copied then.
    std::vector<std::unique_ptr<QPDF>> fuentes;
    QPDF union_;
    // The source being read, or empty once writing begins; the handlers below choose their message
    // by it.
    QString actual;
    try {
        union_.emptyPDF();
        QPDFPageDocumentHelper paginasUnion(union_);
        for (const QString &origen : Origenes) {
            actual = origen;
            if (!QFileInfo(origen).isFile())
                fallo(QStringLiteral("No existe el archivo PDF ") + origen + QStringLiteral("."));
            // Each list entry gets its own QPDF, so a path listed twice contributes its pages
            // twice.
            auto pdf = std::make_unique<QPDF>();
            pdf->setSuppressWarnings(true);
            // With recovery off, a broken cross-reference table throws instead of being rebuilt.
            pdf->setAttemptRecovery(false);
            pdf->processFile(QFile::encodeName(origen).constData());
            const auto paginas = QPDFPageDocumentHelper(*pdf).getAllPages();
            // Suppressed warnings are not printed but still recorded, so this check sees them. It
            // comes after getAllPages because walking the page tree can add some.
            if (pdf->anyWarnings())
                fallo(QStringLiteral("El archivo PDF ") + origen + QStringLiteral(" está dañado."));
            // false appends the page at the end, which keeps the list order.
            for (const auto &pagina : paginas)
                paginasUnion.addPage(pagina, false);
            fuentes.push_back(std::move(pdf));
        }
        actual.clear();
        // The writer keeps the name's pointer until it has written: the name must outlive it.
        const QByteArray nombreTemporal = QFile::encodeName(temporal.fileName());
        QPDFWriter escritor(union_, nombreTemporal.constData());
        escritor.setStaticID(false);
        escritor.write();
        // Reading a source's pages while writing may still find damage.
        for (std::size_t i = 0; i < fuentes.size(); ++i)
            if (fuentes[i]->anyWarnings())
                fallo(QStringLiteral("El archivo PDF ") + Origenes.at(int(i)) +
                      QStringLiteral(" está dañado."));
    } catch (const Error &) {
        throw;
    } catch (const QPDFExc &e) {
        // qpdf names the file it was reading when the damage showed.
        const QString archivo = QFile::decodeName(e.getFilename().c_str());
        const QString origen = !actual.isEmpty() ? actual : archivo;
        // While writing, actual is empty and the exception's file name decides: a source's name
        // means damage there, the temporary's name or none means the output failed.
        if (!origen.isEmpty() && archivo != temporal.fileName())
            fallo(QStringLiteral("El archivo PDF ") + origen +
                  QStringLiteral(" está dañado o no es un PDF: ") +
                  QString::fromStdString(e.getMessageDetail()));
        fallo(QStringLiteral("No se puede escribir el archivo PDF ") + Destino +
              QStringLiteral(": ") + QString::fromStdString(e.getMessageDetail()));
    } catch (const std::exception &e) {
        if (!actual.isEmpty())
            fallo(QStringLiteral("El archivo PDF ") + actual +
                  QStringLiteral(" está dañado o no es un PDF: ") +
                  QString::fromLocal8Bit(e.what()));
        fallo(QStringLiteral("No se puede escribir el archivo PDF ") + Destino +
              QStringLiteral(": ") + QString::fromLocal8Bit(e.what()));
    }
    // The temporary file is private to its owner; the target gets the usual rights of a document.
    temporal.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // On POSIX systems std::rename replaces an existing target, whereas QFile::rename refuses to.
    if (std::rename(QFile::encodeName(temporal.fileName()).constData(),
                    QFile::encodeName(destino.absoluteFilePath()).constData()) != 0)
        fallo(QStringLiteral("No se puede escribir el archivo PDF ") + Destino +
              QStringLiteral("."));
    // The temporary name no longer exists after the rename, so the destructor has nothing to
    // delete.
    temporal.setAutoRemove(false);
}

} // namespace plat
