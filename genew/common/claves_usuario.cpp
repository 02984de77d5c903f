#include "claves_usuario.h"

#include "base/errors.h"

#include <QByteArray>
#include <QRegularExpression>

#include <sodium.h>

namespace claves_usuario {

// The cost of a check: libsodium's "interactive" preset, two passes over 64 MiB. On the
// project's machines one check takes about 160 ms: slow for guessing, quick for signing on.
constexpr unsigned long long kPasadas = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemoria = crypto_pwhash_MEMLIMIT_INTERACTIVE;
// The greatest cost a stored hash may ask of a check: 1 GiB and 16 passes.
constexpr qint64 kMemoriaMaximaKiB = 1024 * 1024;
constexpr qint64 kPasadasMaximas = 16;

void iniciar()
{
    static const bool iniciada = sodium_init() >= 0;
    if (!iniciada)
        throw plat::Error(QStringLiteral("No es posible iniciar la biblioteca criptográfica."));
}

// The UTF-8 bytes of a password, wiped when the copy ends.
class CopiaClave
{
public:
    explicit CopiaClave(const QString &Clave)
        : m_bytes(Clave.toUtf8())
    {}
    ~CopiaClave() { sodium_memzero(m_bytes.data(), size_t(m_bytes.size())); }
    CopiaClave(const CopiaClave &) = delete;
    CopiaClave &operator=(const CopiaClave &) = delete;

    const char *datos() const { return m_bytes.constData(); }
    unsigned long long longitud() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

// The stored hash as the NUL-ended text libsodium reads; empty when it cannot be one.
QByteArray textoHash(const QString &Almacenada)
{
    const QByteArray hash = Almacenada.toLatin1();
    if (hash.size() >= qsizetype(crypto_pwhash_STRBYTES) || hash.contains('\0') ||
        QString::fromLatin1(hash) != Almacenada)
        return QByteArray();
    return hash;
}

} // namespace claves_usuario

QString HashClaveUsuario(const QString &Clave)
{
    claves_usuario::iniciar();
    const claves_usuario::CopiaClave copia(Clave);
    char hash[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str(hash, copia.datos(), copia.longitud(), claves_usuario::kPasadas,
                          claves_usuario::kMemoria) != 0)
        throw plat::Error(QStringLiteral("No hay memoria suficiente para cifrar la clave."));
    return QString::fromLatin1(hash);
}

bool EsHashClaveUsuario(const QString &Almacenada)
{
    return Almacenada.startsWith(QLatin1String("$argon2"));
}

bool EsHashClaveUsuarioValido(const QString &Almacenada)
{
    static const QRegularExpression forma(QStringLiteral(
        R"(^\$argon2id?\$v=19\$m=(\d{1,10}),t=(\d{1,10}),p=(\d{1,3})\$[A-Za-z0-9+/]+\$[A-Za-z0-9+/]+$)"));
    const QRegularExpressionMatch partes = forma.match(Almacenada);
    if (!partes.hasMatch() || claves_usuario::textoHash(Almacenada).isEmpty())
        return false;
    const qint64 memoria = partes.captured(1).toLongLong();
    const qint64 pasadas = partes.captured(2).toLongLong();
    return memoria <= claves_usuario::kMemoriaMaximaKiB &&
           pasadas <= claves_usuario::kPasadasMaximas;
}

ResultadoClave ComprobarClaveUsuario(const QString &Clave, const QString &Almacenada)
{
    if (!EsHashClaveUsuario(Almacenada)) {
        // A password in clear from older data: compared exactly, once, and then replaced.
        const claves_usuario::CopiaClave tecleada(Clave);
        const claves_usuario::CopiaClave guardada(Almacenada);
        const bool igual =
            tecleada.longitud() == guardada.longitud() &&
            sodium_memcmp(tecleada.datos(), guardada.datos(), size_t(tecleada.longitud())) == 0;
        return igual ? ResultadoClave::CorrectaRenovar : ResultadoClave::Incorrecta;
    }
    if (!EsHashClaveUsuarioValido(Almacenada))
        return ResultadoClave::Incorrecta;
    claves_usuario::iniciar();
    const QByteArray hash = claves_usuario::textoHash(Almacenada);
    const claves_usuario::CopiaClave copia(Clave);
    if (crypto_pwhash_str_verify(hash.constData(), copia.datos(), copia.longitud()) != 0)
        return ResultadoClave::Incorrecta;
    const bool renovar = crypto_pwhash_str_needs_rehash(hash.constData(), claves_usuario::kPasadas,
                                                        claves_usuario::kMemoria) != 0;
    return renovar ? ResultadoClave::CorrectaRenovar : ResultadoClave::Correcta;
}

void BorrarClave(QString &Clave)
{
    if (!Clave.isEmpty())
        sodium_memzero(Clave.data(), size_t(Clave.size()) * sizeof(QChar));
    Clave.clear();
}
