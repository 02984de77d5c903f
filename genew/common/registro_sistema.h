#pragma once

#include <QString>

// Registry records: a registry value named by a text of lines "RootKey=", "Clave=",
// "NombreValor=", "Tipo=" and, optionally, "Opciones=" (names without regard to case, the value
// untrimmed after the first "="). RootKey is one of "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
// "HKEY_LOCAL_MACHINE", "HKEY_USERS", "HKEY_CURRENT_CONFIG", exactly; Tipo is "dword", "string"
// or "binary", exactly; "Silenciosa" anywhere in Opciones keeps read failures quiet. The
// registry is the store of platform/registry (the user's own store file).

inline const QString kRegistroRootKey = QStringLiteral("RootKey");
inline const QString kRegistroClave = QStringLiteral("Clave");
inline const QString kRegistroNombreValor = QStringLiteral("NombreValor");
inline const QString kRegistroTipo = QStringLiteral("Tipo");
inline const QString kRegistroOpciones = QStringLiteral("Opciones");

// The value the record names, as text: a dword in decimal ("-1" for all bits set), a string as
// stored (a missing string is the empty text and no failure), a binary value of at most one byte
// as its byte in decimal ("0" when missing). An unknown root key or type reads nothing and
// reports nothing. A failure (a missing dword, a value of another type, a longer binary value,
// an unreadable store) gives the empty text and, unless silenced, is reported through the
// services form's ShowMessage as "<NombreValor> en <Clave>, presenta el siguiente error: " and
// the registry's own text. Never raises.
QString LeerRegistroWindows(const QString &Registro);
// The same through a record built from the arguments, without "Opciones": failures are reported.
QString LeerValorRegistroWindows(const QString &RootKey, const QString &Clave,
                                 const QString &NombreValor, const QString &Tipo);
// Writes Valor as the value NombreValor of key Clave, creating the key when missing. "dword"
// writes Valor read as an integer (0 when it is none), "binary" its lowest byte as one byte,
// "string" the text; any other type writes nothing (the key stays created). An unknown root key
// does nothing. The store's own failures (it cannot be written) raise plat::RegistryError.
void GrabarValorRegistroWindows(const QString &RootKey, const QString &Clave,
                                const QString &NombreValor, const QString &Valor,
                                const QString &Tipo);
