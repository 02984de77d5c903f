/*
 * Reads and writes single registry values as text, converting between that text and the dword,
 * string and binary types. A read takes its fields from a text record, gathers any failure into
 * one message and shows it at a single exit unless the record silences it. A write takes its
 * fields as arguments, makes sure the key exists and then stores the value, letting the store's
 * exceptions through to the caller.
 */
#include "registro_sistema.h"

#include "opciones.h"
#include "rutinas_texto.h"

#include "servicios_aplicacion.h"

#include "registry/registry.h"

namespace registro_sistema {

// The registry's own texts, quoted by the read failure message.
QString textoValorFalta()
{
    return QStringLiteral("el valor no existe");
}

QString textoTipo(const QString &NombreValor)
{
    return QStringLiteral("tipo de dato no válido para '%1'").arg(NombreValor);
}

// Valor read as a 32-bit integer; 0 when it is not one.
qint32 entero(const QString &Valor)
{
    bool ok = false;
    // The text has to fit a signed 32-bit integer: "-1" is accepted, while "4294967295" is out of
    // range and becomes 0, not all bits set.
    const int n = Valor.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// With no services installed the failure goes unreported, and the caller still gets its empty
// text.
void informarFallo(const QString &NombreValor, const QString &Clave, const QString &Texto)
{
    if (ServiciosAplicacion *servicios = ServiciosInstalados())
        servicios->ShowMessage(NombreValor + QStringLiteral(" en ") + Clave +
                               QStringLiteral(", presenta el siguiente error: ") + Texto);
}

} // namespace registro_sistema

QString LeerRegistroWindows(const QString &Registro)
{
    const auto raiz = plat::Registry::rootFromName(GetValorOpcion(kRegistroRootKey, Registro));
    if (!raiz)
        return QString();
    const QString clave = GetValorOpcion(kRegistroClave, Registro);
    const QString nombre = GetValorOpcion(kRegistroNombreValor, Registro);
    const QString tipo = GetValorOpcion(kRegistroTipo, Registro);
    const bool silenciosa =
        GetValorOpcion(kRegistroOpciones, Registro).contains(QStringLiteral("Silenciosa"));
    // Checked before the store is touched, so the last branch below can take the type to be
    // "binary".
    if (tipo != QLatin1String("dword") && tipo != QLatin1String("string") &&
        tipo != QLatin1String("binary"))
        return QString();

    // The branches note a failure here instead of returning, so that mismatches, missing values
    // and store errors share one exit. An empty text means success.
    QString fallo;
    QString resultado;
    try {
        // A key that is missing reads as a key without the value.
        const auto valor = plat::Registry::current().value(*raiz, clave, nombre);
        if (tipo == QLatin1String("dword")) {
            if (!valor)
                fallo = registro_sistema::textoValorFalta();
            else if (valor->type != plat::RegistryType::DWord)
                fallo = registro_sistema::textoTipo(nombre);
            else
                resultado = QString::number(qint32(valor->number));
        } else if (tipo == QLatin1String("string")) {
            // A missing value passes both tests and leaves the result empty. Expandable strings
            // are accepted too, and their text is returned with the variables unexpanded.
            if (valor && valor->type != plat::RegistryType::String &&
                valor->type != plat::RegistryType::ExpandString)
                fallo = registro_sistema::textoTipo(nombre);
            else if (valor)
                resultado = valor->text;
        } else {
            // Missing and zero-length values both read as "0". The unsigned cast keeps a byte of
            // 200 from reading as "-56".
            if (!valor)
                resultado = QStringLiteral("0");
            else if (valor->type != plat::RegistryType::Binary || valor->bytes.size() > 1)
                fallo = registro_sistema::textoTipo(nombre);
            else
                resultado = QString::number(valor->bytes.isEmpty() ? 0 : quint8(valor->bytes[0]));
        }
    } catch (const plat::Error &error) {
        fallo = error.message();
    }
    if (fallo.isEmpty())
        return resultado;
    if (!silenciosa)
        registro_sistema::informarFallo(nombre, clave, fallo);
    return QString();
}

QString LeerValorRegistroWindows(const QString &RootKey, const QString &Clave,
                                 const QString &NombreValor, const QString &Tipo)
{
    // The record separates its fields by line breaks, so each argument has to be a single line.
    return LeerRegistroWindows(kRegistroRootKey + u'=' + RootKey + CRLF + kRegistroClave + u'=' +
                               Clave + CRLF + kRegistroNombreValor + u'=' + NombreValor + CRLF +
                               kRegistroTipo + u'=' + Tipo);
}

void GrabarValorRegistroWindows(const QString &RootKey, const QString &Clave,
                                const QString &NombreValor, const QString &Valor,
                                const QString &Tipo)
{
    const auto raiz = plat::Registry::rootFromName(RootKey);
    if (!raiz)
        return;
    plat::Registry &registro = plat::Registry::current();
    // The key is created before the type is looked at, which is why an unknown type still leaves
    // an empty new key behind.
    registro.createKey(*raiz, Clave);
    if (!registro.keyExists(*raiz, Clave)) {
        // Created, yet not there: another program removed it meanwhile.
        if (ServiciosAplicacion *servicios = ServiciosInstalados())
            servicios->ShowMessage(QStringLiteral("Error creando la clave ") + Clave +
                                   QStringLiteral(" en el registro de Windows."));
        return;
    }
    if (Tipo == QLatin1String("dword")) {
        registro.setValue(*raiz, Clave, NombreValor,
                          plat::RegistryValue::fromDWord(registro_sistema::entero(Valor)));
    } else if (Tipo == QLatin1String("string")) {
        registro.setValue(*raiz, Clave, NombreValor, plat::RegistryValue::fromString(Valor));
    } else if (Tipo == QLatin1String("binary")) {
        // Keeps the lowest eight bits: "300" is stored as 44, "-1" as 255.
        const char byte = char(registro_sistema::entero(Valor) & 0xFF);
        registro.setValue(*raiz, Clave, NombreValor,
                          plat::RegistryValue::fromBinary(QByteArray(1, byte)));
    }
}
