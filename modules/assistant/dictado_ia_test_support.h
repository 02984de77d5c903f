#pragma once

// What the dictation tests share: samples to record, the exact header of a dictation WAV file,
// and the parts of a multipart body as the stand-in of the service receives them.

#include "net/http_test_server.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtEndian>

namespace dictado_prueba {

// Samples of a recording: Cuantas 16-bit little-endian values of a saw-tooth.
inline QByteArray muestras(int Cuantas)
{
    QByteArray datos(Cuantas * 2, '\0');
    for (int i = 0; i < Cuantas; ++i)
        qToLittleEndian<qint16>(qint16((i * 37) % 30000 - 15000), datos.data() + 2 * i);
    return datos;
}

// The 44 bytes that head a dictation recording of TamanoDatos bytes of samples: RIFF, WAVE,
// integer PCM, one channel, 44100 samples a second, 88200 bytes a second, alignment 2, 16 bits.
inline QByteArray cabeceraWav(quint32 TamanoDatos)
{
    QByteArray c;
    const auto n32 = [&c](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        c.append(b, 4);
    };
    const auto n16 = [&c](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        c.append(b, 2);
    };
    c += "RIFF";
    n32(36 + TamanoDatos);
    c += "WAVEfmt ";
    n32(16);
    n16(1);
    n16(1);
    n32(44100);
    n32(88200);
    n16(2);
    n16(16);
    c += "data";
    n32(TamanoDatos);
    return c;
}

// One part of a multipart/form-data body.
struct Parte
{
    QByteArray Nombre;
    QByteArray Archivo; // the file name, for a file part
    QByteArray Tipo;    // its Content-Type
    QByteArray Datos;
};

// The parts of a multipart body, by the boundary its Content-Type names; none when it is not
// one.
inline QList<Parte> partes(const testsupport::HttpTestServer::Request &Peticion)
{
    const QByteArray tipo = Peticion.header("Content-Type");
    const qsizetype en = tipo.indexOf("boundary=");
    if (!tipo.startsWith("multipart/form-data") || en < 0)
        return {};
    const QByteArray limite = "--" + tipo.mid(en + 9);
    QList<Parte> resultado;
    const QByteArray &cuerpo = Peticion.body;
    qsizetype desde = cuerpo.indexOf(limite);
    while (desde >= 0) {
        desde += limite.size();
        if (cuerpo.mid(desde, 2) == "--")
            break;
        desde += 2; // CR LF
        const qsizetype hasta = cuerpo.indexOf("\r\n" + limite, desde);
        if (hasta < 0)
            break;
        const QByteArray trozo = cuerpo.mid(desde, hasta - desde);
        const qsizetype finCabeceras = trozo.indexOf("\r\n\r\n");
        Parte parte;
        for (const QByteArray &linea : trozo.left(finCabeceras).split('\n')) {
            const QByteArray l = linea.trimmed();
            if (l.toLower().startsWith("content-type:"))
                parte.Tipo = l.mid(13).trimmed();
            const auto valor = [&l](const QByteArray &clave) {
                const qsizetype i = l.indexOf(clave + "=\"");
                if (i < 0)
                    return QByteArray();
                const qsizetype inicio = i + clave.size() + 2;
                return l.mid(inicio, l.indexOf('"', inicio) - inicio);
            };
            if (l.toLower().startsWith("content-disposition:")) {
                parte.Nombre = valor(" name");
                parte.Archivo = valor("filename");
            }
        }
        parte.Datos = trozo.mid(finCabeceras + 4);
        resultado.append(parte);
        desde = hasta + 2;
    }
    return resultado;
}

// The service's answer with a transcription's text.
inline testsupport::HttpTestServer::Reply transcripcion(const QString &Texto)
{
    return testsupport::HttpTestServer::json(
        QJsonDocument(QJsonObject{{"text", Texto}}).toJson(QJsonDocument::Compact));
}

} // namespace dictado_prueba
