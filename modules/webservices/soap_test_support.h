#pragma once

// Test support of the SOAP clients: a namespace-aware canonical form of XML to compare messages
// by meaning (expanded names, attributes sorted, namespace declarations and whitespace-only text
// left out, never by prefix), and a stand-in service answering canned envelopes.

#include "net/http_test_server.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>

namespace soaptest {

// One line per element, indented by depth: "{uri}name @{uri}attr=value ..." then its text.
// Malformed XML gives "ERROR: ..." so that a comparison fails with the reason.
inline QString Canonico(const QByteArray &xml)
{
    QXmlStreamReader r(xml);
    QStringList lineas;
    int profundidad = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            QStringList atributos;
            for (const auto &a : r.attributes())
                atributos.append(
                    QStringLiteral("@{%1}%2=%3").arg(a.namespaceUri(), a.name(), a.value()));
            std::sort(atributos.begin(), atributos.end());
            QString linea = QString(profundidad * 2, u' ') + u'{' + r.namespaceUri().toString() +
                            u'}' + r.name().toString();
            if (!atributos.isEmpty())
                linea += u' ' + atributos.join(u' ');
            lineas.append(linea);
            ++profundidad;
        } else if (r.isEndElement()) {
            --profundidad;
        } else if (r.isCharacters() && !r.isWhitespace()) {
            lineas.append(QString(profundidad * 2, u' ') + QStringLiteral("\"") +
                          r.text().toString() + QStringLiteral("\""));
        }
    }
    if (r.hasError())
        return QStringLiteral("ERROR: ") + r.errorString();
    return lineas.join(u'\n');
}

inline QString Canonico(const QString &xml)
{
    return Canonico(xml.toUtf8());
}

// A SOAP 1.1 envelope around a body's content, with prefixes of its own.
inline QByteArray Sobre(const QByteArray &cuerpo, const QByteArray &cabecera = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">" +
           (cabecera.isEmpty() ? QByteArray() : "<s:Header>" + cabecera + "</s:Header>") +
           "<s:Body>" + cuerpo + "</s:Body></s:Envelope>";
}

inline testsupport::HttpTestServer::Reply Xml(const QByteArray &cuerpo, int estado = 200,
                                              const QByteArray &tipo = "text/xml; charset=utf-8")
{
    testsupport::HttpTestServer::Reply reply;
    reply.status = estado;
    reply.reason = estado < 300 ? "OK" : "Internal Server Error";
    reply.headers = {{"Content-Type", tipo}};
    reply.body = cuerpo;
    return reply;
}

inline QByteArray Fallo(const QByteArray &codigo, const QByteArray &texto,
                        const QByteArray &detalle = QByteArray())
{
    return Sobre(
        "<s:Fault><faultcode>" + codigo + "</faultcode><faultstring>" + texto + "</faultstring>" +
        (detalle.isEmpty() ? QByteArray() : "<detail>" + detalle + "</detail>") + "</s:Fault>");
}

} // namespace soaptest
