/*
 * Sends the program's messages, questions and prompts to MensajeGeneral by turning each call into
 * a one-letter box type and a starting answer, then reading the result back from the same
 * respuesta variable.
 */
#include "presentador_mensajes.h"

#include "mensaje_general.h"

void PresentadorMensajes::message(Kind kind, const QString &caption, const QString &text,
                                  const QString &details)
{
    if (!details.isEmpty()) {
        QtPresenter::message(kind, caption, text, details);
        return;
    }
    QString tipo = QStringLiteral("I");
    if (kind == Kind::Warning)
        tipo = QStringLiteral("A");
    else if (kind == Kind::Error)
        tipo = QStringLiteral("E");
    // MensajeGeneral takes an answer to fill in; a plain message has no use for it afterwards.
    QString respuesta;
    MensajeGeneral(tipo, text, respuesta, QStringLiteral("NO"), caption);
}

bool PresentadorMensajes::question(const QString &caption, const QString &text, bool defaultYes)
{
    QString respuesta;
    // The default travels as the starting answer. Whatever comes back other than "SI" counts as
    // no.
    MensajeGeneral(QStringLiteral("C"), text, respuesta,
                   defaultYes ? QStringLiteral("SI") : QStringLiteral("NO"), caption);
    return respuesta == QLatin1String("SI");
}

std::optional<QString> PresentadorMensajes::prompt(const QString &caption, const QString &text,
                                                   const QString &value, Entry entry)
{
    // The box asks for a hidden entry when its starting answer is "Password".
    QString respuesta = entry == Entry::Secret ? QStringLiteral("Password") : value;
    // respuesta goes in as the starting text and comes out as the typed one. A box not accepted
    // gives nullopt, so an accepted empty entry stays distinguishable.
    if (MensajeGeneral(QStringLiteral("P"), text, respuesta, QString(), caption) !=
        TfGENEMENS::Aceptado)
        return std::nullopt;
    return respuesta;
}

void InstalarPresentadorMensajes()
{
    plat::setDefaultPresenter([] { return std::make_unique<PresentadorMensajes>(); });
}
