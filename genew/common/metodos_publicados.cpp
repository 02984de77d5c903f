/*
 * Looks up methods, properties and owning forms of live objects by name through Qt's meta-object
 * data, and tells whether an error means a missing table. A call by name goes first to
 * buscarMetodo, which picks a method and notes the class of its argument, and then to
 * llamarMetodo, which invokes it by index. The entry points differ in the overload they prefer and
 * in whether exceptions get out. Reading and writing a property share one lookup that ignores
 * case, while the existence test asks for the exact name.
 */
#include "metodos_publicados.h"

#include "base/component.h"
#include "base/errors.h"
#include "sql/sql_error.h"

#include <QColor>
#include <QMdiSubWindow>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QWidget>

#include <optional>

namespace metodos_publicados {

// A published method found by name, with the argument it takes.
struct MetodoPublicado
{
    // Counted from the root of the class chain, as qt_metacall expects, so it holds only for
    // objects of the class searched or of classes derived from it.
    int indice = -1;                             // absolute method index
    const QMetaObject *claseArgumento = nullptr; // the argument's class; nullptr: no argument
};

// The shape of a method callable by name: no argument, or one pointer to a QObject class.
std::optional<MetodoPublicado> formaMetodo(const QMetaMethod &metodo)
{
    // Signals are turned away here; otherwise a signal of the right name would be emitted as if it
    // were a handler.
    if (metodo.methodType() != QMetaMethod::Method && metodo.methodType() != QMetaMethod::Slot)
        return std::nullopt;
    if (metodo.parameterCount() == 0)
        return MetodoPublicado{metodo.methodIndex(), nullptr};
    if (metodo.parameterCount() != 1)
        return std::nullopt;
    const QMetaType tipo = metodo.parameterMetaType(0);
    // The argument is checked against this class before the call, so a parameter without one, such
    // as an int, rules the method out.
    if (!(tipo.flags() & QMetaType::PointerToQObject) || !tipo.metaObject())
        return std::nullopt;
    return MetodoPublicado{metodo.methodIndex(), tipo.metaObject()};
}

// The method of that name in the most derived class that declares one; among the overloads of
// that class, the one that takes an object when conArgumento, else the one without, else the
// other.
std::optional<MetodoPublicado> buscarMetodo(const QObject *objeto, const QString &nombre,
                                            bool conArgumento)
{
    if (!objeto || nombre.isEmpty())
        return std::nullopt;
    const QByteArray buscado = nombre.toUtf8();
    for (const QMetaObject *clase = objeto->metaObject(); clase; clase = clase->superClass()) {
        std::optional<MetodoPublicado> otro;
        for (int i = clase->methodOffset(); i < clase->methodCount(); ++i) {
            const QMetaMethod metodo = clase->method(i);
            if (metodo.name() != buscado)
                continue;
            // An overload of unusable shape does not end the search; a usable method of an
            // ancestor can still be found.
            const std::optional<MetodoPublicado> forma = formaMetodo(metodo);
            if (!forma)
                continue;
            if ((forma->claseArgumento != nullptr) == conArgumento)
                return forma;
            if (!otro)
                otro = forma;
        }
        // The other shape in this class beats the preferred shape in an ancestor: with
        // conArgumento true, a derived FormResize() wins over an inherited FormResize(QObject *).
        if (otro)
            return otro;
    }
    return std::nullopt;
}

// Calls the method through the object's own meta-call, so that an exception of the method passes
// only through code built with exceptions.
void llamarMetodo(QObject *objeto, const MetodoPublicado &metodo, QObject *argumento)
{
    // Slot 0 is for the return value, and null discards it. Slot 1 holds the address of the
    // argument pointer, which moc's code reads as a pointer to the declared class; that fits
    // because moc requires QObject to be the first base. A method without argument does not read
    // slot 1.
    void *argumentos[] = {nullptr, &argumento};
    objeto->qt_metacall(QMetaObject::InvokeMetaMethod, metodo.indice, argumentos);
}

// The property of that name, an exact match first, then one without regard to case.
std::optional<QMetaProperty> propiedadPublicada(const QObject *objeto, const QString &nombre)
{
    if (!objeto || nombre.isEmpty())
        return std::nullopt;
    const QMetaObject *clase = objeto->metaObject();
    const int exacta = clase->indexOfProperty(nombre.toUtf8().constData());
    if (exacta >= 0)
        return clase->property(exacta);
    // Index 0 belongs to the root class, so among names that differ only in case the one declared
    // nearest the root is returned.
    for (int i = 0; i < clase->propertyCount(); ++i) {
        const QMetaProperty propiedad = clase->property(i);
        if (QString::fromUtf8(propiedad.name()).compare(nombre, Qt::CaseInsensitive) == 0)
            return propiedad;
    }
    return std::nullopt;
}

} // namespace metodos_publicados

