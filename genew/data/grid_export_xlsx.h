#pragma once

#include <QString>

#include <memory>

// The spreadsheet writer of the suite: one worksheet written row by row ("bulk" mode), so that a
// long export never holds the whole sheet in memory. Rows and columns count from 1; values come
// as texts: integers and decimals with "." as the decimal separator, dates "dd/mm/yyyy", times
// "hh:nn:ss". Cells are typed: numbers, dates and times are numbers with a date ("dd/mm/yyyy")
// or time ("hh:mm:ss") format; a number or date whose text cannot be read is written as text,
// and a text longer than a cell holds is cut to the cell's limit.
//
// The order of the calls: CrearDocumentoMasivo; IniciarDatosColumnas, the widths,
// CerrarDatosColumnas; IniciarDatosHoja; per row IniciarFilaMasivo, its cells, CerrarFilaMasivo
// (rows in ascending order); CerrarDatosHoja; CerrarDocumentoMasivo. The file appears only when
// CerrarDocumentoMasivo succeeds, and then replaces any file of that name at once; a writer
// dropped before that leaves the file as it was.
class TbcExcel
{
public:
    TbcExcel();
    ~TbcExcel();
    TbcExcel(const TbcExcel &) = delete;
    TbcExcel &operator=(const TbcExcel &) = delete;

    // False, with the reason in Error, when the file cannot be created.
    bool CrearDocumentoMasivo(const QString &NombreArchivo, QString &Error);
    void IniciarDatosColumnas() {}
    // Ancho in characters.
    void AsignarAnchoColumnaMasivo(int IndiceColumna, int Ancho);
    void CerrarDatosColumnas() {}
    void IniciarDatosHoja() {}
    void IniciarFilaMasivo(int IndiceFila);
    void AsignarValorCeldaStringMasivo(int IndiceFila, int IndiceColumna, const QString &Valor);
    void AsignarValorCeldaIntegerMasivo(int IndiceFila, int IndiceColumna, const QString &Valor);
    void AsignarValorCeldaDecimalMasivo(int IndiceFila, int IndiceColumna, const QString &Valor);
    void AsignarValorCeldaFechaMasivo(int IndiceFila, int IndiceColumna, const QString &Valor);
    void AsignarValorCeldaHoraMasivo(int IndiceFila, int IndiceColumna, const QString &Valor);
    void CerrarFilaMasivo() {}
    void CerrarDatosHoja() {}
    // False, with the reason in Error, when the file could not be written.
    bool CerrarDocumentoMasivo(QString &Error);

private:
    struct Libro;
    void numero(int fila, int columna, double valor, bool conFormato, bool hora);
    void anotar(int codigo);

    std::unique_ptr<Libro> m_libro;
};
