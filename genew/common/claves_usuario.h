#pragma once

#include <QString>

// Users' passwords at rest: a salted, deliberately slow hash (argon2id, in the PHC string form
// "$argon2id$v=19$m=...,t=...,p=...$salt$hash"), so that a copy of USUARIO does not give the
// passwords away and guessing them one by one is slow. The copies of a password that these
// routines make are wiped as soon as they are done with; nothing here logs or shows one.

// What a check of a typed password against the stored value found.
enum class ResultadoClave {
    Correcta,
    // Correct, and the stored value should be replaced by HashClaveUsuario(the password): it was
    // a password in clear from older data, or a hash of weaker parameters than today's.
    CorrectaRenovar,
    Incorrecta,
};

// The hash of Clave with a fresh salt and the installation's cost (about a fifth of a second).
// Throws plat::Error when the library cannot give one (out of memory).
QString HashClaveUsuario(const QString &Clave);
// The stored value has the form of a password hash (it begins "$argon2"). Any other value is a
// password in clear, kept by older versions.
bool EsHashClaveUsuario(const QString &Almacenada);
// The stored value is a hash that a check can use: well formed, and of a cost no greater than
// a check may take (a damaged or forged value could otherwise ask for gigabytes or minutes).
bool EsHashClaveUsuarioValido(const QString &Almacenada);
// Checks Clave against Almacenada (USUARIO.ClaveAcceso, not empty): a hash is verified; a value
// in clear is compared exactly. A damaged hash is Incorrecta, whatever was typed.
ResultadoClave ComprobarClaveUsuario(const QString &Clave, const QString &Almacenada);
// Overwrites the characters of Clave with zeros and empties it: for the copies of a password
// that the caller holds, once it has been checked.
void BorrarClave(QString &Clave);
