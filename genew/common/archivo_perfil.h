#pragma once

#include "base/errors.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A profile file ("INI" file) read and written as the suite's programs on Windows read and write
// them, so that one DAZEVE.INI serves both:
//   - "[Name]" lines open sections; "Name=Value" lines inside them hold the values. Section and
//     key names are found without regard to case; names and values are trimmed, and a value
//     between a matching pair of double quotes loses them ("" around " x " keeps its blanks).
//   - Lines starting with ";" are comments. Lines before the first section, comments, blank
//     lines and lines of no known form ("Name" without "=", "[Name" without "]") are kept as
//     they are and never found by a lookup.
//   - When a section or a key appears more than once, the first one wins.
// Writing a value changes one line, or adds one, and keeps every other line as it was: its
// text, its line end, the order of the lines and the spelling of the names. A missing key goes
// at the end of its section (after its last key), a missing section at the end of the file
// after a blank line.
//
// The text is decoded as UTF-8 (with or without its byte-order mark), as UTF-16 with a
// byte-order mark, and otherwise as the ANSI code page 1252, in which Windows writes these
// files; it is written back in the encoding it was read in. An ANSI file stays ANSI while every
// character fits the code page; one that stops fitting is written as UTF-8 with a byte-order
// mark. A new file is UTF-8 with CR LF line ends.

// A profile file that exists and cannot be read or written (no permission, a folder, a binary
// file), or a name or value that cannot be written. The message names the file.
class ErrorArchivoPerfil : public plat::Error
{
public:
    using Error::Error;
};

class ArchivoPerfil
{
public:
    enum class Codificacion { UTF8, UTF8ConBOM, UTF16LE, UTF16BE, Ansi };

    // An empty profile, as a file that does not exist yet.
    ArchivoPerfil() = default;

    // Reads the file. A file that does not exist is an empty profile (Existia() false).
    // Throws ErrorArchivoPerfil when it exists and cannot be read: a folder, no permission, or
    // a text holding NUL bytes.
    static ArchivoPerfil Leer(const QString &NombreArchivo);
    // The profile whose file holds Contenido; throws ErrorArchivoPerfil for NUL bytes or
    // broken UTF-16. NombreArchivo only names the file in messages.
    static ArchivoPerfil DeContenido(const QByteArray &Contenido,
                                     const QString &NombreArchivo = QString());

    bool Existia() const { return m_existia; }
    // The encoding the file was read in (UTF8 for a new one).
    Codificacion CodificacionLeida() const { return m_codificacion; }

    // The value of Clave in Seccion; none when the section or the key is missing (a key with an
    // empty value gives the empty text).
    std::optional<QString> Valor(const QString &Seccion, const QString &Clave) const;
    // The value of the first "Clave=" line of the file, in whatever section it stands (or before
    // any section).
    std::optional<QString> ValorEnCualquierSeccion(const QString &Clave) const;
    bool ExisteSeccion(const QString &Seccion) const;
    // The "Name=Value" lines of Seccion (of every section of that name, in file order), each as
    // its trimmed name, "=" and its value as Valor reads it; repeated names are all kept.
    QStringList LineasSeccion(const QString &Seccion) const;

    // Writes Valor as Clave's value in Seccion (see above). A value with blanks at its ends, or
    // one between double quotes, is written between double quotes so that it reads back as it
    // was. Throws ErrorArchivoPerfil for an empty or malformed name ("]" in a section, "=" in a
    // key, a leading "[" or ";") and for a line break in any of the three.
    void FijarValor(const QString &Seccion, const QString &Clave, const QString &Valor);

    // The file's bytes as they would be written.
    QByteArray Contenido() const;
    // Replaces NombreArchivo atomically by Contenido(), readable and writable by its owner
    // only (the file may hold a scrambled password). Throws ErrorArchivoPerfil.
    void Grabar(const QString &NombreArchivo) const;

private:
    struct Linea
    {
        QString texto; // without its line end
        QString fin;   // "\r\n", "\n", "\r", or empty for a last line without one
    };

    qsizetype lineaClave(const QString &Seccion, const QString &Clave) const;
    QString finDeLinea() const;

    QList<Linea> m_lineas;
    Codificacion m_codificacion = Codificacion::UTF8;
    bool m_existia = false;
    QString m_nombre;
};
