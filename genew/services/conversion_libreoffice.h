#pragma once

#include <QByteArray>
#include <QString>

// The office documents' conversions that other parts of the system use (the print module's Word
// outputs and attachments): LibreOffice headless, and the read of the file it leaves.
namespace documentos_oficina {

// Converts Archivo with LibreOffice, without a window, to Formato ("pdf", "docx") in the folder
// Carpeta; the converted file's path. LibreOffice's profile is private to this process, so
// parallel runs do not clash, and no macro of the document runs (prepararPerfilSinMacros). A
// missing LibreOffice or a failed conversion throws plat::Error with the reason in Spanish.
QString convertirConLibreOffice(const QString &Archivo, const QString &Formato,
                                const QString &Carpeta);

// A text file's content, or the error of the operation named by Descripcion.
QByteArray leerArchivo(const QString &Ruta, const QString &Descripcion);

} // namespace documentos_oficina