bool EjecutarMetodoPublicado(QObject *Objeto, const QString &NombreMetodo, QObject *Argumento)
{
    const std::optional<metodos_publicados::MetodoPublicado> metodo =
        metodos_publicados::buscarMetodo(Objeto, NombreMetodo, true);
    if (!metodo)
        return false;
    // The pointer is handed over without a cast, so its class must be checked first. A null
    // Argumento has no class to check and reaches the method as null.
    if (metodo->claseArgumento && Argumento &&
        !Argumento->metaObject()->inherits(metodo->claseArgumento)) {
        return false;
    }
    try {
        metodos_publicados::llamarMetodo(Objeto, *metodo,
                                         metodo->claseArgumento ? Argumento : nullptr);
    } catch (...) {
        return false;
    }
    return true;
}

void EjecutarMetodoPublicadoSinParametros(QObject *Objeto, const QString &NombreMetodo)
{
    if (const std::optional<metodos_publicados::MetodoPublicado> metodo =
            metodos_publicados::buscarMetodo(Objeto, NombreMetodo, false)) {
        metodos_publicados::llamarMetodo(Objeto, *metodo, nullptr);
    }
}

bool ExisteMetodoPublicado(QObject *Objeto, const QString &NombreMetodo)
{
    return metodos_publicados::buscarMetodo(Objeto, NombreMetodo, false).has_value();
}

bool EsFormulario(plat::Component *Componente)
{
    const auto *ventana = Componente ? qobject_cast<QWidget *>(Componente->AsQObject()) : nullptr;
    if (!ventana)
        return false;
    // A widget placed in an MDI area becomes a child of its QMdiSubWindow and is no longer a
    // window itself, hence the second test.
    return ventana->isWindow() || qobject_cast<QMdiSubWindow *>(ventana->parentWidget());
}

plat::Component *GetFormularioPropietario(plat::Component *Componente)
{
    for (plat::Component *c = Componente ? Componente->Owner() : nullptr; c; c = c->Owner()) {
        if (EsFormulario(c))
            return c;
    }
    return nullptr;
}

bool TienePropiedad(QObject *Componente, const QString &Propiedad)
{
    return Componente && !Propiedad.isEmpty() &&
           Componente->metaObject()->indexOfProperty(Propiedad.toUtf8().constData()) >= 0;
}

QVariant GetValorPropiedad(QObject *Componente, const QString &Propiedad)
{
    const std::optional<QMetaProperty> propiedad =
        metodos_publicados::propiedadPublicada(Componente, Propiedad);
    if (!propiedad || !propiedad->isReadable())
        return QString();
    QVariant valor;
    try {
        valor = propiedad->read(Componente);
    } catch (...) {
        return QString();
    }
    if (!valor.isValid())
        return QString();
    if (propiedad->isEnumType()) {
        const QMetaEnum enumeracion = propiedad->enumerator();
        const int numero = valor.toInt();
        // A number without a name gives an empty text in both branches, and the bare number is
        // then returned.
        const QByteArray nombres = enumeracion.isFlag()
                                       ? enumeracion.valueToKeys(numero)
                                       : QByteArray(enumeracion.valueToKey(numero));
        return nombres.isEmpty() ? QVariant(numero) : QVariant(QString::fromUtf8(nombres));
    }
    if (valor.metaType() == QMetaType::fromType<QColor>()) {
        const QColor color = valor.value<QColor>();
        return color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
    }
    return valor;
}

void SetValorPropiedad(QObject *Componente, const QString &Propiedad, const QVariant &Valor)
{
    const std::optional<QMetaProperty> propiedad =
        metodos_publicados::propiedadPublicada(Componente, Propiedad);
    if (!propiedad || !propiedad->isWritable())
        return;
    // convert works in place and does not keep the original value when it fails, so it runs on a
    // copy and a failure returns before the write.
    QVariant convertido = Valor;
    // An enumeration takes the name of a value (or a number); any other type must convert.
    if (!propiedad->isEnumType() && convertido.metaType() != propiedad->metaType() &&
        !convertido.convert(propiedad->metaType())) {
        return;
    }
    try {
        // For an enumeration, write looks up the name itself; an unknown name makes it return
        // false without touching the property.
        propiedad->write(Componente, convertido);
    } catch (...) {
        // A failed assignment leaves the property as the setter left it.
    }
}

bool EsErrorTablaNoExiste(const std::exception &Error)
{
    // Tested before any text so that the kind alone decides: an error of kind Syntax is no missing
    // table even if its message says "Table does not exist".
    if (const auto *sql = dynamic_cast<const plat::sql::SqlError *>(&Error))
        return sql->kind() == plat::sql::SqlError::Kind::MissingTable;
    if (const auto *error = dynamic_cast<const plat::Error *>(&Error))
        return EsErrorTablaNoExiste(error->message());
    return EsErrorTablaNoExiste(QString::fromUtf8(Error.what()));
}

bool EsErrorTablaNoExiste(const QString &TextoError)
{
    const auto contiene = [&TextoError](const QString &parte) {
        return TextoError.contains(parte, Qt::CaseInsensitive);
    };
    // The Spanish wording is tested in two pieces because the object's name stands between them.
    return contiene(QStringLiteral("Table does not exist")) ||
           contiene(QStringLiteral("Table unknown")) ||
           contiene(QStringLiteral("Invalid object name")) ||
           (contiene(QStringLiteral("El nombre de objeto")) &&
            contiene(QStringLiteral("no es válido")));
}
