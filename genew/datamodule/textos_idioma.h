#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <deque>

// The translation cache of the run: what the lookups in TXIDIOMA found, per language and key
// (keys compare without regard to case), including the keys found to have no translation, so
// that a caption drawn again costs no query. It keeps at most kMaximoEntradas entries: once an
// addition passes that, the kEntradasRecortadas oldest go.
class CacheIdioma
{
public:
    static constexpr int kMaximoEntradas = 10000;
    static constexpr int kEntradasRecortadas = 1001;

    struct Entrada
    {
        QString Texto;          // the translation; empty when there is none
        bool Traducido = false; // false: the key was looked up and has no translation
    };

    // The entry of Clave in Idioma, or nullptr when the key was never looked up.
    const Entrada *Buscar(const QString &Idioma, const QString &Clave) const;
    // Texto is the translation of some cached key of Idioma (case counts).
    bool EsTraduccion(const QString &Idioma, const QString &Texto) const;
    // Stores a translation, or replaces what the key held.
    void AnadirTraduccion(const QString &Idioma, const QString &Clave, const QString &Texto);
    // Stores that the key has no translation.
    void AnadirSinTraduccion(const QString &Idioma, const QString &Clave);
    int Count() const { return int(m_entradas.size()); }
    void Clear();

private:
    void anadir(const QString &idioma, const QString &clave, const Entrada &entrada);
    void olvidarTraduccion(const QString &idioma, const Entrada &entrada);

    QHash<QString, Entrada> m_entradas; // by language and folded key
    QHash<QString, int> m_traducciones; // language and translation: how many keys give it
    std::deque<QString> m_orden;        // the hash keys, oldest first
};

// The translation cache and the error log's lines of the run. Both live with the services form:
// made empty with it and freed with it. The services form must exist.
CacheIdioma &CacheTextosIdioma();
QStringList &LineasLog();

// Texts by language: the Spanish texts of captions and messages looked up in the general
// database's table TXIDIOMA (Idioma, ClaveTexto, Texto) and kept in the run's cache.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosIdioma
{
public:
    // ClaveTexto in language Idioma (IdiomaAplicacion when empty), looked up in the general
    // database's TXIDIOMA: whole, through a stored key whose placeholders \X1, \X2 ... stand for
    // the text's variable parts (numbers, dates, names), or word by word; ClaveTexto unchanged
    // when nothing is found, when no language is in effect or while the general database is not
    // connected. Each line "Nombre=valor" of Valores then replaces "$Nombre" (case counts) by the
    // value, translated when it has a translation. Keys beginning "QR" or "LB" and keys of less
    // than two characters (once "&" and the blanks at their ends are gone) come back as they are,
    // without values. What the lookups find, and what they do not, stays in the run's cache.
    static QString GetMsgIdioma(const QString &ClaveTexto, const QString &Valores = QString(),
                                const QString &Idioma = QString());
    // The same; Opciones "BuscarEnBD" asks the database even for keys the cache holds.
    static QString GetMsgIdiomaRecursivo(const QString &ClaveTexto, const QString &Valores,
                                         const QString &Idioma, const QString &Opciones);
    // Captions separated by ";" translated one by one and joined again by ";" (no final one);
    // Campos itself when that gives nothing.
    static QString GetCamposIdioma(const QString &Campos, const QString &Idioma = QString());
};
