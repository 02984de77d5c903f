#pragma once

#include <QHash>
#include <QString>

#include <deque>

// Text results of statements kept for the run, so that a question asked again (the catalog's
// indexes and columns of a table) is answered without the database. A result is found by its
// key: the database it was asked of, the options that shaped its text and the statement. At most
// kMaximoEntradas results are kept; past that the oldest goes. Only results of statements that
// ran are kept: a failure is asked again.
class BufferSentenciasSQL
{
public:
    static constexpr int kMaximoEntradas = 20000;

    // The result kept for Clave, or nullptr.
    const QString *Buscar(const QString &Clave) const;
    void Anadir(const QString &Clave, const QString &Texto);
    int Count() const { return int(m_textos.size()); }
    void Clear();

private:
    QHash<QString, QString> m_textos;
    std::deque<QString> m_orden; // the keys, oldest first
};
